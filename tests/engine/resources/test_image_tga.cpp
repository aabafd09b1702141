// TGA files: both origins, every depth read, run-length packets, colour-mapped
// and grey images, the writer, and damaged files.
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/resources/ImageFixture.h"

namespace {

using Bytes = std::vector<int>;

struct STga {
  int idLength = 0;
  int mapType = 0;
  int type = 2;
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 1;
  int height = 1;
  int bpp = 24;
  int descriptor = 0;
};

// The bytes of a TGA file: header, id field of idLength bytes 'i', palette
// bytes as given, then the data.
std::string TgaBytes(const STga& h, const Bytes& palette, const Bytes& data) {
  std::string out(18, '\0');
  out[0] = static_cast<char>(h.idLength);
  out[1] = static_cast<char>(h.mapType);
  out[2] = static_cast<char>(h.type);
  out[5] = static_cast<char>(h.mapLength & 0xFF);
  out[6] = static_cast<char>(h.mapLength >> 8);
  out[7] = static_cast<char>(h.mapEntryBits);
  out[12] = static_cast<char>(h.width & 0xFF);
  out[13] = static_cast<char>(h.width >> 8);
  out[14] = static_cast<char>(h.height & 0xFF);
  out[15] = static_cast<char>(h.height >> 8);
  out[16] = static_cast<char>(h.bpp);
  out[17] = static_cast<char>(h.descriptor);
  out += std::string(static_cast<size_t>(h.idLength), 'i');
  for (int b : palette) out += static_cast<char>(b);
  for (int b : data) out += static_cast<char>(b);
  return out;
}

class TgaTest : public ImageTest {
 protected:
  // Loads the bytes as a TGA file; the pixels, or nothing when refused.
  bool Load(const std::string& bytes, CImage& image) {
    const std::string path = WriteBytes("picture.tga", bytes);
    return LoadTGA(&messages, &memory, &files, path.c_str(), image);
  }
  std::string BadFormat() const { return "Incorrect " + (dir / "picture.tga") + " file format"; }
};

TEST_F(TgaTest, BothOriginsGiveTheSameBottomRowFirstImage) {
  // A 2 x 2 picture: top row red, green; bottom row blue, white (stored B G R).
  const Bytes top = {0, 0, 255, 0, 255, 0};
  const Bytes bottom = {255, 0, 0, 255, 255, 255};
  STga header;
  header.width = 2;
  header.height = 2;
  Bytes bottomFirst = bottom;
  bottomFirst.insert(bottomFirst.end(), top.begin(), top.end());
  Bytes topFirst = top;
  topFirst.insert(topFirst.end(), bottom.begin(), bottom.end());

  CImage fromBottom;
  ASSERT_TRUE(Load(TgaBytes(header, {}, bottomFirst), fromBottom));
  header.descriptor = 0x20;
  CImage fromTop;
  ASSERT_TRUE(Load(TgaBytes(header, {}, topFirst), fromTop));

  const Bytes expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  EXPECT_EQ(Pixels(fromBottom), expected);
  EXPECT_EQ(Pixels(fromTop), expected);
  EXPECT_EQ(fromTop.GetBpp(), 24);
}

TEST_F(TgaTest, SixteenAndThirtyTwoBitPixels) {
  STga header;
  header.bpp = 16;
  header.width = 3;
  CImage image;
  // 0x8000, 0x7FFF, 0x7C00 (red only), little-endian.
  ASSERT_TRUE(Load(TgaBytes(header, {}, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x7C}), image));
  EXPECT_EQ(image.GetBpp(), 32);
  EXPECT_EQ(Pixels(image), (Bytes{0, 0, 0, 255, 248, 248, 248, 0, 248, 0, 0, 0}));

  header.bpp = 32;
  header.width = 1;
  ASSERT_TRUE(Load(TgaBytes(header, {}, {1, 2, 3, 4}), image));
  EXPECT_EQ(Pixels(image), (Bytes{3, 2, 1, 4}));
}

