// The OpenGL subsystem on a real driver (Mesa): start-up on a current
// context, the listed names, the start state and the 2D projection read back
// from OpenGL, the error check, and the platform layer's window system.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/OpenGLSubsystem.h"
#include "os/GL.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

namespace {

// Splits at white space, so blanks in a row or at the end give no empty words, and a null text
// gives an empty list.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The names of the log's extension listing, in order.
std::vector<std::string> ListedNames(const std::string& html) {
  const std::string start = "...Supported OpenGL extensions:<BR>";
  const size_t from = html.find(start);
  const size_t to =
      html.find("........................................................<BR>...Initialization of");
  std::vector<std::string> names;
  // A log without either marker gives an empty list, which then fails the comparison in the test
  // instead of making substr throw.
  if (from == std::string::npos || to == std::string::npos) return names;
  const std::string list = html.substr(from + start.size(), to - from - start.size());
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find("<BR>", at);
    if (end == std::string::npos) break;
    // Each entry is six dots, the name and "<BR>". For "......GL_X<BR>" the end is at 10, the name
    // is the 4 characters from 6 on, and the next entry starts at 14.
    names.push_back(list.substr(at + 6, end - at - 6));
    at = end + 4;
  }
  return names;
}

class OpenGLContext : public ::testing::TestWithParam<const char*> {
 protected:
  // The order matters: the subsystem queries the driver in Initialise, so a context must be
  // current by then, and it is given the message and memory managers, which are set up before it.
  // A skip leaves all three uninitialised.
  void SetUp() override {
    const std::string why = context.Open(GetParam());
    if (!why.empty()) GTEST_SKIP() << why;
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    gl.Initialise(&messages, &memory, nullptr);
  }
  // Runs after a skip too, when Initialise was never called. Release has to accept that.
  void TearDown() override { gl.Release(); }

  // Members are destroyed in reverse order, so the context and the log's directory, declared
  // first, outlive the managers and the subsystem.
  CGLTestContext context;
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  COpenGLSubsystem gl;
};

