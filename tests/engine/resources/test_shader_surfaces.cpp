// The surface file reader: what a good file gives, the header checks and
// their texts, short and long files, the fixed corrections of certain texture
// names, and damaged files refused with every surface "empty".
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/resources/ShaderFixture.h"

namespace {

using namespace shader_test;

// Writes byte strings to a temporary file, has the shader manager read them back as surface
// records, and checks the records, the return value and the logged errors. Load is the usual path:
// it stores the file's path, fills the output with garbage, one record more than asked for, and
// calls the reader. ExpectEmpty then checks the records that should have been defaulted, and
// IsGarbage the spare one, which must stay untouched. Errors pile up in the fixture's log, so a
// test that loads several files compares counts before and after.
class SurfaceReader : public ShaderTestBase {
 protected:
  // The base fixture comes first because the file and shader managers are handed its messages,
  // memory and directory. The shader manager gets no anisotropy setting and no OpenGL subsystem,
  // and the recording calls stand in for the driver, so no display is needed.
  void SetUp() override {
    ShaderTestBase::SetUp();
    files.Initialise(&messages, &memory, dir.Str().c_str());
    shaders.Initialise({&messages, &memory, &files}, nullptr, nullptr, &calls);
  }
  // The shader manager shuts down before the base fixture, whose messages and memory it was given.
  void TearDown() override {
    shaders.Shutdown();
    ShaderTestBase::TearDown();
  }

  // Writes the bytes as a surface file and reads required surfaces from it
  // into out, whose every record starts as garbage.
  bool Load(const std::string& bytes, int required, std::vector<SSurface>& out) {
    // Kept in a member because the expected error texts contain this path; a test may build them
    // only after calling Load.
    path = dir / "model.srf";
    WriteWholeFile(path, bytes);
    // The extra record at the end is the guard: a reader that ignores the required count would
    // overwrite its garbage.
    out.assign(static_cast<size_t>(required) + 1, SSurface{});
    for (SSurface& s : out) std::memset(&s, 0x5A, sizeof(s));
    return shaders.LoadSurfaces(path.c_str(), required, out.data());
  }

  // Compares whole records as bytes, so a single stale 0x5A left in either layer fails the check,
  // not just a wrong name.
  static void ExpectEmpty(const SSurface& s) {
    SSurface empty;
    CShaderManager::MakeDefaultSurface("empty", empty);
    EXPECT_EQ(0, std::memcmp(&s, &empty, sizeof(SSurface))) << "not the \"empty\" surface";
  }
  // One changed byte is enough to return false, so even a partial write into the guard record is
  // noticed.
  static bool IsGarbage(const SSurface& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    for (size_t i = 0; i < sizeof(s); ++i)
      if (p[i] != 0x5A) return false;
    return true;
  }

  // Sets only the first layer's name and flags; the rest keeps the defaults of SSurfaceDesc,
  // including a layer count of 1.
  static SSurfaceDesc Plain(const std::string& name, int32_t flags = 0) {
    SSurfaceDesc s;
    s.layers[0].name = name;
    s.layers[0].flags = flags;
    return s;
  }

