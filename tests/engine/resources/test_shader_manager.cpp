// The shader manager with its OpenGL calls written down: texture sharing by
// file name and the reference counts, the frames of animated layers and the
// clock that picks them, the checker image for missing textures, the state a
// binding sets, the anisotropy clamp, layers outside the format, and the two
// full tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/console/ConfigManager.h"
#include "engine/core/Exceptions.h"
#include "tests/engine/resources/ShaderFixture.h"

namespace {

using namespace shader_test;

// Test fixture that puts the shader manager on a clock moved by hand, a chosen driver and recorded
// OpenGL calls. A test sets the driver's extensions and limits, calls Start, creates shaders from
// surfaces, moves time with Advance, and then reads the result back from the manager's tables and
// from what calls wrote down. Start has to come first wherever a shader is created, because it
// initialises the subsystem, the files and the manager.
class ShaderManager : public ShaderTestBase {
 protected:
  // The timer gets the hand clock before it is initialised, so its first reading already comes
  // from clock.now and time passes just when a test moves it.
  void SetUp() override {
    ShaderTestBase::SetUp();
    timer.SetClockSource(&clock);
    timer.Initialise();
  }
  // The manager goes first because its shutdown deletes the remaining texture objects through
  // calls and it holds a pointer to gl. It also runs for tests that never called Start, such as
  // FrameSelection, and for the one that has already shut the manager down, so Shutdown must
  // accept both.
  void TearDown() override {
    shaders.Shutdown();
    gl.Release();
    ShaderTestBase::TearDown();
  }
  // Starts the OpenGL subsystem on the chosen driver, the files on a pack of
  // the entries, and the manager.
  void Start(const std::vector<std::pair<std::string, std::string>>& entries = {}) {
    // The driver is handed over here, so a test that wants other extensions or another anisotropy
    // limit sets them before Start, or releases and initialises gl again as the binding test does.
    gl.Initialise(&messages, &memory, nullptr, &driver);
    StartFiles(entries);
    // The manager receives the address of the anisotropy setting, not its value, which is how a
    // clamped value can show up in config later.
    shaders.Initialise({&messages, &memory, &files, &timer}, &config.GetSettings().r_texture_anisotropy, &gl,
                       &calls);
    // Taken last, so that NewErrors leaves out whatever was logged while starting up.
    errorsAtStart = Errors().size();
  }
  // Skips the first errorsAtStart entries and returns the rest in order. The error list must not
  // shrink after Start, or the start iterator would lie past the end.
  std::vector<std::string> NewErrors() const {
    std::vector<std::string> all = Errors();
    return std::vector<std::string>(all.begin() + static_cast<long>(errorsAtStart), all.end());
  }
  // Moves the clock and runs one frame of the manager.
  void Advance(int64_t microseconds) {
    // The timer is updated before the manager, so that the manager's Update sees the frame time of
    // this step. One call adds at most a tenth of a second to the shader clocks however far the
    // clock moves, so longer spans need several calls.
    clock.now += microseconds;
    timer.Update(nullptr);
    shaders.Update();
  }
  // A default surface for the name with the flags of its first layer replaced. Tests that need
  // more frames, layers or other codes change the returned copy before passing it to CreateShader.
  static SSurface Still(const std::string& name, int32_t flags = 0) {
    SSurface s;
    CShaderManager::MakeDefaultSurface(name.c_str(), s);
    s.layers[0].flags = flags;
    return s;
  }
  // The texture table index bound by the last BindTexture call.
  int32_t BoundTexture() const {
    // Turns the recorded OpenGL name back into a table index, which is what GetTextureIndex
    // returns. Released entries are skipped so that a stale name cannot match; -1 means that no
    // live texture has the bound name.
    for (int32_t t = 0; t < CShaderManager::kMaxTextures; ++t) {
      const CTexture* texture = shaders.GetTexture(t);
      if (!texture->IsReleased() && texture->GetName() == calls.bound) return t;
    }
    return -1;
  }

