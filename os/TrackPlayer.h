#pragma once
// A player of one sound track at a time in the background: the file is decoded
// and played on the player's own threads, and the program polls it once per
// frame for the end of the track.
#include <cstdint>
#include <memory>

namespace os {

class ITrackPlayer {
 public:
  virtual ~ITrackPlayer() = default;

  // The steps of making a player, in order; Create names the first that
  // failed.
  enum ECreateStep : int32_t {
    Created_ = 0,
    Player_ = 1,       // the sound library and its playing element
    Control_ = 2,      // playing, pausing and stopping it
    Seeking_ = 3,      // moving in the track
    VideoOutput_ = 4,  // the output for a track's pictures (never shown)
    VideoWindow_ = 5,  // the window of those pictures (none is made)
    Events_ = 6,       // the message queue that reports the end of the track
  };

  // Makes an empty player. audioOutput describes the sound output in the
  // backend's own terms; none or empty leaves the choice to the sound
  // library. Nothing is held after a failure. warning is set to a text for the
  // log when the sound output cannot be used and the player plays silently
  // instead (else it is left empty); it holds 256 characters.
  virtual ECreateStep Create(const char* audioOutput, char* warning) = 0;
  // Stops and gives everything back; harmless when nothing was made.
  virtual void Release() = 0;

  // Prepares a native file path for playing, paused at its start; false when
  // the file cannot be decoded.
  virtual bool Load(const char* path) = 0;
  virtual bool Play() = 0;
  virtual void Pause() = 0;
  // Stops playing where the track is.
  virtual void Stop() = 0;
  // Moves back to the start of the track, keeping the playing state.
  virtual bool SeekToStart() = 0;
  // While set, the next pass of the track is queued before the current one
  // ends, so that a loop has no gap; the end of the track is then not
  // reported.
  virtual void SetGapless(bool gapless) = 0;
  // True when a track is loaded.
  virtual bool HasTrack() const = 0;
  // Takes every waiting message without waiting; true when the end of the
  // track was among them. Allocates nothing.
  virtual bool TakeEndOfTrack() = 0;
};

// A backend's entry: its name and how to make one of its players. A backend
// declares its entry in os/Backends.h; the core lists it in os/TrackPlayer.cpp.
struct STrackPlayerBootstrap {
  const char* name;
  const char* description;
  std::unique_ptr<ITrackPlayer> (*create)();  // none when the backend cannot run here
};

// Makes the named backend the one CreateTrackPlayer uses; false (and the
// choice kept) when there is none of that name.
bool SelectTrackPlayer(const char* name);
// A player of the chosen backend, else of the first entry that runs; none
// when this build has no track player.
std::unique_ptr<ITrackPlayer> CreateTrackPlayer();

}  // namespace os
