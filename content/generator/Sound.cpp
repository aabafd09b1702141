// The fire's sound: a soft roar (noise through slowly breathing low-pass
// filters), crackles and pops (short bursts of bright noise), and a quiet
// melody of a few bell-like notes. Everything is written into a circular
// buffer of the loop's length, so that what sounds past the end continues at
// the start, and the filters run over the loop twice so that their state at
// the end is the state at the start: the loop has no seam.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "content/generator/Content.h"
#include "content/generator/Noise.h"
#include "os/AtomicFile.h"

namespace content {

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 72;
constexpr int kLength = kRate * kSeconds;
constexpr float kTwoPi = 6.2831853f;

// A small deterministic generator for the sound's random choices.
class CRandom {
 public:
  explicit CRandom(uint32_t seed) : m_state(seed) {}
  float Next() {
    m_state = Hash(m_state + 0x9e3779b9U);
    return Unit(m_state);
  }
  float Signed() { return Next() * 2.0f - 1.0f; }

 private:
  uint32_t m_state;
};

void Roar(std::vector<float>& out) {
  CRandom random(401U);
  std::vector<float> noise(kLength);
  for (float& n : noise) n = random.Signed();
  // Two passes of one-pole low-pass filters; keep the second.
  float a = 0.0f, b = 0.0f, c = 0.0f;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < kLength; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(kLength);
      // The roar breathes: whole cycles over the loop.
      const float breath = 0.75f + 0.25f * std::sin(kTwoPi * 9.0f * t) * std::sin(kTwoPi * 4.0f * t + 1.0f);
      const float cutoff = 0.012f + 0.01f * breath;
      a += (noise[static_cast<size_t>(i)] - a) * cutoff;
      b += (a - b) * cutoff;
      c += (noise[static_cast<size_t>(i)] - c) * 0.08f;
      if (pass == 1) out[static_cast<size_t>(i)] += b * 5.5f * breath + (c - b) * 0.05f;
    }
}

void Crackles(std::vector<float>& out) {
  CRandom random(402U);
  double time = 0.0;
  while (true) {
    time += 0.02 + 0.35 * std::pow(random.Next(), 2.0f);
    if (time >= kSeconds) break;
    const int start = static_cast<int>(time * kRate);
    const bool pop = random.Next() < 0.12f;
    const float loud = (pop ? 0.55f : 0.12f) * (0.3f + random.Next());
    const int length = static_cast<int>((pop ? 0.05f : 0.012f) * kRate * (0.5f + random.Next()));
    const float decay = 1.0f / static_cast<float>(length) * 5.0f;
    float hp = 0.0f, previous = 0.0f;
    const float tone = 0.3f + 0.6f * random.Next();
    for (int i = 0; i < length; ++i) {
      const float n = random.Signed();
      hp = tone * (hp + n - previous);  // bright: a high-pass of the noise
      previous = n;
      const float envelope = std::exp(-static_cast<float>(i) * decay);
      out[static_cast<size_t>((start + i) % kLength)] += hp * loud * envelope;
    }
  }
}

void Melody(std::vector<float>& out) {
  // A slow pentatonic tune, one note every few seconds, bell-like partials.
  static const int kSteps[] = {0, 2, 4, 7, 9, 12, 9, 7, 4, 7, 2, 0, -3, 0, 2, 4, 2, 0, -5, -3};
  const int notes = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);
  const float spacing = static_cast<float>(kSeconds) / static_cast<float>(notes);
  for (int k = 0; k < notes; ++k) {
    const float frequency = 220.0f * std::pow(2.0f, static_cast<float>(kSteps[k]) / 12.0f);
    const int start = static_cast<int>(static_cast<float>(k) * spacing * kRate);
    const int length = static_cast<int>(4.5f * kRate);
    for (int i = 0; i < length; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float envelope = std::min(1.0f, t * 40.0f) * std::exp(-t * 1.1f);
      const float v = std::sin(kTwoPi * frequency * t) +
                      0.35f * std::sin(kTwoPi * frequency * 2.0f * t) * std::exp(-t * 2.0f) +
                      0.12f * std::sin(kTwoPi * frequency * 3.01f * t) * std::exp(-t * 3.0f);
      out[static_cast<size_t>((start + i) % kLength)] += 0.045f * envelope * v;
    }
  }
}

void Put16(std::FILE* f, uint32_t v) {
  std::fputc(static_cast<int>(v & 0xFF), f);
  std::fputc(static_cast<int>((v >> 8) & 0xFF), f);
}
void Put32(std::FILE* f, uint32_t v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

}  // namespace

void MakeSoundtrack(COutput& output, const std::string& wavePath) {
  std::vector<float> mix(kLength, 0.0f);
  Roar(mix);
  Crackles(mix);
  Melody(mix);
  os::CAtomicFile file;
  std::string error;
  if (!file.Open(wavePath, error)) {
    output.Fail("cannot write " + wavePath + ": " + error);
    return;
  }
  std::FILE* f = file.Stream();
  const uint32_t bytes = static_cast<uint32_t>(kLength) * 2U;
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36U + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, kRate);
  Put32(f, kRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (float v : mix) {
    // A soft limiter keeps the loudest pops round.
    const float limited = std::tanh(v * 1.2f) * 0.8f;
    const long s = std::lround(limited * 32767.0f);
    Put16(f, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s))));
  }
  if (!file.Commit(error)) output.Fail("cannot write " + wavePath + ": " + error);
}

}  // namespace content
