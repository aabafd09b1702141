// The engine's own image format, and choosing a writer by extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/engine/resources/ImageFixture.h"

namespace {

using Bytes = std::vector<int>;

// The lowest byte comes first: 101 is stored as 101, 0, 0, 0. The value is made unsigned before
// the shift, so -2 becomes FE FF FF FF. The string must already reach to offset + 4, as nothing is
// appended.
void PutInt(std::string& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

// An OVIGF file: size field, magic, version, width, height, bpp, pixels.
std::string IgfBytes(int32_t width, int32_t height, int32_t bpp, const Bytes& pixels, int32_t version = 101,
                     int sizeAdjust = 0) {
  // The header is 4 bytes of size, 5 of magic and four numbers of 4 bytes each, 25 in all.
  std::string out(25, '\0');
  std::memcpy(&out[4], "OVIGF", 5);
  for (int b : pixels) out += static_cast<char>(b);
  // The size counts the whole file, so it is written after the pixels have been appended. A
  // sizeAdjust other than 0 makes the field disagree with the real length.
  PutInt(out, 0, static_cast<int32_t>(out.size()) + sizeAdjust);
  PutInt(out, 9, version);
  PutInt(out, 13, width);
  PutInt(out, 17, height);
  PutInt(out, 21, bpp);
  return out;
}

// Load writes the given bytes to a real file and reads them through the file manager, so refusals
// pass through the same opening and reading as any picture. Path must name that same file, because
// the expected error texts contain it.
class IgfTest : public ImageTest {
 protected:
  bool Load(const std::string& bytes, CImage& image) {
    const std::string path = WriteBytes("picture.igf", bytes);
    return LoadOVIGF(&messages, &memory, &files, path.c_str(), image);
  }
  std::string Path() const { return dir / "picture.igf"; }
};

TEST_F(IgfTest, RoundTripKeepsEveryDepthByteForByte) {
  for (int bpp : {8, 24, 32}) {
    SCOPED_TRACE(bpp);
    CImage image;
    Bytes pixels;
    // The largest value is 23 * 7 + 32 = 193, so each fits into a byte and comes back unchanged.
    for (int i = 0; i < 3 * 2 * bpp / 8; ++i) pixels.push_back(i * 7 + bpp);
    Fill(image, 3, 2, bpp, pixels);
    const std::string path = dir / "sub/out.igf";  // the folder is made on the way
    ASSERT_TRUE(SaveOVIGF(&messages, &memory, &files, path.c_str(), image));
    // The whole file is compared, not only what the reader makes of it. This also fixes that rows
    // are not padded: three 24-bit pixels take 9 bytes.
    EXPECT_EQ(ReadWholeFile(path), IgfBytes(3, 2, bpp, pixels));
    CImage back;
    ASSERT_TRUE(LoadOVIGF(&messages, &memory, &files, path.c_str(), back));
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetBpp(), bpp);
    EXPECT_EQ(Pixels(back), pixels);
  }
}

TEST_F(IgfTest, ReadsFromAPack) {
  WritePack(0, {{"Data\\Textures\\wall.igf", IgfBytes(1, 1, 24, {9, 8, 7})}});
  // Packs are taken up by Initialise, so the manager is started again after the pack has been
  // written.
  files.Shutdown();
  files.Initialise(&messages, &memory, dir.Str().c_str());
  CImage image;
  ASSERT_TRUE(LoadOVIGF(&messages, &memory, &files, "Data\\Textures\\wall.igf", image));
  EXPECT_EQ(Pixels(image), (Bytes{9, 8, 7}));
}

TEST_F(IgfTest, DamagedHeadersAreRefusedWithTheirError) {
  const std::string bad = "Incorrect " + Path() + " file format";
  std::string wrongMagic = IgfBytes(1, 1, 8, {0});
  wrongMagic[8] = 'X';
  // Apart from the case made for it, the size field matches the file, so the later checks are
  // reached. 2 x 2 pixels of 24 bits need 12 bytes and get 11. The 64-bit case needs about 2 to
  // the power of 64 bytes, which turns negative as a signed number and would pass a bare test for
  // being too large. The ten-byte file fails in the first read of 13 bytes and so reports a
  // reading error instead of a wrong format.
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"wrong magic", wrongMagic, bad},
      {"size field one less", IgfBytes(1, 1, 8, {0}, 101, -1), bad},
      {"version 100", IgfBytes(1, 1, 8, {0}, 100), "Incorrect " + Path() + " format version, current is 101"},
      {"16 bits", IgfBytes(1, 1, 16, {0, 0}), bad},
      {"zero height", IgfBytes(1, 0, 8, {}), bad},
      {"negative width", IgfBytes(-2, 1, 8, {0, 0}), bad},
      {"more pixels than the file holds", IgfBytes(2, 2, 24, Bytes(11, 0)), bad},
      {"65535 x 65535 in 26 bytes", IgfBytes(65535, 65535, 32, {0}), bad},
      {"a size that overflows 64 bits", IgfBytes(0x7FFFFFFF, 0x7FFFFFFF, 32, {0}), bad},
      {"header cut short", IgfBytes(1, 1, 8, {0}).substr(0, 10),
       "Failed to read 13 bytes from \"" + Path() + "\" file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image;
    // The image starts with pixels, so the null pointer below shows that a failed load drops the
    // old picture.
    image.MakeDefault(&messages, &memory);
    EXPECT_FALSE(Load(c.bytes, image));
    EXPECT_EQ(LastError(), c.error);
    EXPECT_EQ(image.GetPixels(), nullptr);
  }
  ExpectPoolAllFree();
}

