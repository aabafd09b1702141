#pragma once
// The byte-exact file object used by every loader of both programs. It reads a
// file whole into memory when it is at most 4 MiB and streams it otherwise,
// can wrap a block of memory, reads and writes exact byte counts and reports a
// short read or write as an error or by throwing, as its opener chooses.
//
// The algorithm lives here once; what differs between the engine's build and
// the engine-free build (allocation, messages, the exception thrown and how a
// name becomes a path) is supplied by an IFileHost.
#include <cstdint>
#include <cstdio>
#include <string>

#include "os/AtomicFile.h"

#if defined(__GNUC__)
#define OV_FILE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define OV_FILE_PRINTF(fmt, args)
#endif

// Thrown by the engine-free build when the opener asked for exceptions.
struct SFileErrorExceptionStruct_PM {
  char message[256];
};

class IFileHost {
 public:
  virtual void* Allocate(int32_t size, bool fromPool) = 0;
  virtual void Free(void* block) = 0;
  // A failure the opener wants reported rather than thrown.
  virtual void ReportError(const char* text) = 0;
  // A failure the opener wants thrown; never returns.
  [[noreturn]] virtual void Throw(const char* text) = 0;
  // The data path (backslashes allowed) that a name given to Open stands for.
  virtual std::string ResolvePath(const char* name) = 0;

 protected:
  ~IFileHost() = default;
};

class CFileCore {
 public:
  static constexpr int32_t kWholeFileLimit = 4194304;  // files up to this size are read whole
  static constexpr int kPrintfBuffer = 1280;

  enum EMode { kModeRead = 0, kModeReadAlt = 1, kModeWriteText = 2, kModeWriteRaw = 3 };

  CFileCore() = default;
  ~CFileCore();
  CFileCore(const CFileCore&) = delete;
  CFileCore& operator=(const CFileCore&) = delete;

  // Gives the buffer back, closes the stream, clears the inverted flag. A file
  // opened for writing is saved atomically: it replaces the old file here,
  // unless a write failed or it cannot be flushed to the disk, and then the
  // old file stays whole and Close is false. A failure at the close is
  // reported as a write error (never thrown, since destructors close too).
  bool Close();
  // Exactly length bytes, or false (or a throw) and nothing copied.
  bool Read(void* destination, int32_t length);
  // Up to maximum bytes until the end; never fails and never inverts.
  int32_t ReadSome(void* destination, int32_t maximum);
  bool Write(const void* source, int32_t length);
  // Formats into a buffer of 1280 characters (longer texts are cut) and writes it.
  void Printf(const char* format, ...) OV_FILE_PRINTF(2, 3);
  // Writes the text as it stands, without its terminator.
  bool WriteText(const char* text);
  // Bytes up to a line feed or the end, at most 255, cut at the first "//".
  // The text lives in a buffer of this file that the next call overwrites.
  const char* ReadLine();
  // count names, each a length byte and that many bytes, into 256-character
  // slots, each terminated; false at the first failed read.
  bool ReadNameTable(char (*slots)[256], int count);
  // origin 0 from the start, 2 relative to the current position.
  void Seek(int origin, int32_t offset);
  void SetInverted(bool inverted) { m_inverted = inverted; }

  // Text operations: the next token (whitespace separated, at most 255
  // characters, "//" tokens start a comment to the end of the line) in a
  // buffer of this file that the next call overwrites; atoi and atof of it.
  const char* ReadToken();
  int ReadInt();
  float ReadFloat();
  // The conversions of ReadInt and ReadFloat on a token already read: atoi
  // stopping at the int limits, and atof with '.' as the decimal point
  // whatever the locale.
  static int TextToInt(const char* text);
  static float TextToFloat(const char* text);

  int32_t GetSize() const { return m_size; }
  int32_t GetPosition() const { return m_position; }
  bool IsAtEnd() const { return m_position >= m_size; }
  bool IsOpen() const { return m_open; }
  bool IsInMemory() const { return m_buffer != nullptr; }
  bool IsInverted() const { return m_inverted; }
  const char* GetName() const { return m_name; }

 protected:
  // The shared steps of Open; the builds call it with their host.
  bool OpenWith(IFileHost* host, const char* name, int mode, bool throwOnError, int32_t size,
                const void* data);

 private:
  bool Fail(const char* text);
  int ReadByte();  // next byte (after inversion) or -1 at the end

  IFileHost* m_host = nullptr;
  char m_name[256] = {0};
  std::FILE* m_stream = nullptr;
  os::CAtomicFile m_save;  // the file being written
  bool m_writeFailed = false;
  int m_mode = 0;
  bool m_throwOnError = false;
  bool m_inverted = false;
  bool m_open = false;
  int32_t m_size = 0;
  int32_t m_position = 0;
  unsigned char* m_buffer = nullptr;
  char m_text[256] = {0};  // ReadLine and ReadToken
};

// The engine-free build: plain new and delete, no messages, the name is the
// path unchanged, and SFileErrorExceptionStruct_PM when asked for exceptions.
class CPlainFile : public CFileCore {
 public:
  bool Open(const char* path, int mode = kModeRead, bool throwOnError = false, int32_t size = -1,
            const void* data = nullptr);
};
