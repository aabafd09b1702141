// "ovtool inspect FILE.srf": the header fields and every surface with its two
// layer records as stored, then the engine's verdict from its own reader, and
// the layers that the engine's fixed corrections change.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/Surface.h"
#include "tools/ovtool/InputFiles.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/ToolEngine.h"

namespace {

// The 17 bytes are the size (4), the magic (5), the version (4) and the surface count (4), in the
// order InspectSrf reads them.
constexpr size_t kHeaderSize = 17;
// The smallest surface: its layer count and two layers with empty names.
constexpr size_t kSmallestSurface = 4 + 2 * (4 + 1 + 6 * 4);

// Reads little-endian fields and names from the file's bytes, and says where
// the file ends before a field.
class CReader {
 public:
  // Keeps a reference, not a copy, so the vector must outlive the reader and keep its contents
  // unchanged meanwhile.
  explicit CReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
  // Leaves both the position and value untouched on failure. The bytes 01 02 00 00 give 0x0201,
  // that is 513, whatever the byte order of the machine.
  bool Int(int32_t& value) {
    if (Left() < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_bytes[m_at + static_cast<size_t>(i)]) << (8 * i);
    m_at += 4;
    value = static_cast<int32_t>(v);
    return true;
  }
  bool Skip(size_t count) {
    if (Left() < count) return false;
    m_at += count;
    return true;
  }
  // Cannot wrap below zero, because m_at only advances after a check that the bytes are there.
  size_t Left() const { return m_bytes.size() - m_at; }
  // A name is one length byte and then that many characters without a terminator, so at most 255.
  // The length is checked before anything is consumed; a length of 0 gives an empty name.
  bool Name(std::string& name) {
    if (Left() < 1) return false;
    const size_t length = m_bytes[m_at];
    if (Left() - 1 < length) return false;
    name.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at + 1), length);
    m_at += 1 + length;
    return true;
  }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_at = 0;
};

// Quotes and unprintable bytes become escapes such as \x0A, so a damaged name cannot break the
// quoted output. The cast matters because isprint is undefined for negative char values.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    char piece[8];
    std::snprintf(piece, sizeof(piece), (std::isprint(c) && c != '"') ? "%c" : "\\x%02X", c);
    out += piece;
  }
  return out;
}

// Lists the set bits from the lowest up: 0x3 gives "mipmaps, blend", 0x21 gives "mipmaps, unknown
// bits" and 0 gives "none".
std::string FlagNames(int32_t flags) {
  static const char* const kNames[] = {"mipmaps", "blend", "to 8 bits", "to 24 bits", "to 32 bits"};
  std::string out;
  for (int bit = 0; bit < 5; ++bit) {
    if (!(flags & (1 << bit))) continue;
    out += out.empty() ? "" : ", ";
    out += kNames[bit];
  }
  if (flags & ~0x1F) out += out.empty() ? "unknown bits" : ", unknown bits";
  return out.empty() ? "none" : out;
}

std::string BlendName(int32_t code) {
  const char* name = BlendFactorName(code);
  return name ? std::string(name) : "code " + std::to_string(code) + " (not a blend factor)";
}

// The layer's fields under a title; nested titles are indented under their surface.
void PrintLayer(const char* title, const SSurfaceLayer& layer, bool nested = true) {
  std::printf("%s%s\n", nested ? "  " : "", title);
  std::printf("    %-11s 0x%X (%s)\n", "flags", static_cast<uint32_t>(layer.flags),
              FlagNames(layer.flags).c_str());
  std::printf("    %-11s \"%s\"\n", "name", Printable(layer.name).c_str());
  std::printf("    %-11s %d\n", "frames", layer.frameCount);
  std::printf("    %-11s %d ms\n", "frame time", layer.frameTime);
  std::printf("    %-11s %d (%s)\n", "wrap", layer.wrap,
              layer.wrap == 0 ? "clamp" : (layer.wrap == 1 ? "repeat" : "not a wrap code: clamps"));
  std::printf("    %-11s %d (%s)\n", "texEnv", layer.texEnv,
              layer.texEnv == 0 ? "modulate" : "left unchanged");
  std::printf("    %-11s %s, %s\n", "blend", BlendName(layer.blendSrc).c_str(),
              BlendName(layer.blendDst).c_str());
}

// Compares field by field, and names only up to their terminator, so padding and bytes behind the
// name cannot count as a difference.
bool SameLayer(const SSurfaceLayer& a, const SSurfaceLayer& b) {
  return a.flags == b.flags && std::strcmp(a.name, b.name) == 0 && a.frameCount == b.frameCount &&
         a.frameTime == b.frameTime && a.wrap == b.wrap && a.texEnv == b.texEnv && a.blendSrc == b.blendSrc &&
         a.blendDst == b.blendDst;
}

// One layer record read from the bytes; false where the file ends.
bool ReadLayer(CReader& reader, SSurfaceLayer& layer) {
  // Zeroing first supplies the terminator that the memcpy of the name leaves out, and keeps fields
  // at zero when the file ends early.
  std::memset(&layer, 0, sizeof(layer));
  std::string name;
  if (!reader.Int(layer.flags) || !reader.Name(name)) return false;
  std::memcpy(layer.name, name.data(), name.size());
  // The list is in file order, so rearranging it would put values into the wrong fields.
  for (int32_t* field :
       {&layer.frameCount, &layer.frameTime, &layer.wrap, &layer.texEnv, &layer.blendSrc, &layer.blendDst})
    if (!reader.Int(*field)) return false;
  return true;
}

