// JPEG files: the engine's writer and reader, files without their end
// marker, damaged files, and reading from a pack through the file source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "tests/engine/resources/ImageFixture.h"

namespace {

// SaveSplit makes a picture with known colours using the engine's writer, Load sends bytes back
// through a file to the reader, and At and ExpectNear compare single pixels. The damaged inputs
// are mostly made by cutting or changing the bytes SaveSplit produced, so they are close to real
// files. Load reuses one file name, which the expected error texts repeat.
class JpegTest : public ImageTest {
 protected:
  // A 16 x 16 picture, bottom half blue and top half red, saved by the engine.
  std::string SaveSplit(const std::string& name, int bpp = 24) {
    CImage image;
    EXPECT_TRUE(image.Allocate(&messages, &memory, 16, 16, bpp));
    const int step = bpp / 8;
    for (int row = 0; row < 16; ++row)
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = image.GetPixels() + (row * 16 + x) * step;
        // Rows are stored from the bottom up, so row 8 and above are the top half of the picture.
        const bool top = row >= 8;
        p[0] = top ? 250 : 0;
        if (step > 1) {
          p[1] = 0;
          p[2] = top ? 0 : 250;
        }
        // The alpha has an odd value that would show if it were mixed into the colours. JPEG
        // output has no place for it.
        if (step > 3) p[3] = 17;
      }
    const std::string path = dir / name;
    EXPECT_TRUE(SaveJPEG(&messages, &memory, &files, path.c_str(), image));
    return path;
  }
  bool Load(const std::string& bytes, CImage& image) {
    const std::string path = WriteBytes("picture.jpg", bytes);
    return LoadJPEG(&messages, &memory, &files, path.c_str(), image);
  }
  // The channels of pixel (x, row), bottom row first.
  static std::vector<int> At(const CImage& image, int x, int row) {
    const int step = image.GetBpp() / 8;
    // Rows follow each other without padding, so the width times the bytes per pixel is the whole
    // distance between them.
    const uint8_t* p = image.GetPixels() + (row * image.GetWidth() + x) * step;
    return std::vector<int>(p, p + step);
  }
  // The same bytes with the frame header's height and width replaced.
  static std::string WithFrameSize(std::string bytes, int height, int width) {
    // FF C0 starts the baseline frame header. Behind the marker come two bytes of length and one
    // of precision, so the height is at + 5 and the width at + 7, high byte first. 20000 is 4E 20
    // in hexadecimal.
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    // An EXPECT does not stop the function, so this return keeps the writes below from using a
    // position that was not found.
    if (sof == std::string::npos) return bytes;
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    return bytes;
  }
  static void ExpectNear(const std::vector<int>& got, const std::vector<int>& want) {
    ASSERT_EQ(got.size(), want.size());
    // JPEG loses some detail, so values may differ by up to 12; exact comparison is kept for two
    // decodings of the same data.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 12) << "channel " << i;
  }
};

TEST_F(JpegTest, WriterAndReaderKeepThePictureBottomRowFirst) {
  const std::string bytes = ReadWholeFile(SaveSplit("split.jpg"));
  ASSERT_GT(bytes.size(), 4u);
  // FF D9 is the end marker. The test of files without it cuts off exactly these two bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
  CImage image;
  ASSERT_TRUE(Load(bytes, image));
  EXPECT_EQ(image.GetWidth(), 16);
  EXPECT_EQ(image.GetHeight(), 16);
  EXPECT_EQ(image.GetBpp(), 24);
  // Row 1 lies in the blue bottom half and row 14 in the red top half. A reader or writer that
  // turned the picture over would exchange them.
  ExpectNear(At(image, 3, 1), {0, 0, 250});
  ExpectNear(At(image, 12, 14), {250, 0, 0});
  image.Clear();
  ExpectPoolAllFree();
}

