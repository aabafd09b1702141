#pragma once
// The theme's soundtrack, played in the background by the platform's track
// player: the theme's own music from a pack file (copied to the cache folder
// first, since the player reads only real files) or a file that the user
// chose. The track repeats for as long as the theme runs; the end of the
// track is noticed once per frame.
#include <memory>

#include "os/TrackPlayer.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;

class CMusicPlayer {
 public:
  // The copy of a packed track, in the cache folder.
  static constexpr const char* kCopyName = "music.mp3";

  CMusicPlayer() = default;
  ~CMusicPlayer();
  CMusicPlayer(const CMusicPlayer&) = delete;
  CMusicPlayer& operator=(const CMusicPlayer&) = delete;

  // Makes an empty player. A player that cannot be made is fatal.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, CFileManager* files);
  // A fresh player for the track: a file that exists as named (an absolute
  // path, or a loose file beside the program) plays directly; otherwise the
  // file manager's copy (a pack entry) is written to the cache folder and
  // played from there. False when nothing can be played; nothing is
  // reported then.
  bool LoadTrack(const char* path);
  void SetLooping(bool looping);
  void Play();
  void Stop();
  // Holds the track where it is, and goes on from there; Resume plays only
  // when the track was playing.
  void Pause();
  void Resume();
  // The frame's step: at the end of the track, back to its start.
  void Update();
  // Stops and gives the player back; harmless when never initialised.
  void Shutdown();

  bool IsLooping() const { return m_looping; }
  bool IsPlaying() const { return m_playing; }
  // The file the player was last given ("" when none).
  const char* GetSource() const { return m_source; }

  // Another track player, before Initialise (tests); none takes the
  // platform's own.
  void SetTrackPlayer(std::unique_ptr<os::ITrackPlayer> player) { m_player = std::move(player); }

 private:
  void CreateGraph();
  void ReleaseGraph();
  // The packed track written to the cache folder; its path, also when the
  // copy failed.
  bool CopyToCache(const char* path, char* copy);

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  bool m_looping = false;
  bool m_playing = false;
  bool m_paused = false;
  bool m_warned = false;  // the silent output has been reported
  char m_source[256] = {0};
  std::unique_ptr<os::ITrackPlayer> m_player;
};
