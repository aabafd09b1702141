// JPEG images through libjpeg (API version 62). The decoder reads from the
// engine's file object through a data source of its own, which ends a file
// that stops early with an end-of-image marker; the encoder writes
// screenshots with the library's standard file destination. A libjpeg error
// never ends the program: the error manager jumps back to the function that
// drives the library, which reports the file and gives up.
#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "engine/core/Exceptions.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/Image.h"
#include "engine/resources/ImageCodec.h"
#include "os/AtomicFile.h"
#include "os/Paths.h"

namespace {

constexpr JDIMENSION kMaxJpegSide = image_codec::kMaxSide;
// The most scans a JPEG file may hold. A progressive file of any real encoder
// has about a dozen; a file of thousands of empty scans would keep the decoder
// busy for minutes, since every scan passes over the whole picture.
constexpr int kMaxJpegScans = 100;

constexpr int kSourceBufferSize = 4096;
constexpr int kScanlinesPerRead = 8;
constexpr int kQuality = 85;

// libjpeg's standard error manager with its exit replaced by a jump back to
// the driving function.
struct SJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  SJpegError* error = reinterpret_cast<SJpegError*>(cinfo->err);
  std::longjmp(error->jump, 1);
}

// libjpeg's warnings (corrupt data it can decode past) are not shown.
void OutputMessage(j_common_ptr) {}

void InstallErrorManager(SJpegError& error) {
  jpeg_std_error(&error.pub);
  error.pub.error_exit = ErrorExit;
  error.pub.output_message = OutputMessage;
}

// The data source reading the open file.
struct SFileSource {
  jpeg_source_mgr pub;
  CFile* file;
  JOCTET* buffer;
  boolean startOfFile;
};

SFileSource* SourceOf(j_decompress_ptr cinfo) {
  return reinterpret_cast<SFileSource*>(cinfo->src);
}

void InitSource(j_decompress_ptr cinfo) {
  SourceOf(cinfo)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  SFileSource* source = SourceOf(cinfo);
  int32_t count = source->file->ReadSome(source->buffer, kSourceBufferSize);
  if (count <= 0) {
    // The data has ended: an end-of-image marker lets the decoder finish
    // with what it has.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<size_t>(count);
  source->startOfFile = FALSE;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  SFileSource* source = SourceOf(cinfo);
  while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
    count -= static_cast<long>(source->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  source->pub.next_input_byte += count;
  source->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Called by the decoder before every step of its input; a file past the scan
// limit ends the decoding as libjpeg's own errors do.
void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
    (*cinfo->err->error_exit)(cinfo);
}

// Drives the decompressor into the image, top row first; false for a file
// that is no JPEG this engine reads. libjpeg's errors jump back here. Nothing in this
// frame needs a destructor, so the jump skips none.
bool Decode(jpeg_decompress_struct* cinfo, SJpegError* error, SFileSource* source,
            jpeg_progress_mgr* progress, CMessageManager* messages, CMemoryManager* memory, CImage* image) {
  if (setjmp(error->jump)) return false;
  jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
  progress->progress_monitor = LimitScans;
  cinfo->progress = progress;
  source->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  cinfo->src = &source->pub;

  jpeg_read_header(cinfo, TRUE);
  if (static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height == 0) return false;
  // A few bytes of header can announce any size, and the source ends a short
  // file with an end marker, so the size is never taken from the header
  // unchecked: larger pictures than any texture can hold are refused.
  if (cinfo->image_width > kMaxJpegSide || cinfo->image_height > kMaxJpegSide) return false;
  // Grey stays grey; everything else is delivered as RGB. Four-channel
  // (CMYK) data has no RGB form here and is refused.
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) return false;
  cinfo->out_color_space = cinfo->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;

  jpeg_start_decompress(cinfo);
  const int components = cinfo->output_components;
  const uint64_t rowBytes = static_cast<uint64_t>(cinfo->output_width) * static_cast<uint64_t>(components);
  if ((components != 1 && components != 3) || rowBytes * cinfo->output_height > INT32_MAX) return false;
  if (!image->Allocate(messages, memory, static_cast<int32_t>(cinfo->output_width),
                       static_cast<int32_t>(cinfo->output_height), 8 * components))
    return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW rows[kScanlinesPerRead];
    JDIMENSION wanted = cinfo->output_height - cinfo->output_scanline;
    if (wanted > kScanlinesPerRead) wanted = kScanlinesPerRead;
    for (JDIMENSION i = 0; i < wanted; ++i)
      rows[i] = image->GetPixels() + (cinfo->output_scanline + i) * rowBytes;
    if (jpeg_read_scanlines(cinfo, rows, wanted) == 0) return false;
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

// Drives the compressor over the image's rows, top row first in the image.
bool Encode(jpeg_compress_struct* cinfo, SJpegError* error, std::FILE* stream, const CImage* image) {
  if (setjmp(error->jump)) return false;
  jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
  jpeg_stdio_dest(cinfo, stream);
  const int components = image->GetBpp() / 8;
  cinfo->image_width = static_cast<JDIMENSION>(image->GetWidth());
  cinfo->image_height = static_cast<JDIMENSION>(image->GetHeight());
  cinfo->input_components = components;
  cinfo->in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, kQuality, FALSE);
  jpeg_start_compress(cinfo, TRUE);
  const size_t rowBytes = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(components);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image->GetPixels() + cinfo->next_scanline * rowBytes);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

bool LoadJPEG(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
              CImage& image) {
  if (!path) path = "";
  CFile file;
  if (!image_codec::OpenFile(file, messages, memory, files, path, CFile::kModeRead, false)) {
    image.Clear();
    return false;
  }
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  SJpegError error;
  InstallErrorManager(error);
  cinfo.err = &error.pub;
  SFileSource source;
  std::memset(&source, 0, sizeof(source));
  source.file = &file;
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof(progress));
  bool decoded;
  try {
    decoded = Decode(&cinfo, &error, &source, &progress, messages, memory, &image);
  } catch (...) {
    // Out of memory is fatal; the decompressor is given back on the way out.
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  jpeg_destroy_decompress(&cinfo);
  file.Close();
  if (!decoded) {
    image_codec::ReportBadFormat(messages, path);
    image.Clear();
    return false;
  }
  image.FlipVertical();
  return true;
}

bool SaveJPEG(CMessageManager* messages, CMemoryManager* memory, CFileManager*, const char* path,
              const CImage& image) {
  if (!path) path = "";
  // A copy holds the rows top row first, grey or 24-bit colour.
  CImage copy;
  bool ready = image.GetPixels() != nullptr && copy.CopyFrom(messages, memory, image);
  if (ready && copy.GetBpp() != 8 && copy.GetBpp() != 24) ready = copy.ConvertBpp(24);
  if (ready) ready = copy.FlipVertical();
  os::CAtomicFile file;
  std::string reason;
  if (!ready || !file.Open(os::NativePath(path), reason)) {
    if (messages) messages->Error("Failed to save %s", path);
    return false;
  }
  std::FILE* stream = file.Stream();
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  SJpegError error;
  InstallErrorManager(error);
  cinfo.err = &error.pub;
  const bool encoded = Encode(&cinfo, &error, stream, &copy);
  jpeg_destroy_compress(&cinfo);
  // A half-written picture is not left behind, and an older one stays.
  if (!encoded) file.MarkFailed();
  if (!file.Commit(reason)) {
    if (messages) messages->Error("Failed to save %s", path);
    return false;
  }
  return true;
}
