// Screenshots and movies from a picture of the test's own: the numbered
// names, the formats, the pixel order, and movies read back with ffprobe.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/capture/ScreenCapture.h"
#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "os/Paths.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/RunProgram.h"
#include "tests/support/StoredMessages.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A picture whose every pixel tells where it is: B = 10 x, G = 10 y + 1,
// R = 100 + the number of reads so far.
class CPattern final : public CFrameSource, public CResolutionSource {
 public:
  // Bytes go in blue, green, red order with a zero fourth byte, row 0 first. In the default 6 by 4
  // picture the largest values are 50 for x = 5 and 31 for y = 3, so nothing wraps; in the wider
  // movie pictures the cast keeps only the low byte. A failed read returns before it touches the
  // buffer or the counter.
  bool ReadFrame(int32_t w, int32_t h, uint8_t* pixels) override {
    if (fail) return false;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = pixels + (y * w + x) * 4;
        p[0] = static_cast<uint8_t>(10 * x);
        p[1] = static_cast<uint8_t>(10 * y + 1);
        p[2] = static_cast<uint8_t>(100 + reads);
        p[3] = 0;
      }
    // Counted after the fill, so the first picture carries red 100 and the second 101.
    ++reads;
    return true;
  }
  // Gives the fields as they are at the moment of the call, so a test that changes width between
  // two frames acts as a resolution change.
  void GetCurrentSize(int32_t& w, int32_t& h) const override {
    w = width;
    h = height;
  }
  int32_t width = 6;
  int32_t height = 4;
  int reads = 0;
  // While set, each read reports failure, which stands for a screen that can't be read.
  bool fail = false;
};

// What ffprobe tells of a movie's video stream, "key=value" lines.
std::string Probe(const std::string& path) {
  // With -count_frames ffprobe decodes the stream and counts what it really holds, instead of
  // trusting the header. Errors join the same text through 2>&1, so an exact comparison also fails
  // when ffprobe complains of the file.
  return CommandOutput(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 " +
      ShellQuote(path) + " 2>&1");
}

class CaptureTest : public ::testing::Test {
 protected:
  // Each manager takes pointers to the ones before it, so messages come first and the capture
  // last.
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    files.Initialise(&messages, &memory, dir.Str().c_str());
    config.Initialise(&messages, &memory, &files, dir.Str().c_str(), "Emberlyn");
    capture.SetFolder((folder + "\\").c_str());
    // The picture goes in here for the size and again below for the pixels. The two roles are
    // separate: a test can drop the pixel source and still set the size through the same object.
    capture.Initialise({&messages, &memory, &files}, &config, &picture, nullptr);
    capture.SetFrameSource(&picture);
  }
  // Reverse order of SetUp, so whatever the capture still has open is closed while the files and
  // the messages it uses are alive.
  void TearDown() override {
    capture.Shutdown();
    config.Release();
    files.Shutdown();
    memory.Release();
    messages.Shutdown();
  }

  // One engine frame: the console lines only mark commands or set values, and the single Update
  // then acts on all of them together. Without lines it is a plain frame, which a running
  // recording still records.
  void Frame(std::initializer_list<const char*> commands = {}) {
    for (const char* command : commands) config.ExecuteLine(command);
    capture.Update();
  }
  // Directory order is unspecified, hence the sort. A folder that does not exist yet counts as
  // empty.
  std::vector<std::string> Captures() const {
    std::vector<std::string> names;
    if (fs::exists(folder))
      for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Errors() const { return StoredTexts(messages, CMessageManager::Error_); }

  CTempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string folder = dir / "ScreenCaptures";
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  CPattern picture;
  CScreenCapture capture;
};

// Numbers are counted for each format apart: picture000.tga does not stop picture000.jpg. A format
// outside 0 to 2 is brought to the nearer end, so 7 becomes 2 (jpg) and -4 becomes 0 (igf), and
// the setting itself keeps the corrected value.
TEST_F(CaptureTest, ScreenshotsTakeTheFirstFreeNumberOfTheirFormat) {
  struct Case {
    std::vector<std::string> present;
    std::vector<const char*> lines;
    const char* written;
    int32_t formatAfter;  // sc_take_screenshot_format after the frame
  };
  const Case cases[] = {
      {{"picture000.tga", "picture001.tga"}, {"sc_take_screenshot"}, "picture002.tga", 1},
      {{"picture000.tga"}, {"sc_take_screenshot_jpg"}, "picture000.jpg", 1},
      {{}, {"sc_take_screenshot_format 7", "sc_take_screenshot"}, "picture000.jpg", 2},
      {{}, {"sc_take_screenshot_format -4", "sc_take_screenshot"}, "picture000.igf", 0},
      // Several in one frame: the last of the table's order wins.
      {{}, {"sc_take_screenshot_jpg", "sc_take_screenshot_igf"}, "picture000.jpg", 1},
      {{},
       {"sc_take_screenshot_tga", "sc_take_screenshot_format 0", "sc_take_screenshot"},
       "picture000.tga",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Removing the whole folder also makes the capture create it in the cases that plant no files.
    fs::remove_all(folder);
    // The format is a lasting setting that the case before may have changed, so each case starts
    // again from 1, tga.
    config.ExecuteLine("sc_take_screenshot_format 1");
    for (const std::string& name : c.present) WriteWholeFile(folder + "/" + name, "x");
    for (const char* line : c.lines) config.ExecuteLine(line);
    capture.Update();

    std::vector<std::string> want = c.present;
    want.push_back(c.written);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Captures(), want);
    // Planted files hold the single byte x, so a larger size proves that a picture was written.
    EXPECT_GT(fs::file_size(folder + "/" + c.written), 1u);
    EXPECT_EQ(config.GetSettings().sc_take_screenshot_format, c.formatAfter);
    // Each command is taken once: the next frame writes nothing.
    capture.Update();
    EXPECT_EQ(Captures(), want);
  }
  EXPECT_TRUE(Errors().empty());
}

