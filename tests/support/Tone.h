#pragma once
// A one-second tone of 440 Hz as an MP3 file, the audio output that records
// what the player plays, and what a recording tells of the tone in it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

constexpr int kToneRate = 44100;

// Made with ffmpeg and lame (whose LAME tag gives the encoder's delay and
// padding, so that a player can join passes without a gap). False when either
// tool is missing or fails.
inline bool MakeToneMp3(const std::string& mp3) {
  const std::string wav = mp3 + ".wav";
  const std::string command =
      "command -v ffmpeg >/dev/null && command -v lame >/dev/null && "
      "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 " +
      ShellQuote(wav) + " && lame --quiet -b 128 " + ShellQuote(wav) + " " + ShellQuote(mp3);
  return std::system(command.c_str()) == 0;
}

// An EMBERLYN_AUDIO_SINK that writes raw 16-bit mono samples at the track's
// pace. Raw, because a WAV encoder rewrites its header whenever a pass of a
// looping track ends and keeps only the last pass.
inline std::string RecordingSink(const std::string& path) {
  return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=44100 ! filesink sync=true "
         "location=" +
         path;
}

struct SToneRecording {
  double seconds = 0.0;
  double frequency = 0.0;   // rising zero crossings per second
  size_t longestQuiet = 0;  // samples, after the tone has begun
};

inline SToneRecording AnalyseRecording(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  SToneRecording result;
  result.seconds = static_cast<double>(samples.size()) / kToneRate;
  if (samples.empty()) return result;
  int rising = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) ++rising;
  result.frequency = rising / result.seconds;
  // A sine passes zero only for an instant; a gap is a longer quiet stretch.
  size_t i = 0;
  while (i < samples.size() && std::abs(samples[i]) < 1000) ++i;
  size_t quiet = 0;
  for (; i < samples.size(); ++i) {
    quiet = std::abs(samples[i]) < 1000 ? quiet + 1 : 0;
    result.longestQuiet = std::max(result.longestQuiet, quiet);
  }
  return result;
}