  // Declared before the shader manager that points at it, so it is destroyed after the manager.
  CRecordingCalls calls;
  CShaderManager shaders;
  std::string path;
};

// Three surfaces are used on purpose: a file of exactly two has its blending overwritten on load,
// which would hide the values checked here.
TEST_F(SurfaceReader, GoodFileGivesEveryFieldOfBothLayers) {
  SSurfaceDesc two;
  two.layerCount = 2;
  // The values run flags, name, frame count, frame time, wrap, texture environment, then source
  // and destination blend.
  two.layers[0] = {SurfaceMipmaps_ | SurfaceTo32Bits_, "Room\\wall.tga", 1, 0, 1, 0, 1, 0};
  two.layers[1] = {SurfaceBlend_, "Room\\light.jpg", 4, 120, 0, 3, BlendDstColor_, BlendZero_};
  std::vector<SSurface> out;
  ASSERT_TRUE(Load(SurfaceFile({Plain("Room\\floor.igf"), two, Plain("Room\\chair.tga", 1)}), 3, out));
  EXPECT_TRUE(Errors().empty());

  EXPECT_EQ(1, out[0].layerCount);
  EXPECT_STREQ("Room\\floor.igf", out[0].layers[0].name);
  // The file describes one layer here, yet the second is still filled in with the default name
  // instead of being left as garbage.
  EXPECT_STREQ("empty", out[0].layers[1].name);

  const SSurface& s = out[1];
  EXPECT_EQ(2, s.layerCount);
  const SSurfaceLayer& a = s.layers[0];
  EXPECT_EQ(SurfaceMipmaps_ | SurfaceTo32Bits_, a.flags);
  EXPECT_STREQ("Room\\wall.tga", a.name);
  EXPECT_EQ(1, a.frameCount);
  EXPECT_EQ(1, a.wrap);
  EXPECT_EQ(1, a.blendSrc);
  const SSurfaceLayer& b = s.layers[1];
  EXPECT_EQ(SurfaceBlend_, b.flags);
  EXPECT_STREQ("Room\\light.jpg", b.name);
  EXPECT_EQ(4, b.frameCount);
  EXPECT_EQ(120, b.frameTime);
  EXPECT_EQ(0, b.wrap);
  EXPECT_EQ(3, b.texEnv);
  EXPECT_EQ(BlendDstColor_, b.blendSrc);
  EXPECT_EQ(BlendZero_, b.blendDst);

  EXPECT_EQ(1, out[2].layers[0].flags);
  EXPECT_TRUE(IsGarbage(out[3])) << "written past the required surfaces";
}

TEST_F(SurfaceReader, BadHeadersAreRefusedWithTheirText) {
  const std::string good = SurfaceFile({Plain("a.tga"), Plain("b.tga"), Plain("c.tga")});
  std::string longer = good;
  // Claims one byte more than the file holds, while the bytes themselves stay intact.
  PutInt(longer, 0, static_cast<int32_t>(good.size()) + 1);
  std::string shorter = good + "xy";  // the size field no longer matches the file
  struct SCase {
    const char* what;
    std::string bytes;
    // Left blank where only the number of errors is checked, not the wording.
    std::string error;  // with %s for the path
  };
  const std::vector<SCase> cases = {
      {"wrong magic", SurfaceFile({Plain("a.tga")}, -1, 100, "OVSRG"), "Incorrect %s file format"},
      {"size field too large", longer, "Incorrect %s file format"},
      {"file longer than its size", shorter, "Incorrect %s file format"},
      {"version 101", SurfaceFile({Plain("a.tga")}, -1, 101), "Incorrect %s format version, current is 100"},
      {"version 99", SurfaceFile({Plain("a.tga")}, -1, 99), "Incorrect %s format version, current is 100"},
      {"header cut short", good.substr(0, 10), ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages of earlier cases remain in the log, so each case must add exactly one to this
    // count.
    const int before = static_cast<int>(Errors().size());
    std::vector<SSurface> out;
    EXPECT_FALSE(Load(c.bytes, 2, out));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(before + 1, static_cast<int>(errors.size()));
    if (!c.error.empty()) {
      std::string expected = c.error;
      expected.replace(expected.find("%s"), 2, path);
      EXPECT_EQ(expected, errors.back());
    }
    ExpectEmpty(out[0]);
    ExpectEmpty(out[1]);
    EXPECT_TRUE(IsGarbage(out[2]));
  }
}

// Calls the reader directly, since Load would create the file. The records do not start as garbage
// here and there is no guard record.
TEST_F(SurfaceReader, MissingFileGivesEmptySurfaces) {
  std::vector<SSurface> out(2);
  EXPECT_FALSE(shaders.LoadSurfaces((dir / "none.srf").c_str(), 2, out.data()));
  EXPECT_EQ(1u, Errors().size());
  ExpectEmpty(out[0]);
  ExpectEmpty(out[1]);
}

// A short file still counts as loaded: the result is true, and the one error is the only sign that
// records 1 and 2 are defaults.
TEST_F(SurfaceReader, FewerSurfacesThanRequiredLoadsThemAndFillsTheRest) {
  std::vector<SSurface> out;
  EXPECT_TRUE(Load(SurfaceFile({Plain("one.tga")}), 3, out));
  ASSERT_EQ(std::vector<std::string>{path + " does not contain required amount of shaders"}, Errors());
  EXPECT_STREQ("one.tga", out[0].layers[0].name);
  ExpectEmpty(out[1]);
  ExpectEmpty(out[2]);
  EXPECT_TRUE(IsGarbage(out[3]));
}

// Unlike a short file, a long one logs nothing: surfaces 3 and 4 are skipped without a message.
TEST_F(SurfaceReader, SurfacesBeyondTheRequiredCountAreDropped) {
  std::vector<SSurface> out;
  EXPECT_TRUE(Load(SurfaceFile({Plain("1.tga"), Plain("2.tga"), Plain("3.tga"), Plain("4.tga")}), 2, out));
  EXPECT_TRUE(Errors().empty());
  EXPECT_STREQ("1.tga", out[0].layers[0].name);
  EXPECT_STREQ("2.tga", out[1].layers[0].name);
  EXPECT_TRUE(IsGarbage(out[2]));
}

// A count of -5 is handled like a file with too few surfaces: true is returned, one error is
// logged and both records are defaulted.
TEST_F(SurfaceReader, NegativeSurfaceCountFillsEverySurface) {
  std::vector<SSurface> out;
  EXPECT_TRUE(Load(SurfaceFile({}, -5), 2, out));
  EXPECT_EQ(1u, Errors().size());
  ExpectEmpty(out[0]);
  ExpectEmpty(out[1]);
}

TEST_F(SurfaceReader, FixedCorrectionsOfCertainNames) {
  // The values expected after loading. For example, Fire\flame00.jpg goes in with flags 1 and one
  // frame, and comes out with flags 3, 15 frames and frame time 50.
  struct SCase {
    const char* name;
    int32_t flags, frameCount, frameTime, wrap, blendSrc, blendDst;
  };
  // A layer that starts with flags 1, one frame, wrap 0 and blend codes 0 / 1.
  const std::vector<SCase> cases = {
      {"\\leaf.tga", 3, 1, 0, 0, 4, 5},
      {"\\LE1.TGA", 3, 1, 0, 0, 4, 5},
      {"\\le2.tga", 3, 1, 0, 0, 4, 5},
      {"\\le3.tga", 3, 1, 0, 0, 4, 5},
      {"\\object05lightingmap.tga", 3, 1, 0, 0, 4, 5},
      {"\\Rectangle03CompleteMap.tga", 3, 1, 0, 0, 4, 5},
      {"Fire\\flame00.jpg", 3, 15, 50, 1, 9, 10},
      {"FIRE\\FLAME00.JPG", 3, 15, 50, 1, 9, 10},
      {"Fire\\flameB00.jpg", 3, 59, 60, 1, 9, 10},
      {"\\ASHSEN_2.jpg", 1, 1, 0, 1, 0, 1},
      {"\\treebark2.jpg", 1, 1, 0, 1, 0, 1},
      // Names that only look alike are left as they are.
      {"leaf.tga", 1, 1, 0, 0, 0, 1},
      {"Other\\leaf.tga", 1, 1, 0, 0, 0, 1},
      {"Fire\\flame01.jpg", 1, 1, 0, 0, 0, 1},
  };
  std::vector<SSurfaceDesc> descs;
  for (const SCase& c : cases) {
    SSurfaceDesc s;
    s.layerCount = 2;
    s.layers[1] = {1, c.name, 1, 0, 0, 0, 0, 1};  // the second layer is corrected too
    s.layers[0] = s.layers[1];
    descs.push_back(s);
  }
  std::vector<SSurface> out;
  // All 14 cases share one file, which also keeps clear of the special treatment of files with
  // exactly two surfaces.
  ASSERT_TRUE(Load(SurfaceFile(descs), static_cast<int>(descs.size()), out));
  for (size_t i = 0; i < cases.size(); ++i) {
    for (const SSurfaceLayer& l : out[i].layers) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(cases[i].flags, l.flags);
      EXPECT_EQ(cases[i].frameCount, l.frameCount);
      EXPECT_EQ(cases[i].frameTime, l.frameTime);
      EXPECT_EQ(cases[i].wrap, l.wrap);
      EXPECT_EQ(cases[i].blendSrc, l.blendSrc);
      EXPECT_EQ(cases[i].blendDst, l.blendDst);
    }
  }
}

TEST_F(SurfaceReader, AFileOfExactlyTwoSurfacesBlendsEveryLayer) {
  std::vector<SSurface> out;
  ASSERT_TRUE(Load(SurfaceFile({Plain("a.tga", 1), Plain("b.tga")}), 2, out));
  for (int i = 0; i < 2; ++i) {
    // Covers the second layers too, although these surfaces declare only one layer each.
    for (const SSurfaceLayer& l : out[i].layers) {
      EXPECT_EQ(SurfaceBlend_, l.flags & SurfaceBlend_);
      EXPECT_EQ(BlendSrcAlpha_, l.blendSrc);
      EXPECT_EQ(BlendOneMinusSrcAlpha_, l.blendDst);
    }
  }
  // The blend flag is added to the flags from the file and does not replace them: the 1 given to
  // a.tga is still set.
  EXPECT_EQ(1, out[0].layers[0].flags & SurfaceMipmaps_);
  // One or three surfaces: no such change.
  ASSERT_TRUE(Load(SurfaceFile({Plain("a.tga"), Plain("b.tga"), Plain("c.tga")}), 3, out));
  EXPECT_EQ(0, out[0].layers[0].flags);
}

// A file cut anywhere, with its size field telling the truth or not, is
// refused without reading past its end, and every surface is "empty".
TEST_F(SurfaceReader, TruncatedFilesAreRefused) {
  SSurfaceDesc two;
  // With two layers in the last surface, some of the cuts fall inside a second layer as well.
  two.layerCount = 2;
  two.layers[1].name = "second.tga";
  const std::string good = SurfaceFile({Plain("Room\\wall.tga"), two});
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    for (bool fixSize : {false, true}) {
      std::string cut = good.substr(0, length);
      // With the size field corrected, the size check can no longer reject the file, so the reader
      // has to notice the missing data itself. Below 4 bytes there is no whole field to patch, and
      // both passes read the same bytes.
      if (fixSize && length >= 4) PutInt(cut, 0, static_cast<int32_t>(length));
      std::vector<SSurface> out;
      EXPECT_FALSE(Load(cut, 2, out));
      ExpectEmpty(out[0]);
      ExpectEmpty(out[1]);
      EXPECT_TRUE(IsGarbage(out[2]));
    }
  }
}

TEST_F(SurfaceReader, RandomBytesBehindAGoodHeaderNeverCrash) {
  // A fixed seed makes every run produce the same 200 files, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = SurfaceFile({});
    const size_t extra = random() % 700;
    for (size_t i = 0; i < extra; ++i) bytes += static_cast<char>(random());
    if (round % 2) PutInt(bytes, 13, static_cast<int32_t>(random() % 4));  // a small count
    // Set last, once the length is final; a mismatch would be refused at the header and the random
    // bytes would never be parsed.
    PutInt(bytes, 0, static_cast<int32_t>(bytes.size()));
    std::vector<SSurface> out;
    const bool loaded = Load(bytes, 3, out);
    // Checked whether or not the load succeeded: a zero at index 255 means that reading the name
    // as a string ends inside the array.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, out[i].layers[0].name[255]) << "name not terminated";
    if (!loaded) ExpectEmpty(out[0]);
    EXPECT_TRUE(IsGarbage(out[3]));
  }
}

}  // namespace
