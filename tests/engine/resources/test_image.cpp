// The image record: storage, the default checker and the pixel conversions.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/core/MemoryManager.h"
#include "tests/engine/resources/ImageFixture.h"

namespace {

using Bytes = std::vector<int>;

TEST_F(ImageTest, AllocateKeepsAMatchingBlockAndRefusesSizesThatDoNotFit) {
  CImage image;
  ASSERT_TRUE(image.Allocate(&messages, &memory, 4, 2, 24));
  uint8_t* first = image.GetPixels();
  // The header belonging to a block can be found from the pixel pointer alone, and it records
  // whether the block came from the pool.
  EXPECT_EQ(CMemoryManager::HeaderOf(first)->pooled, 1);  // loader storage comes from the pool
  // 4 * 2 pixels of 3 bytes make 24 bytes; that this equals the depth is a coincidence.
  EXPECT_EQ(image.GetByteCount(), 24);
  ASSERT_TRUE(image.Allocate(&messages, &memory, 4, 2, 24));
  // The block is reused when the size matches, so pointers to the pixels stay valid across such a
  // call.
  EXPECT_EQ(image.GetPixels(), first);

  // The call succeeds and records the size, but the earlier block is gone and there are no pixels.
  // Callers have to test GetPixels as well as the result.
  ASSERT_TRUE(image.Allocate(&messages, &memory, 3, 3, 16));  // a depth without pixels
  EXPECT_EQ(image.GetPixels(), nullptr);
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetGLFormat(), 0u);

  // 65536 * 65536 is 2 to the power of 32, which becomes 0 in 32-bit arithmetic. A check made
  // after such a product would let this size through.
  EXPECT_FALSE(image.Allocate(&messages, &memory, 65536, 65536, 32));
  EXPECT_FALSE(image.Allocate(&messages, &memory, -1, 4, 8));
  // The width was 3 before the two refused calls. A refusal empties the image instead of leaving
  // the old size in place.
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetPixels(), nullptr);

  image.Clear();
  ExpectPoolAllFree();
}

TEST_F(ImageTest, GLFormatFollowsTheDepth) {
  const struct {
    int bpp;
    uint32_t format;
  } cases[] = {{8, GL_LUMINANCE}, {24, GL_RGB}, {32, GL_RGBA}};
  for (const auto& c : cases) {
    CImage image;
    image.Allocate(&messages, &memory, 1, 1, c.bpp);
    EXPECT_EQ(image.GetGLFormat(), c.format) << c.bpp;
  }
}

TEST_F(ImageTest, DefaultIsTheTwoByTwoChecker) {
  CImage image;
  image.MakeDefault(&messages, &memory);
  ASSERT_EQ(image.GetWidth(), 32);
  ASSERT_EQ(image.GetHeight(), 32);
  ASSERT_EQ(image.GetBpp(), 24);
  // The squares are 16 pixels wide and are lit where row and column lie in the same half. The
  // cases sit on both sides of the step from 15 to 16, where an error of one would show.
  const struct {
    int row, column;
    bool lit;
  } cases[] = {{0, 0, true},   {15, 15, true},  {16, 16, true},  {31, 31, true},
               {0, 16, false}, {15, 16, false}, {16, 15, false}, {31, 0, false}};
  for (const auto& c : cases) {
    const uint8_t* p = image.GetPixels() + (c.row * 32 + c.column) * 3;
    const Bytes expected = c.lit ? Bytes{255, 255, 128} : Bytes{0, 0, 0};
    EXPECT_EQ(Bytes(p, p + 3), expected) << "row " << c.row << " column " << c.column;
  }
}

