// Screenshots and movies of the back buffer.
#include "engine/capture/ScreenCapture.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "os/Paths.h"

namespace {

// Indexed by m_format, so the order must follow CScreenCapture::EFormat: 0 is igf, 1 is tga, 2 is
// jpg. SaveImageFile is handed the path but not the format, so the suffix built from this text is
// what carries the choice to it.
const char* const kExtensions[] = {"igf", "tga", "jpg"};

// The screenshot commands in the order in which a later one wins; -1 takes
// the format from sc_take_screenshot_format.
struct SScreenshotCommand {
  int SEngineCommands::*command;
  int32_t format;
};
// With sc_take_screenshot and sc_take_screenshot_jpg both triggered before one Update, the first
// row sets the format from the variable, the last row overwrites it with Jpg_, and a single
// picture is saved.
const SScreenshotCommand kScreenshotCommands[] = {
    {&SEngineCommands::takeScreenshot, -1},
    {&SEngineCommands::takeScreenshotIgf, CScreenCapture::Igf_},
    {&SEngineCommands::takeScreenshotTga, CScreenCapture::Tga_},
    {&SEngineCommands::takeScreenshotJpg, CScreenCapture::Jpg_},
};

// Takes a triggered command; true when it was triggered.
bool Consume(CConfigManager& config, int SEngineCommands::*command) {
  // The member pointer selects the table index stored when the command was registered. An index of
  // -1, left by a failed registration, reads as idle and so is not taken. Setting the flag back to
  // idle makes one trigger cause one action.
  const int index = config.GetCommands().*command;
  if (config.IsIdleAt(index)) return false;
  config.SetIdleAt(index, true);
  return true;
}

// The back buffer of the current context.
class CBackBuffer final : public CFrameSource {
 public:
  bool ReadFrame(int32_t width, int32_t height, uint8_t* pixels) override {
    // glGetError reports and clears one flag per call. Errors left by the drawing are drained
    // here, so that the check after glReadPixels speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadBuffer(GL_BACK);
    // Rows of four-byte pixels are multiples of 4 already, so this alignment adds no padding and
    // the picture fills exactly width * height * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
  }
};
CBackBuffer g_backBuffer;

}  // namespace

CScreenCapture::~CScreenCapture() {
  // After an explicit Shutdown this pass touches no manager, since nothing is recording and the
  // buffer is gone. Without one, the message and memory managers must outlive this object.
  Shutdown();
}

void CScreenCapture::Initialise(const SEngineServices& services, CConfigManager* config,
                                CResolutionSource* window, CShaderManager* shaders) {
  m_messages = services.messages;
  m_memory = services.memory;
  m_files = services.files;
  m_config = config;
  m_window = window;
  m_shaders = shaders;
  m_screenshotPending = false;
  m_recording = false;
  m_frameIndex = 0;
  m_screenshotPath[0] = 0;
  m_moviePath[0] = 0;
  // A folder chosen through SetFolder before Initialise is kept; the default applies only while
  // the folder is empty.
  if (!m_folder[0]) SetFolder((os::ProgramFolder() + "\\ScreenCaptures\\").c_str());
  if (!m_writer) m_writer = os::CreateMovieWriter();
}

void CScreenCapture::SetFolder(const char* folder) {
  // ChooseName puts the stem directly behind this text: without the trailing backslash, "C:\shots"
  // would yield "C:\shotspicture000.tga".
  std::snprintf(m_folder, sizeof m_folder, "%s", folder ? folder : "");
}

bool CScreenCapture::ChooseName(const char* stem, const char* suffix, char* name) const {
  for (int i = 0; i <= kLastNumber; ++i) {
    // The caller's buffer must hold 256 characters. snprintf returns the length the full name
    // needs, so 256 or more means it was cut, and the name is emptied instead of pointing at
    // another file.
    const int n = std::snprintf(name, 256, "%s%s%.3d%s", m_folder, stem, i, suffix);
    if (n < 0 || n >= 256) {
      name[0] = 0;
      return false;
    }
    // Number 999 is handed out even when taken, and without a file manager the first number, 000,
    // is returned unchecked.
    if (i == kLastNumber || !m_files || !m_files->FileExists(name)) return true;
  }
  return true;
}

void CScreenCapture::Update() {
  if (!m_config) return;
  SEngineSettings& settings = m_config->GetSettings();

  // 1. The format variable stays within its three values.
  if (settings.sc_take_screenshot_format < Igf_) settings.sc_take_screenshot_format = Igf_;
  // The console and the configuration file can store any integer here, and m_format later indexes
  // kExtensions, so the clamp must precede the commands: 7 becomes 2, -3 becomes 0.
  if (settings.sc_take_screenshot_format > Jpg_) settings.sc_take_screenshot_format = Jpg_;

  // 2. The screenshot commands; the last one issued in the table's order wins.
  for (const SScreenshotCommand& command : kScreenshotCommands) {
    if (!Consume(*m_config, command.command)) continue;
    m_screenshotPending = true;
    m_format = command.format < 0 ? settings.sc_take_screenshot_format : command.format;
  }

  // 3. Its numbered name.
  if (m_screenshotPending) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%s", kExtensions[m_format]);
    if (!ChooseName("picture", suffix, m_screenshotPath)) {
      if (m_messages) m_messages->Error("Failed to print image from screen");
      // Dropping the request keeps the same error from returning in the next frame.
      m_screenshotPending = false;
    }
  }

  // 4. The movie commands.
  if (Consume(*m_config, &SEngineCommands::startMovieRecord)) StartRecording();
  if (Consume(*m_config, &SEngineCommands::stopMovieRecord)) StopRecording();

  // 5. Nothing to read back.
  if (!m_screenshotPending && !m_recording) return;

  // 6. The picture, saved as a pending screenshot.
  if (!GrabFrame()) return;

  // 7. One movie frame per rendered frame.
  if (m_recording) {
    // StartRecording ends in StopRecording whenever the writer could not be opened, so a recording
    // that gets this far has an open writer.
    if (!m_writer->WriteFrame(m_frame)) {
      if (m_messages) m_messages->Error("Failed to write to avi stream");
      StopRecording();
    }
    ++m_frameIndex;
  }
}

