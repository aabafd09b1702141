/*
 * Start-up joins the driver's and the window system's extension strings into one buffer, and both
 * the log listing and the extension probes read from it. The probes turn names into flags and
 * entry points, and a flag with entry points stays true only if they were all found. The flags
 * then decide which limits are read and which hints are set, so the buffer comes first, the probes
 * next, the limits and start state last. All driver access goes through one accessor, which falls
 * back to the real driver when none was given.
 */
#include "engine/render/OpenGLSubsystem.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/OpenGLDriver.h"

namespace {

constexpr const char* kDots = "........................................................";
constexpr const char* kListPrefix = "......";
// Must equal the length of kListPrefix: it is both the count of bytes copied and the index where a
// name starts.
constexpr size_t kListPrefixLength = 6;
// One byte of this holds the terminator. It is also subtracted from the int32 maximum in the
// length check, so adding it to the size cannot overflow.
constexpr int32_t kExtraRoom = 256;

// Only changes the pointer's type, and null stays null; the type given must match the real
// signature of the function that was looked up.
template <typename T>
T ProcAs(os::GLProc proc) {
  return reinterpret_cast<T>(proc);
}

}  // namespace

// Frees through the stored memory manager, which must therefore outlive this object.
COpenGLSubsystem::~COpenGLSubsystem() {
  Release();
}

COpenGLDriver& COpenGLSubsystem::Driver() const {
  return m_driver ? *m_driver : GetOpenGLDriver();
}

void COpenGLSubsystem::Initialise(CMessageManager* messages, CMemoryManager* memory, CConfigManager* config,
                                  COpenGLDriver* driver) {
  // Comes before m_memory is replaced, so a buffer from an earlier start goes back to the manager
  // that allocated it.
  Release();
  m_messages = messages;
  m_memory = memory;
  m_config = config;
  m_driver = driver;
  m_swapInterval = m_getSwapInterval = nullptr;
  m_glActiveTextureARB = nullptr;
  m_glMultiTexCoord2fvARB = nullptr;
  m_glClientActiveTextureARB = nullptr;
  // A repeated start needs this reset: the swap-control and multitexture probes return early when
  // the extension is missing and would leave old values standing.
  m_hasSwapControl = m_hasMultitexture = m_hasBorderClamp = false;
  m_hasGenerateMipmap = m_hasAnisotropicFilter = false;
  m_maxTextureSize = m_maxTextureUnits = m_maxAnisotropy = 0;
  COpenGLDriver& gl = Driver();

  m_messages->Info("\nInitialization of OpenGL subsystem...");
  m_messages->Info("...Vendor: %s", gl.GetString(COpenGLDriver::Vendor_));
  m_messages->Info("...Renderer: %s", gl.GetString(COpenGLDriver::Renderer_));
  m_messages->Info("...Version: %s", gl.GetString(COpenGLDriver::Version_));

  const char* glExtensions = gl.GetString(COpenGLDriver::Extensions_);
  const size_t glLength = std::strlen(glExtensions);

  const os::EGLWindowSystem system = gl.GetWindowSystem();
  const char* windowSystemExtensions = gl.GetWindowSystemExtensions();
  if (!windowSystemExtensions) m_messages->Fatal("Failed to initializate OpenGL subsystem");
  const size_t windowSystemLength = std::strlen(windowSystemExtensions);

  // The buffer size is an int32 for the memory manager; strings that cannot
  // fit are no extension list the engine can use.
  if (glLength + windowSystemLength > static_cast<size_t>(std::numeric_limits<int32_t>::max() - kExtraRoom))
    m_messages->Fatal("Failed to initializate OpenGL subsystem");
  // Lengths of 1000 and 200 give 1456 bytes, with the terminator at index 1200.
  const int32_t size = static_cast<int32_t>(glLength + windowSystemLength) + kExtraRoom;
  m_extensions = static_cast<char*>(m_memory->Allocate(size, false));
  std::memcpy(m_extensions, glExtensions, glLength);
  std::memcpy(m_extensions + glLength, windowSystemExtensions, windowSystemLength);
  m_extensions[glLength + windowSystemLength] = 0;

  m_messages->Info("%s", kDots);
  m_messages->Info("...Supported OpenGL extensions:");
  ListExtensions(glLength, os::WindowSystemPrefix(system));

  m_messages->Info("%s", kDots);
  m_messages->Info("...Initialization of extensions:");
  ProbeSwapControl(system, windowSystemExtensions);
  ProbeMultitexture();
  m_hasBorderClamp = ProbeListed("GL_ARB_texture_border_clamp");
  m_hasAnisotropicFilter = ProbeListed("GL_EXT_texture_filter_anisotropic");
  m_hasGenerateMipmap = ProbeListed("GL_SGIS_generate_mipmap");

  m_messages->Info("%s", kDots);
  m_maxTextureSize = gl.GetInteger(COpenGLDriver::MaxTextureSize_);
  m_messages->Info("...Maximal texture size: %d", m_maxTextureSize);
  m_maxTextureUnits = gl.GetInteger(COpenGLDriver::MaxTextureUnits_);
  m_messages->Info("...Maximal texture units: %d", m_maxTextureUnits);
  // The anisotropy limit is only a valid query with its extension; otherwise 1 stands for no
  // anisotropy.
  if (m_hasAnisotropicFilter) {
    m_maxAnisotropy = gl.GetInteger(COpenGLDriver::MaxAnisotropy_);
    m_messages->Info("...Maximal texture anisotropy: %d", m_maxAnisotropy);
  } else {
    m_maxAnisotropy = 1;
  }

  // Has to follow the probes, since the mipmap hint depends on their result.
  gl.SetInitialState(m_hasGenerateMipmap);
  m_messages->Info(" ");
}

