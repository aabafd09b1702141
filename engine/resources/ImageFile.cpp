// Choosing an image writer by extension, and what the codecs share.
#include <cctype>
#include <cstring>

#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/Image.h"
#include "engine/resources/ImageCodec.h"
#include "shared/base/Text.h"

namespace image_codec {

bool OpenFile(CFile& file, CMessageManager* messages, CMemoryManager* memory, CFileManager* files,
              const char* path, int mode, bool throwOnError) {
  // The file manager works with the managers it got from Initialise; messages and memory serve
  // only the direct open below.
  if (files) return files->OpenFile(file, path, mode, throwOnError);
  return file.Open(messages, memory, path, mode, throwOnError);
}

void ReportBadFormat(CMessageManager* messages, const char* path) {
  if (messages) messages->Error("Incorrect %s file format", path ? path : "");
}

}  // namespace image_codec

namespace {

// True when the last three characters of path are extension, ignoring case.
bool EndsWith(const char* path, size_t length, const char* extension) {
  // Needs a length of at least 3, or the view would start before path; the caller tests for 4
  // first. No dot is looked for.
  return ascii::EqualsIgnoreCase(std::string_view(path + length - 3, 3), extension);
}

}  // namespace

bool SaveImageFile(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, const char* path,
                   const CImage& image) {
  const size_t length = path ? std::strlen(path) : 0;
  // A null path has length 0 and lands here too; SaveOVIGF turns it into an empty name.
  if (length < 4 || EndsWith(path, length, "igf")) return SaveOVIGF(messages, memory, files, path, image);
  if (EndsWith(path, length, "tga")) return SaveTGA(messages, memory, files, path, image);
  if (EndsWith(path, length, "jpg")) return SaveJPEG(messages, memory, files, path, image);
  // A name such as photo.jpeg ends here, since its last three characters are peg.
  return true;
}
