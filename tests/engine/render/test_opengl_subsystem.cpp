// The OpenGL subsystem's start-up on a fake driver: the log it writes for a
// given extension list, the probes and their warnings, the limits, the
// whole-word extension test and the error check.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/OpenGLDriver.h"
#include "engine/render/OpenGLSubsystem.h"
#include "tests/support/TempDir.h"

namespace {

// Gives GetProcAddress an address that is not null. The subsystem's checks for missing entry
// points need no more than that.
void SomeEntryPoint() {}

// A driver that answers from fixed strings and tables and records what the
// subsystem asked of it.
class CFakeDriver final : public COpenGLDriver {
 public:
  std::string vendor = "Fake Vendor";
  std::string renderer = "Fake Renderer";
  std::string version = "1.1 Fake";
  std::string glExtensions;
  std::string windowSystemExtensions;
  // Keeps two cases apart: false makes the driver return a null pointer, while true with an empty
  // text returns an empty string.
  bool hasWindowSystemString = true;
  os::EGLWindowSystem system = os::EGLWindowSystem::GLX;
  // Names in this set are answered with null, as if the driver listed an extension without
  // supplying its function.
  std::set<std::string> missingProcs;
  std::map<ELimit, int32_t> limits = {{MaxTextureSize_, 2048}, {MaxTextureUnits_, 4}, {MaxAnisotropy_, 16}};
  // Pending errors, oldest first. GetError takes them from the front.
  std::vector<EError> errors;

  // Both lists keep the order of the calls, so a test can check what was asked, in which order,
  // and what was not asked at all.
  std::vector<ELimit> limitsAsked;
  std::vector<std::string> procsAsked;
  int initialStateCalls = 0;
  bool mipmapHint = false;
  int begin2DCalls = 0;

