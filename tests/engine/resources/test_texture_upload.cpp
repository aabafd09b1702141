// Textures on a real driver (Mesa under an X display): the size a picture is
// uploaded at, the driver's maximum, both ways of building mipmaps, the
// checker picture of a missing file read back from OpenGL, and shaders that
// share one texture object until both are freed. Skipped without a display.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/ConfigManager.h"
#include "tests/engine/resources/ShaderFixture.h"
#include "tests/support/GLTestContext.h"

namespace {

using namespace shader_test;

// Checks how pictures become OpenGL textures, first the size rule by itself and then real uploads
// read back from the driver. Each upload test starts the subsystem with StartGL, sends a picture
// through one CTexture or through the shader manager, and queries the result. The queries read
// whatever texture is bound, so they rely on the upload or BindShader having left the right one
// bound. Tests that need other limits or extensions change the chosen driver before StartGL.
TEST(TextureSize, NearestPowerOfTwoUnderTheMaximum) {
  struct SCase {
    int32_t size, maximum, expected;
  };
  // A size halfway between two powers goes up: 3 gives 4, 6 gives 8 and 96 gives 128, while 5
  // gives 4. Between 1024 and 2048 the middle is 1536, so 1500 goes down and 1600 up. The result
  // stays a power of two under an odd maximum, as 700 under 1000 gives 512, and is at least 1 even
  // for a size or maximum of 0.
  const std::vector<SCase> cases = {
      {1, 2048, 1},
      {2, 2048, 2},
      {3, 2048, 4},
      {5, 2048, 4},
      {6, 2048, 8},
      {12, 2048, 16},
      {100, 2048, 128},
      {60, 2048, 64},
      {96, 2048, 128},
      {1000, 256, 256},
      {1000, 2048, 1024},
      {1500, 2048, 1024},
      {1600, 2048, 2048},
      {3000, 2048, 2048},
      {0, 2048, 1},
      {-5, 2048, 1},
      {2147483647, 8192, 8192},
      {700, 1000, 512},
      {40, 0, 1},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(c.expected, CTexture::NearestPowerOfTwo(c.size, c.maximum)) << c.size << " under " << c.maximum;
}

class TextureUpload : public ShaderTestBase {
 protected:
  // GTEST_SKIP leaves SetUp at once, before the base fixture or the flag is touched.
  void SetUp() override {
    const std::string why = context.Open();
    if (!why.empty()) GTEST_SKIP() << why;
    ShaderTestBase::SetUp();
    // GoogleTest calls TearDown even after a skip in SetUp; this flag keeps it from taking down
    // what was never set up.
    started = true;
    // Byte-packed rows both ways, as the engine's start state has them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Small RGB rows are not multiples of OpenGL's default alignment of 4: a row two texels wide
    // has 6 bytes, and the driver would otherwise expect 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  // Everything that owns texture objects goes first, then the subsystem, all while the context is
  // still open.
  void TearDown() override {
    if (!started) return;
    shaders.Shutdown();
    texture.Delete();
    gl.Release();
    ShaderTestBase::TearDown();
  }
  // The subsystem on the real driver, or on the chosen one when its limits
  // or extensions are to differ (the texture calls stay real either way).
  void StartGL(bool chosen) { gl.Initialise(&messages, &memory, nullptr, chosen ? &driver : nullptr); }

  // Fills the picture with steps of 7 that wrap at 256, so neighbouring bytes differ and the
  // picture is not flat.
  void Picture(CImage& image, int width, int height) {
    image.Allocate(&messages, &memory, width, height, 24);
    for (int32_t i = 0; i < image.GetByteCount(); ++i) image.GetPixels()[i] = static_cast<uint8_t>(i * 7);
  }
  // Uploads always go into the same member texture, so a second call in a test also checks that
  // the first picture is replaced.
  bool Upload(const CImage& image, bool mipmaps) {
    return texture.Create(&messages, &memory, &gl, image, mipmaps);
  }
  int MakeShader(const SSurface& surface) { return shaders.CreateShader(surface); }
  // Asks about the texture bound at the moment. A level that was never uploaded gives 0; -1 means
  // the query itself wrote nothing.
  static GLint Level(GLint level, GLenum what) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
    return value;
  }

  // Declared first among these members, so it is destroyed after the others, which may still need
  // OpenGL.
  CGLTestContext context;
  bool started = false;
  CChosenDriver driver;
  COpenGLSubsystem gl;
  CTexture texture;
  // The shader manager is given the address of a setting in here, so this is declared before it
  // and outlives it.
  CConfigManager config;
  CShaderManager shaders;
};

TEST_F(TextureUpload, PicturesGoUpAtTheNearestPowerOfTwo) {
  StartGL(false);
  struct SCase {
    int width, height, expectedWidth, expectedHeight;
  };
  // Each side is rounded separately: 5 x 6 becomes 4 x 8, changing the picture's proportions.
  for (const SCase& c : std::vector<SCase>{{100, 60, 128, 64}, {3, 3, 4, 4}, {5, 6, 4, 8}, {1, 1, 1, 1}}) {
    CImage image;
    image.Allocate(&messages, &memory, c.width, c.height, 24);
    std::memset(image.GetPixels(), 200, static_cast<size_t>(image.GetByteCount()));
    ASSERT_TRUE(Upload(image, false));
    ASSERT_NE(0u, texture.GetName());
    EXPECT_TRUE(glIsTexture(texture.GetName()));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The upload leaves its texture bound, which the size queries below depend on.
    EXPECT_EQ(static_cast<GLint>(texture.GetName()), bound);
    EXPECT_EQ(c.expectedWidth, Level(0, GL_TEXTURE_WIDTH)) << c.width << " x " << c.height;
    EXPECT_EQ(c.expectedHeight, Level(0, GL_TEXTURE_HEIGHT)) << c.width << " x " << c.height;
    // The resized picture keeps a flat colour flat.
    std::vector<unsigned char> pixels(static_cast<size_t>(c.expectedWidth * c.expectedHeight * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // The last byte belongs to the far corner, the place where resizing could mix in data from
    // beyond the picture's edge.
    EXPECT_EQ(200, pixels.back());
  }
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
  // Noted before Delete, so that OpenGL can still be asked about the old name afterwards.
  const uint32_t name = texture.GetName();
  texture.Delete();
  EXPECT_TRUE(texture.IsReleased());
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureUpload, TheDriversMaximumCapsALargePicture) {
  driver.maxTextureSize = 256;
  StartGL(true);
  ASSERT_EQ(256, gl.GetMaxTextureSize());
  CImage image;
  Picture(image, 1000, 1000);
  ASSERT_TRUE(Upload(image, false));
  EXPECT_EQ(256, Level(0, GL_TEXTURE_WIDTH));
  EXPECT_EQ(256, Level(0, GL_TEXTURE_HEIGHT));
  CImage wide;
  // The cap applies to each side alone: 1000 is cut to 256, while 10 goes to the nearer power, 8.
  Picture(wide, 1000, 10);
  ASSERT_TRUE(Upload(wide, false));
  EXPECT_EQ(256, Level(0, GL_TEXTURE_WIDTH));
  EXPECT_EQ(8, Level(0, GL_TEXTURE_HEIGHT));
}

TEST_F(TextureUpload, MipmapsBuiltHereGoDownToOnePixel) {
  driver.extensions = "GL_ARB_texture_border_clamp ";  // no generate-mipmap extension
  StartGL(true);
  CImage image;
  Picture(image, 100, 60);
  ASSERT_TRUE(Upload(image, true));
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, filter);
  // Each level halves both sides, and a side that has reached 1 stays there: 2 x 1 is followed by
  // 1 x 1. A widest side of 128 gives 8 levels.
  const std::vector<std::pair<int, int>> sizes = {{128, 64}, {64, 32}, {32, 16}, {16, 8},
                                                  {8, 4},    {4, 2},   {2, 1},   {1, 1}};
  for (size_t level = 0; level < sizes.size(); ++level) {
    EXPECT_EQ(sizes[level].first, Level(static_cast<GLint>(level), GL_TEXTURE_WIDTH)) << level;
    EXPECT_EQ(sizes[level].second, Level(static_cast<GLint>(level), GL_TEXTURE_HEIGHT)) << level;
  }
  GLint automatic = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &automatic);
  // With automatic generation off, the levels found above must have been uploaded one by one.
  EXPECT_EQ(0, automatic);
  // Without mipmaps only level 0 is there.
  ASSERT_TRUE(Upload(image, false));
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(GL_LINEAR, filter);
  // Level 1 was 64 wide after the first upload; 0 shows that nothing of that chain is left in the
  // texture.
  EXPECT_EQ(0, Level(1, GL_TEXTURE_WIDTH));
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUpload, TheDriverBuildsMipmapsWhenItCan) {
  StartGL(true);  // the chosen driver lists the generate-mipmap extension
  ASSERT_TRUE(gl.HasGenerateMipmap());
  CImage image;
  Picture(image, 16, 16);
  ASSERT_TRUE(Upload(image, true));
  GLint automatic = 0;
  // The SGIS name has the same value as GL_GENERATE_MIPMAP, so this reads the same switch as the
  // test above.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, &automatic);
  EXPECT_EQ(1, automatic);
  EXPECT_EQ(8, Level(1, GL_TEXTURE_WIDTH));
  // 16 halves to 8, 4, 2 and 1, so level 4 is the last.
  EXPECT_EQ(1, Level(4, GL_TEXTURE_WIDTH));
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUpload, APictureWithoutPixelsUploadsNothing) {
  StartGL(false);
  CImage none;
  EXPECT_FALSE(Upload(none, true));
  // The upload reports failure, yet the texture does not count as released, so TearDown's Delete
  // still applies to it.
  EXPECT_FALSE(texture.IsReleased());
  EXPECT_EQ(0, Level(0, GL_TEXTURE_WIDTH));
}

TEST_F(TextureUpload, SharedTextureObjectLivesUntilItsLastShaderIsFreed) {
  StartGL(false);
  // The file sits under Data\Textures, while the surface names it only as Room\wall.tga; the
  // manager has to supply the folder.
  StartFiles({{"Data\\Textures\\Room\\wall.tga", TgaFile(3, 3, 40, 80, 120)}});
  shaders.Initialise({&messages, &memory, &files}, &config.GetSettings().r_texture_anisotropy, &gl);
  SSurface surface;
  CShaderManager::MakeDefaultSurface("Room\\wall.tga", surface);
  const int a = MakeShader(surface);
  const int b = MakeShader(surface);
  const int32_t index = shaders.GetTextureIndex(a, 0, 0);
  // Equal indices show that the second shader reused the first one's texture and did not load the
  // file again.
  ASSERT_EQ(index, shaders.GetTextureIndex(b, 0, 0));
  const uint32_t name = shaders.GetTexture(index)->GetName();
  ASSERT_TRUE(glIsTexture(name));

  shaders.BindShader(b);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLint>(name), bound);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  // The 3 x 3 picture grows to 4 x 4, since 3 lies halfway and goes up.
  EXPECT_EQ(4, Level(0, GL_TEXTURE_WIDTH));
  std::vector<unsigned char> pixels(4 * 4 * 3);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ((std::vector<unsigned char>{40, 80, 120}),
            std::vector<unsigned char>(pixels.begin(), pixels.begin() + 3));
  shaders.Unbind();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Shader b still uses the texture, so freeing a must leave the OpenGL object alive; only the
  // second free deletes it.
  shaders.FreeShader(a);
  EXPECT_TRUE(glIsTexture(name));
  shaders.FreeShader(b);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUpload, AMissingFileShowsTheCheckerPicture) {
  StartGL(false);
  StartFiles({});
  shaders.Initialise({&messages, &memory, &files}, &config.GetSettings().r_texture_anisotropy, &gl);
  SSurface surface;
  CShaderManager::MakeDefaultSurface("Room\\gone.jpg", surface);
  const int index = MakeShader(surface);
  // The missing file is reported once, and the shader is still created and can be bound.
  EXPECT_EQ(1u, Errors().size());
  shaders.BindShader(index);
  ASSERT_EQ(32, Level(0, GL_TEXTURE_WIDTH));
  std::vector<unsigned char> pixels(32 * 32 * 3);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  const auto at = [&pixels](int row, int column) {
    // Three bytes per texel in rows of 32: row 16, column 15 starts at (512 + 15) * 3 = 1581.
    const size_t i = static_cast<size_t>((row * 32 + column) * 3);
    return std::vector<unsigned char>(pixels.begin() + static_cast<long>(i),
                                      pixels.begin() + static_cast<long>(i) + 3);
  };
  const std::vector<unsigned char> light = {255, 255, 128};
  const std::vector<unsigned char> dark = {0, 0, 0};
  // The four samples fit squares of 16 texels, light where the square's row and column add up to
  // an even number: (0, 16) is one square to the right and dark, (31, 31) is one across and one
  // along, so light again.
  EXPECT_EQ(light, at(0, 0));
  EXPECT_EQ(dark, at(0, 16));
  EXPECT_EQ(dark, at(16, 15));
  EXPECT_EQ(light, at(31, 31));
}

TEST_F(TextureUpload, AnisotropyFollowsTheRealDriversMaximum) {
  StartGL(false);
  if (!gl.HasAnisotropicFilter()) GTEST_SKIP() << "this driver has no anisotropic filter";
  StartFiles({});
  CHandClock clock;
  CTimer timer;
  timer.SetClockSource(&clock);
  timer.Initialise();
  shaders.Initialise({&messages, &memory, &files, &timer}, &config.GetSettings().r_texture_anisotropy, &gl);
  SSurface surface;
  CShaderManager::MakeDefaultSurface("empty", surface);
  const int index = MakeShader(surface);
  // Twice what the driver allows, so Update has to lower it. With a maximum of 16, the setting
  // goes from 32 to 16.
  config.GetSettings().r_texture_anisotropy = static_cast<float>(gl.GetMaxAnisotropy()) * 2.0f;
  shaders.Update();
  // The limit is written back into the setting itself, so the configuration shows the value really
  // in use.
  EXPECT_EQ(static_cast<float>(gl.GetMaxAnisotropy()), config.GetSettings().r_texture_anisotropy);
  // Binding comes before the query because OpenGL reports the anisotropy of the bound texture.
  shaders.BindShader(index);
  GLfloat value = 0;
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
  EXPECT_EQ(static_cast<float>(gl.GetMaxAnisotropy()), value);
}

}  // namespace