  // Members are destroyed in reverse order, so shaders, declared after the objects it is given
  // pointers to, is gone before them. Keep that order when adding members.
  CChosenDriver driver;
  COpenGLSubsystem gl;
  CConfigManager config;
  CHandClock clock;
  CTimer timer;
  CRecordingCalls calls;
  CShaderManager shaders;
  size_t errorsAtStart = 0;
};

TEST_F(ShaderManager, TwoShadersNamingOneFileShareItsTextureUntilBothAreFreed) {
  Start({{"Data\\Textures\\Room\\wall.tga", TgaFile(4, 4, 10, 20, 30)}});
  // The two names differ only in case and must lead to one texture: one upload, with a reference
  // count of 2.
  const int a = shaders.CreateShader(Still("Room\\wall.tga"));
  const int b = shaders.CreateShader(Still("ROOM\\Wall.TGA"));
  EXPECT_EQ(0, a);
  EXPECT_EQ(1, b);
  EXPECT_TRUE(NewErrors().empty());
  const int32_t texture = shaders.GetTextureIndex(a, 0, 0);
  ASSERT_GE(texture, 0);
  EXPECT_EQ(texture, shaders.GetTextureIndex(b, 0, 0));
  EXPECT_EQ(2u, shaders.GetReferenceCount(texture));
  EXPECT_EQ(1u, calls.uploads.size()) << "the file was loaded twice";
  const uint32_t name = shaders.GetTexture(texture)->GetName();

  // The count falls from 2 to 1, so the texture object has to survive for shader b.
  shaders.FreeShader(a);
  EXPECT_FALSE(shaders.IsShaderUsed(a));
  EXPECT_FALSE(shaders.GetTexture(texture)->IsReleased());
  EXPECT_EQ(1u, shaders.GetReferenceCount(texture));
  EXPECT_TRUE(calls.deleted.empty());
  // If this free were counted, it would take away b's reference and delete a texture still in use.
  shaders.FreeShader(a);  // a second free changes nothing
  EXPECT_EQ(1u, shaders.GetReferenceCount(texture));

  shaders.FreeShader(b);
  EXPECT_TRUE(shaders.GetTexture(texture)->IsReleased());
  EXPECT_EQ(0u, shaders.GetReferenceCount(texture));
  EXPECT_EQ(std::vector<uint32_t>{name}, calls.deleted);
  EXPECT_EQ(0, shaders.GetTexturesInUse());

  // A freed slot and texture are the first to be taken again.
  EXPECT_EQ(0, shaders.CreateShader(Still("Room\\wall.tga")));
  EXPECT_EQ(texture, shaders.GetTextureIndex(0, 0, 0));
  // The last free released the texture, so taking the name again loads the file a second time,
  // even though it lands in the same table entry.
  EXPECT_EQ(2u, calls.uploads.size());
}

TEST_F(ShaderManager, FreeingIgnoresIndicesNotInUse) {
  Start();
  const int a = shaders.CreateShader(Still("empty"));
  // Shader 0 is the one in use here. The list mixes a negative index, its free neighbour and far
  // larger numbers; a count still at 1 afterwards shows that none of them touched the shared
  // texture.
  for (int index : {-1, 1, 2047, 2048, 100000}) shaders.FreeShader(index);
  EXPECT_TRUE(shaders.IsShaderUsed(a));
  EXPECT_EQ(1u, shaders.GetReferenceCount(shaders.GetTextureIndex(a, 0, 0)));
}

TEST_F(ShaderManager, EveryLayerDrawsItsStartFrameFromTheSharedGenerator) {
  // Each layer takes one number, a still layer too, so the C library's
  // sequence goes on where its other users expect it.
  Start();
  // The second number after the seed is noted, then the seed is set again. If CreateShader takes
  // exactly one number, the next rand() gives that second one; taking none or two would give
  // another place in the sequence.
  std::srand(11);
  std::rand();
  const int expected = std::rand();
  std::srand(11);
  const int index = shaders.CreateShader(Still("empty"));
  EXPECT_EQ(0, shaders.GetSlot(index)->layers[0].startFrame);
  EXPECT_EQ(expected, std::rand());
}

TEST_F(ShaderManager, FlameLoadsItsFifteenFramesAndShowsANewOneEvery50Milliseconds) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int k = 0; k < 15; ++k) {
    char name[64];
    std::snprintf(name, sizeof(name), "Data\\Textures\\Fire\\flame%02d.jpg", k);
    entries.emplace_back(name, JpegFile(messages, memory, dir, 2, 2, static_cast<unsigned char>(10 * k)));
  }
  // The surface file says one still frame; the fire's correction makes it 15.
  SSurfaceDesc desc;
  // Only frame 00 is named and no frame count is set, so the 15 frames expected below must come
  // from the manager's own correction.
  desc.layers[0].name = "Fire\\flame00.jpg";
  entries.emplace_back("Models\\hearth.srf", SurfaceFile({desc, desc, desc}));
  Start(entries);
  SSurface surfaces[3];
  ASSERT_TRUE(shaders.LoadSurfaces("Models\\hearth.srf", 3, surfaces));

  // A fixed seed makes the start frame repeatable. The test still reads it back instead of
  // assuming a value, as rand() differs between C libraries.
  std::srand(3);
  const int index = shaders.CreateShader(surfaces[0]);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(NewErrors().empty()) << NewErrors().front();
  ASSERT_EQ(15, shaders.GetSurface(index)->layers[0].frameCount);
  std::set<int32_t> distinct;
  for (int k = 0; k < 15; ++k) {
    char name[64];
    std::snprintf(name, sizeof(name), "Fire\\flame%02d.jpg", k);
    const int32_t texture = shaders.GetTextureIndex(index, 0, k);
    EXPECT_STREQ(name, shaders.GetTextureFileName(texture));
    distinct.insert(texture);
  }
  EXPECT_EQ(15u, distinct.size());
  EXPECT_EQ(15u, calls.uploads.size());

  const int32_t start = shaders.GetSlot(index)->layers[0].startFrame;
  ASSERT_GE(start, 0);
  ASSERT_LT(start, 15);
  // Half a frame in, then one frame time after another (and round the loop).
  Advance(25000);
  // The samples lie at 25, 75, 125 ms and so on, in the middle of each 50 ms frame, so rounding in
  // the clock cannot tip one into its neighbour. Step 15 is at 775 ms, 15 whole frames on, and
  // shows the start frame again; 40 steps go round the loop more than twice.
  for (int step = 0; step < 40; ++step) {
    shaders.BindShader(index);
    EXPECT_EQ((start + step) % 15, shaders.GetSlot(index)->layers[0].currentFrame) << "step " << step;
    EXPECT_EQ(shaders.GetTextureIndex(index, 0, (start + step) % 15), BoundTexture());
    Advance(50000);
  }

  // Copies of the surface share the frames and start where the random
  // generator puts them.
  std::set<int32_t> starts;
  std::vector<int> copies;
  for (int i = 0; i < 20; ++i) {
    copies.push_back(shaders.CreateShader(surfaces[0]));
    starts.insert(shaders.GetSlot(copies.back())->layers[0].startFrame);
  }
  EXPECT_GT(starts.size(), 1u);
  EXPECT_EQ(15u, calls.uploads.size());
  // The first shader and its 20 copies each hold one reference to every frame, so frame 7 stands
  // at 21 while the upload count stays at 15.
  EXPECT_EQ(21u, shaders.GetReferenceCount(shaders.GetTextureIndex(index, 0, 7)));
  for (int copy : copies) shaders.FreeShader(copy);
  shaders.FreeShader(index);
  EXPECT_EQ(0, shaders.GetTexturesInUse());
}