// Fills every number from 000 to 999, which leaves no free name. The picture must then go over the
// last file instead of being dropped or given a fourth digit.
TEST_F(CaptureTest, AllNumbersTakenReusesTheLast) {
  for (int i = 0; i <= CScreenCapture::kLastNumber; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/picture%03d.tga", i);
    WriteWholeFile(folder + name, "x");
  }
  Frame({"sc_take_screenshot_tga"});
  EXPECT_GT(fs::file_size(folder + "/picture999.tga"), 1u);
}

// The saved picture is the source's, upright, in red, green, blue.
TEST_F(CaptureTest, ScreenshotHoldsThePixelsInOrder) {
  const struct {
    const char* command;
    const char* file;
    bool (*load)(CMessageManager*, CMemoryManager*, CFileManager*, const char*, CImage&);
  } formats[] = {{"sc_take_screenshot_igf", "picture000.igf", LoadOVIGF},
                 {"sc_take_screenshot_tga", "picture000.tga", LoadTGA}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.file);
    // Red counts the reads, so without this the second format would be saved with 101.
    picture.reads = 0;
    Frame({f.command});
    CImage image;
    ASSERT_TRUE(f.load(&messages, &memory, nullptr, (folder + "/" + f.file).c_str(), image));
    ASSERT_EQ(image.GetWidth(), picture.width);
    ASSERT_EQ(image.GetHeight(), picture.height);
    // The source's fourth byte is dropped on saving, which is why the loop below steps by 3 and
    // not by 4.
    ASSERT_EQ(image.GetBpp(), 24);
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x) {
        // Rows keep their order while the colours swap ends: the pixel at x = 2, y = 1 is read as
        // 20, 11, 100 and must come back as 100, 11, 20.
        const uint8_t* p = image.GetPixels() + (y * picture.width + x) * 3;
        EXPECT_EQ(p[0], 100) << x << "," << y;
        EXPECT_EQ(p[1], 10 * y + 1) << x << "," << y;
        EXPECT_EQ(p[2], 10 * x) << x << "," << y;
      }
  }
  // JPEG is lossy: the size is what counts.
  Frame({"sc_take_screenshot_jpg"});
  CImage jpeg;
  ASSERT_TRUE(LoadJPEG(&messages, &memory, nullptr, (folder + "/picture000.jpg").c_str(), jpeg));
  EXPECT_EQ(jpeg.GetWidth(), picture.width);
  EXPECT_EQ(jpeg.GetHeight(), picture.height);
}

TEST_F(CaptureTest, MovieHoldsOneFramePerRecordedFrame) {
  picture.width = 64;
  picture.height = 48;
  Frame({"sc_start_movie_record"});
  ASSERT_TRUE(capture.IsRecording());
  for (int i = 0; i < 4; ++i) Frame();
  // The frame that starts the recording is itself recorded, so one start and four plain frames
  // make 5.
  EXPECT_EQ(capture.GetFrameIndex(), 5);
  // A screenshot while recording is taken from the same picture.
  Frame({"sc_take_screenshot_tga"});
  Frame({"sc_stop_movie_record"});
  EXPECT_FALSE(capture.IsRecording());
  // A frame after the stop must add nothing. The movie's 6 frames are the five above and the one
  // with the screenshot; the stopping frame is not recorded.
  Frame();

  EXPECT_EQ(Captures(), (std::vector<std::string>{"movie000.avi", "picture000.tga"}));
  EXPECT_EQ(Probe(folder + "/movie000.avi"),
            "codec_name=mjpeg\nwidth=64\nheight=48\nr_frame_rate=33/1\nnb_read_frames=6\n");
  EXPECT_TRUE(StoredContains(messages, "AVI recording is starting..."));
  EXPECT_TRUE(StoredContains(messages, "AVI record finished"));
  EXPECT_TRUE(Errors().empty());

  // The next movie takes the next number, in the codec of sc_movie_codec.
  Frame({"sc_movie_codec ffv1", "sc_start_movie_record"});
  Frame();
  // Shutdown has to finish the open movie so that it can be read, here with 2 frames. TearDown
  // calls it a second time, so it must also bear being repeated.
  capture.Shutdown();  // as at the engine's shutdown, or after a close signal
  EXPECT_EQ(Probe(folder + "/movie001.avi"),
            "codec_name=ffv1\nwidth=64\nheight=48\nr_frame_rate=33/1\nnb_read_frames=2\n");
}