TEST_F(IgfTest, RandomBytesNeverCrashAndAlwaysExplainARefusal) {
  std::mt19937 random(99);
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 0 to 47, on both sides of the 25-byte header.
    std::string bytes(static_cast<size_t>(random() % 48), '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    if (i % 2 && bytes.size() >= 25) {
      // A sound start so that the size and pixel checks are reached.
      bytes.replace(4, 5, "OVIGF");
      // With size, magic and version right, only the width, height and depth are left to chance.
      PutInt(bytes, 0, static_cast<int32_t>(bytes.size()));
      PutInt(bytes, 9, 101);
    }
    const size_t before = Errors().size();
    CImage image;
    // A random file may happen to load. What is fixed is that each refusal adds exactly one error,
    // neither none nor several.
    if (!Load(bytes, image)) {
      EXPECT_EQ(Errors().size(), before + 1);
    }
  }
  ExpectPoolAllFree();
}

TEST_F(IgfTest, SaveImageFileChoosesTheWriterByExtension) {
  CImage image;
  Fill(image, 1, 1, 24, {1, 2, 3});
  // The extension is compared without regard to case. The 21 bytes are the 18-byte TGA header and
  // one pixel of three bytes.
  ASSERT_TRUE(SaveImageFile(&messages, &memory, &files, (dir / "a.TGA").c_str(), image));
  EXPECT_EQ(ReadWholeFile(dir / "a.TGA").size(), 18u + 3u);
  ASSERT_TRUE(SaveImageFile(&messages, &memory, &files, (dir / "b.igf").c_str(), image));
  EXPECT_EQ(ReadWholeFile(dir / "b.igf"), IgfBytes(1, 1, 24, {1, 2, 3}));
  ASSERT_TRUE(SaveImageFile(&messages, &memory, &files, (dir / "c.JpG").c_str(), image));
  // FF D8 is the marker that starts every JPEG file.
  EXPECT_EQ(ReadWholeFile(dir / "c.JpG").substr(0, 2), "\xFF\xD8");
  // Any other extension writes nothing and succeeds.
  EXPECT_TRUE(SaveImageFile(&messages, &memory, &files, (dir / "d.png").c_str(), image));
  EXPECT_FALSE(std::filesystem::exists(dir / "d.png"));
  // Shorter than four characters: OVIGF, relative to the current folder for
  // JPEG only, so here below the program's folder like every file-manager write.
  const std::filesystem::path shortName = std::filesystem::path(os::ProgramFolder()) / "x";
  ASSERT_TRUE(SaveImageFile(&messages, &memory, &files, "x", image));
  const std::string written = ReadWholeFile(shortName.string());
  // The file lies outside the temporary folder, so it is removed before the comparison.
  std::filesystem::remove(shortName);
  EXPECT_EQ(written, IgfBytes(1, 1, 24, {1, 2, 3}));
  // This covers the unknown extension too: nothing was written for it, and nothing was reported.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(IgfTest, ImagesWithoutPixelsAreNotSaved) {
  CImage image;
  // Allocate succeeds for 16 bits but gives no pixels, so each writer has to look for them itself.
  // All three report the same text.
  ASSERT_TRUE(image.Allocate(&messages, &memory, 2, 2, 16));
  for (const char* name : {"none.igf", "none.tga", "none.jpg"}) {
    const std::string path = dir / name;
    EXPECT_FALSE(SaveImageFile(&messages, &memory, &files, path.c_str(), image)) << name;
    EXPECT_EQ(LastError(), "Failed to save " + path);
  }
}

}  // namespace