TEST_F(ShaderManager, FrameNumbersHaveOneDigitUpToTenFramesAndTwoAbove) {
  Start();
  struct SCase {
    const char* name;
    int32_t frames;
    const char* first;
    const char* last;
  };
  // The last frame's number decides the width: 10 frames end at 9 and need one digit, 11 end at 10
  // and need two. Numbering starts at 0 whatever digit the name holds, so spark5 with two frames
  // becomes spark0 and spark1. No pack entry exists for these names; the table keeps them all the
  // same.
  const std::vector<SCase> cases = {
      {"Anim\\glow0.tga", 10, "Anim\\glow0.tga", "Anim\\glow9.tga"},
      {"Anim\\glow00.tga", 11, "Anim\\glow00.tga", "Anim\\glow10.tga"},
      {"Anim\\spark5.igf", 2, "Anim\\spark0.igf", "Anim\\spark1.igf"},
      {"Anim\\big00.jpg", 64, "Anim\\big00.jpg", "Anim\\big63.jpg"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SSurface s = Still(c.name);
    s.layers[0].frameCount = c.frames;
    // A frame time above zero is needed here, because a layer without one is cut down to a single
    // frame.
    s.layers[0].frameTime = 40;
    const int index = shaders.CreateShader(s);
    EXPECT_STREQ(c.first, shaders.GetTextureFileName(shaders.GetTextureIndex(index, 0, 0)));
    EXPECT_STREQ(c.last, shaders.GetTextureFileName(shaders.GetTextureIndex(index, 0, c.frames - 1)));
    shaders.FreeShader(index);
  }
}

TEST_F(ShaderManager, FrameSelection) {
  struct SCase {
    float time;
    int32_t frameTime, frameCount, start, expected;
  };
  // The expected frame is (start + whole frames elapsed) modulo the count. For 0.125 s at 50 ms
  // from 13, two frames have passed and 15 % 15 gives 0; for 3.01 s at 60 ms from 58, fifty have
  // passed and 108 % 59 gives 49. A frame time of zero or less keeps the start frame, which also
  // avoids a division by zero.
  const std::vector<SCase> cases = {
      {0.0f, 50, 15, 0, 0},  {0.049f, 50, 15, 0, 0},  {0.051f, 50, 15, 0, 1},   {0.74f, 50, 15, 0, 14},
      {0.76f, 50, 15, 0, 0}, {0.125f, 50, 15, 13, 0}, {1000.01f, 50, 15, 0, 5}, {3.01f, 60, 59, 58, 49},
      {5.0f, 50, 1, 0, 0},   {5.0f, 0, 15, 4, 4},     {5.0f, -10, 15, 4, 4},    {1000000.5f, 1000, 64, 3, 3},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(c.expected, CShaderManager::SelectFrame(c.time, c.frameTime, c.frameCount, c.start))
        << c.time << " s, " << c.frameTime << " ms, " << c.frameCount << " frames from " << c.start;
  }
}

TEST_F(ShaderManager, LayersOutsideTheFormatAreMadeSafe) {
  Start();
  struct SCase {
    const char* what;
    int32_t layerCount;
    const char* name;
    int32_t frameCount, frameTime;
    int32_t expectedLayers, expectedFrames;
    const char* expectedFirst;
  };
  // Frame counts are brought into 1 to 64 and layer counts into 1 to 2. A layer without a positive
  // frame time becomes a still and keeps its name as given, so c05 is not renumbered. With 15
  // frames, flame loses its last two letters and becomes fla00; x has no room for a digit and
  // stays a still.
  const std::vector<SCase> cases = {
      {"no frames", 1, "a0.tga", 0, 50, 1, 1, "a0.tga"},
      {"negative frames", 1, "a0.tga", -7, 50, 1, 1, "a0.tga"},
      {"65 frames", 1, "b00.tga", 65, 50, 1, 64, "b00.tga"},
      {"a million frames", 1, "b00.tga", 1000000, 50, 1, 64, "b00.tga"},
      {"no frame time", 1, "c05.tga", 15, 0, 1, 1, "c05.tga"},
      {"negative frame time", 1, "c05.tga", 15, -50, 1, 1, "c05.tga"},
      // Whatever stands in front of the extension is replaced by the frame number.
      {"no digits to number", 1, "Fire\\flame.jpg", 15, 50, 1, 15, "Fire\\fla00.jpg"},
      {"one frame digit's place", 1, "glow.tga", 3, 50, 1, 3, "glo0.tga"},
      {"name too short to number", 1, "x", 4, 50, 1, 1, "x"},
      {"no layers", 0, "d.tga", 1, 0, 1, 1, "d.tga"},
      {"five layers", 5, "d.tga", 1, 0, 2, 1, "d.tga"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SSurface s = Still(c.name);
    s.layerCount = c.layerCount;
    s.layers[0].frameCount = c.frameCount;
    s.layers[0].frameTime = c.frameTime;
    std::memset(s.layers[1].name, 'z', sizeof(s.layers[1].name));  // no terminator at all
    s.layers[1].frameCount = 1;
    const int index = shaders.CreateShader(s);
    const SSurface* own = shaders.GetSurface(index);
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(c.expectedLayers, own->layerCount);
    EXPECT_EQ(c.expectedFrames, own->layers[0].frameCount);
    // The manager's own copy must end inside the array even for a second layer that the layer
    // count leaves out, so this is checked in every case.
    EXPECT_EQ(255u, std::strlen(own->layers[1].name));
    EXPECT_STREQ(c.expectedFirst, shaders.GetTextureFileName(shaders.GetTextureIndex(index, 0, 0)));
    // Steps of 70 ms are longer than the 50 ms frames, so the animated cases move on while the
    // current frame must stay below the corrected count.
    for (int step = 0; step < 5; ++step) {
      shaders.BindShader(index);
      EXPECT_LT(shaders.GetSlot(index)->layers[0].currentFrame, c.expectedFrames);
      Advance(70000);
    }
    shaders.FreeShader(index);
    EXPECT_EQ(0, shaders.GetTexturesInUse());
  }
  // Only the case named x asks for several frames with a valid frame time and cannot be numbered,
  // so one warning is expected from the whole table.
  int warnings = 0;
  for (const std::string& w : Errors(CMessageManager::Warning_))
    if (w.find("has no frame number") != std::string::npos) ++warnings;
  EXPECT_EQ(1, warnings) << "one warning for the name too short to number";
}

TEST_F(ShaderManager, MissingAndEmptyTexturesShowTheCheckerImage) {
  Start();
  const int missing = shaders.CreateShader(Still("Room\\gone.tga"));
  ASSERT_TRUE(shaders.IsShaderUsed(missing));
  EXPECT_EQ(1u, NewErrors().size()) << "the file's error";
  // The word empty asks for the checker image on purpose and is matched in any case, so it logs
  // nothing. That is why the two errors below belong to the missing file and the unknown type.
  const int empty = shaders.CreateShader(Still("EMPTY"));
  const int unknown = shaders.CreateShader(Still("Room\\wall.bmp"));
  const std::vector<std::string> errors = NewErrors();
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ("Unknown \"Data\\Textures\\Room\\wall.bmp\" image type", errors[1]);
  // Three names make three textures although the picture is the same, since sharing goes by name
  // and not by content.
  ASSERT_EQ(3u, calls.uploads.size());
  for (const auto& upload : calls.uploads) {
    EXPECT_EQ(32, upload.width);
    EXPECT_EQ(32, upload.height);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGB), upload.format);
    EXPECT_EQ((std::vector<unsigned char>{255, 255, 128}), upload.firstPixel);
  }
  for (int index : {missing, empty, unknown}) EXPECT_TRUE(shaders.IsShaderUsed(index));

  CImage image;
  // The return value tells whether the request was met, but the image is filled with the checker
  // either way, so a caller can use it after a false.
  EXPECT_TRUE(shaders.LoadImage("empty", image));
  EXPECT_EQ(32, image.GetWidth());
  EXPECT_FALSE(shaders.LoadImage("Room\\gone.jpg", image));
  EXPECT_EQ(32, image.GetWidth());
  EXPECT_EQ(24, image.GetBpp());
  EXPECT_FALSE(shaders.LoadImage("", image));
  EXPECT_EQ(32, image.GetHeight());
}