TEST_F(JpegTest, GreyStaysGreyAndOtherDepthsAreWrittenAsColour) {
  CImage grey;
  ASSERT_TRUE(Load(ReadWholeFile(SaveSplit("grey.jpg", 8)), grey));
  EXPECT_EQ(grey.GetBpp(), 8);
  ExpectNear(At(grey, 5, 12), {250});
  ExpectNear(At(grey, 5, 2), {0});

  CImage rgba;
  ASSERT_TRUE(Load(ReadWholeFile(SaveSplit("rgba.jpg", 32)), rgba));
  // The 32-bit picture comes back with 24 bits, as the alpha was not written.
  EXPECT_EQ(rgba.GetBpp(), 24);
  ExpectNear(At(rgba, 12, 14), {250, 0, 0});
}

TEST_F(JpegTest, AFileWithoutItsEndMarkerStillDecodes) {
  const std::string whole = ReadWholeFile(SaveSplit("split.jpg"));
  CImage full;
  ASSERT_TRUE(Load(whole, full));
  CImage cut;
  ASSERT_TRUE(Load(whole.substr(0, whole.size() - 2), cut));
  // All picture data is still there, so the result must be identical, and a missing end marker is
  // not even reported.
  EXPECT_EQ(Pixels(cut), Pixels(full));
  EXPECT_TRUE(Errors().empty()) << LastError();
  // Cut inside the picture data (behind the start-of-scan marker): the rest
  // decodes from the supplied marker.
  const size_t scan = whole.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  CImage half;
  // Half of the scan data is lost. Only the size is checked, because the content of the lost part
  // is not fixed.
  ASSERT_TRUE(Load(whole.substr(0, scan + (whole.size() - scan) / 2), half));
  EXPECT_EQ(half.GetWidth(), 16);
  EXPECT_EQ(half.GetHeight(), 16);
}

TEST_F(JpegTest, ReadsFromAPack) {
  const std::string whole = ReadWholeFile(SaveSplit("split.jpg"));
  WritePack(0, {{"Data\\Textures\\Fire\\flame00.jpg", whole}});
  files.Shutdown();
  files.Initialise(&messages, &memory, dir.Str().c_str());
  CImage fromPack;
  ASSERT_TRUE(LoadJPEG(&messages, &memory, &files, "Data\\Textures\\Fire\\flame00.jpg", fromPack));
  CImage loose;
  ASSERT_TRUE(Load(whole, loose));
  // Both images come from the same bytes through the same decoder, so they must match exactly,
  // without a tolerance.
  EXPECT_EQ(Pixels(fromPack), Pixels(loose));
}

TEST_F(JpegTest, DamagedFilesAreRefusedWithoutEndingTheProgram) {
  const std::string whole = ReadWholeFile(SaveSplit("split.jpg"));
  std::string badTables = whole;
  // Every byte after the start marker's first segment header turned to junk.
  for (size_t i = 20; i < badTables.size() && i < 200; ++i) badTables[i] = static_cast<char>(0x5A);
  // Short data alone is no reason for a refusal, as the cut files above decode. The last two cases
  // must therefore be refused for the size they announce: 20000 x 20000 pixels of three bytes
  // would need 1.2 billion bytes.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a JPEG", "GIF89a and some more bytes"},
      {"start marker only", "\xFF\xD8"},
      {"junk tables", badTables},
      {"header cut short", whole.substr(0, 30)},
      {"a frame of 20000 x 20000 announced in a few bytes", WithFrameSize(whole, 20000, 20000)},
      {"a frame of 8193 x 16 announced", WithFrameSize(whole, 16, 8193)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image;
    image.MakeDefault(&messages, &memory);
    EXPECT_FALSE(Load(c.bytes, image));
    EXPECT_EQ(LastError(), "Incorrect " + (dir / "picture.jpg") + " file format");
    EXPECT_EQ(image.GetPixels(), nullptr);
  }
  CImage image;
  EXPECT_FALSE(LoadJPEG(&messages, &memory, &files, (dir / "none.jpg").c_str(), image));
  // A file that is not there has its own text, apart from one whose content is wrong.
  EXPECT_EQ(LastError(), "Failed to open " + (dir / "none.jpg") + " file");
  ExpectPoolAllFree();
}

