#pragma once
// A movie file of still pictures: frames of one size, handed in one by one,
// stored as an AVI file at a fixed number of frames per second of stream time.
// The file is playable up to its last frame once Close has run.
#include <cstdint>
#include <memory>

namespace os {

class IMovieWriter {
 public:
  virtual ~IMovieWriter() = default;

  // What went wrong at Open.
  enum EOpenResult : int32_t {
    Opened_ = 0,
    UnknownCodec_ = 1,  // no video encoder of that name
    Failed_ = 2,        // the file, the stream or the encoder could not be set up
  };

  // Creates the file (native path) for frames of width x height at fps frames
  // per second, compressed with the encoder of that name ("mjpeg", "ffv1",
  // "rawvideo", ...). Nothing stays open after a failure.
  virtual EOpenResult Open(const char* path, const char* codec, int32_t width, int32_t height,
                           int32_t fps) = 0;
  // One frame: rows bottom first, four bytes per pixel in the order B, G, R
  // and an unused byte, rows of width * 4 bytes. False when it could not be
  // encoded or written.
  virtual bool WriteFrame(const uint8_t* pixels) = 0;
  // Writes what the encoder still holds and the file's index, and closes it.
  // Harmless when nothing is open.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
};

// A backend's entry: its name and how to make one of its writers. A backend
// declares its entry in os/Backends.h; the core lists it in os/MovieWriter.cpp.
struct SMovieWriterBootstrap {
  const char* name;
  const char* description;
  std::unique_ptr<IMovieWriter> (*create)();  // none when the backend cannot run here
};

// Makes the named backend the one CreateMovieWriter uses; false (and the
// choice kept) when there is none of that name.
bool SelectMovieWriter(const char* name);
// A writer of the chosen backend, else of the first entry that runs; none
// when this build has no movie writer.
std::unique_ptr<IMovieWriter> CreateMovieWriter();

}  // namespace os
