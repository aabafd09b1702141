// ovtool view: draws a model of a theme folder made by the test, offscreen,
// and saves the picture; the model's colour must be in the middle of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/PackWriter.h"
#include "engine/resources/SurfaceWriter.h"
#include "shared/base/LittleEndian.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using le::AppendU32;
void AppendFloat(std::string& bytes, float value) {
  le::AppendF32(bytes, value);
}

// A static model file: a square of side 2 in the XZ plane around (x, y, z),
// its front towards -Y, one material.
std::string SquareModel(float x, float y, float z) {
  std::string bytes;
  AppendU32(bytes, 0);
  bytes += "OVMLF";
  AppendU32(bytes, 112);
  AppendU32(bytes, 0);
  for (uint32_t count : {2u, 4u, 1u, 4u}) AppendU32(bytes, count);  // faces, vertices, materials, uvs
  for (uint32_t index : {0u, 1u, 2u, 0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 3u}) AppendU32(bytes, index);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    AppendFloat(bytes, x + c[0]);
    AppendFloat(bytes, y);
    AppendFloat(bytes, z + c[1]);
  }
  AppendU32(bytes, 0);
  AppendU32(bytes, 2);
  for (float uv : {0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 0.f, 1.f}) AppendFloat(bytes, uv);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
  return bytes;
}

// A true-colour TGA of 2 x 2 pixels of one colour.
std::string Tga(unsigned char r, unsigned char g, unsigned char b) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 2;
  bytes[14] = 2;
  bytes[16] = 24;
  for (int i = 0; i < 4; ++i) bytes += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  return bytes;
}

std::string SurfaceOf(const char* texture) {
  CSurfaceWriter writer;
  writer.AddTexture(texture);
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(writer.Build(bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

struct SRgb {
  int r = -1, g = -1, b = -1;
};

// The middle pixel of a true-colour TGA as the engine writes it (no image
// id, no colour map).
SRgb CentreOfTga(const std::string& bytes, int& width, int& height) {
  width = height = 0;
  if (bytes.size() < 18 || bytes[2] != 2 || static_cast<unsigned char>(bytes[16]) != 24) return {};
  width = static_cast<unsigned char>(bytes[12]) | static_cast<unsigned char>(bytes[13]) << 8;
  height = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8;
  const size_t at =
      18 +
      (static_cast<size_t>(height / 2) * static_cast<size_t>(width) + static_cast<size_t>(width / 2)) * 3;
  if (bytes.size() < at + 3) return {};
  return {static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
          static_cast<unsigned char>(bytes[at])};
}

// The tool keeps the driver's module loaded, so its drawing runs under the
// leak check like everything else.
const char* const kLeakCheck = "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1";

class ViewToolTest : public ::testing::Test {
 protected:
  SProgramRun View(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"view"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(OVTOOL_PATH, all, dir.Str(), {kLeakCheck});
  }

  CTempDir dir;
};

TEST_F(ViewToolTest, ScreenshotShowsTheModelInTheMiddle) {
  struct SCase {
    const char* how;
    bool packed;
    const char* typed;
  };
  // Far from the origin, so that a camera that ignored the model's place
  // would miss it.
  const std::string model = SquareModel(40, 300, -25);
  for (const SCase& c : {SCase{"loose files", false, "model.mlf"}, SCase{"a pack file", true, "model.mlf"},
                         SCase{"a typed path", false, "Data/Models/model.mlf"},
                         SCase{"a path into a pack", true, "./Data/Models/../Models/model.mlf"}}) {
    SCOPED_TRACE(c.how);
    const CTempDir theme;
    if (c.packed) {
      CPackWriter pack;
      pack.Add("Data/Models/model.mlf", model);
      pack.Add("Data/Models/model.srf", SurfaceOf("red.tga"));
      pack.Add("Data/Textures/red.tga", Tga(255, 0, 0));
      std::string error;
      ASSERT_TRUE(pack.WriteTo(theme / "pack0.pak", error)) << error;
    } else {
      WriteWholeFile(theme / "Data/Models/model.mlf", model);
      WriteWholeFile(theme / "Data/Models/model.srf", SurfaceOf("red.tga"));
      WriteWholeFile(theme / "Data/Textures/red.tga", Tga(255, 0, 0));
    }
    const SProgramRun run =
        RunProgram(OVTOOL_PATH, {"view", c.typed, "--frames", "3", "--screenshot", "out.tga"}, theme.Str(),
                   {kLeakCheck});
    ASSERT_EQ(run.code, 0) << run.err;
    int width = 0;
    int height = 0;
    const SRgb centre = CentreOfTga(ReadWholeFile(theme / "out.tga"), width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // The texture is red; the firelight only makes it lighter or darker.
    EXPECT_GT(centre.r, 40);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    // Nothing of the theme folder's own is written but the picture.
    EXPECT_FALSE(std::filesystem::exists(theme / "ovtool.ini"));
    EXPECT_FALSE(std::filesystem::exists(theme / "ovtool.html"));
  }
}

TEST_F(ViewToolTest, RefusesWhatItCannotShow) {
  WriteWholeFile(dir / "Data/Models/broken.mlf", "OVMLF but nothing else");
  struct SCase {
    std::vector<std::string> args;
    const char* message;
  };
  const SCase cases[] = {
      {{}, "view takes a file"},
      {{"Data/Textures/model.mlf"}, "not in Data/Models/ of the current folder"},
      {{"/elsewhere/Data/Models/model.mlf"}, "not in Data/Models/"},
      {{"a.mlf", "--camera", "1", "2", "x", "0", "0"}, "--camera needs five numbers"},
      {{"missing.mlf", "--frames", "1", "--screenshot", "out.tga"}, "missing.mlf"},
      {{"broken.mlf", "--frames", "1", "--screenshot", "out.tga"}, "Incorrect broken.mlf file format"},
      {{"room.txt"}, "not a model (.mlf) or particle system (.psf)"},
      {{"a.mlf", "--frames", "0"}, "--frames takes"},
      {{"a.mlf", "--screenshot", "out.png"}, "screenshots are written as .tga"},
  };
  for (const SCase& c : cases) {
    const SProgramRun run = View(c.args);
    EXPECT_EQ(run.code, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tga"));
}

}  // namespace
