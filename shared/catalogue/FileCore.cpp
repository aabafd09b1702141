// The one algorithm of the file object, shared by the engine's build and the
// engine-free build.
#include "shared/catalogue/FileCore.h"

#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "os/InputFile.h"
#include "os/Paths.h"

namespace {

// The most characters a cut text keeps, one less than the 256-byte buffers of this code so that
// the terminating zero has room.
constexpr int kTextLimit = 255;

// Whitespace as the C locale's isspace has it, whatever locale a program set.
bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Formats a message into a 256-character buffer, cut at 255 characters.
void FormatMessage(char (&out)[256], const char* format, ...) OV_FILE_PRINTF(2, 3);
void FormatMessage(char (&out)[256], const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, sizeof(out), format, args);
  va_end(args);
}

// Copies at most 255 characters and then ends the text; a null text gives an empty string.
void CopyCut(char (&out)[256], const char* text) {
  int i = 0;
  for (; text && i < kTextLimit && text[i]; ++i) out[i] = text[i];
  out[i] = 0;
}

bool IsReadMode(int mode) {
  return mode == CFileCore::kModeRead || mode == CFileCore::kModeReadAlt;
}

// The decimal number at the start of text as C's atof reads it, but always
// with '.' as the decimal point: a program that set a user locale must not
// read "2.5" as 2.
float ParseFloat(const char* text) {
  const char* p = text;
  bool negative = false;
  // The sign is taken off here because from_chars accepts no leading '+'. It would accept a '-',
  // so without the next check "+-5" would be read as -5.
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (*p == '+' || *p == '-') return 0.0f;  // a second sign is no number
  const char* end = p + std::strlen(p);
  std::chars_format format = std::chars_format::general;
  // from_chars takes hexadecimal digits without their prefix, so "0x10" is read from "10" and
  // gives 16. A bare "0x" stays decimal and gives 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != 0) {
    p += 2;
    format = std::chars_format::hex;
  }
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(p, end, value, format);
  if (result.ec == std::errc::invalid_argument) return 0.0f;
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: infinity, or zero for a tiny value.
    const char* exponent = std::strpbrk(p, format == std::chars_format::hex ? "pP" : "eE");
    value = (exponent && exponent[1] == '-') ? 0.0 : HUGE_VAL;
  }
  // The sign goes on after the range handling, so "-1e400" becomes minus infinity.
  if (negative) value = -value;
  // A double beyond the float range must not reach the cast, whose result would be undefined:
  // "1e39" fits a double but returns infinity here.
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

}  // namespace

// The result of Close is lost here, so a caller that must know whether a written file was saved
// has to call Close itself.
CFileCore::~CFileCore() {
  Close();
}

// Ends whichever form the file has: a memory block, a file being written through m_save, or an
// open read stream. It may be called on a file that was never opened, and the state is reset even
// when saving fails.
bool CFileCore::Close() {
  bool closed = true;
  if (m_buffer) {
    if (m_host) m_host->Free(m_buffer);
    m_buffer = nullptr;
  }
  if (m_save.IsOpen()) {
    // A file being written replaces the old one only when every byte reached
    // the disk; otherwise the old one stays as it was.
    m_stream = nullptr;
    std::string reason;
    // One failed write is enough to give up the whole new file, even if later writes succeeded.
    if (m_writeFailed) {
      m_save.Abandon();
      closed = false;
    } else if (!m_save.Commit(reason)) {
      closed = false;
      if (m_host) {
        // A name of 255 characters, the fixed words and the longest number come to about 300
        // characters, so 320 hold the message. It goes straight to ReportError and not through
        // Fail, which could throw out of the destructor.
        char text[320];
        std::snprintf(text, sizeof text, "Failed to write %d bytes to \"%s\" file", m_position, m_name);
        m_host->ReportError(text);
      }
    }
  }
  if (m_stream) {
    std::fclose(m_stream);
    m_stream = nullptr;
  }
  m_writeFailed = false;
  m_inverted = false;
  m_open = false;
  m_size = 0;
  m_position = 0;
  return closed;
}

// Lets a failing method report and return false in one statement. With throwOnError set, a host
// whose Throw does not return ends the call here, so callers must have their state in order first.
bool CFileCore::Fail(const char* text) {
  if (m_throwOnError && m_host) m_host->Throw(text);
  if (m_host) m_host->ReportError(text);
  return false;
}

