// ovtool image: converts pictures between the engine's image formats with the
// engine's own codecs, and "ovtool inspect" of OVIGF files. A file the player
// would refuse is refused here with the player's own message.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/resources/Image.h"
#include "os/InputFile.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Text.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/ToolEngine.h"

namespace {

// Converts a picture by loading it into a CImage with the codec chosen by the input's extension
// and saving that image under the second name. The inspectors load a picture the same way but
// print its size and depth. Each run creates its own CToolEngine, which supplies the managers the
// codecs take and the text of the last error. For igf files the stored header is printed first,
// straight from the file, so it can be seen even when the engine refuses the picture.
const char kUsage[] =
    "  ovtool image convert IN OUT        converts between .igf, .tga and .jpg (by extension)\n";

enum class EKind { None, Igf, Tga, Jpg };

// The kind of image a path names, by its last three characters as the engine
// chooses, but only after a dot.
EKind KindOf(const char* path) {
  const size_t length = std::strlen(path);
  // The length test keeps the two index calculations in range. "a.jpeg" is not recognised, because
  // the character four from its end is no dot.
  if (length < 4 || path[length - 4] != '.') return EKind::None;
  const std::string extension = ascii::ToLowerAscii(path + length - 3);
  if (extension == "igf") return EKind::Igf;
  if (extension == "tga") return EKind::Tga;
  if (extension == "jpg") return EKind::Jpg;
  return EKind::None;
}

bool LoadByKind(CToolEngine& engine, EKind kind, const char* path, CImage& image) {
  // Jpg is what remains when the other two do not match, so a caller has to rule out None
  // beforehand, as Convert does.
  auto* load = kind == EKind::Igf ? LoadOVIGF : kind == EKind::Tga ? LoadTGA : LoadJPEG;
  return load(engine.Messages(), engine.Memory(), engine.Files(), path, image);
}

int Convert(const char* inArgument, const char* outArgument) {
  const EKind inKind = KindOf(inArgument);
  if (inKind == EKind::None) return ToolError(inArgument, "not an image this tool reads (.igf, .tga, .jpg)");
  // The output name is checked before the engine starts, so a wrong extension is reported without
  // reading the input.
  if (KindOf(outArgument) == EKind::None)
    return ToolError(outArgument, "not an image this tool writes (.igf, .tga, .jpg)");
  CToolEngine engine;
  // The codecs get absolute paths, while the error messages keep the names as they were typed.
  const std::string in = CToolEngine::Absolute(inArgument);
  const std::string out = CToolEngine::Absolute(outArgument);
  CImage image;
  if (!LoadByKind(engine, inKind, in.c_str(), image))
    return ToolError(inArgument, engine.LastError("refused").c_str());
  // The output kind is not passed on, so the name is all that SaveImageFile has to choose the
  // format by.
  if (!SaveImageFile(engine.Messages(), engine.Memory(), engine.Files(), out.c_str(), image))
    return ToolError(outArgument, engine.LastError("could not be written").c_str());
  return 0;
}

int RunImage(int argc, char** argv) {
  if (argc < 2) return ToolUsage("image", "image: missing command");
  if (std::strcmp(argv[1], "convert") != 0)
    return ToolUsage("image", (std::string("image: unknown command \"") + argv[1] + "\"").c_str());
  if (argc != 4) return ToolUsage("image", "image convert: expected IN and OUT");
  // A fatal engine error arrives as an exception and not as a false result. It is reported against
  // the input file, even when it was thrown during the save.
  try {
    return Convert(argv[2], argv[3]);
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(argv[2], fatal.message);
  }
}

// The engine's verdict on a picture, as the texture loader reads it.
int InspectPicture(const char* argument,
                   bool (*load)(CMessageManager*, CMemoryManager*, CFileManager*, const char*, CImage&)) {
  CToolEngine engine;
  const std::string path = CToolEngine::Absolute(argument);
  CImage image;
  if (!load(engine.Messages(), engine.Memory(), engine.Files(), path.c_str(), image))
    return ToolError(argument, engine.LastError("refused").c_str());
  std::printf("accepted: %d x %d, %d bits per pixel\n", image.GetWidth(), image.GetHeight(), image.GetBpp());
  return 0;
}
// "ovtool inspect FILE.igf": the header fields as stored, then the engine's verdict.
int InspectIgf(const char* argument) {
  // The magic takes bytes 4 to 8 and the 4-byte fields start at 0, 9, 13, 17 and 21, so the last
  // one ends at byte 25.
  unsigned char header[25];
  size_t got = 0;
  // Stays -1 when the file cannot be opened or measured. The stored fields are then skipped, and
  // the engine's verdict at the end gives the result.
  long fileSize = -1;
  if (std::FILE* f = os::OpenInputFile(argument)) {
    got = std::fread(header, 1, sizeof(header), f);
    if (std::fseek(f, 0, SEEK_END) == 0) fileSize = std::ftell(f);
    std::fclose(f);
  }
  auto field = [&](const char* name, size_t offset) {
    // A field is decoded when all four of its bytes were read: with 15 bytes, version at 9 is
    // shown, but width at 13 needs 17 and is reported as cut off.
    if (got < offset + 4) {
      std::printf("%-10s (the file ends before it)\n", name);
      return;
    }
    const uint32_t v = le::GetU32(header + offset);
    // Shown as signed, so stored bytes of FF FF FF FF appear as -1.
    std::printf("%-10s %d\n", name, static_cast<int32_t>(v));
  };
  if (fileSize >= 0) {
    std::printf("%-10s %ld bytes\n", "file", fileSize);
    field("size", 0);
    if (got >= 9) {
      std::string magic;
      for (size_t i = 4; i < 9; ++i) {
        char text[8];
        const unsigned char c = header[i];
        // A byte that cannot be printed becomes \x and two hex digits, so a wrong magic can still
        // be read; the longest result, four characters and the terminator, fits in text.
        std::snprintf(text, sizeof(text), std::isprint(c) ? "%c" : "\\x%02X", c);
        magic += text;
      }
      std::printf("%-10s %s\n", "magic", magic.c_str());
    } else {
      std::printf("%-10s (the file ends before it)\n", "magic");
    }
    field("version", 9);
    field("width", 13);
    field("height", 17);
    field("bpp", 21);
  }
  return InspectPicture(argument, LoadOVIGF);
}

int InspectJpeg(const char* argument) {
  return InspectPicture(argument, LoadJPEG);
}
int InspectTga(const char* argument) {
  return InspectPicture(argument, LoadTGA);
}

const CSubcommand g_image("image", kUsage, RunImage);
const CInspector g_igf("igf", InspectIgf);
const CInspector g_jpg("jpg", InspectJpeg);
const CInspector g_tga("tga", InspectTga);

}  // namespace
