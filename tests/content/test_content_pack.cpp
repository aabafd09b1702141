// The theme's pack as the build made it: every file the player asks for is in
// it, every model, surface, particle system and picture is accepted by the
// engine's readers, every texture a surface names is there, the pack is
// small and the soundtrack long enough, and the generator makes the same
// bytes on a second run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/base/Text.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kPack = std::string(CONTENT_DIR) + "/pack0.pak";

// The pack's entry names, lower case, with backslashes.
std::set<std::string> PackNames() {
  const SProgramRun run = RunProgram(OVTOOL_PATH, {"pack", "list", kPack}, ".");
  // EXPECT rather than ASSERT, because an ASSERT may only be used in a function returning void.
  EXPECT_EQ(run.code, 0) << run.err;
  std::set<std::string> names;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    // The name is what follows the first tab, and lines without a tab are skipped. Callers must
    // lower their own names before looking them up in this set.
    if (tab != std::string::npos) names.insert(ascii::ToLowerAscii(line.substr(tab + 1)));
  }
  return names;
}

// The files the player's scene and the surface reader ask for by name.
std::vector<std::string> NamedFiles() {
  std::vector<std::string> files;
  for (const char* model : {"room", "chair", "shadows", "fire", "clock_arrow_hour", "clock_arrow_minute"}) {
    files.push_back(std::string("Data\\Models\\") + model + ".mlf");
    files.push_back(std::string("Data\\Models\\") + model + ".srf");
  }
  for (const char* system : {"sparkles", "flame"}) {
    files.push_back(std::string("Data\\Particle Systems\\") + system + ".psf");
    files.push_back(std::string("Data\\Particle Systems\\") + system + ".srf");
  }
  char name[64];
  // Frames are numbered from 00, so these are flame00 to flame14, and the next loop gives flameB00
  // to flameB58: 74 pictures together.
  for (int k = 0; k < 15; ++k) {
    std::snprintf(name, sizeof name, "Data\\Textures\\Fire\\flame%02d.jpg", k);
    files.push_back(name);
  }
  for (int k = 0; k < 59; ++k) {
    std::snprintf(name, sizeof name, "Data\\Textures\\Fire\\flameB%02d.jpg", k);
    files.push_back(name);
  }
  files.push_back("Data\\Music\\soundtrack.mp3");
  return files;
}

// The texture files layer 0 of each surface in an inspector's listing
// loads: the name, or for an animated layer every frame's name.
std::vector<std::string> TexturesOf(const std::string& listing) {
  std::vector<std::string> textures;
  std::istringstream lines(listing);
  std::string line, name;
  bool layer0 = false;
  while (std::getline(lines, line)) {
    // The flag stays on from a layer 0 line to the next layer 1 line, so later layers are passed
    // over until another surface starts its own layer 0.
    if (line.find("  layer 0") == 0) layer0 = true;
    if (line.find("  layer 1") == 0) layer0 = false;
    if (!layer0) continue;
    const size_t quote = line.find('"');
    if (line.find("    name") == 0 && quote != std::string::npos)
      name = line.substr(quote + 1, line.rfind('"') - quote - 1);
    int frames = 0;
    // The frames line is what adds textures, so it relies on the name line of the same layer
    // having come before it.
    if (std::sscanf(line.c_str(), "    frames %d", &frames) == 1) {
      if (frames <= 1) {
        textures.push_back(name);
        continue;
      }
      // Frames count from 0, so up to 10 of them need one digit. With 15 frames, flame00.jpg
      // splits into prefix "flame" and suffix ".jpg" and gives flame00.jpg to flame14.jpg. The
      // name must end in the frame number and a three-letter extension.
      const size_t digits = frames > 10 ? 2 : 1;
      const std::string prefix = name.substr(0, name.size() - 4 - digits),
                        suffix = name.substr(name.size() - 4);
      for (int k = 0; k < frames; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, digits == 2 ? "%02d" : "%d", k);
        textures.push_back(prefix + number + suffix);
      }
    }
  }
  return textures;
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  return ReadWholeFile(a) == ReadWholeFile(b);
}

// Seconds of an MPEG-1 layer III stream, counted frame by frame.
double Mp3Seconds(const std::string& bytes, int& frames) {
  // Bit rates in kbit/s and sample rates in Hz, indexed by the header's bit fields. A 0 marks an
  // index that gives no usable value and ends the count.
  static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates[4] = {44100, 48000, 32000, 0};
  size_t at = 0;
  if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() > 10) {
    const auto b = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
    // The tag's size is stored in four bytes of 7 bits each, without the 10-byte tag header: bytes
    // 0, 0, 2, 1 mean 257, so the first frame is sought at 267.
    at = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
  }
  frames = 0;
  double seconds = 0;
  while (at + 4 <= bytes.size()) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    // The mask drops the lowest bit, which only tells whether a checksum follows, so 0xFA and 0xFB
    // both pass. Anything else ends the count, so data after the last frame adds no time.
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA) break;  // MPEG-1 layer III sync
    const int bitrate = kBitrates[b(2) >> 4], rate = kRates[(b(2) >> 2) & 3];
    if (bitrate == 0 || rate == 0) break;
    // The division must round down before the padding bit is added: 128 kbit/s at 44100 Hz gives
    // 417 bytes, or 418 with padding. A wrong length would miss the next sync.
    const size_t length = static_cast<size_t>(144 * bitrate * 1000 / rate + ((b(2) >> 1) & 1));
    at += length;
    ++frames;
    // Each frame holds 1152 samples, about 0.026 seconds at 44100 Hz.
    seconds += 1152.0 / rate;
  }
  return seconds;
}