bool CFileCore::OpenWith(IFileHost* host, const char* name, int mode, bool throwOnError, int32_t size,
                         const void* data) {
  // The old file is closed before m_host changes, so its block goes back to the host that
  // allocated it.
  Close();
  m_host = host;
  // Only the name kept for messages is cut; the path is resolved from the full name.
  CopyCut(m_name, name);
  const std::string path = host->ResolvePath(name ? name : "");
  m_mode = mode;
  m_throwOnError = throwOnError;
  m_position = 0;
  char message[256];

  if (IsReadMode(mode)) {
    if (size >= 0 && data) {
      // A memory file over a copy of the caller's block.
      m_buffer = static_cast<unsigned char*>(host->Allocate(size > 0 ? size : 1, true));
      if (size > 0) std::memcpy(m_buffer, data, static_cast<size_t>(size));
      m_size = size;
      m_open = true;
      return true;
    }
    FormatMessage(message, "Failed to open %s file", m_name);
    m_stream = os::OpenInputFile(os::NativePath(path));
    if (!m_stream) return Fail(message);
    // The size is an int32: a file of 2 GiB or more cannot be read.
    long end = -1;
    if (std::fseek(m_stream, 0, SEEK_END) == 0) end = std::ftell(m_stream);
    if (end < 0 || end > INT32_MAX || std::fseek(m_stream, 0, SEEK_SET) != 0) {
      std::fclose(m_stream);
      m_stream = nullptr;
      return Fail(message);
    }
    m_size = static_cast<int32_t>(end);
    // A file up to the limit is read whole and its stream closed; a larger one keeps its stream
    // and leaves m_buffer null.
    if (m_size <= kWholeFileLimit) {
      m_buffer = static_cast<unsigned char*>(host->Allocate(m_size > 0 ? m_size : 1, true));
      const size_t got = std::fread(m_buffer, 1, static_cast<size_t>(m_size), m_stream);
      std::fclose(m_stream);
      m_stream = nullptr;
      if (got != static_cast<size_t>(m_size)) {
        host->Free(m_buffer);
        m_buffer = nullptr;
        const int32_t wanted = m_size;
        m_size = 0;
        FormatMessage(message, "Failed to read %d bytes from \"%s\" file", wanted, m_name);
        return Fail(message);
      }
    }
    m_open = true;
    return true;
  }

  FormatMessage(message, "Failed to open %s file", m_name);
  if (mode != kModeWriteText && mode != kModeWriteRaw) return Fail(message);
  std::string reason;
  if (!m_save.Open(os::NativePath(path), reason)) return Fail(message);
  // The stream is only borrowed: m_save ends it, which is why Close clears m_stream before its own
  // fclose.
  m_stream = m_save.Stream();
  m_size = 0;
  m_open = true;
  return true;
}