TEST_P(OpenGLContext, InitialiseListsEachPartsNamesFromItsOwnPart) {
  const os::EGLWindowSystem system = os::CurrentWindowSystem();
  ASSERT_NE(system, os::EGLWindowSystem::NoContext);
  // A null parameter counts as "x11" here, and that system has to be GLX. For "offscreen" either
  // kind of context will do, and the prefix below follows whichever one was made.
  if (std::string(GetParam() ? GetParam() : "x11") == "x11") {
    EXPECT_EQ(system, os::EGLWindowSystem::GLX);
  }
  const std::string prefix = os::WindowSystemPrefix(system);
  const char* windowSystem = os::WindowSystemExtensions();
  ASSERT_NE(windowSystem, nullptr);
  const char* glText = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_NE(glText, nullptr);

  // Expected: the GL names without the window system's, then the window
  // system's own (the drivers here end both strings with a blank).
  std::vector<std::string> expected;
  // rfind with position 0 can only match at the start, so this asks whether the name begins with
  // the prefix.
  for (const std::string& name : Words(glText))
    if (name.rfind(prefix, 0) != 0) expected.push_back(name);
  const std::vector<std::string> own = Words(windowSystem);
  ASSERT_FALSE(own.empty());
  expected.insert(expected.end(), own.begin(), own.end());

  // The log is brought to its end before the file is read. TearDown's Release then runs with the
  // message manager already shut down.
  messages.Shutdown();
  const std::string html = ReadWholeFile(dir / "Emberlyn.html");
  EXPECT_NE(
      html.find(std::string("...Vendor: ") + reinterpret_cast<const char*>(glGetString(GL_VENDOR)) + "<BR>"),
      std::string::npos);
  // Comparing the vectors checks the order as well as the names: first the GL part, then the
  // window system's.
  EXPECT_EQ(ListedNames(html), expected);
  EXPECT_NE(html.find("...Maximal texture units: "), std::string::npos);
  EXPECT_NE(html.find("<BR> <BR><FONT color=\"#FFFFFF\"><BR>======== "), std::string::npos)
      << "the closing blank line follows the limits";

  // The expected name comes from the same platform function and the same string, so the check
  // holds whichever swap control the driver offers.
  const os::SSwapControlExtension swap = os::SwapControlExtension(system, windowSystem);
  EXPECT_NE(html.find(std::string("......") + swap.name + "...<BR>"), std::string::npos);
  EXPECT_EQ(gl.HasMultitexture(), gl.IsExtensionSupported("GL_ARB_multitexture"));
  if (gl.HasMultitexture()) {
    ASSERT_NE(gl.GetActiveTextureARB(), nullptr);
    // Calling through the pointer shows that it leads to a working function. Unit 0 is OpenGL's
    // default, and the error check at the end would catch a bad call.
    gl.GetActiveTextureARB()(GL_TEXTURE0_ARB);
  }
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  EXPECT_EQ(gl.GetMaxTextureSize(), size);
  EXPECT_GT(size, 0);
  if (gl.HasSwapControl()) {
    EXPECT_TRUE(os::SetSwapInterval(0));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(OpenGLContext, InitialiseSetsTheStartState) {
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  // LIGHT0 gets its colours at start-up, checked below, but is left switched off.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  struct Integer {
    GLenum name;
    GLint value;
  };
  const Integer integers[] = {
      {GL_DEPTH_FUNC, GL_LEQUAL},       {GL_SHADE_MODEL, GL_SMOOTH},
      {GL_FRONT_FACE, GL_CCW},          {GL_LIGHT_MODEL_TWO_SIDE, 1},
      {GL_LIGHT_MODEL_LOCAL_VIEWER, 1}, {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
      {GL_FOG_HINT, GL_NICEST},         {GL_PACK_ALIGNMENT, 1},
      {GL_UNPACK_ALIGNMENT, 1},         {GL_PACK_ROW_LENGTH, 0},
      {GL_UNPACK_SKIP_PIXELS, 0},
  };
  for (const Integer& i : integers) {
    // The start value -1 matches none of the expected values, so a query that wrote nothing would
    // fail.
    GLint value = -1;
    glGetIntegerv(i.name, &value);
    EXPECT_EQ(value, i.value) << "state 0x" << std::hex << i.name;
  }
  float colour[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 1}));
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 1, 1}));
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  // The hint is queried only where the extension is present: elsewhere the name is invalid and
  // would raise an error that the last check of this test reports.
  if (gl.HasGenerateMipmap()) {
    GLint hint = 0;
    glGetIntegerv(0x8192 /* GL_GENERATE_MIPMAP_HINT_SGIS */, &hint);
    EXPECT_EQ(hint, GL_NICEST);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(OpenGLContext, Begin2DLoadsTheOverlayProjection) {
  // The modelview is disturbed first. Otherwise it might be the identity already, and the check
  // below would pass even if Begin2D did not reset it.
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  gl.Begin2D();
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  // glOrtho(0, 4, 0, 3, -10, 10), column by column.
  const float ortho[16] = {0.5f, 0, 0, 0, 0, 2.0f / 3, 0, 0, 0, 0, -0.1f, 0, -1, -1, 0, 1};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(projection[i], ortho[i], 1e-6f) << i;
    // Every fifth element, 0, 5, 10 and 15, lies on the diagonal, so this expects exactly the
    // identity.
    EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  }
}

TEST_P(OpenGLContext, CheckErrorsReportsARealError) {
  // Start-up has already written messages, so the checks count from here and not from zero.
  const int before = messages.GetCount();
  gl.CheckErrors();
  EXPECT_EQ(messages.GetCount(), before) << "no error pending after start-up";
  glEnable(0x7FFF);  // no capability of that number
  gl.CheckErrors();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();  // the modelview stack holds only the one matrix
  gl.CheckErrors();
  // Reading an error clears it in OpenGL, so this call finds nothing and the total stays at two.
  gl.CheckErrors();
  // This must be an assertion that stops the test, since the next lines read messages at these
  // indices.
  ASSERT_EQ(messages.GetCount(), before + 2);
  EXPECT_STREQ(messages.GetText(before), "\nError: OpenGL Subsystem GLenum argument out of range!\n\n");
  EXPECT_STREQ(messages.GetText(before + 1), "\nError: OpenGL Subsystem stack underflow!\n\n");
}

// The parameter goes to the context's Open as it stands, null included. The name function is
// needed because a null pointer makes no usable test name, and the two names must differ.
INSTANTIATE_TEST_SUITE_P(WindowSystems, OpenGLContext, ::testing::Values(nullptr, "offscreen"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param ? "Egl" : "Glx");
                         });

}  // namespace
