// The OVSRF inspector: runs the built tool on surface files made by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Small helpers build surface files byte by byte, so a test controls each field, including ones
// that a proper writer would not produce. Layers are joined into surfaces, and Srf puts the size,
// magic, version and count in front. The fixture saves nothing itself: a test writes the bytes to
// the temporary folder, then inspects them by name. One test compares the complete printout of a
// good file, the other the exit code and error text of damaged ones.
std::string Int32(int32_t v) {
  std::string out(4, '\0');
  // The lowest byte goes first, so 100 becomes 64 00 00 00 in hex. Shifting the unsigned value
  // keeps negative numbers well defined.
  for (int i = 0; i < 4; ++i)
    out[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return out;
}

std::string Layer(int32_t flags, const std::string& name, int32_t frames, int32_t frameTime, int32_t wrap,
                  int32_t texEnv, int32_t src, int32_t dst) {
  // The name is stored as one length byte and its characters without a terminator, so it can hold
  // at most 255. Adding a char to a string appends that byte, not its digits. A layer takes 29
  // bytes plus its name.
  return Int32(flags) + static_cast<char>(name.size()) + name + Int32(frames) + Int32(frameTime) +
         Int32(wrap) + Int32(texEnv) + Int32(src) + Int32(dst);
}

// An OVSRF file of the surfaces given as their bytes.
std::string Srf(const std::vector<std::string>& surfaces, int32_t version = 100, int32_t count = -1) {
  // A negative count stands for the real number of surfaces.
  std::string body =
      "OVSRF" + Int32(version) + Int32(count < 0 ? static_cast<int32_t>(surfaces.size()) : count);
  for (const std::string& s : surfaces) body += s;
  // The size field counts its own four bytes: a file without surfaces has a body of 13 bytes and a
  // size of 17.
  return Int32(static_cast<int32_t>(body.size() + 4)) + body;
}

class SurfaceToolTest : public ::testing::Test {
 protected:
  SProgramRun Inspect(const std::string& name) {
    return RunProgram(OVTOOL_PATH, {"inspect", name}, dir.Str());
  }
  CTempDir dir;
};

TEST_F(SurfaceToolTest, ShowsHeaderSurfacesLayersAndTheEnginesCorrections) {
  // A surface begins with its number of layers in use, but two layer records follow in either
  // case. Flags 0x19 are 1 + 8 + 16, which the printout must name one by one.
  const std::string wall = Int32(2) + Layer(0x19, "Room\\wall.tga", 1, 0, 1, 0, 4, 5) +
                           Layer(2, "Room\\light.jpg", 4, 120, 0, 3, 2, 0);
  // One layer is in use, and it is the one the engine is expected to correct. The second record
  // holds blend code 11 to show that an unused layer is printed with its invalid code and the file
  // is still accepted.
  const std::string fire =
      Int32(1) + Layer(0, "Fire\\flame00.jpg", 1, 0, 0, 0, 0, 1) + Layer(0, "", 1, 0, 0, 0, 11, 1);
  const std::string chair =
      Int32(1) + Layer(1, "chair.igf", 1, 0, 0, 0, 1, 0) + Layer(0, "", 0, 0, 0, 0, 0, 0);
  const std::string bytes = Srf({wall, fire, chair});
  WriteWholeFile(dir / "room.srf", bytes);
  const SProgramRun run = Inspect("room.srf");
  ASSERT_EQ(0, run.code) << run.err;
  const std::string size = std::to_string(bytes.size());
  // The whole text is compared, so a change of wording or spacing in the inspector has to be made
  // here too. File length and stored size are equal because Srf counts the complete file. Only
  // surface 1 layer 0 is repeated with corrections; layers that stay as stored are not.
  EXPECT_EQ("file       " + size +
                " bytes\n"
                "size       " +
                size +
                "\n"
                "magic      OVSRF\n"
                "version    100\n"
                "surfaces   3\n"
                "surface 0: 2 layers\n"
                "  layer 0\n"
                "    flags       0x19 (mipmaps, to 24 bits, to 32 bits)\n"
                "    name        \"Room\\wall.tga\"\n"
                "    frames      1\n"
                "    frame time  0 ms\n"
                "    wrap        1 (repeat)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA\n"
                "  layer 1\n"
                "    flags       0x2 (blend)\n"
                "    name        \"Room\\light.jpg\"\n"
                "    frames      4\n"
                "    frame time  120 ms\n"
                "    wrap        0 (clamp)\n"
                "    texEnv      3 (left unchanged)\n"
                "    blend       GL_DST_COLOR, GL_ZERO\n"
                "surface 1: 1 layer\n"
                "  layer 0\n"
                "    flags       0x0 (none)\n"
                "    name        \"Fire\\flame00.jpg\"\n"
                "    frames      1\n"
                "    frame time  0 ms\n"
                "    wrap        0 (clamp)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       GL_ZERO, GL_ONE\n"
                "  layer 1 (unused)\n"
                "    flags       0x0 (none)\n"
                "    name        \"\"\n"
                "    frames      1\n"
                "    frame time  0 ms\n"
                "    wrap        0 (clamp)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       code 11 (not a blend factor), GL_ONE\n"
                "surface 2: 1 layer\n"
                "  layer 0\n"
                "    flags       0x1 (mipmaps)\n"
                "    name        \"chair.igf\"\n"
                "    frames      1\n"
                "    frame time  0 ms\n"
                "    wrap        0 (clamp)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       GL_ONE, GL_ZERO\n"
                "  layer 1 (unused)\n"
                "    flags       0x0 (none)\n"
                "    name        \"\"\n"
                "    frames      0\n"
                "    frame time  0 ms\n"
                "    wrap        0 (clamp)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       GL_ZERO, GL_ZERO\n"
                "surface 1 layer 0 as the engine corrects it:\n"
                "    flags       0x2 (blend)\n"
                "    name        \"Fire\\flame00.jpg\"\n"
                "    frames      15\n"
                "    frame time  50 ms\n"
                "    wrap        1 (repeat)\n"
                "    texEnv      0 (modulate)\n"
                "    blend       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR\n"
                "accepted: 3 surfaces\n",
            run.out);
}

TEST_F(SurfaceToolTest, RefusedFilesGiveExitCodeOneAndTheEnginesMessage) {
  const std::string one = Int32(1) + Layer(0, "a.tga", 1, 0, 0, 0, 0, 0) + Layer(0, "", 1, 0, 0, 0, 0, 0);
  // The file has 84 bytes, so adding one to the lowest size byte claims 85 without a carry into
  // the next byte.
  std::string badSize = Srf({one});
  badSize[0] = static_cast<char>(badSize[0] + 1);
  const std::string good = Srf({one});
  std::string badMagic = good;
  // The magic follows the four size bytes, at offsets 4 to 8. A replacement of equal length keeps
  // the size field true, leaving the magic as the single fault.
  badMagic.replace(4, 5, "OVIGF");
  struct SCase {
    const char* name;
    std::string bytes;
    std::string message;  // behind "ovtool: NAME: "
  };
  // The cut file is 40 bytes long and says so, which gets it past a size comparison; its data ends
  // inside layer 0, which runs from offset 21 to 54. The tiny file is too short even for the size
  // field.
  const std::vector<SCase> cases = {
      {"magic.srf", badMagic, "Incorrect %s file format"},
      {"size.srf", badSize, "Incorrect %s file format"},
      {"version.srf", Srf({one}, 101), "Incorrect %s format version, current is 100"},
      {"cut.srf", Int32(40) + good.substr(4, 36), ""},
      {"tiny.srf", "OV", ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(dir / c.name, c.bytes);
    const SProgramRun run = Inspect(c.name);
    EXPECT_EQ(1, run.code);
    std::string expected = c.message;
    if (!expected.empty()) {
      // The error line starts with the name as typed, while the engine's message inside it holds
      // the full path. A message that is not empty must contain "%s", or replace throws.
      expected.replace(expected.find("%s"), 2, dir / c.name);
      EXPECT_EQ(std::string("ovtool: ") + c.name + ": " + expected + "\n", run.err);
    } else {
      // Without a fixed message, only the prefix is required, and it must stand at the very start.
      EXPECT_EQ(0u, run.err.find(std::string("ovtool: ") + c.name + ": ")) << run.err;
    }
  }
  const SProgramRun missing = Inspect("none.srf");
  EXPECT_EQ(1, missing.code);
}

}  // namespace