TEST_F(ShaderManager, ImagesAreConvertedByTheLayerFlags) {
  Start({{"Data\\Textures\\t.tga", TgaFile(2, 2, 30, 60, 90)}});
  struct SCase {
    int32_t flags;
    int32_t internalFormat;
    uint32_t format;
  };
  // When several flags are set, the lower depth wins: 8 bits over 32, and 24 over 32. Without a
  // flag the file's three channels stay as they are.
  const std::vector<SCase> cases = {
      {0, 3, GL_RGB},
      {SurfaceTo8Bits_, 1, GL_LUMINANCE},
      {SurfaceTo32Bits_, 4, GL_RGBA},
      {SurfaceTo8Bits_ | SurfaceTo32Bits_, 1, GL_LUMINANCE},
      {SurfaceTo24Bits_ | SurfaceTo32Bits_, 3, GL_RGB},
  };
  for (const SCase& c : cases) {
    calls.uploads.clear();
    const int index = shaders.CreateShader(Still("t.tga", c.flags));
    ASSERT_EQ(1u, calls.uploads.size());
    EXPECT_EQ(c.internalFormat, calls.uploads[0].internalFormat) << c.flags;
    EXPECT_EQ(c.format, calls.uploads[0].format) << c.flags;
    // Freeing releases the texture. Otherwise the next case would share t.tga by name, upload
    // nothing, and keep the format of the flags before it.
    shaders.FreeShader(index);
  }
}