// glLength marks where the window system's part begins. With prefix "WGL_" and glLength 20, a name
// "WGL_x" starting at index 5 is skipped, while the same name at index 25 is logged.
void COpenGLSubsystem::ListExtensions(size_t glLength, const char* prefix) {
  // Each name is collected behind six dots and written when the blank behind
  // it is reached. Names of the window system inside the GL part are left
  // out there: they are written from the window system's own part.
  const size_t prefixLength = std::strlen(prefix);
  char line[kLineSize];
  std::memcpy(line, kListPrefix, kListPrefixLength);
  size_t used = kListPrefixLength;
  size_t nameStart = 0;
  for (size_t i = 0; m_extensions[i]; ++i) {
    if (m_extensions[i] != ' ') {
      // No character stored yet means this is the first one of a name, so its position tells which
      // part the name belongs to.
      if (used == kListPrefixLength) nameStart = i;
      // Keeps the last byte for the terminator; the rest of an overlong name is passed over until
      // the next blank.
      if (used < sizeof line - 1) line[used++] = m_extensions[i];
      continue;
    }
    line[used] = 0;
    const bool hasName = used > kListPrefixLength;
    const bool windowSystemName =
        prefixLength > 0 && std::strncmp(line + kListPrefixLength, prefix, prefixLength) == 0;
    // Two blanks in a row leave no name, and the line is then logged as the bare six dots.
    if (!(hasName && nameStart < glLength && windowSystemName)) m_messages->Info("%s", line);
    used = kListPrefixLength;
  }
}

void COpenGLSubsystem::ProbeSwapControl(os::EGLWindowSystem system, const char* windowSystemExtensions) {
  COpenGLDriver& gl = Driver();
  const os::SSwapControlExtension swap = gl.GetSwapControl(system, windowSystemExtensions);
  m_messages->Info("......%s...", swap.name);
  // An extension marked always skips the list check, but its entry points must still be found
  // below.
  if (!swap.always && !IsExtensionSupported(swap.name)) {
    ProbeNotSupported(swap.name);
    return;
  }
  m_hasSwapControl = true;
  m_swapInterval = gl.GetProcAddress(swap.setInterval);
  m_getSwapInterval = swap.getInterval ? gl.GetProcAddress(swap.getInterval) : nullptr;
  // A system may name no read-back function; its absence counts as a failure only when a name was
  // given.
  if (!m_swapInterval || (swap.getInterval && !m_getSwapInterval)) {
    m_hasSwapControl = false;
    m_swapInterval = m_getSwapInterval = nullptr;
    char text[256];
    std::snprintf(text, sizeof text, "Failed to initializate %s extension", swap.name);
    ProbeWarning(text);
  }
}