// Reads exactly length bytes or fails without moving the position. With 10 bytes in the file and
// the position at 8, a request for 4 fails because 12 is past 10. A length of 0 succeeds even on a
// closed file.
bool CFileCore::Read(void* destination, int32_t length) {
  if (length == 0) return true;
  char message[256];
  FormatMessage(message, "Failed to read %d bytes from \"%s\" file", length, m_name);
  // The sum is made in 64 bits, since two large int32 values could overflow and slip past the size
  // check.
  if (length < 0 || !m_open || !IsReadMode(m_mode) ||
      static_cast<int64_t>(m_position) + length > static_cast<int64_t>(m_size))
    return Fail(message);

  unsigned char* out = static_cast<unsigned char*>(destination);
  if (!m_inverted) {
    if (m_buffer) {
      std::memcpy(out, m_buffer + m_position, static_cast<size_t>(length));
    } else if (std::fread(out, 1, static_cast<size_t>(length), m_stream) != static_cast<size_t>(length)) {
      // A short read has already moved the stream, so it is set back to agree with m_position.
      std::fseek(m_stream, m_position, SEEK_SET);
      return Fail(message);
    }
  } else {
    // Inverted data passes through a temporary block and is inverted on the way.
    unsigned char* block = static_cast<unsigned char*>(m_host->Allocate(length, true));
    if (m_buffer) {
      std::memcpy(block, m_buffer + m_position, static_cast<size_t>(length));
    } else if (std::fread(block, 1, static_cast<size_t>(length), m_stream) != static_cast<size_t>(length)) {
      m_host->Free(block);
      std::fseek(m_stream, m_position, SEEK_SET);
      return Fail(message);
    }
    for (int32_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(~block[i]);
    m_host->Free(block);
  }
  m_position += length;
  return true;
}

// Unlike Read, this takes what is left: at position 8 of 10 a maximum of 4 gives 2 bytes. It
// returns 0 at the end or when the file is not open for reading, and reports no error.
int32_t CFileCore::ReadSome(void* destination, int32_t maximum) {
  if (maximum <= 0 || !m_open || !IsReadMode(m_mode) || m_position >= m_size) return 0;
  int32_t count = m_size - m_position;
  if (count > maximum) count = maximum;
  if (m_buffer) {
    std::memcpy(destination, m_buffer + m_position, static_cast<size_t>(count));
  } else {
    count = static_cast<int32_t>(std::fread(destination, 1, static_cast<size_t>(count), m_stream));
  }
  m_position += count;
  return count;
}

bool CFileCore::Write(const void* source, int32_t length) {
  if (length == 0) return true;
  char message[256];
  FormatMessage(message, "Failed to write %d bytes to \"%s\" file", length, m_name);
  if (length < 0 || !m_open || IsReadMode(m_mode) || !m_stream) return Fail(message);
  size_t written;
  if (m_inverted) {
    // The caller's data is const, so the inverted bytes are made in a block of their own.
    unsigned char* block = static_cast<unsigned char*>(m_host->Allocate(length, true));
    const unsigned char* in = static_cast<const unsigned char*>(source);
    for (int32_t i = 0; i < length; ++i) block[i] = static_cast<unsigned char>(~in[i]);
    written = std::fwrite(block, 1, static_cast<size_t>(length), m_stream);
    m_host->Free(block);
  } else {
    written = std::fwrite(source, 1, static_cast<size_t>(length), m_stream);
  }
  if (written != static_cast<size_t>(length)) {
    // Set before Fail, which may throw, and kept until Close, which then abandons the new file.
    m_writeFailed = true;
    return Fail(message);
  }
  m_position += length;
  // The size grows only past its old end: after a seek from 100 back to 0, writing 4 bytes leaves
  // it at 100.
  if (m_position > m_size) m_size = m_position;
  return true;
}

void CFileCore::Printf(const char* format, ...) {
  char text[kPrintfBuffer];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (n <= 0) return;
  // vsnprintf returns the full length even when it cut the text, so the count is limited to the
  // characters really in the buffer. The result of Write is dropped, but a short write still makes
  // Close return false.
  Write(text, n < kPrintfBuffer ? n : kPrintfBuffer - 1);
}

bool CFileCore::WriteText(const char* text) {
  if (!text) return true;
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(INT32_MAX)) return false;
  return Write(text, static_cast<int32_t>(length));
}

// Returns 0 to 255, or -1 when there is no byte to give, so a stored 0xFF is not mistaken for the
// end.
int CFileCore::ReadByte() {
  if (!m_open || !IsReadMode(m_mode) || m_position >= m_size) return -1;
  int c;
  if (m_buffer) {
    c = m_buffer[m_position];
  } else {
    c = std::fgetc(m_stream);
    if (c == EOF) return -1;
  }
  ++m_position;
  // Inverting an int sets its high bits too; the mask keeps the byte, so 0x0F gives 0xF0 and not a
  // negative number.
  return m_inverted ? (~c & 0xFF) : c;
}

// The result points into m_text and lasts until the next ReadLine or ReadToken. An empty line and
// the end of the file both give an empty string.
const char* CFileCore::ReadLine() {
  int n = 0;
  for (;;) {
    const int c = ReadByte();
    if (c < 0 || c == '\n') break;
    // A line longer than 255 characters is cut; its rest is passed over, so it
    // is never taken for a line of its own.
    if (n < kTextLimit) m_text[n++] = static_cast<char>(c);
  }
  m_text[n] = 0;
  // The text is cut at the first "//" wherever it stands, and blanks before it stay: "a // b"
  // gives "a " with its space.
  if (char* comment = std::strstr(m_text, "//")) *comment = 0;
  return m_text;
}