TEST_F(CaptureTest, MovieFailuresEndTheRecordingWithTheirError) {
  picture.width = 32;
  picture.height = 32;
  struct Case {
    const char* name;
    const char* codec;
    int goodFrames;  // frames recorded before the fault
    void (*fault)(CPattern&);
    const char* error;
    const char* movieFrames;  // nb_read_frames of the file, none when no file is to be read
  };
  const Case cases[] = {
      {"unknown codec", "nosuchcodec", 0, nullptr, "Failed to create avi stream", nullptr},
      {"audio codec", "mp2", 0, nullptr, "Failed to create avi stream", nullptr},
      {"picture lost", "mjpeg", 3, [](CPattern& p) { p.fail = true; }, "Failed to print image from screen",
       "3"},
      {"size changed", "mjpeg", 2, [](CPattern& p) { p.width = 16; }, "Failed to print image from screen",
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picture = CPattern{};
    picture.width = picture.height = 32;
    // Messages pile up over the cases, so only those from this index on belong to the current one.
    const int before = messages.GetCount();
    config.ExecuteLine((std::string("sc_movie_codec ") + c.codec).c_str());
    Frame({"sc_start_movie_record"});
    // Starts at 1 because the start command's frame is already the first good one: 3 good frames
    // are the start and two more. With 0 the starting frame fails by itself.
    for (int i = 1; i < c.goodFrames; ++i) Frame();
    if (c.fault) {
      c.fault(picture);
      Frame();
    }
    EXPECT_FALSE(capture.IsRecording());
    std::vector<std::string> texts;
    for (int i = before; i < messages.GetCount(); ++i) texts.push_back(messages.GetText(i));
    ASSERT_GE(texts.size(), 2u);
    // The order counts: the cause is logged first and the closing message comes last, even when no
    // frame was recorded.
    EXPECT_NE(texts[texts.size() - 2].find(c.error), std::string::npos) << texts[texts.size() - 2];
    EXPECT_NE(texts.back().find("AVI record finished"), std::string::npos) << texts.back();
    // The capture's path is turned into the platform's form before the file system and ffprobe see
    // it.
    const std::string movie = os::NativePath(capture.GetMoviePath());
    if (c.movieFrames)
      EXPECT_NE(Probe(movie).find(std::string("nb_read_frames=") + c.movieFrames), std::string::npos)
          << movie;
    else
      EXPECT_FALSE(fs::exists(movie));
  }
}

// The refused start is only an error. Its frame still goes into the running movie, giving 2
// frames, and no second file appears.
TEST_F(CaptureTest, SecondStartKeepsTheFirstMovie) {
  Frame({"sc_start_movie_record"});
  Frame({"sc_start_movie_record"});
  EXPECT_TRUE(capture.IsRecording());
  EXPECT_EQ(Errors(), std::vector<std::string>{"AVI recording was already started"});
  Frame({"sc_stop_movie_record"});
  EXPECT_EQ(Captures(), std::vector<std::string>{"movie000.avi"});
  EXPECT_NE(Probe(folder + "/movie000.avi").find("nb_read_frames=2"), std::string::npos);
}

// The real source reads the back buffer before the swap: a red picture with
// a green lower-left corner is saved upright in its true colours.
TEST_F(CaptureTest, ReadsTheBackBuffer) {
  CGLTestContext context;
  const std::string why = context.Open();
  if (!why.empty()) GTEST_SKIP() << why;
  picture.width = 64;
  picture.height = 48;
  // Without a source of the test's own the capture reads the real screen, while the picture goes
  // on giving the size.
  capture.SetFrameSource(nullptr);
  glDrawBuffer(GL_BACK);
  // glClear obeys the scissor box, so the box must be off for the red clear and on for the green
  // one. Its origin is the lower left, which puts green in columns 0 to 15 and rows 0 to 7.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 16, 8);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  Frame({"sc_take_screenshot_tga"});

  CImage image;
  ASSERT_TRUE(LoadTGA(&messages, &memory, nullptr, (folder + "/picture000.tga").c_str(), image));
  ASSERT_EQ(image.GetWidth(), 64);
  ASSERT_EQ(image.GetHeight(), 48);
  const auto at = [&image](int x, int y) {
    const uint8_t* p = image.GetPixels() + (y * 64 + x) * 3;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // OpenGL counts rows from the bottom, and so does the loaded image. Were the picture upside
  // down, green would lie in rows 40 to 47 and this pixel would be red.
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 255, 0}));    // bottom left, the first row
  EXPECT_EQ(at(40, 30), (std::vector<int>{255, 0, 0}));  // elsewhere
  EXPECT_EQ(at(2, 30), (std::vector<int>{255, 0, 0}));   // above the corner
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
