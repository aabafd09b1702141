#pragma once
// Screenshots and movies of the rendered picture. Console commands ask for
// them; once per frame, after the drawing and before the buffers are swapped,
// the picture is read back from the back buffer and saved as an image file or
// appended to the movie. Every capture goes to the folder "ScreenCaptures" in
// the program's folder under the first free numbered name.
#include <cstdint>
#include <memory>

#include "engine/resources/EngineServices.h"
#include "os/MovieWriter.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;
class CConfigManager;
class CResolutionSource;
class CShaderManager;

// Reads the picture of the current context. The real one reads the back
// buffer; tests hand in their own.
class CFrameSource {
 public:
  virtual ~CFrameSource() = default;
  // Fills width * height pixels, bottom row first, four bytes each in the
  // order B, G, R and an unused byte; false when it cannot.
  virtual bool ReadFrame(int32_t width, int32_t height, uint8_t* pixels) = 0;
};

class CScreenCapture {
 public:
  enum EFormat : int32_t { Igf_ = 0, Tga_ = 1, Jpg_ = 2 };
  static constexpr int32_t kMovieFramesPerSecond = 33;
  static constexpr int kLastNumber = 999;

  CScreenCapture() = default;
  ~CScreenCapture();
  CScreenCapture(const CScreenCapture&) = delete;
  CScreenCapture& operator=(const CScreenCapture&) = delete;

  // Stores the managers; nothing pending, not recording.
  void Initialise(const SEngineServices& services, CConfigManager* config, CResolutionSource* window,
                  CShaderManager* shaders);
  // The frame's step: the capture commands, a pending screenshot, a movie frame.
  void Update();
  void StartRecording();
  // Closes the movie so that every frame written can be played.
  void StopRecording();
  // Stops the movie and gives the picture buffer back; harmless when never
  // initialised.
  void Shutdown();

  bool IsRecording() const { return m_recording; }
  int32_t GetFrameIndex() const { return m_frameIndex; }
  // The name the last screenshot was (or is to be) saved under.
  const char* GetScreenshotPath() const { return m_screenshotPath; }
  // The movie being written, or the last one.
  const char* GetMoviePath() const { return m_moviePath; }

  // The folder that receives the captures, with a trailing backslash; by
  // default "<program folder>\ScreenCaptures\".
  void SetFolder(const char* folder);
  const char* GetFolder() const { return m_folder; }
  // Another picture source; none returns to the back buffer.
  void SetFrameSource(CFrameSource* source) { m_source = source; }

  // The first name "<folder><stem><nnn><suffix>" for nnn = 000 ... 999 that
  // does not exist; the last number when all do. False when the name does not
  // fit the 256-character buffer.
  bool ChooseName(const char* stem, const char* suffix, char* name) const;

 private:
  // Reads the picture into the frame buffer and saves a pending screenshot.
  // False when there is no picture for this call (recording is then stopped).
  bool GrabFrame();
  bool SaveScreenshot(int32_t width, int32_t height);
  bool EnsureFrameBuffer(int32_t width, int32_t height);
  void ReleaseFrameBuffer();

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CConfigManager* m_config = nullptr;
  CResolutionSource* m_window = nullptr;
  CShaderManager* m_shaders = nullptr;
  CFrameSource* m_source = nullptr;

  bool m_screenshotPending = false;
  int32_t m_format = Tga_;
  char m_screenshotPath[256] = {0};
  char m_moviePath[256] = {0};
  char m_folder[256] = {0};
  bool m_recording = false;
  int32_t m_frameIndex = 0;
  std::unique_ptr<os::IMovieWriter> m_writer;

  // The last grabbed picture, kept between frames so that a movie frame
  // allocates nothing.
  uint8_t* m_frame = nullptr;
  int32_t m_frameWidth = 0;
  int32_t m_frameHeight = 0;
};