void COpenGLSubsystem::ProbeMultitexture() {
  COpenGLDriver& gl = Driver();
  m_messages->Info("......GL_ARB_multitexture...");
  if (!IsExtensionSupported("GL_ARB_multitexture")) {
    ProbeNotSupported("GL_ARB_multitexture");
    return;
  }
  m_hasMultitexture = true;
  m_glActiveTextureARB = ProcAs<PFNGLACTIVETEXTUREARBPROC>(gl.GetProcAddress("glActiveTextureARB"));
  m_glMultiTexCoord2fvARB = ProcAs<PFNGLMULTITEXCOORD2FVARBPROC>(gl.GetProcAddress("glMultiTexCoord2fvARB"));
  m_glClientActiveTextureARB =
      ProcAs<PFNGLCLIENTACTIVETEXTUREARBPROC>(gl.GetProcAddress("glClientActiveTextureARB"));
  // All three or none: callers can rely on every pointer being set when HasMultitexture is true.
  if (!m_glActiveTextureARB || !m_glMultiTexCoord2fvARB || !m_glClientActiveTextureARB) {
    m_hasMultitexture = false;
    m_glActiveTextureARB = nullptr;
    m_glMultiTexCoord2fvARB = nullptr;
    m_glClientActiveTextureARB = nullptr;
    ProbeWarning("Failed to initializate GL_ARB_multitexture extension");
  }
}

// Checks the name alone, because the extensions probed this way add constants and no functions to
// load.
bool COpenGLSubsystem::ProbeListed(const char* name) {
  m_messages->Info("......%s...", name);
  if (IsExtensionSupported(name)) return true;
  ProbeNotSupported(name);
  return false;
}

void COpenGLSubsystem::ProbeNotSupported(const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, "Your video card does not support %s extension", name);
  ProbeWarning(text);
}

// Blank lines are switched off for both messages and always end up on, whatever the setting was
// before.
void COpenGLSubsystem::ProbeWarning(const char* text) {
  m_messages->SetBlankLines(false);
  m_messages->Info(".........");
  m_messages->Warning("%s", text);
  m_messages->SetBlankLines(true);
}

// Clearing the pointer makes a second call do nothing. Flags, limits and entry points keep their
// values until the next Initialise.
void COpenGLSubsystem::Release() {
  if (m_extensions && m_memory) m_memory->Free(m_extensions);
  m_extensions = nullptr;
}

// Searches the joined buffer, so names from the window system are found as well as OpenGL's own.
bool COpenGLSubsystem::IsExtensionSupported(const char* name) const {
  // An empty name or one with a blank is no extension name: it would match
  // at word boundaries without naming any one extension.
  if (!name || std::strchr(name, ' ')) return false;
  return os::ListsWord(m_extensions, name);
}

void COpenGLSubsystem::CheckErrors() {
  // Before Initialise there is nowhere to report, so the pending error is left unread in the
  // driver.
  if (!m_messages) return;
  const char* text = nullptr;
  switch (Driver().GetError()) {
    case COpenGLDriver::InvalidEnum_:
      text = "OpenGL Subsystem GLenum argument out of range";
      break;
    case COpenGLDriver::InvalidValue_:
      text = "OpenGL Subsystem numeric argument out of range";
      break;
    case COpenGLDriver::InvalidOperation_:
      text = "OpenGL Subsystem invalid operation in current state";
      break;
    case COpenGLDriver::StackOverflow_:
      text = "OpenGL Subsystem stack overflow";
      break;
    case COpenGLDriver::StackUnderflow_:
      text = "OpenGL Subsystem stack underflow";
      break;
    case COpenGLDriver::OutOfMemory_:
      text = "OpenGL Subsystem out of memory";
      break;
    case COpenGLDriver::NoError_:
    // A code outside the known six is taken from the driver but logs nothing.
    case COpenGLDriver::Other_:
      break;
  }
  if (text) m_messages->Error("%s", text);
}

void COpenGLSubsystem::Begin2D() {
  Driver().Begin2D();
}
