#pragma once
// Managers and a file manager over a temporary folder for the image tests,
// images made from literal pixel values, and the error lines written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "tests/engine/resources/FilesFixture.h"
#include "tests/support/StoredMessages.h"

class ImageTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    files.Initialise(&messages, &memory, dir.Str().c_str());
  }
  void TearDown() override {
    files.Shutdown();
    FilesTest::TearDown();
  }

  // An image of width x height pixels at bpp bits holding values, bottom row first.
  void Fill(CImage& image, int width, int height, int bpp, const std::vector<int>& values) {
    ASSERT_TRUE(image.Allocate(&messages, &memory, width, height, bpp));
    ASSERT_EQ(values.size(), static_cast<size_t>(image.GetByteCount()));
    for (size_t i = 0; i < values.size(); ++i) image.GetPixels()[i] = static_cast<uint8_t>(values[i]);
  }
  static std::vector<int> Pixels(const CImage& image) {
    const uint8_t* p = image.GetPixels();
    if (!p) return {};
    return std::vector<int>(p, p + image.GetByteCount());
  }

  // The error lines written since the test began, without "Error: " and "!".
  std::vector<std::string> Errors() const { return StoredTexts(messages, CMessageManager::Error_); }
  std::string LastError() const {
    const std::vector<std::string> all = Errors();
    return all.empty() ? std::string() : all.back();
  }

  CFileManager files;
};
