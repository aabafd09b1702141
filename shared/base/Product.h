#pragma once
// The names under which the two programs keep their files on this system:
// handed to the platform layer, which knows no product of its own.
namespace product {

// The folder of the shared cache below the user's cache folder, and the name
// of the player's short-path links' owner.
inline constexpr const char* kCacheName = "Emberlyn";
// The environment variable that names the system directory (the folder of
// the manager's data base and state files) in place of the XDG data home.
inline constexpr const char* kSystemDirectoryVariable = "TAVRIN_SYSTEM_DIR";
// The environment variable that describes the wallpaper's sound output in
// place of the sound library's own choice.
inline constexpr const char* kAudioOutputVariable = "EMBERLYN_AUDIO_SINK";

}  // namespace product
