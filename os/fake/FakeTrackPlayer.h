#pragma once
// A track player for tests: it records the calls that change something, in
// order, and answers as the test sets it up. Handed to the music player by
// the test (CMusicPlayer::SetTrackPlayer); the test keeps a pointer to read it.
#include <string>
#include <vector>

#include "os/TrackPlayer.h"

namespace os::fake {

class CFakeTrackPlayer final : public ITrackPlayer {
 public:
  // "Create", "Release", "Load", "Play", "Pause", "Stop", "Seek", "Gapless",
  // "NotGapless", in the order of the calls.
  std::vector<std::string> calls;
  ECreateStep failAt = Created_;  // the step Create reports as failed
  std::string warning;            // handed out by Create
  std::string audioOutput;        // handed in to the last Create
  bool loadWorks = true;
  bool seekWorks = true;
  bool endOfTrack = false;  // the next TakeEndOfTrack reports the end (once)
  std::string loaded;       // the path of the last Load

  ECreateStep Create(const char* output, char* warningText) override;
  void Release() override;
  bool Load(const char* path) override;
  bool Play() override;
  void Pause() override { calls.push_back("Pause"); }
  void Stop() override { calls.push_back("Stop"); }
  bool SeekToStart() override;
  void SetGapless(bool gapless) override { calls.push_back(gapless ? "Gapless" : "NotGapless"); }
  bool HasTrack() const override { return m_track; }
  bool TakeEndOfTrack() override;

 private:
  bool m_track = false;
};

}  // namespace os::fake