// Prints the raw contents before asking the engine, so a file that the engine refuses still shows
// how far it could be read. Returns 0 only when the engine accepts it.
int InspectSrf(const char* argument) {
  std::vector<unsigned char> bytes;
  std::string reason;
  if (!ReadInputBytes(argument, bytes, reason)) return ToolError(argument, reason.c_str());

  CReader reader(bytes);
  int32_t size = 0, version = 0, count = 0;
  std::printf("%-10s %zu bytes\n", "file", bytes.size());
  const auto field = [&reader](const char* name, int32_t& value) {
    if (!reader.Int(value)) {
      std::printf("%-10s (the file ends before it)\n", name);
      return false;
    }
    std::printf("%-10s %d\n", name, value);
    return true;
  };
  bool hasHeader = field("size", size);
  // The skip proves that the five bytes at offset 4 exist before they are printed straight from
  // the buffer.
  if (hasHeader && !reader.Skip(5)) {
    std::printf("%-10s (the file ends before it)\n", "magic");
    hasHeader = false;
  } else if (hasHeader) {
    std::printf("%-10s %s\n", "magic",
                Printable(std::string(reinterpret_cast<const char*>(bytes.data() + 4), 5)).c_str());
  }
  // Short-circuiting stops at the first missing field, so one cut is reported once and count is
  // used only after it was read.
  hasHeader = hasHeader && field("version", version) && field("surfaces", count);

  // The surfaces as stored, as far as the file holds them.
  std::vector<SSurface> stored;
  // The count is the file's own claim: a negative one gives no pass, and one too large ends at the
  // break when the bytes run out.
  for (int32_t i = 0; hasHeader && i < count; ++i) {
    SSurface surface;
    std::memset(&surface, 0, sizeof(surface));
    if (!reader.Int(surface.layerCount)) {
      std::printf("surface %d: (the file ends before it)\n", i);
      break;
    }
    std::printf("surface %d: %d layer%s\n", i, surface.layerCount, surface.layerCount == 1 ? "" : "s");
    bool complete = true;
    // Both layer records are read whatever layerCount says, since the file stores two per surface.
    // With a count of 1, layer 1 is still printed, marked as unused.
    for (int l = 0; l < 2 && complete; ++l) {
      complete = ReadLayer(reader, surface.layers[l]);
      const std::string title = "layer " + std::to_string(l) + (l >= surface.layerCount ? " (unused)" : "");
      if (complete)
        PrintLayer(title.c_str(), surface.layers[l]);
      else
        std::printf("  %s: (the file ends inside it)\n", title.c_str());
    }
    if (!complete) break;
    stored.push_back(surface);
  }
  // Left-over bytes are reported only when every announced surface was read; after an early stop
  // they would belong to a broken record.
  if (hasHeader && reader.Left() > 0 && static_cast<int32_t>(stored.size()) == count)
    std::printf("%zu bytes behind the last surface\n", reader.Left());

  // The engine's verdict: its reader on the same file, asked for every
  // surface that the file can hold.
  CToolEngine engine;
  const std::string path = CToolEngine::Absolute(argument);
  // Limits the request by the file's size, so a huge count cannot cause a huge allocation. The
  // extra 1 asks for one surface more than fits, leaving the engine to meet the shortage itself:
  // 141 bytes hold (141 - 17) / 62 = 2 surfaces, so a count of 1000000 becomes 3.
  const size_t room = bytes.size() > kHeaderSize ? (bytes.size() - kHeaderSize) / kSmallestSurface + 1 : 0;
  const int required = count < 0 ? 0 : static_cast<int>(static_cast<size_t>(count) < room ? count : room);
  // One spare element keeps data() pointing at real storage when required is 0.
  std::vector<SSurface> loaded(static_cast<size_t>(required) + 1);
  bool accepted = false;
  try {
    CShaderManager shaders;
    shaders.Initialise({engine.Messages(), engine.Memory(), engine.Files()}, nullptr, nullptr);
    accepted = shaders.LoadSurfaces(path.c_str(), required, loaded.data());
    shaders.Shutdown();
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(argument, fatal.message);
  }
  if (!accepted) return ToolError(argument, engine.LastError("refused").c_str());

  // Index i means the same surface in both lists, as stored holds complete surfaces in file order.
  // The two limits keep it inside each.
  for (size_t i = 0; i < stored.size() && i < static_cast<size_t>(required); ++i) {
    for (int l = 0; l < 2; ++l) {
      if (SameLayer(stored[i].layers[l], loaded[i].layers[l])) continue;
      const std::string title =
          "surface " + std::to_string(i) + " layer " + std::to_string(l) + " as the engine corrects it:";
      PrintLayer(title.c_str(), loaded[i].layers[l], false);
    }
  }
  std::printf("accepted: %d surface%s\n", required, required == 1 ? "" : "s");
  return 0;
}

// Constructing this object hands InspectSrf over under the name "srf"; nothing else here calls it.
const CInspector g_srf("srf", InspectSrf);

}  // namespace