// Each entry is a length byte followed by that many characters. The length is at most 255, so the
// terminator fits a 256-byte slot. After a failure the earlier slots stay filled.
bool CFileCore::ReadNameTable(char (*slots)[256], int count) {
  for (int i = 0; i < count; ++i) {
    unsigned char length = 0;
    if (!Read(&length, 1)) return false;
    if (!Read(slots[i], length)) return false;
    slots[i][length] = 0;
  }
  return true;
}

// Origin 0 counts from the start and 2 from the current position, not from the end as SEEK_END
// does; other origins are ignored.
void CFileCore::Seek(int origin, int32_t offset) {
  if (!m_open || (origin != 0 && origin != 2)) return;
  int64_t target = origin == 0 ? offset : static_cast<int64_t>(m_position) + offset;
  if (m_buffer) {
    // A memory file stops at its last byte, so a target of 50 in 10 bytes gives 9. For an empty
    // file this yields -1, which the next line raises to 0.
    if (target > static_cast<int64_t>(m_size) - 1) target = static_cast<int64_t>(m_size) - 1;
    if (target < 0) target = 0;
    m_position = static_cast<int32_t>(target);
    return;
  }
  if (!m_stream || target < 0 || target > INT32_MAX) return;
  if (std::fseek(m_stream, static_cast<long>(target), SEEK_SET) == 0)
    m_position = static_cast<int32_t>(target);
}

// Returns the next word between whitespace, passing over "//" comments, or an empty string at the
// end. A word longer than 255 characters is split, its rest coming as the next token.
const char* CFileCore::ReadToken() {
  for (;;) {
    int c;
    do c = ReadByte();
    while (c >= 0 && IsSpace(c));
    if (c < 0) {
      m_text[0] = 0;
      return m_text;
    }
    int n = 0;
    m_text[n++] = static_cast<char>(c);
    int ender = -1;  // the whitespace that ended the token, if one did
    while (n < kTextLimit) {
      c = ReadByte();
      if (c < 0) break;
      if (IsSpace(c)) {
        ender = c;
        break;
      }
      m_text[n++] = static_cast<char>(c);
    }
    m_text[n] = 0;
    // Only a token that begins with "//" is a comment; "a//b" is returned whole.
    if (n >= 2 && m_text[0] == '/' && m_text[1] == '/') {
      // A comment: the rest of its line goes, at most 255 characters of it.
      if (ender != '\n') {
        for (int k = 0; k < kTextLimit; ++k) {
          c = ReadByte();
          if (c < 0 || c == '\n') break;
        }
      }
      continue;
    }
    return m_text;
  }
}

// Text without a leading number gives 0, and "12abc" gives 12. Where long is wider than int, the
// limits keep 3000000000 at INT_MAX instead of wrapping.
int CFileCore::TextToInt(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float CFileCore::TextToFloat(const char* text) {
  return ParseFloat(text);
}

// At the end of the file the token is empty, so the result is 0, just as for a stored zero.
int CFileCore::ReadInt() {
  return TextToInt(ReadToken());
}

float CFileCore::ReadFloat() {
  return TextToFloat(ReadToken());
}

// The engine-free build.

namespace {

// Keeps no state and reports nothing: failures show only in the return value or, with
// throwOnError, in the thrown record.
class CPlainHost final : public IFileHost {
 public:
  void* Allocate(int32_t size, bool) override {
    return new unsigned char[static_cast<size_t>(size > 0 ? size : 1)];
  }
  void Free(void* block) override { delete[] static_cast<unsigned char*>(block); }
  void ReportError(const char*) override {}
  [[noreturn]] void Throw(const char* text) override {
    SFileErrorExceptionStruct_PM record{};
    CopyCut(record.message, text);
    // The record holds its own copy of the text, cut at 255 characters, because the message buffer
    // of the failing method is gone once the exception leaves it.
    throw record;
  }
  std::string ResolvePath(const char* name) override { return name; }
};

// One object can serve every plain file because it has no state; its static lifetime keeps the
// stored m_host pointers valid between calls.
CPlainHost g_plainHost;

}  // namespace

bool CPlainFile::Open(const char* path, int mode, bool throwOnError, int32_t size, const void* data) {
  return OpenWith(&g_plainHost, path, mode, throwOnError, size, data);
}