// A progressive 16 x 16 grey picture, written by libjpeg itself, with its
// first scan repeated `extra` more times: an endless file of cheap scans.
std::string ProgressiveWithRepeatedScans(int extra) {
  jpeg_compress_struct cinfo{};
  // The standard handler of libjpeg ends the program on an error. That is acceptable here only
  // because the picture being written is known to be valid.
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and may replace it as it grows. It belongs to the caller, who
  // frees it after the bytes have been copied.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  // The scan script depends on the colour space and the component count, so it comes after the
  // defaults and before the compression starts.
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  unsigned char row[16];
  for (int x = 0; x < 16; ++x) row[x] = static_cast<unsigned char>(x * 16);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Buffer and size are final only after this call, so the copy must come after it.
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  // FF DA starts a scan. Inside scan data an FF byte is followed by a zero, so the marker cannot
  // turn up there by chance.
  const size_t first = bytes.find("\xFF\xDA");
  const size_t second = bytes.find("\xFF\xDA", first + 2);
  EXPECT_NE(second, std::string::npos);
  if (second == std::string::npos) return bytes;
  // The piece runs up to the next scan marker and includes any segments lying between the two
  // scans.
  const std::string scan = bytes.substr(first, second - first);
  std::string repeated;
  for (int i = 0; i < extra; ++i) repeated += scan;
  // The copies go in front of the second scan, so the remaining scans still follow and the file
  // ends as usual.
  return bytes.insert(second, repeated);
}

TEST_F(JpegTest, AFileOfEndlessScansIsRefused) {
  CImage image;
  ASSERT_TRUE(Load(ProgressiveWithRepeatedScans(0), image));  // an ordinary progressive file
  EXPECT_EQ(image.GetWidth(), 16);
  // Repeated scans are not an error in themselves; only their number is limited, somewhere between
  // these 20 and the 2000 below.
  ASSERT_TRUE(Load(ProgressiveWithRepeatedScans(20), image));  // a few scans too many still decode

  EXPECT_FALSE(Load(ProgressiveWithRepeatedScans(2000), image));
  EXPECT_EQ(LastError(), "Incorrect " + (dir / "picture.jpg") + " file format");
  // The image still held the picture of the last good load, which the refusal has to drop.
  EXPECT_EQ(image.GetPixels(), nullptr);
  ExpectPoolAllFree();
}

TEST_F(JpegTest, RandomDamageNeverCrashes) {
  const std::string whole = ReadWholeFile(SaveSplit("split.jpg"));
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    // The + 1 lets the whole file through as well, so some rounds have changed bytes only. A
    // length of 0 is possible too, and the test for empty in the loop avoids a remainder by zero.
    std::string bytes = whole.substr(0, random() % (whole.size() + 1));
    for (int k = 0; k < 4 && !bytes.empty(); ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random());
    const size_t before = Errors().size();
    CImage image;
    // Damaged data may still decode, so success is allowed; a refusal must add exactly one error.
    if (!Load(bytes, image)) {
      EXPECT_EQ(Errors().size(), before + 1);
    }
  }
}

TEST_F(JpegTest, SavingIntoAMissingFolderFails) {
  CImage image;
  Fill(image, 1, 1, 24, {1, 2, 3});
  const std::string path = dir / "no-such-folder/shot.jpg";
  // This writer does not create folders, unlike the one for OVIGF files.
  EXPECT_FALSE(SaveJPEG(&messages, &memory, &files, path.c_str(), image));
  EXPECT_EQ(LastError(), "Failed to save " + path);
  // Larger than libjpeg can write: refused by the library, reported, no file left.
  CImage wide;
  // A JPEG frame header stores the width in 16 bits, so 70000 cannot be expressed.
  ASSERT_TRUE(wide.Allocate(&messages, &memory, 70000, 1, 8));
  const std::string widePath = dir / "wide.jpg";
  EXPECT_FALSE(SaveJPEG(&messages, &memory, &files, widePath.c_str(), wide));
  EXPECT_EQ(LastError(), "Failed to save " + widePath);
  // The library refuses only once writing has begun, so this checks that no partial or empty file
  // remains.
  EXPECT_FALSE(std::filesystem::exists(widePath));
}

}  // namespace