  // Extensions_ leaves the switch for the return behind it. The pointers come from c_str() and
  // hold only while the strings are unchanged, so a test sets its strings before Run.
  const char* GetString(EString which) override {
    switch (which) {
      case Vendor_:
        return vendor.c_str();
      case Renderer_:
        return renderer.c_str();
      case Version_:
        return version.c_str();
      case Extensions_:
        break;
    }
    return glExtensions.c_str();
  }
  os::EGLWindowSystem GetWindowSystem() override { return system; }
  const char* GetWindowSystemExtensions() override {
    return hasWindowSystemString ? windowSystemExtensions.c_str() : nullptr;
  }
  os::SSwapControlExtension GetSwapControl(os::EGLWindowSystem s, const char* extensions) override {
    // The choice of the swap control extension is the platform layer's own code. Only its inputs
    // are made up, so the tests cover the true order of preference.
    return os::SwapControlExtension(s, extensions);
  }
  os::GLProc GetProcAddress(const char* name) override {
    procsAsked.emplace_back(name);
    return missingProcs.count(name) ? nullptr : &SomeEntryPoint;
  }
  int32_t GetInteger(ELimit which) override {
    limitsAsked.push_back(which);
    // The index operator adds a missing key with the value 0, so a limit that a test took out of
    // the table would read as 0.
    return limits[which];
  }
  // Hands out one error per call and removes it, as glGetError does, then answers NoError_ once
  // the list is empty.
  EError GetError() override {
    if (errors.empty()) return NoError_;
    const EError e = errors.front();
    errors.erase(errors.begin());
    return e;
  }
  void SetInitialState(bool generateMipmapHint) override {
    ++initialStateCalls;
    mipmapHint = generateMipmapHint;
  }
  void Begin2D() override { ++begin2DCalls; }
};

// The closing blank matters: the subsystem puts the window system's string directly behind this
// one, and without the blank two names would run together.
const std::string kAllGl =
    "GL_ARB_multitexture GL_ARB_texture_border_clamp GL_EXT_texture_filter_anisotropic "
    "GL_SGIS_generate_mipmap ";
// The opening markup of a warning in the log. The tests put it in front of a message text to find
// the whole entry, and Count on "Warning: " finds warnings of any wording.
const std::string kWarn = "<FONT color=\"#808080\">Warning: ";
const std::string kErr = "<FONT color=\"#FF0000\"><BR>Error: ";

// A message manager writing to a temporary log, a memory manager, and the
// subsystem under test on a fake driver.
class OpenGLSubsystem : public ::testing::Test {
 protected:
  // Leaves the subsystem uninitialised, so a test can still change the driver's strings, limits
  // and missing entry points before it calls Run. The defaults offer everything that start-up
  // probes for.
  void SetUp() override {
    messages.Initialise(dir.Str().c_str(), "Emberlyn");
    memory.Initialise(&messages);
    driver.glExtensions = kAllGl;
    driver.windowSystemExtensions = "GLX_EXT_swap_control GLX_ARB_create_context ";
  }
  // The last argument puts the fake in the real driver's place. The null before it is passed by
  // every start-up in these tests.
  void Run() { gl.Initialise(&messages, &memory, nullptr, &driver); }
  // The log's body: everything behind the header line.
  std::string Body() {
    // Reads the file while the message manager still has it in use, so entries must have reached
    // the file by the time Initialise returns.
    const std::string html = ReadWholeFile(dir / "Emberlyn.html");
    const std::string mark = " ========<BR><BR></FONT>";
    const size_t at = html.find(mark);
    // If the header's end is not found, the whole text comes back, so a failing comparison shows
    // what the log really held.
    return at == std::string::npos ? html : html.substr(at + mark.size());
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // The subsystem is declared last and so destroyed first, while the driver and the managers whose
  // addresses it was given still exist. The directory outlives them all.
  CTempDir dir;
  CMessageManager messages;
  CMemoryManager memory;
  CFakeDriver driver;
  COpenGLSubsystem gl;
};

TEST_F(OpenGLSubsystem, WritesTheStartUpLogInOrder) {
  // A GLX name inside the GL part, two blanks in a row, and a last name
  // without a trailing blank.
  driver.glExtensions =
      "GL_ARB_multitexture GLX_EXT_swap_control GL_EXT_texture_filter_anisotropic  "
      "GL_ARB_texture_border_clamp ";
  // A name is written when the blank behind it is reached, so the last one here, which has none,
  // must be missing from the listing below.
  driver.windowSystemExtensions = "GLX_EXT_swap_control GLX_ARB_get_proc_address GLX_SGI_unlisted_last";
  driver.limits[COpenGLDriver::MaxAnisotropy_] = 8;
  Run();

  const std::string dots = "........................................................";
  // The comparison covers the whole body, so any change of wording or order shows. The empty
  // "......" line comes from the two blanks in a row, and GLX_EXT_swap_control stands behind the
  // GL names although the GL string holds it too. The missing mipmap extension is warned about
  // directly behind its own probe line.
  EXPECT_EQ(Body(),
            "<BR>Initialization of OpenGL subsystem...<BR>"
            "...Vendor: Fake Vendor<BR>...Renderer: Fake Renderer<BR>...Version: 1.1 Fake<BR>" +
                dots + "<BR>...Supported OpenGL extensions:<BR>" +
                "......GL_ARB_multitexture<BR>"
                "......GL_EXT_texture_filter_anisotropic<BR>"
                "......<BR>"
                "......GL_ARB_texture_border_clamp<BR>"
                "......GLX_EXT_swap_control<BR>"
                "......GLX_ARB_get_proc_address<BR>" +
                dots + "<BR>...Initialization of extensions:<BR>" +
                "......GLX_EXT_swap_control...<BR>"
                "......GL_ARB_multitexture...<BR>"
                "......GL_ARB_texture_border_clamp...<BR>"
                "......GL_EXT_texture_filter_anisotropic...<BR>"
                "......GL_SGIS_generate_mipmap...<BR>" +
                "........." + kWarn +
                "Your video card does not support GL_SGIS_generate_mipmap extension!<BR></FONT>" + dots +
                "<BR>...Maximal texture size: 2048<BR>...Maximal texture units: 4<BR>" +
                "...Maximal texture anisotropy: 8<BR> <BR>");

  EXPECT_TRUE(messages.GetBlankLines());
  EXPECT_TRUE(gl.HasSwapControl());
  EXPECT_TRUE(gl.HasMultitexture());
  EXPECT_TRUE(gl.HasBorderClamp());
  EXPECT_TRUE(gl.HasAnisotropicFilter());
  EXPECT_FALSE(gl.HasGenerateMipmap());
  EXPECT_EQ(gl.GetMaxTextureSize(), 2048);
  EXPECT_EQ(gl.GetMaxTextureUnits(), 4);
  EXPECT_EQ(gl.GetMaxAnisotropy(), 8);
  EXPECT_NE(gl.GetActiveTextureARB(), nullptr);
  EXPECT_NE(gl.GetMultiTexCoord2fvARB(), nullptr);
  EXPECT_NE(gl.GetClientActiveTextureARB(), nullptr);
  // The start state is set once, and the missing mipmap extension is passed on as false, so the
  // driver does not touch a hint it may not know.
  EXPECT_EQ(driver.initialStateCalls, 1);
  EXPECT_FALSE(driver.mipmapHint);
  // The swap control's function is asked for first, then the three of multitexture. Border clamp,
  // anisotropy and mipmaps are settled by the extension list alone and ask for no function.
  EXPECT_EQ(driver.procsAsked,
            (std::vector<std::string>{"glXSwapIntervalEXT", "glActiveTextureARB", "glMultiTexCoord2fvARB",
                                      "glClientActiveTextureARB"}));
}

TEST_F(OpenGLSubsystem, WithoutAnisotropyTheLimitIsOneAndUnlogged) {
  driver.glExtensions = "GL_ARB_multitexture GL_ARB_texture_border_clamp GL_SGIS_generate_mipmap ";
  Run();
  EXPECT_FALSE(gl.HasAnisotropicFilter());
  // The value is a fallback, not an answer: the table still holds 16 for anisotropy, and the list
  // of limits asked for shows that the driver was not queried for it.
  EXPECT_EQ(gl.GetMaxAnisotropy(), 1);
  const std::string body = Body();
  EXPECT_EQ(body.find("Maximal texture anisotropy"), std::string::npos);
  EXPECT_NE(body.find("...Maximal texture units: 4<BR> <BR>"), std::string::npos);
  EXPECT_EQ(driver.limitsAsked, (std::vector<COpenGLDriver::ELimit>{COpenGLDriver::MaxTextureSize_,
                                                                    COpenGLDriver::MaxTextureUnits_}));
  // The opposite of the log test above: with the mipmap extension listed, the driver is told to
  // set the hint.
  EXPECT_TRUE(driver.mipmapHint);
}

TEST_F(OpenGLSubsystem, ALongerNameDoesNotCountAsMultitexture) {
  // The short name is the start of the longer one, so a plain substring search would report
  // multitexture as present.
  driver.glExtensions = "GL_ARB_multitexture_extended GL_ARB_texture_border_clamp ";
  Run();
  EXPECT_FALSE(gl.HasMultitexture());
  EXPECT_EQ(gl.GetActiveTextureARB(), nullptr);
  // A name that is not listed gets the "does not support" wording. An extension that is listed but
  // lacks a function gets another text, which a later test checks.
  EXPECT_NE(Body().find("......GL_ARB_multitexture...<BR>........." + kWarn +
                        "Your video card does not support GL_ARB_multitexture extension!<BR></FONT>"),
            std::string::npos);
}

TEST_F(OpenGLSubsystem, AWindowSystemNameInBothStringsIsListedOnceFromItsOwnPart) {
  driver.glExtensions = "GLX_EXT_swap_control GL_ARB_multitexture GLX_ARB_create_context ";
  // The two names stand here in the opposite order to the GL string, so the order in the log shows
  // which string they were written from.
  driver.windowSystemExtensions = "GLX_ARB_create_context GLX_EXT_swap_control ";
  Run();
  const std::string body = Body();
  EXPECT_EQ(Count(body, "......GLX_EXT_swap_control<BR>"), 1u);
  EXPECT_EQ(Count(body, "......GLX_ARB_create_context<BR>"), 1u);
  // Written in the window system's order, behind the GL names.
  const size_t glName = body.find("......GL_ARB_multitexture<BR>");
  const size_t create = body.find("......GLX_ARB_create_context<BR>");
  const size_t swap = body.find("......GLX_EXT_swap_control<BR>");
  EXPECT_LT(glName, create);
  EXPECT_LT(create, swap);
}

TEST_F(OpenGLSubsystem, OnlyTheWindowSystemsOwnPrefixIsLeftOutOfTheGlPart) {
  // Under EGL, a GLX_ name is no name of the window system and stays listed.
  driver.system = os::EGLWindowSystem::EGL;
  // Of the three names, the one with the EGL_ prefix has to go: it is dropped from the GL part
  // and, not being in the EGL string, appears nowhere.
  driver.glExtensions = "GLX_odd_name EGL_KHR_in_gl_part GL_ARB_multitexture ";
  driver.windowSystemExtensions = "EGL_KHR_image_base ";
  Run();
  const std::string body = Body();
  EXPECT_EQ(Count(body, "......GLX_odd_name<BR>"), 1u);
  EXPECT_EQ(Count(body, "EGL_KHR_in_gl_part"), 0u);
  EXPECT_EQ(Count(body, "......EGL_KHR_image_base<BR>"), 1u);
}

TEST_F(OpenGLSubsystem, AllFiveMissingGiveFiveWarningsEachOnItsProbesLine) {
  driver.glExtensions = "GL_EXT_bgra ";
  driver.windowSystemExtensions = "GLX_ARB_create_context ";
  Run();
  const std::string body = Body();
  for (const char* name : {"GLX_EXT_swap_control", "GL_ARB_multitexture", "GL_ARB_texture_border_clamp",
                           "GL_EXT_texture_filter_anisotropic", "GL_SGIS_generate_mipmap"}) {
    // Joining the probe line and the warning into one text checks that nothing is written between
    // them, so each warning belongs to its own probe.
    const std::string expected = std::string("......") + name + "...<BR>........." + kWarn +
                                 "Your video card does not support " + name + " extension!<BR></FONT>";
    EXPECT_EQ(Count(body, expected), 1u) << name;
  }
  EXPECT_EQ(Count(body, "Warning: "), 5u);
  EXPECT_FALSE(gl.HasSwapControl() || gl.HasMultitexture() || gl.HasBorderClamp() ||
               gl.HasAnisotropicFilter() || gl.HasGenerateMipmap());
  // An extension that is not listed is not asked for its functions either, so the driver sees no
  // request at all.
  EXPECT_TRUE(driver.procsAsked.empty());
  // None of the five is required: start-up goes on to the start state and the limits without them.
  EXPECT_EQ(driver.initialStateCalls, 1);
  EXPECT_FALSE(driver.mipmapHint);
  EXPECT_TRUE(messages.GetBlankLines());
  EXPECT_NE(body.find("...Maximal texture units: 4<BR> <BR>"), std::string::npos) << "start-up completes";
}

TEST_F(OpenGLSubsystem, MissingEntryPointsClearTheFlagAndNameTheExtension) {
  struct Case {
    const char* windowSystem;
    const char* missing;
    bool swap, multitexture;
    const char* warning;
  };
  // Every row lists the extensions but withholds one function. The MESA swap control needs both
  // its getter and its setter, so it appears twice. Losing one extension must leave the other's
  // flag alone, hence the two bool columns.
  const Case cases[] = {
      {"GLX_EXT_swap_control ", "glXSwapIntervalEXT", false, true, "GLX_EXT_swap_control"},
      {"GLX_MESA_swap_control ", "glXGetSwapIntervalMESA", false, true, "GLX_MESA_swap_control"},
      {"GLX_MESA_swap_control ", "glXSwapIntervalMESA", false, true, "GLX_MESA_swap_control"},
      {"GLX_EXT_swap_control ", "glMultiTexCoord2fvARB", true, false, "GL_ARB_multitexture"},
      {"GLX_EXT_swap_control ", "glClientActiveTextureARB", true, false, "GL_ARB_multitexture"},
  };
  for (const Case& c : cases) {
    // Each case has its own directory and message manager, so the count of warnings sees one
    // start-up only. The memory manager is the fixture's and outlives each local subsystem.
    CTempDir caseDir;
    CMessageManager m;
    m.Initialise(caseDir.Str().c_str(), "Emberlyn");
    CFakeDriver d;
    d.glExtensions = kAllGl;
    d.windowSystemExtensions = c.windowSystem;
    d.missingProcs = {c.missing};
    COpenGLSubsystem subsystem;
    subsystem.Initialise(&m, &memory, nullptr, &d);
    EXPECT_EQ(subsystem.HasSwapControl(), c.swap) << c.missing;
    EXPECT_EQ(subsystem.HasMultitexture(), c.multitexture) << c.missing;
    if (!c.multitexture) {
      // glActiveTextureARB itself was found in both of these cases. Its pointer is null all the
      // same, so the multitexture functions are not left half filled.
      EXPECT_EQ(subsystem.GetActiveTextureARB(), nullptr);
    }
    m.Shutdown();
    const std::string html = ReadWholeFile(caseDir / "Emberlyn.html");
    // This wording tells that the extension is listed but could not be set up. The text is
    // compared letter by letter, so its spelling in the log has to stay as it is here.
    EXPECT_NE(html.find(std::string("......") + c.warning + "...<BR>........." + kWarn +
                        "Failed to initializate " + c.warning + " extension!<BR></FONT>"),
              std::string::npos)
        << c.missing;
    // One missing function gives one warning, and the remaining probes run without any.
    EXPECT_EQ(Count(html, "Warning: "), 1u) << c.missing;
  }
}

TEST_F(OpenGLSubsystem, TheSwapControlProbeNamesTheExtensionReallyProbed) {
  struct Case {
    os::EGLWindowSystem system;
    const char* windowSystem;
    const char* name;
    bool has;
  };
  // MESA wins over SGI even when SGI comes first in the string. The names ending in _tear are not
  // the plain extension, yet the plain one is still found behind them. With no match under GLX,
  // the EXT name is the one reported as missing. Under EGL the swap interval belongs to the
  // interface itself, so it needs no listed extension.
  const Case cases[] = {
      {os::EGLWindowSystem::GLX, "GLX_SGI_swap_control GLX_MESA_swap_control ", "GLX_MESA_swap_control",
       true},
      {os::EGLWindowSystem::GLX, "GLX_SGI_swap_control ", "GLX_SGI_swap_control", true},
      {os::EGLWindowSystem::GLX, "GLX_MESA_swap_control_tear ", "GLX_EXT_swap_control", false},
      {os::EGLWindowSystem::GLX, "GLX_EXT_swap_control_tear GLX_EXT_swap_control", "GLX_EXT_swap_control",
       true},
      {os::EGLWindowSystem::EGL, "EGL_KHR_image_base ", "EGL_swap_interval", true},
  };
  for (const Case& c : cases) {
    CTempDir caseDir;
    CMessageManager m;
    m.Initialise(caseDir.Str().c_str(), "Emberlyn");
    CFakeDriver d;
    d.glExtensions = kAllGl;
    d.system = c.system;
    d.windowSystemExtensions = c.windowSystem;
    COpenGLSubsystem subsystem;
    subsystem.Initialise(&m, &memory, nullptr, &d);
    EXPECT_EQ(subsystem.HasSwapControl(), c.has) << c.windowSystem;
    m.Shutdown();
    const std::string html = ReadWholeFile(caseDir / "Emberlyn.html");
    EXPECT_NE(html.find(std::string("......") + c.name + "...<BR>"), std::string::npos) << c.windowSystem;
    // An extension that was found leaves the log without a warning. The one GLX case without a
    // match gives exactly one, as the GL extensions are all present.
    EXPECT_EQ(Count(html, "Warning: "), c.has ? 0u : 1u) << c.windowSystem;
  }
}

TEST_F(OpenGLSubsystem, ANameLongerThanTheLineIsCutAndTheListGoesOn) {
  const std::string huge(600, 'X');
  driver.glExtensions = "GL_ARB_multitexture " + huge + " GL_EXT_after_the_long_one ";
  Run();
  const std::string body = Body();
  // Six dots, the part of the name that fits and the closing zero fill the line exactly: 6 +
  // (kLineSize - 7) + 1 = kLineSize.
  const std::string cut = "......" + std::string(COpenGLSubsystem::kLineSize - 7, 'X') + "<BR>";
  EXPECT_EQ(Count(body, cut), 1u);
  // One X more than fits must not occur, which shows that the name was cut at the limit and not
  // merely wrapped or written in full.
  EXPECT_EQ(body.find(std::string(COpenGLSubsystem::kLineSize - 6, 'X')), std::string::npos);
  // The rest of the long name is skipped up to its blank, so the next line starts with the next
  // name and not with leftover X characters.
  EXPECT_NE(body.find(cut + "......GL_EXT_after_the_long_one<BR>"), std::string::npos);
  EXPECT_TRUE(gl.IsExtensionSupported(huge.c_str())) << "the buffer itself keeps the whole name";
}

TEST_F(OpenGLSubsystem, AMissingWindowSystemStringIsFatal) {
  driver.hasWindowSystemString = false;
  // A return without an exception reaches FAIL. An exception of another type is not caught here
  // and fails the test through the framework.
  try {
    Run();
    FAIL() << "no fatal error";
  } catch (const SFatalErrorExceptionStruct& fatal) {
    EXPECT_STREQ(fatal.message, "Failed to initializate OpenGL subsystem");
  }
  // The abort text follows the version line directly, so start-up stops before it writes the
  // extension listing.
  EXPECT_NE(Body().find("...Version: 1.1 Fake<BR><FONT color=\"#FF0000\">!!! Program Aborting: Failed to "
                        "initializate OpenGL subsystem !!!</FONT>"),
            std::string::npos);
  // After the abort no buffer is held and no start state was set, so the subsystem looks as it did
  // before Initialise.
  EXPECT_EQ(gl.GetExtensions(), nullptr);
  EXPECT_EQ(driver.initialStateCalls, 0);
}

TEST_F(OpenGLSubsystem, IsExtensionSupportedMatchesWholeWordsOnly) {
  // The longer name comes first on purpose: the search has to go on after a hit that is not a
  // whole word. The window system's string ends without a blank, so the end of the buffer must
  // count as the end of a word.
  driver.glExtensions = "GL_ARB_multitexture_extra GL_EXT_bgra GL_ARB_multitexture GL_EXT_abgr ";
  driver.windowSystemExtensions = "GLX_EXT_swap_control GLX_last";
  // Before start-up there is no buffer to search, and the answer is false, not a crash.
  EXPECT_FALSE(gl.IsExtensionSupported("GL_EXT_bgra")) << "nothing before Initialise";
  Run();
  struct Case {
    const char* name;
    bool supported;
  };
  // A match needs a word boundary on both sides, and the name must be a single word. The empty
  // name and the lone blank would be found by a plain search, so they have to be refused
  // separately.
  const Case cases[] = {
      {"GL_ARB_multitexture_extra", true},  // the buffer's first name
      {"GL_ARB_multitexture", true},        // found after a hit inside a longer name
      {"GL_EXT_bgra", true},
      {"GL_EXT_abgr", true},           // the GL part's last name
      {"GLX_EXT_swap_control", true},  // the window system's part
      {"GLX_last", true},              // the end of the buffer
      {"GL_EXT_bgr", false},           // a prefix of a listed name
      {"EXT_bgra", false},             // a suffix of a listed name
      {"gl_ext_bgra", false},          // case matters
      {"GL_ARB_multitexture_extra2", false},
      {"GL_EXT_abgrGLX_EXT_swap_control", false},
      {"GL_EXT_bgra GL_ARB_multitexture", false},  // two names are no name
      {"", false},
      {" ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(gl.IsExtensionSupported(c.name), c.supported) << "'" << c.name << "'";
  // A null name is allowed and gives false.
  EXPECT_FALSE(gl.IsExtensionSupported(nullptr));
  gl.Release();
  EXPECT_FALSE(gl.IsExtensionSupported("GL_EXT_bgra")) << "nothing after Release";
}

TEST_F(OpenGLSubsystem, TheJoinedBufferHasNoSeparator) {
  // The GL string is copied as it stands: when it ends without a blank its
  // last name runs into the window system's first.
  driver.glExtensions = "GL_EXT_bgra GL_EXT_abgr";
  driver.windowSystemExtensions = "GLX_EXT_swap_control ";
  Run();
  EXPECT_STREQ(gl.GetExtensions(), "GL_EXT_bgra GL_EXT_abgrGLX_EXT_swap_control ");
  // Both names at the seam are lost: the joined word GL_EXT_abgrGLX_EXT_swap_control matches
  // neither of them as a whole word. That is also why the swap control is reported missing below.
  EXPECT_FALSE(gl.IsExtensionSupported("GL_EXT_abgr"));
  EXPECT_FALSE(gl.HasSwapControl());
}

TEST_F(OpenGLSubsystem, CheckErrorsReportsOnePendingErrorPerCall) {
  Run();
  const int before = messages.GetCount();
  // Eight entries for eight calls: the first six have a text of their own, Other_ and NoError_
  // must pass without a message.
  driver.errors = {
      COpenGLDriver::InvalidEnum_,   COpenGLDriver::InvalidValue_,   COpenGLDriver::InvalidOperation_,
      COpenGLDriver::StackOverflow_, COpenGLDriver::StackUnderflow_, COpenGLDriver::OutOfMemory_,
      COpenGLDriver::Other_,         COpenGLDriver::NoError_};
  const char* expected[] = {"OpenGL Subsystem GLenum argument out of range",
                            "OpenGL Subsystem numeric argument out of range",
                            "OpenGL Subsystem invalid operation in current state",
                            "OpenGL Subsystem stack overflow",
                            "OpenGL Subsystem stack underflow",
                            "OpenGL Subsystem out of memory"};
  // The texts stand in the same order as the errors above. Each round checks that one call adds
  // exactly one message, so pending errors are not drained in one go.
  for (const char* text : expected) {
    const int count = messages.GetCount();
    gl.CheckErrors();
    // Stops the test if no message was added, because the next two lines read the entry at the old
    // count.
    ASSERT_EQ(messages.GetCount(), count + 1) << text;
    EXPECT_EQ(messages.GetKind(count), CMessageManager::Error_);
    EXPECT_EQ(std::string(messages.GetText(count)), std::string("\nError: ") + text + "!\n\n");
  }
  // The code without a text is still taken from the queue, so it cannot hold up the errors behind
  // it.
  gl.CheckErrors();  // another code
  gl.CheckErrors();  // no error
  gl.CheckErrors();  // the queue is empty
  EXPECT_EQ(messages.GetCount(), before + 6);
  EXPECT_TRUE(driver.errors.empty());
  const std::string body = Body();
  // The stored text marks line breaks with newlines and the log with <BR>, so the same message is
  // checked in both forms.
  EXPECT_NE(body.find(kErr + "OpenGL Subsystem stack underflow!<BR><BR></FONT>"), std::string::npos) << body;
}

TEST_F(OpenGLSubsystem, ReleaseGivesTheBufferBackAndInitialiseCanRunAgain) {
  COpenGLSubsystem never;
  never.Release();  // harmless on a subsystem never initialised
  // Without Initialise there is no driver to ask, so the error check has to return quietly as
  // well.
  never.CheckErrors();
  Run();
  const void* first = gl.GetExtensions();
  ASSERT_NE(first, nullptr);
  // The memory manager keeps a header for each block and finds it from the block's address, which
  // lets the test read the size that was asked for.
  const SMemoryBlock* header = CMemoryManager::HeaderOf(first);
  const int32_t size = header->size;
  // The buffer is sized for both strings together plus 256 bytes, so its size depends on the
  // driver's answer and is not a fixed limit on the extension list.
  EXPECT_EQ(size, static_cast<int32_t>(kAllGl.size() + driver.windowSystemExtensions.size() + 256));
  gl.Release();
  EXPECT_EQ(gl.GetExtensions(), nullptr);
  // A second Release finds the pointer already null and must not free the block again.
  gl.Release();
  // The second run lists a single extension. Multitexture was present in the first run, so its
  // flag has to be cleared or set anew for the check below to hold.
  driver.glExtensions = "GL_EXT_bgra ";
  Run();
  EXPECT_TRUE(gl.IsExtensionSupported("GL_EXT_bgra"));
  EXPECT_FALSE(gl.HasMultitexture()) << "flags of the earlier run do not stay";
  gl.Begin2D();
  // Begin2D is passed on to the driver given to the latest Initialise, once per call.
  EXPECT_EQ(driver.begin2DCalls, 1);
}

}  // namespace