TEST_F(TgaTest, RunLengthPacketsAreCutAtTheImagesEnd) {
  const struct {
    const char* what;
    int type, bpp, width, height;
    Bytes data;
    Bytes pixels;
  } cases[] = {
      // A repeated packet of 4 into an image of 3.
      {"repeat past the end", 10, 24, 3, 1, {0x83, 1, 2, 3}, {3, 2, 1, 3, 2, 1, 3, 2, 1}},
      // Two literals, then a repeat of 5 cut to 2.
      {"literal then repeat",
       10,
       24,
       2,
       2,
       {0x01, 1, 2, 3, 4, 5, 6, 0x84, 7, 8, 9},
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 9, 8, 7}},
      // A literal packet of 3 grey pixels into an image of 2.
      {"literal past the end", 11, 8, 2, 1, {0x02, 10, 20, 30}, {10, 20}},
      // Packets end exactly at the image; the bytes behind are not read.
      {"exact with trailer", 11, 8, 2, 1, {0x81, 5, 0x7F, 0x7F}, {5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    STga header;
    header.type = c.type;
    header.bpp = c.bpp;
    header.width = c.width;
    header.height = c.height;
    CImage image;
    ASSERT_TRUE(Load(TgaBytes(header, {}, c.data), image));
    EXPECT_EQ(Pixels(image), c.pixels);
    image.Clear();
    ExpectPoolAllFree();
  }
}

TEST_F(TgaTest, ColourMappedDataStaysGreyAndPalettesAreSkipped) {
  const struct {
    const char* what;
    STga header;
    Bytes palette;
  } cases[] = {
      // 256 red entries: skipped, not applied.
      {"colour-mapped", {3, 1, 1, 256, 24, 3, 1, 8, 0x20}, Bytes(768, 0)},
      // 15-bit entries take two bytes each.
      {"15-bit palette", {0, 1, 1, 4, 15, 3, 1, 8, 0x20}, Bytes(8, 0xEE)},
      {"grey", {0, 0, 3, 0, 0, 3, 1, 8, 0}, {}},
      {"grey run-length", {0, 0, 11, 0, 0, 3, 1, 8, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes palette = c.palette;
    for (size_t i = 2; i < palette.size() && c.header.mapEntryBits == 24; i += 3) palette[i] = 255;
    const Bytes data = c.header.type == 11 ? Bytes{0x02, 9, 128, 250} : Bytes{9, 128, 250};
    CImage image;
    ASSERT_TRUE(Load(TgaBytes(c.header, palette, data), image));
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(Pixels(image), (Bytes{9, 128, 250}));
  }
}

TEST_F(TgaTest, WriterRoundTripsEveryDepth) {
  const struct {
    int bpp;
    Bytes pixels;
  } cases[] = {
      {8, {1, 2, 3, 4, 5, 6}},
      {24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    CImage image;
    Fill(image, 3, 2, c.bpp, c.pixels);
    const std::string path = dir / "out.tga";
    ASSERT_TRUE(SaveTGA(&messages, &memory, &files, path.c_str(), image));
    const std::string bytes = ReadWholeFile(path);
    const size_t palette = c.bpp == 8 ? 768 : 0;
    ASSERT_EQ(bytes.size(), 18 + palette + c.pixels.size());
    EXPECT_EQ(bytes[1], c.bpp == 8 ? 1 : 0);
    EXPECT_EQ(bytes[2], c.bpp == 8 ? 1 : 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 0x20);
    if (c.bpp == 8) {
      EXPECT_EQ(static_cast<uint8_t>(bytes[18 + 3 * 200 + 1]), 200);  // grey palette entry 200
      // The top row (image row 1) comes first.
      EXPECT_EQ(bytes[18 + 768], 4);
    } else {
      // Top row first, B G R order: the first pixel of row 1 is (r, g, b) = 10, 11, 12 or 13, 14, 15.
      const int first = 3 * (c.bpp / 8);
      EXPECT_EQ(bytes[18], c.pixels[static_cast<size_t>(first) + 2]);
      EXPECT_EQ(bytes[20], c.pixels[static_cast<size_t>(first)]);
    }
    CImage back;
    ASSERT_TRUE(LoadTGA(&messages, &memory, &files, path.c_str(), back));
    EXPECT_EQ(Pixels(back), c.pixels);
  }
}

TEST_F(TgaTest, DamagedFilesAreRefusedWithTheirError) {
  STga huge;
  huge.width = 65535;
  huge.height = 65535;
  huge.bpp = 32;
  STga hugeRle = huge;
  hugeRle.type = 10;
  STga depth15;
  depth15.bpp = 15;
  STga depth64;
  depth64.bpp = 64;
  STga compressed;  // a type this reader does not know
  compressed.type = 32;
  STga empty;
  empty.width = 0;
  STga twoByTwo;
  twoByTwo.width = 2;
  twoByTwo.height = 2;
  STga rle = twoByTwo;
  rle.type = 10;
  STga palette = twoByTwo;
  palette.mapType = 1;
  palette.mapLength = 1000;
  palette.mapEntryBits = 24;
  // Wider or taller than any texture, with every pixel in the file.
  STga wide;
  wide.width = 8193;
  STga tallRle;
  tallRle.type = 10;
  tallRle.height = 8193;
  Bytes tallPackets;
  for (int left = 8193; left > 0; left -= 128)
    tallPackets.insert(tallPackets.end(), {0x80 | ((left > 128 ? 128 : left) - 1), 1, 2, 3});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"8193 x 1 with its pixels", TgaBytes(wide, {}, Bytes(8193 * 3, 7))},
      {"1 x 8193 run-length with its pixels", TgaBytes(tallRle, {}, tallPackets)},
      {"65535 x 65535 in 30 bytes", TgaBytes(huge, {}, Bytes(12, 0))},
      {"65535 x 65535 run-length in 30 bytes", TgaBytes(hugeRle, {}, Bytes(12, 0xFF))},
      {"15 bits", TgaBytes(depth15, {}, {0, 0})},
      {"64 bits", TgaBytes(depth64, {}, Bytes(8, 0))},
      {"unknown image type", TgaBytes(compressed, {}, {0, 0, 0})},
      {"zero width", TgaBytes(empty, {}, {})},
      {"pixels cut short", TgaBytes(twoByTwo, {}, Bytes(11, 0))},
      {"packets end early", TgaBytes(rle, {}, {0x81, 1, 2, 3})},
      {"palette longer than the file", TgaBytes(palette, {}, Bytes(12, 0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image;
    image.MakeDefault(&messages, &memory);
    EXPECT_FALSE(Load(c.bytes, image));
    EXPECT_EQ(LastError(), BadFormat());
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
  }
  // The longest side a texture can have is still read.
  CImage image;
  STga widest;
  widest.width = 8192;
  EXPECT_TRUE(Load(TgaBytes(widest, {}, Bytes(8192 * 3, 7)), image));
  EXPECT_EQ(image.GetWidth(), 8192);
  // Shorter than the header: the file's own read error.
  EXPECT_FALSE(Load(std::string(10, '\0'), image));
  EXPECT_EQ(LastError(), "Failed to read 18 bytes from \"" + (dir / "picture.tga") + "\" file");
  EXPECT_FALSE(LoadTGA(&messages, &memory, &files, (dir / "none.tga").c_str(), image));
  EXPECT_EQ(LastError(), "Failed to open " + (dir / "none.tga") + " file");
  ExpectPoolAllFree();
}

TEST_F(TgaTest, RandomBytesNeverCrashAndAlwaysExplainARefusal) {
  std::mt19937 random(1234);
  for (int i = 0; i < 300; ++i) {
    std::string bytes(static_cast<size_t>(random() % 64), '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // Half of them with a plausible header, so the pixel paths run too.
    if (i % 2 && bytes.size() >= 18) {
      bytes[2] = static_cast<char>(std::vector<int>{1, 2, 3, 9, 10, 11}[random() % 6]);
      bytes[13] = bytes[15] = 0;
      bytes[12] = static_cast<char>(random() % 4 + 1);
      bytes[14] = static_cast<char>(random() % 4 + 1);
      bytes[16] = static_cast<char>(std::vector<int>{8, 16, 24, 32}[random() % 4]);
      bytes[0] = bytes[5] = bytes[6] = 0;
    }
    const int before = static_cast<int>(Errors().size());
    CImage image;
    if (!Load(bytes, image)) {
      EXPECT_EQ(static_cast<int>(Errors().size()), before + 1) << "refused without its error line";
      EXPECT_EQ(image.GetPixels(), nullptr);
    }
  }
  ExpectPoolAllFree();
}

}  // namespace