bool CScreenCapture::EnsureFrameBuffer(int32_t width, int32_t height) {
  if (m_frame && width == m_frameWidth && height == m_frameHeight) return true;
  ReleaseFrameBuffer();
  // The upper limit keeps the byte count within an int32: 16384 * 16384 * 4 is 1,073,741,824.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !m_memory) return false;
  m_frame = static_cast<uint8_t*>(m_memory->Allocate(width * height * 4, false));
  if (!m_frame) return false;
  m_frameWidth = width;
  m_frameHeight = height;
  return true;
}

void CScreenCapture::ReleaseFrameBuffer() {
  if (m_frame && m_memory) m_memory->Free(m_frame);
  m_frame = nullptr;
  m_frameWidth = 0;
  m_frameHeight = 0;
}

bool CScreenCapture::GrabFrame() {
  int32_t width = 0;
  int32_t height = 0;
  if (m_window) m_window->GetCurrentSize(width, height);
  // A movie keeps the size it was started with.
  const bool sizeChanged =
      m_recording && m_writer && m_writer->IsOpen() && (width != m_frameWidth || height != m_frameHeight);
  CFrameSource* source = m_source ? m_source : &g_backBuffer;
  // The size test comes first because EnsureFrameBuffer replaces m_frameWidth and m_frameHeight,
  // the size the open movie depends on. Before the writer is open, a new size is accepted and
  // becomes the movie's.
  if (sizeChanged || !EnsureFrameBuffer(width, height) || !source->ReadFrame(width, height, m_frame)) {
    if (m_messages) m_messages->Error("Failed to print image from screen");
    m_screenshotPending = false;
    StopRecording();
    return false;
  }
  if (m_screenshotPending) {
    // Cleared before saving, so a failed save is not repeated each frame.
    m_screenshotPending = false;
    SaveScreenshot(width, height);
  }
  return true;
}

bool CScreenCapture::SaveScreenshot(int32_t width, int32_t height) {
  CImage image;
  if (!image.Allocate(m_messages, m_memory, width, height, 32)) return false;
  // The conversions below work on a copy, because Update may still pass m_frame to the movie in
  // its B, G, R, x order.
  std::memcpy(image.GetPixels(), m_frame, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // B, G, R, x becomes R, G, B.
  image.ConvertBpp(24);
  image.SwapRedBlue();
  if (m_files) m_files->CreateDirectories(m_screenshotPath);
  return SaveImageFile(m_messages, m_memory, m_files, m_screenshotPath, image);
}

void CScreenCapture::StartRecording() {
  if (m_recording) {
    if (m_messages) m_messages->Error("AVI recording was already started");
    return;
  }
  // No compressor dialog to show: the window stays where it is.
  if (!ChooseName("movie", ".avi", m_moviePath)) {
    if (m_messages) m_messages->Error("Failed to create avi stream");
    return;
  }
  if (m_messages) m_messages->Info("AVI recording is starting...");
  // Set before the grab, so that a failure inside GrabFrame finds a recording to stop.
  m_recording = true;
  m_frameIndex = 0;

  // The picture's size, from a grab (a failed one has stopped the movie).
  if (!GrabFrame()) return;

  if (m_files) m_files->CreateDirectories(m_moviePath);
  const char* codec = m_config ? m_config->GetSettings().sc_movie_codec : "mjpeg";
  const std::string path = os::NativePath(m_moviePath);
  // The picture grabbed above only supplies the size. When Update started the movie, it grabs
  // again and writes that picture as the first frame.
  if (!m_writer || m_writer->Open(path.c_str(), codec, m_frameWidth, m_frameHeight, kMovieFramesPerSecond) !=
                       os::IMovieWriter::Opened_) {
    if (m_messages) m_messages->Error("Failed to create avi stream");
    StopRecording();
  }
}

void CScreenCapture::StopRecording() {
  if (!m_recording) return;
  m_recording = false;
  if (m_writer) m_writer->Close();
  if (m_messages) m_messages->Info("AVI record finished");
}

void CScreenCapture::Shutdown() {
  // The movie is closed while its writer still exists, and the buffer is freed before m_memory is
  // cleared.
  StopRecording();
  ReleaseFrameBuffer();
  m_writer.reset();
  m_screenshotPending = false;
  m_memory = nullptr;
  // Without a configuration manager Update returns at once, so it does nothing until the next
  // Initialise.
  m_config = nullptr;
}