TEST_F(ShaderManager, BindingSetsWrapEnvironmentAndBlending) {
  Start();
  SSurface s = Still("empty");
  SSurfaceLayer& l = s.layers[0];
  struct SCase {
    const char* what;
    bool borderClamp;
    int32_t wrap, texEnv, flags, src, dst;
    int32_t expectedWrap;
    std::vector<std::string> expectedState;
  };
  const std::string texture = "enable " + std::to_string(GL_TEXTURE_2D);
  const std::string noBlend = "disable " + std::to_string(GL_BLEND);
  const std::string env = "env " + std::to_string(GL_MODULATE);
  const std::string blend = "enable " + std::to_string(GL_BLEND);
  const auto func = [](uint32_t a, uint32_t b) {
    return "blend " + std::to_string(a) + " " + std::to_string(b);
  };
  // The states are compared in order. Blending is switched off before each bind and on again only
  // with SurfaceBlend_, so a shader cannot inherit it from the one before. An environment code of
  // 0 sets GL_MODULATE, while 1 and 2 set nothing; wrap code 1 repeats, while 0 and 7 clamp. Codes
  // outside the blend table fall back to GL_ONE for the source and GL_ZERO for the destination.
  const std::vector<SCase> cases = {
      {"clamp to edge", true, 0, 0, 0, 0, 0, GL_CLAMP_TO_EDGE, {texture, noBlend, "bind 1", env}},
      {"plain clamp", false, 0, 0, 0, 0, 0, GL_CLAMP, {texture, noBlend, "bind 1", env}},
      {"repeat, own environment", true, 1, 2, 0, 0, 0, GL_REPEAT, {texture, noBlend, "bind 1"}},
      {"wrap code 7 clamps", true, 7, 0, 0, 0, 0, GL_CLAMP_TO_EDGE, {texture, noBlend, "bind 1", env}},
      {"alpha blending",
       true,
       0,
       0,
       SurfaceBlend_,
       4,
       5,
       GL_CLAMP_TO_EDGE,
       {texture, noBlend, "bind 1", env, blend, func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
      {"fire blending",
       true,
       1,
       0,
       SurfaceBlend_,
       9,
       10,
       GL_REPEAT,
       {texture, noBlend, "bind 1", env, blend, func(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR)}},
      {"every code",
       true,
       1,
       1,
       SurfaceBlend_,
       2,
       8,
       GL_REPEAT,
       {texture, noBlend, "bind 1", blend, func(GL_DST_COLOR, GL_SRC_ALPHA_SATURATE)}},
      {"codes outside the table",
       true,
       1,
       1,
       SurfaceBlend_,
       11,
       -1,
       GL_REPEAT,
       {texture, noBlend, "bind 1", blend, func(GL_ONE, GL_ZERO)}},
      {"blend codes without the flag", true, 1, 1, 0, 4, 5, GL_REPEAT, {texture, noBlend, "bind 1"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The extension decides between GL_CLAMP_TO_EDGE and GL_CLAMP. The subsystem is released and
    // initialised again so that it takes in the changed string.
    driver.extensions = c.borderClamp ? "GL_ARB_texture_border_clamp " : "";
    gl.Release();
    gl.Initialise(&messages, &memory, nullptr, &driver);
    // l refers to the first layer inside s, so these assignments change the surface that
    // CreateShader gets.
    l.wrap = c.wrap;
    l.texEnv = c.texEnv;
    l.flags = c.flags;
    l.blendSrc = c.src;
    l.blendDst = c.dst;
    const int index = shaders.CreateShader(s);
    const uint32_t name = shaders.GetTexture(shaders.GetTextureIndex(index, 0, 0))->GetName();
    std::vector<std::string> expected = c.expectedState;
    // The table writes "bind 1" as a placeholder, because the texture's OpenGL name is known only
    // once this case's shader exists.
    for (std::string& line : expected)
      if (line == "bind 1") line = "bind " + std::to_string(name);
    // Cleared after CreateShader, so that calls made while loading the texture do not mix with
    // those of the binding.
    calls.state.clear();
    calls.parameters.clear();
    shaders.BindShader(index);
    EXPECT_EQ(expected, calls.state);
    EXPECT_EQ(c.expectedWrap, calls.parameters[GL_TEXTURE_WRAP_S]);
    EXPECT_EQ(c.expectedWrap, calls.parameters[GL_TEXTURE_WRAP_T]);
    // count() is used here because operator[] would insert the key it looks for.
    EXPECT_EQ(0u, calls.floatParameters.count(GL_TEXTURE_MAX_ANISOTROPY_EXT)) << "no anisotropic filter";
    shaders.FreeShader(index);
  }
  calls.state.clear();
  shaders.Unbind();
  EXPECT_EQ((std::vector<std::string>{noBlend, "disable " + std::to_string(GL_TEXTURE_2D)}), calls.state);
  // A free shader, a layer it does not have and a frame outside its count bind nothing.
  const int index = shaders.CreateShader(s);
  calls.state.clear();
  shaders.BindShader(index + 1);
  shaders.BindLayer(index, 1, 0);
  shaders.BindLayer(index, 0, 1);
  shaders.BindLayer(index, -1, 0);
  EXPECT_TRUE(calls.state.empty());
}

TEST_F(ShaderManager, AnisotropyIsClampedToTheDriversMaximum) {
  // Set before Start, since the subsystem is initialised with the driver there.
  driver.maxAnisotropy = 8;
  Start();
  float& anisotropy = config.GetSettings().r_texture_anisotropy;
  const int index = shaders.CreateShader(Still("empty"));
  struct SCase {
    float set, expected;
  };
  // Values are held between 1 and the driver's 8. NaN has its own case because every ordered
  // comparison with it is false, so a clamp has to be written to catch it; it must end at 1.
  for (const SCase& c : std::vector<SCase>{
           {16.0f, 8.0f}, {4.5f, 4.5f}, {0.25f, 1.0f}, {-3.0f, 1.0f}, {8.0f, 8.0f}, {std::nanf(""), 1.0f}}) {
    anisotropy = c.set;
    // The clamp happens in the manager's Update and is written back into the setting, so the frame
    // has to run before the value is read or a shader bound.
    Advance(10000);
    EXPECT_EQ(c.expected, anisotropy) << c.set;
    shaders.BindShader(index);
    EXPECT_EQ(c.expected, calls.floatParameters[GL_TEXTURE_MAX_ANISOTROPY_EXT]);
  }
}

TEST_F(ShaderManager, AnisotropyIsLeftAloneWithoutTheExtension) {
  // Without the anisotropic extension there is no driver maximum to clamp to, so 16 has to survive
  // the frame.
  driver.extensions = "GL_SGIS_generate_mipmap ";
  Start();
  config.GetSettings().r_texture_anisotropy = 16.0f;
  Advance(10000);
  EXPECT_EQ(16.0f, config.GetSettings().r_texture_anisotropy);
}

TEST_F(ShaderManager, ShaderClocksRunFromCreationWithTheFrameTime) {
  Start();
  const int a = shaders.CreateShader(Still("empty"));
  Advance(30000);
  const int b = shaders.CreateShader(Still("empty"));
  Advance(500000);  // a stall counts as a tenth of a second
  // Shader a saw both steps, 0.03 s and the capped 0.1 s. Shader b was created after the first
  // step and has just the 0.1 s.
  EXPECT_FLOAT_EQ(0.13f, shaders.GetSlot(a)->time);
  EXPECT_FLOAT_EQ(0.1f, shaders.GetSlot(b)->time);
}

TEST_F(ShaderManager, FullShaderTableIsFatal) {
  Start();
  // Slots are handed out from the lowest free one, so the index equals i. All of them use one name
  // and share texture 0, which fills the shader table without filling the texture table.
  for (int i = 0; i < CShaderManager::kMaxShaders; ++i) ASSERT_EQ(i, shaders.CreateShader(Still("empty")));
  EXPECT_EQ(static_cast<uint32_t>(CShaderManager::kMaxShaders), shaders.GetReferenceCount(0));
  try {
    shaders.CreateShader(Still("empty"));
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ("Shaders buffer is overflowed", e.message);
  }
  // The manager stays usable after the fatal error: the freed slot in the middle of the table is
  // the one taken next.
  shaders.FreeShader(77);
  EXPECT_EQ(77, shaders.CreateShader(Still("empty")));
}

TEST_F(ShaderManager, FullTextureTableIsFatal) {
  Start();
  // Each name is new, so each shader takes a texture entry of its own, even though the files are
  // missing and all show the checker. The test relies on the shader table being larger than the
  // texture table; otherwise the other overflow would come first.
  for (int i = 0; i < CShaderManager::kMaxTextures; ++i)
    shaders.CreateShader(Still("t" + std::to_string(i) + ".none"));
  EXPECT_EQ(CShaderManager::kMaxTextures, shaders.GetTexturesInUse());
  // A name already loaded still shares.
  shaders.CreateShader(Still("T5.NONE"));
  try {
    // The exact message matters, as both full tables raise the same exception type.
    shaders.CreateShader(Still("one-more.none"));
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ("Textures buffer is overflowed", e.message);
  }
}

TEST_F(ShaderManager, ShutdownDeletesEveryTextureObject) {
  Start();
  shaders.CreateShader(Still("a.none"));
  shaders.CreateShader(Still("b.none"));
  shaders.CreateShader(Still("a.none"));
  shaders.Shutdown();
  // Three shaders use two names, so there are two texture objects, and each is deleted once
  // whatever its reference count.
  EXPECT_EQ(2u, calls.deleted.size());
  EXPECT_FALSE(shaders.IsInitialised());
  shaders.Shutdown();  // harmless twice
  // A manager that was never initialised must also accept Shutdown, without the OpenGL calls it
  // would otherwise have been given.
  CShaderManager never;
  never.Shutdown();
}

}  // namespace