// Going from 8 to 32 bits makes a white pixel with the grey value as its alpha, and going back
// takes the alpha, so 90 survives the round trip. From 24 to 8 bits the mean of the three channels
// is taken, and from 24 to 32 the alpha becomes 255.
TEST_F(ImageTest, ConvertBppCoversEveryDepth) {
  const struct {
    int from;
    Bytes in;
    int to;
    Bytes out;
  } cases[] = {
      {8, {90, 0}, 24, {90, 90, 90, 0, 0, 0}},
      {8, {90, 0}, 32, {255, 255, 255, 90, 255, 255, 255, 0}},
      {8, {90, 0}, 8, {90, 0}},
      // trunc, not rounding: 62 / 3 = 20.67 gives 20; 765 / 3 stays 255.
      {24, {10, 20, 32, 255, 255, 255}, 8, {20, 255}},
      {24, {10, 20, 32, 1, 2, 3}, 32, {10, 20, 32, 255, 1, 2, 3, 255}},
      {24, {10, 20, 32, 1, 2, 3}, 24, {10, 20, 32, 1, 2, 3}},
      {32, {1, 2, 3, 200, 4, 5, 6, 7}, 8, {200, 7}},
      {32, {1, 2, 3, 200, 4, 5, 6, 7}, 24, {1, 2, 3, 4, 5, 6}},
      {32, {1, 2, 3, 200, 4, 5, 6, 7}, 32, {1, 2, 3, 200, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    CImage image;
    Fill(image, 2, 1, c.from, c.in);
    CImage target;
    // With a target the result goes there. Without one, as further below, the image itself is
    // replaced. Both forms are run on the same data and must agree.
    ASSERT_TRUE(image.ConvertBpp(c.to, &target));
    EXPECT_EQ(target.GetBpp(), c.to);
    EXPECT_EQ(Pixels(target), c.out);
    EXPECT_EQ(Pixels(image), c.in);  // the source is left alone
    ASSERT_TRUE(image.ConvertBpp(c.to));
    EXPECT_EQ(image.GetBpp(), c.to);
    EXPECT_EQ(Pixels(image), c.out);
  }
  CImage image;
  Fill(image, 1, 1, 24, {1, 2, 3});
  // A refused conversion keeps the pixels, unlike a refused Allocate, which drops them.
  EXPECT_FALSE(image.ConvertBpp(16));
  EXPECT_EQ(Pixels(image), (Bytes{1, 2, 3}));
}

TEST_F(ImageTest, SwapRedBlueAndFlipVertical) {
  CImage colour;
  Fill(colour, 1, 2, 32, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(colour.SwapRedBlue());
  // Only the first and third channels change places; the alpha values 4 and 8 stay where they are.
  EXPECT_EQ(Pixels(colour), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
  CImage grey;
  Fill(grey, 2, 1, 8, {1, 2});
  // Grey has nothing to swap, and this counts as success.
  ASSERT_TRUE(grey.SwapRedBlue());
  EXPECT_EQ(Pixels(grey), (Bytes{1, 2}));

  // Three rows of two 24-bit pixels: the middle row stays.
  CImage image;
  Fill(image, 2, 3, 24, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6});
  CImage flipped;
  ASSERT_TRUE(image.FlipVertical(&flipped));
  const Bytes expected = {5, 5, 5, 6, 6, 6, 3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2};
  EXPECT_EQ(Pixels(flipped), expected);
  // Flipping in place gives the same result only if the call with a target left the source alone;
  // otherwise this second flip would restore the first picture.
  ASSERT_TRUE(image.FlipVertical());
  EXPECT_EQ(Pixels(image), expected);
}

TEST_F(ImageTest, BilinearTwoByTwoToThreeByThree) {
  // Worked by hand: x samples 0, 128, 256 (x0 = 1, fx = 0); rows sample 0,
  // 128 and, on the last row, 256 - 1 (y0 = 0, fy = 255).
  CImage image;
  Fill(image, 2, 2, 8, {0, 100, 200, 40});
  CImage target;
  ASSERT_TRUE(image.Resize(3, 3, CImage::kFilterBilinear, &target));
  ASSERT_EQ(target.GetWidth(), 3);
  ASSERT_EQ(target.GetHeight(), 3);
  // The middle value is the mean of 50 above and 120 below, 85. On the last row the lower source
  // row has weight 255 of 256: 200 * 255 / 256 = 199.2 gives 199, and (50 + 120 * 255) / 256 =
  // 119.7 gives 119. The fraction is dropped, and the lower row is never reached exactly.
  EXPECT_EQ(Pixels(target), (Bytes{0, 50, 100, 100, 85, 70, 199, 119, 40}));
}

// A size of one pixel leaves no gap between samples, so these cases cover the steps that could
// otherwise divide by zero or read outside the source.
TEST_F(ImageTest, BilinearChannelsAndOnePixelSizes) {
  const struct {
    const char* what;
    int width, height, bpp;
    Bytes in;
    int newWidth, newHeight;
    Bytes out;
  } cases[] = {
      // Each channel on its own: 2 x 1 to 3 x 1, the middle one the mean.
      {"channels", 2, 1, 24, {0, 10, 200, 100, 30, 0}, 3, 1, {0, 10, 200, 50, 20, 100, 100, 30, 0}},
      // A target one pixel wide samples column 0.
      {"one wide", 3, 1, 8, {7, 8, 9}, 1, 1, {7}},
      // A source one pixel high has no row below 0 to step back to.
      {"one high source", 1, 1, 8, {77}, 2, 2, {77, 77, 77, 77}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image;
    Fill(image, c.width, c.height, c.bpp, c.in);
    // The image is its own target here, so the old pixels must stay readable until the new ones
    // are complete.
    ASSERT_TRUE(image.Resize(c.newWidth, c.newHeight, CImage::kFilterBilinear));
    EXPECT_EQ(image.GetWidth(), c.newWidth);
    EXPECT_EQ(image.GetHeight(), c.newHeight);
    EXPECT_EQ(Pixels(image), c.out);
  }
}

// Each block is averaged with halves going up: (31 + 40) / 2 = 35.5 gives 36. When one side is a
// single pixel, pairs along the other side are averaged. The alpha of the 2x2 case is (3 + 7 + 11
// + 255) / 4 = 69, and the 3x3 case uses only 1, 2, 3 and 4, whose mean 2.5 gives 3.
TEST_F(ImageTest, BoxHalvingRoundsUpAndCopesWithOnePixelSizes) {
  const struct {
    const char* what;
    int width, height, bpp;
    Bytes in;
    int outWidth, outHeight;
    Bytes out;
  } cases[] = {
      {"one wide", 1, 4, 8, {10, 20, 31, 40}, 1, 2, {15, 36}},
      {"one high", 4, 1, 8, {10, 20, 31, 40}, 2, 1, {15, 36}},
      {"2x2 rgba", 2, 2, 32, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255}, 1, 1, {6, 7, 8, 69}},
      // An odd size: the last column and row fall outside the blocks.
      {"3x3", 3, 3, 8, {1, 2, 90, 3, 4, 90, 90, 90, 90}, 1, 1, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CImage image;
    Fill(image, c.width, c.height, c.bpp, c.in);
    CImage target;
    ASSERT_TRUE(image.Resize(c.outWidth, c.outHeight, CImage::kFilterBox, &target));
    EXPECT_EQ(target.GetWidth(), c.outWidth);
    EXPECT_EQ(target.GetHeight(), c.outHeight);
    EXPECT_EQ(Pixels(target), c.out);
  }
}

TEST_F(ImageTest, ResizeToTheSameSizeCopiesAndUnknownFiltersAreRefused) {
  CImage image;
  Fill(image, 2, 2, 8, {0, 100, 200, 40});
  CImage target;
  // An unchanged size is a plain copy even with the box filter, which would otherwise halve the
  // picture.
  ASSERT_TRUE(image.Resize(2, 2, CImage::kFilterBox, &target));
  EXPECT_EQ(Pixels(target), (Bytes{0, 100, 200, 40}));
  // The filter number 2 is refused here although the sizes are usable, and the next call is
  // refused for its width although the filter is known. Neither may touch the pixels.
  EXPECT_FALSE(image.Resize(4, 4, 2));
  EXPECT_FALSE(image.Resize(0, 4, CImage::kFilterBilinear));
  EXPECT_EQ(Pixels(image), (Bytes{0, 100, 200, 40}));
}

}  // namespace
