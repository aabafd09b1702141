// ovtool image and the OVIGF inspector: runs the built tool on pictures made
// by the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using SRun = SProgramRun;

// Builds tiny TGA and OVIGF pictures byte by byte in memory, writes them to a temporary folder and
// runs the tool's convert and inspect commands on them. Igf puts a file together from Int32
// fields, so the same helper supplies both input for inspect and the exact bytes expected from
// convert. Refusals are checked by exit code and by the full error text, which holds the name as
// typed and then the path inside the engine's message.
std::string Int32(int32_t v) {
  std::string out(4, '\0');
  // Lowest byte first: 101 becomes 0x65, 0, 0, 0. Shifting the unsigned value avoids sign
  // extension for negative input.
  for (int i = 0; i < 4; ++i)
    out[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return out;
}

// A 2 x 2 true-colour TGA with a top-left origin: top row red, green; bottom
// row blue, white (stored B G R).
std::string SmallTga(int bpp = 24) {
  // Eighteen zero bytes are the TGA header; the lines below fill in what a 2 x 2 picture needs.
  // Sizes are 16-bit, low byte first, so setting bytes 12 and 14 is enough.
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = 2;
  out[14] = 2;
  // Changes just the declared depth. The pixels stay three bytes each, so SmallTga(15) is a file
  // with a depth the tool must refuse.
  out[16] = static_cast<char>(bpp);
  // Bit 5 of the descriptor says that the first row stored is the top one.
  out[17] = 0x20;
  const int pixels[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
  for (int b : pixels) out += static_cast<char>(b);
  return out;
}

std::string Igf(int32_t version, int32_t width, int32_t height, int32_t bpp, const std::string& pixels) {
  std::string body = "OVIGF" + Int32(version) + Int32(width) + Int32(height) + Int32(bpp) + pixels;
  // The leading size counts itself. With two pixel bytes the body is 5 + 16 + 2 = 23 bytes, so the
  // field holds 27.
  return Int32(static_cast<int32_t>(body.size() + 4)) + body;
}

class ImageToolTest : public ::testing::Test {
 protected:
  SRun Run(const std::vector<std::string>& args) { return RunProgram(OVTOOL_PATH, args, dir.Str()); }
  CTempDir dir;
};

TEST_F(ImageToolTest, ConvertsTgaToIgfToJpgAndBack) {
  WriteWholeFile(dir / "in.tga", SmallTga());
  // The folder "out" does not exist yet, so convert has to create it.
  SRun run = Run({"image", "convert", "in.tga", "out/picture.igf"});  // relative to the current folder
  ASSERT_EQ(run.code, 0) << run.err;
  // Bottom row first, R G B: blue, white, then red, green.
  const std::string pixels = std::string("\0\0\xFF\xFF\xFF\xFF\xFF\0\0\0\xFF\0", 12);
  // The pixel string is given its length of 12 because it contains zero bytes, which would
  // otherwise end it early.
  EXPECT_EQ(ReadWholeFile(dir / "out/picture.igf"), Igf(101, 2, 2, 24, pixels));

  // The capital letters check that the extension is matched without regard to case.
  run = Run({"image", "convert", "out/picture.igf", "picture.JPG"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string jpeg = ReadWholeFile(dir / "picture.JPG");
  ASSERT_GT(jpeg.size(), 4u);
  // FF D8 is the marker that opens a JPEG file.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");

  run = Run({"image", "convert", "picture.JPG", "back.tga"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string tga = ReadWholeFile(dir / "back.tga");
  // JPEG is lossy, so the colours are not compared. The size must be the header and four pixels of
  // three bytes, with nothing after them.
  ASSERT_EQ(tga.size(), 18u + 12u);
  EXPECT_EQ(static_cast<uint8_t>(tga[17]), 0x20);
  EXPECT_EQ(tga[12], 2);
  EXPECT_EQ(tga[14], 2);
}

TEST_F(ImageToolTest, RefusedInputGivesExitCodeOneAndTheEnginesMessage) {
  WriteWholeFile(dir / "deep.tga", SmallTga(15));
  // The last two cases show the order of the checks. deep.png does not exist, yet the message is
  // about its extension, so that is tested before opening. deep.tga is itself unreadable, yet
  // x.bmp is what gets reported, so the output name is tested before the input is read.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"image", "convert", "deep.tga", "x.igf"},
       "ovtool: deep.tga: Incorrect " + (dir / "deep.tga") + " file format\n"},
      {{"image", "convert", "none.tga", "x.igf"},
       "ovtool: none.tga: Failed to open " + (dir / "none.tga") + " file\n"},
      {{"image", "convert", "deep.png", "x.igf"},
       "ovtool: deep.png: not an image this tool reads (.igf, .tga, .jpg)\n"},
      {{"image", "convert", "deep.tga", "x.bmp"},
       "ovtool: x.bmp: not an image this tool writes (.igf, .tga, .jpg)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args[3]);
    const SRun run = Run(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.igf"));
}

TEST_F(ImageToolTest, InspectShowsTheHeaderAndTheEnginesVerdict) {
  WriteWholeFile(dir / "good.igf", Igf(101, 1, 2, 8, std::string("\x10\x20", 2)));
  SRun run = Run({"inspect", "good.igf"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "file       27 bytes\n"
            "size       27\n"
            "magic      OVIGF\n"
            "version    101\n"
            "width      1\n"
            "height     2\n"
            "bpp        8\n"
            "accepted: 1 x 2, 8 bits per pixel\n");

  WriteWholeFile(dir / "old.igf", Igf(100, 1, 2, 8, std::string("\x10\x20", 2)));
  run = Run({"inspect", "old.igf"});
  EXPECT_EQ(run.code, 1);
  // The header goes to standard output even when the engine refuses the file, so the user can see
  // which field is wrong.
  EXPECT_NE(run.out.find("version    100\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "ovtool: old.igf: Incorrect " + (dir / "old.igf") + " format version, current is 101\n");

  // Size, magic, version and width take 4 + 5 + 4 + 4 = 17 bytes. Cutting at 20 leaves three of
  // the four bytes of the height.
  WriteWholeFile(dir / "short.igf", Igf(101, 1, 2, 8, std::string("\x10\x20", 2)).substr(0, 20));
  run = Run({"inspect", "short.igf"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("height     (the file ends before it)\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "ovtool: short.igf: Incorrect " + (dir / "short.igf") + " file format\n");
}

}  // namespace