TEST(ContentPack, HoldsEveryFileThePlayerAsksForAndEveryTextureItsSurfacesName) {
  const std::set<std::string> names = PackNames();
  for (const std::string& file : NamedFiles()) EXPECT_EQ(names.count(ascii::ToLowerAscii(file)), 1u) << file;

  const CTempDir dir;
  ASSERT_EQ(RunProgram(OVTOOL_PATH, {"pack", "extract", kPack, dir.Str()}, ".").code, 0);
  int surfaces = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (ascii::ToLowerAscii(entry.path().extension().string()) != ".srf") continue;
    ++surfaces;
    const SProgramRun run = RunProgram(OVTOOL_PATH, {"inspect", entry.path().string()}, ".");
    ASSERT_EQ(run.code, 0) << entry.path() << run.err;
    const std::vector<std::string> textures = TexturesOf(run.out);
    EXPECT_FALSE(textures.empty()) << entry.path();
    // Surfaces name their textures relative to Data\Textures, so that folder is put in front
    // before the lookup.
    for (const std::string& texture : textures)
      EXPECT_EQ(names.count(ascii::ToLowerAscii("Data\\Textures\\" + texture)), 1u)
          << entry.path() << " names " << texture;
  }
  // Six models and two particle systems have one surface each. The exact count also fails when the
  // extraction yields nothing and the loop checks nothing.
  EXPECT_EQ(surfaces, 8);
}

TEST(ContentPack, EveryFileIsAcceptedByTheEngine) {
  const CTempDir dir;
  ASSERT_EQ(RunProgram(OVTOOL_PATH, {"pack", "extract", kPack, dir.Str()}, ".").code, 0);
  std::map<std::string, int> checked;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = ascii::ToLowerAscii(entry.path().extension().string());
    // The soundtrack is measured by its own test below.
    if (extension == ".mp3") continue;
    const SProgramRun run = RunProgram(OVTOOL_PATH, {"inspect", entry.path().string()}, ".");
    EXPECT_EQ(run.code, 0) << entry.path() << ": " << run.err;
    EXPECT_NE(run.out.find("accepted"), std::string::npos) << entry.path() << ": " << run.out;
    // Counted even when a check above failed, since EXPECT goes on; the totals below tell of
    // missing files, not of rejected ones.
    ++checked[extension];
  }
  // Six models with their surfaces, two particle systems, the pictures.
  EXPECT_EQ(checked[".mlf"], 6);
  EXPECT_EQ(checked[".psf"], 2);
  // The 74 are the 15 flame and 59 flameB frames; other pictures may add to them. An extension
  // never met reads as 0 here and fails.
  EXPECT_GE(checked[".jpg"], 74);
  EXPECT_GE(checked[".tga"], 3);
}

TEST(ContentPack, IsSmallAndItsSoundtrackLoopsForAMinuteAtAModestRate) {
  // The limit is 25 MiB, 26214400 bytes.
  EXPECT_LT(fs::file_size(kPack), 25u * 1024u * 1024u);
  const std::string mp3 = ReadWholeFile(fs::path(CONTENT_DIR) / "theme/Data/Music/soundtrack.mp3");
  int frames = 0;
  const double seconds = Mp3Seconds(mp3, frames);
  EXPECT_GE(seconds, 60.0);
  // The average over the whole file, tags included: at 60 seconds the limit allows 975000 bytes.
  EXPECT_LE(static_cast<double>(mp3.size()) * 8.0 / seconds, 130000.0) << "bits per second";
}

TEST(ContentGenerator, MakesTheSameBytesAgain) {
  const CTempDir dir;
  const fs::path theme = dir / "theme";
  // The generator writes into a fresh folder, and each file it makes there is compared with the
  // one at the same relative path in the build's theme.
  const SProgramRun run = RunProgram(CONTENT_GENERATOR, {theme.string(), dir / "sound.wav"}, dir.Str());
  ASSERT_EQ(run.code, 0) << run.err;
  const fs::path built = fs::path(CONTENT_DIR) / "theme";
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(theme)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), theme);
    EXPECT_TRUE(SameBytes(entry.path(), built / relative)) << relative;
    ++compared;
  }
  // Guards against a run that makes few files or none, where the loop would pass without comparing
  // much.
  EXPECT_GT(compared, 100);
  // The sound is written outside the theme folder, so the walk above does not reach it.
  EXPECT_TRUE(SameBytes(dir / "sound.wav", fs::path(CONTENT_DIR) / "soundtrack.wav"));
}

}  // namespace
