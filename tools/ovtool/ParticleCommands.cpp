// ovtool particles: turns a plain text description of a particle system into
// an OVPSF file and the surface file beside it, and "ovtool inspect" of OVPSF
// files, which the engine's own reader judges.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/resources/File.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/resources/Texture.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ParticleWriter.h"
#include "shared/base/Text.h"
#include "tools/ovtool/InputFiles.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/TextWords.h"
#include "tools/ovtool/ToolEngine.h"

namespace {

const char kUsage[] =
    "  ovtool particles from-text OUT.psf IN.txt\n"
    "                                     writes the particle system described in IN.txt, and\n"
    "                                     its surface as OUT.srf beside it\n";

// ---------------------------------------------------------------- the text description

// One description in the making: the surface, the header and the emitters
// with the line each block began on.
struct SDescription {
  // Starts zeroed and is filled with default values by CDescriptionReader::Read before the first
  // line is parsed.
  SSurface surface{};
  bool totalGiven = false;
  uint32_t total = 0;
  // Kept because total-capacity can only be judged once the emitters are known; CheckDescription
  // then still points at the right line.
  int totalLine = 0;
  std::vector<SEmitter> emitters;
  // Runs parallel to emitters: emitterLines[i] is the line on which the block of emitters[i]
  // began, so the two must grow together.
  std::vector<int> emitterLines;
};

// A fault on one line of the description.
struct SLineError {
  // 0 means the fault belongs to no single line; FromText then reports the file name alone.
  int line;
  std::string what;
};

bool ParseCount(const std::string& word, uint32_t& value) {
  // from_chars takes no leading blanks or plus sign, and no minus sign for an unsigned type. A
  // number too large for 32 bits sets ec, and the pointer test refuses trailing characters: "12x"
  // stops at the x, so it is not a count.
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool ParseSwitch(const std::string& word, bool& value) {
  // Case is ignored, and value is left as it was when the word is none of the eight accepted ones.
  const std::string w = ascii::ToLowerAscii(word);
  if (w == "yes" || w == "on" || w == "true" || w == "1") {
    value = true;
    return true;
  }
  if (w == "no" || w == "off" || w == "false" || w == "0") {
    value = false;
    return true;
  }
  return false;
}

// A blend factor by its short name ("src-alpha"), its OpenGL name
// ("GL_SRC_ALPHA") or its code (0 to 10).
bool ParseBlendFactor(const std::string& word, int32_t& code) {
  // The position in this table is the blend code, and the loop below uses the same index for
  // BlendFactorName, so the order must match the engine's codes: "src-alpha" sits at 4 and yields
  // 4.
  static const char* const kShort[BlendCodeCount_] = {"zero",
                                                      "one",
                                                      "dst-color",
                                                      "one-minus-dst-color",
                                                      "src-alpha",
                                                      "one-minus-src-alpha",
                                                      "dst-alpha",
                                                      "one-minus-dst-alpha",
                                                      "src-alpha-saturate",
                                                      "src-color",
                                                      "one-minus-src-color"};
  const std::string w = ascii::ToLowerAscii(word);
  for (int32_t i = 0; i < BlendCodeCount_; ++i) {
    if (w == kShort[i] || w == ascii::ToLowerAscii(BlendFactorName(i))) {
      code = i;
      return true;
    }
  }
  // Names are tried first, then a bare number. "5" gives the same code as "one-minus-src-alpha",
  // while "11" is refused because the codes end at 10.
  uint32_t number = 0;
  if (ParseCount(word, number) && number < static_cast<uint32_t>(BlendCodeCount_)) {
    code = static_cast<int32_t>(number);
    return true;
  }
  return false;
}

// Parses line by line and keeps track of whether it is inside an emitter block. Read strips
// comments, handles "emitter" and "end" itself and sends other keys to EmitterKey or SystemKey.
// The members are not reset when Read starts, so use a fresh reader for each description.
class CDescriptionReader {
 public:
  // Reads the whole text; false with the first fault.
  bool Read(std::istream& in, SDescription& out, SLineError& error) {
    // The description only overrides what it mentions; without "texture" or "blend" lines the
    // surface keeps these default values.
    CShaderManager::MakeDefaultSurface("empty", out.surface);
    std::string raw;
    int line = 0;
    // An alias of the member, not a copy: Once looks at m_inBlock to choose its list of keys, so
    // changes made here must reach it.
    bool& inBlock = m_inBlock;
    while (std::getline(in, raw)) {
      ++line;
      // A hash starts a comment wherever it stands, even within a texture name, so such a name
      // cannot contain one.
      const size_t hash = raw.find('#');
      std::string text = hash == std::string::npos ? raw : raw.substr(0, hash);
      const std::vector<std::string> words = SplitWords(text);
      if (words.empty()) continue;
      const std::string key = ascii::ToLowerAscii(words[0]);
      std::vector<std::string> values(words.begin() + 1, words.end());
      std::string what;
      if (key == "emitter") {
        if (inBlock)
          return Fail(error, line,
                      "\"emitter\" inside the block begun on line " + std::to_string(m_blockLine) +
                          "; close it with \"end\" first");
        if (!values.empty()) return Fail(error, line, "\"emitter\" takes no values");
        // Tested before the new emitter is added, so the list never grows past the limit.
        if (out.emitters.size() >= CParticleSystem::kMaxEmitters)
          return Fail(error, line, "a particle system holds at most 256 emitters");
        inBlock = true;
        m_blockLine = line;
        // Each block starts with no keys seen; the keys outside the blocks are remembered for the
        // whole text.
        m_seen.clear();
        // Keys missing from the block keep the values of the default emitter. EmitterKey writes to
        // the last emitter in the list, which is this one until the next block opens.
        out.emitters.push_back(CParticleSystem::DefaultEmitter());
        out.emitterLines.push_back(line);
        continue;
      }
      if (key == "end") {
        if (!inBlock) return Fail(error, line, "\"end\" without an \"emitter\" block");
        if (!values.empty()) return Fail(error, line, "\"end\" takes no values");
        inBlock = false;
        continue;
      }
      if (inBlock) {
        if (!EmitterKey(key, values, out.emitters.back(), what)) return Fail(error, line, what);
      } else {
        if (!SystemKey(key, values, text, line, out, what)) return Fail(error, line, what);
      }
    }
    // Points at the line that opened the block, since the end of the text says nothing about which
    // block was left open.
    if (inBlock) return Fail(error, m_blockLine, "the emitter block begun here has no \"end\"");
    return true;
  }

 private:
  static bool Fail(SLineError& error, int line, const std::string& what) {
    error.line = line;
    error.what = what;
    return false;
  }

  // A key may be given once per block (or once outside the blocks).
  bool Once(const std::string& key, std::string& what) {
    // The key is recorded before its values are checked. That does no harm, because a bad value
    // ends the whole read.
    std::vector<std::string>& seenKeys = m_inBlock ? m_seen : m_seenOutside;
    for (const std::string& seen : seenKeys) {
      if (seen == key) {
        what = "\"" + key + "\" is given twice";
        return false;
      }
    }
    seenKeys.push_back(key);
    return true;
  }

  // Fills out with exactly count numbers and needs room for that many. Conversion stops at the
  // first bad word, so out may be partly written when this returns false. The hint about the
  // number format is added only when the count was right, as for "speed 1,5", but not for "speed 1
  // 2".
  static bool Numbers(const std::string& key, const std::vector<std::string>& values, size_t count,
                      float* out, std::string& what) {
    bool ok = values.size() == count;
    for (size_t i = 0; ok && i < count; ++i) ok = ParseFloatWord(values[i], out[i]);
    if (!ok) {
      what = "\"" + key + "\" takes " +
             (count == 1 ? std::string("one number") : std::to_string(count) + " numbers");
      if (values.size() == count) what += " (finite, with '.' as the decimal point)";
    }
    return ok;
  }

  bool EmitterKey(const std::string& key, const std::vector<std::string>& values, SEmitter& e,
                  std::string& what) {
    // Scratch space for the longest keys, which take six numbers. The two helpers below copy from
    // it into the emitter only after the whole line has parsed.
    float v[6];
    const auto vector = [&](SVector3& target) {
      if (!Once(key, what) || !Numbers(key, values, 3, v, what)) return false;
      target = SVector3(v[0], v[1], v[2]);
      return true;
    };
    const auto number = [&](float& target) {
      if (!Once(key, what) || !Numbers(key, values, 1, v, what)) return false;
      target = v[0];
      return true;
    };
    if (key == "enabled") {
      if (!Once(key, what)) return false;
      if (values.size() != 1 || !ParseSwitch(values[0], e.enabled)) {
        what = "\"enabled\" takes yes or no";
        return false;
      }
      return true;
    }
    if (key == "on-time") return number(e.onTime);
    if (key == "off-time") return number(e.offTime);
    if (key == "position") return vector(e.position);
    if (key == "direction") return vector(e.direction);
    if (key == "direction-spread") return vector(e.directionSpread);
    if (key == "rate") return number(e.rate);
    if (key == "speed") return number(e.speed);
    if (key == "speed-spread") return number(e.speedSpread);
    if (key == "size") return number(e.size);
    if (key == "size-spread") return number(e.sizeSpread);
    if (key == "lifetime") return number(e.lifetime);
    if (key == "damping") return number(e.damping);
    if (key == "acceleration") return vector(e.acceleration);
    if (key == "attractor") {
      // Attractors may repeat, so they do not go through Once; this limit takes its place and
      // keeps the index below inside the array.
      if (e.attractorCount >= SEmitter::kMaxAttractors) {
        what = "an emitter holds at most four attractors";
        return false;
      }
      if (!Numbers(key, values, 6, v, what)) {
        // Replaces the general wording from Numbers with one that names the six values in order.
        what = "\"attractor\" takes 6 numbers: x y z strength linear quadratic";
        return false;
      }
      e.attractors[e.attractorCount++] = SAttractor{SVector3(v[0], v[1], v[2]), v[3], v[4], v[5]};
      return true;
    }
    // May be given several times, since each line sets one of the twelve colours; a later line for
    // the same index wins. Lines after "colours" can therefore adjust single steps of the ramp,
    // whereas a "colours" line after them overwrites them all.
    if (key == "colour" || key == "color") {
      uint32_t index = 0;
      bool ok = values.size() == 4 && ParseCount(values[0], index) && index < SEmitter::kColourCount;
      // Word 0 is the index, so words 1 to 3 land in v[0] to v[2].
      for (size_t i = 1; ok && i < 4; ++i) ok = ParseFloatWord(values[i], v[i - 1]);
      if (!ok) {
        what = "\"" + key + "\" takes an index from 0 (death) to 11 (birth) and 3 numbers: r g b";
        return false;
      }
      e.colours[index] = SVector3(v[0], v[1], v[2]);
      e.useColours = true;
      return true;
    }
    if (key == "colours" || key == "colors") {
      // Recorded under one spelling, so "colours" and "colors" in the same block count as the same
      // key given twice.
      if (!Once("colours", what)) return false;
      if (!Numbers(key, values, 6, v, what)) {
        what = "\"" + key + "\" takes 6 numbers: r g b at birth, r g b at death";
        return false;
      }
      // Colour 11 at birth down to colour 0 at death, in a straight line.
      for (int k = 0; k < SEmitter::kColourCount; ++k) {
        // t is 0 for colour 0 and 1 for colour 11. With red 1 at birth and 0 at death, colour 5
        // gets a red of 5/11, about 0.45.
        const float t = static_cast<float>(k) / 11.0f;
        e.colours[k] = SVector3(v[3] + (v[0] - v[3]) * t, v[4] + (v[1] - v[4]) * t, v[5] + (v[2] - v[5]) * t);
      }
      e.useColours = true;
      return true;
    }
    what = "unknown key \"" + key + "\" in an emitter block";
    return false;
  }

  bool SystemKey(const std::string& key, const std::vector<std::string>& values, const std::string& text,
                 int line, SDescription& out, std::string& what) {
    // The description covers one surface layer; the texture and blend keys both change layer 0.
    SSurfaceLayer& layer = out.surface.layers[0];
    if (key == "texture") {
      if (!Once(key, what)) return false;
      // The name is the rest of the line, which may hold blanks.
      std::string name = text.substr(text.find_first_not_of(" \t"));
      name = name.substr(std::strlen("texture"));
      const size_t start = name.find_first_not_of(" \t\r");
      const size_t end = name.find_last_not_of(" \t\r");
      name = start == std::string::npos ? std::string() : name.substr(start, end - start + 1);
      if (name.empty()) {
        what = "\"texture\" takes a file name below Data\\Textures\\";
        return false;
      }
      if (name.size() > 255) {
        what = "the texture name is longer than 255 bytes";
        return false;
      }
      // Clearing the field first leaves nothing of the default name behind a shorter new one.
      std::memset(layer.name, 0, sizeof(layer.name));
      std::memcpy(layer.name, name.data(), name.size());
      return true;
    }
    if (key == "blend") {
      if (!Once(key, what)) return false;
      if (values.size() == 1 && ascii::ToLowerAscii(values[0]) == "off") {
        // Switching blending off also zeroes both factors, so no stale codes are stored beside a
        // cleared flag.
        layer.flags &= ~SurfaceBlend_;
        layer.blendSrc = 0;
        layer.blendDst = 0;
        return true;
      }
      // Parsed into locals, so the layer changes only when both factors are good.
      int32_t source = 0;
      int32_t destination = 0;
      if (values.size() != 2 || !ParseBlendFactor(values[0], source) ||
          !ParseBlendFactor(values[1], destination)) {
        what =
            "\"blend\" takes \"off\" or two factors such as \"one one\" or \"src-alpha one-minus-src-alpha\"";
        return false;
      }
      layer.flags |= SurfaceBlend_;
      layer.blendSrc = source;
      layer.blendDst = destination;
      return true;
    }
    if (key == "total-capacity") {
      if (!Once(key, what)) return false;
      if (values.size() != 1 || !ParseCount(values[0], out.total)) {
        what = "\"total-capacity\" takes a whole number of particles";
        return false;
      }
      // Tells a given total of 0 from no total at all; without this flag CheckDescription and
      // FromText would leave the total out of account.
      out.totalGiven = true;
      out.totalLine = line;
      return true;
    }
    what = "unknown key \"" + key + "\" outside an emitter block";
    return false;
  }

  bool m_inBlock = false;
  int m_blockLine = 0;
  std::vector<std::string> m_seen;         // keys of the current block
  std::vector<std::string> m_seenOutside;  // keys outside the blocks
};

// What the engine would refuse in a description that reads well.
bool CheckDescription(const SDescription& d, SLineError& error) {
  if (d.emitters.empty()) {
    error = {0, "no emitter block"};
    return false;
  }
  // Summed in 64 bits, so many emitters near their own limit cannot overflow the sum before it is
  // compared.
  int64_t needed = 0;
  for (size_t i = 0; i < d.emitters.size(); ++i) {
    // A negative capacity marks a lifetime and rate the engine does not take. Lifetime 2 and rate
    // 50 come to about 110 particles, as 2 x 50 x 1.1.
    const int32_t capacity = CParticleSystem::CapacityOf(d.emitters[i].lifetime, d.emitters[i].rate);
    if (capacity < 0) {
      error = {d.emitterLines[i], "lifetime x rate x 1.1 must give 0 to 65536 particles for this emitter"};
      return false;
    }
    needed += capacity;
  }
  if (needed > CParticleSystem::kMaxParticles) {
    // The excess belongs to the emitters together, so the report uses the line of the last block.
    error = {d.emitterLines.back(), "the emitters need " + std::to_string(needed) +
                                        " particles; a particle system holds at most 65536"};
    return false;
  }
  // When the emitters need 330 particles, a total of 300 is refused here and 400 passes. Leaving
  // the key out skips both tests of the total.
  if (d.totalGiven && d.total < needed) {
    error = {d.totalLine, "total-capacity " + std::to_string(d.total) + " is below the " +
                              std::to_string(needed) + " particles the emitters need"};
    return false;
  }
  if (d.totalGiven && d.total > CParticleSystem::kMaxParticles) {
    error = {d.totalLine, "total-capacity is above 65536"};
    return false;
  }
  return true;
}

// "x.psf" gives "x.srf": the last three characters replaced, as the engine
// looks for it.
bool SurfacePathOf(const std::string& out, std::string& surface) {
  // Five characters demand at least one before the ending, so a bare ".psf" is refused. The match
  // ignores case but the new ending is lower case: FIRE.PSF gives FIRE.srf.
  if (out.size() < 5 || !ascii::EndsWithIgnoreCase(out, ".psf")) return false;
  surface = out.substr(0, out.size() - 3) + "srf";
  return true;
}

// Runs from checks to output: the output name, then the text, then the parsed description are
// tested before the writers are used, so a faulty description writes neither file.
int FromText(const char* outArgument, const char* inArgument) {
  std::string surfacePath;
  if (!SurfacePathOf(outArgument, surfacePath)) return ToolError(outArgument, "the output must end in .psf");
  std::string text, reason;
  if (!ReadInputText(inArgument, text, reason)) return ToolError(inArgument, reason.c_str());
  std::istringstream in(text);
  SDescription description;
  SLineError error{0, ""};
  CDescriptionReader reader;
  // CheckDescription runs only after a complete read, because it relies on closed blocks and on
  // the line numbers gathered with them.
  if (!reader.Read(in, description, error) || !CheckDescription(description, error)) {
    const std::string where =
        error.line > 0 ? std::string(inArgument) + ":" + std::to_string(error.line) : std::string(inArgument);
    return ToolError(where.c_str(), error.what.c_str());
  }
  if (in.bad()) return ToolError(inArgument, "could not be read");

  CParticleWriter particles;
  for (const SEmitter& e : description.emitters) particles.AddEmitter(e);
  // Set only on request; otherwise the total is left to the writer.
  if (description.totalGiven) particles.SetTotalCapacity(description.total);
  CSurfaceWriter surfaces;
  surfaces.Add(description.surface);
  std::string writeError;
  // The particle file goes first, and a failure there returns before the surface file is touched.
  if (!particles.WriteTo(outArgument, writeError)) return ToolError(outArgument, writeError.c_str());
  if (!surfaces.WriteTo(surfacePath, writeError)) return ToolError(surfacePath.c_str(), writeError.c_str());
  return 0;
}

int RunParticles(int argc, char** argv) {
  if (argc < 2) return ToolUsage("particles", "particles: missing command");
  if (std::strcmp(argv[1], "from-text") != 0)
    return ToolUsage("particles", (std::string("particles: unknown command \"") + argv[1] + "\"").c_str());
  if (argc != 4) return ToolUsage("particles", "particles from-text: expected OUT.psf and IN.txt");
  try {
    return FromText(argv[2], argv[3]);
  } catch (const SFatalErrorExceptionStruct& fatal) {
    // A fatal engine error is reported against the input text, not the output file.
    return ToolError(argv[3], fatal.message);
  }
}

// ---------------------------------------------------------------- the inspector

// Reads fields from the file's bytes as stored, saying where the file ends.
class CFieldReader {
 public:
  // Keeps a reference to the bytes, so the vector must outlive the reader and stay unchanged while
  // it is in use.
  explicit CFieldReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
  // The reading methods below do no checks of their own; call this with the full byte count before
  // a run of reads.
  bool Has(size_t count) const { return m_position + count <= m_bytes.size(); }
  uint32_t U32() {
    uint32_t v = 0;
    // Put together from the lowest byte up, whatever the byte order of the machine: the stored
    // bytes 01 02 00 00 give 513.
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(m_bytes[m_position + static_cast<size_t>(i)]) << (8 * i);
    m_position += 4;
    return v;
  }
  float Float() {
    const uint32_t bits = U32();
    float v;
    // Copies the bit pattern unchanged; a cast would convert the integer's value instead.
    std::memcpy(&v, &bits, sizeof(v));
    return v;
  }
  unsigned char Byte() { return m_bytes[m_position++]; }
  size_t Position() const { return m_position; }
  void Skip(size_t count) { m_position += count; }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_position = 0;
};

void PrintVector(const char* name, CFieldReader& r) {
  // Read one by one into variables because C++ does not fix the order in which function arguments
  // are evaluated; calls inside printf could swap x, y and z.
  const float x = r.Float();
  const float y = r.Float();
  const float z = r.Float();
  std::printf("  %-17s %g %g %g\n", name, static_cast<double>(x), static_cast<double>(y),
              static_cast<double>(z));
}

void PrintNumber(const char* name, CFieldReader& r) {
  std::printf("  %-17s %g\n", name, static_cast<double>(r.Float()));
}

// The fields as stored, as far as the file holds them.
void PrintStoredFields(const std::vector<unsigned char>& bytes) {
  CFieldReader r(bytes);
  std::printf("%-18s %zu bytes\n", "file", bytes.size());
  // Covers the reads down to the version, which take 4 + 5 + 3 + 4 = 16 bytes.
  if (!r.Has(CParticleSystem::kHeaderSize)) {
    std::printf("(the file ends inside the header)\n");
    return;
  }
  std::printf("%-18s %u\n", "size", r.U32());
  std::string magic;
  for (int i = 0; i < 5; ++i) {
    const unsigned char c = r.Byte();
    char text[8];
    // Unprintable bytes are shown as hex, so a damaged magic cannot upset the terminal.
    std::snprintf(text, sizeof(text), std::isprint(c) ? "%c" : "\\x%02X", c);
    magic += text;
  }
  std::printf("%-18s %s\n", "magic", magic.c_str());
  // These three bytes are passed over without being shown, which puts the version at offset 12.
  r.Skip(3);
  std::printf("%-18s %u\n", "version", r.U32());
  if (!r.Has(8)) {
    std::printf("(the file ends before the counts)\n");
    return;
  }
  const uint32_t emitters = r.U32();
  const uint32_t total = r.U32();
  std::printf("%-18s %u\n", "emitters", emitters);
  std::printf("%-18s %u\n", "total capacity", total);
  // The count comes from the file and may be far too large; the Has tests inside the loop stop it
  // where the bytes run out.
  for (uint32_t i = 0; i < emitters; ++i) {
    // The fixed part of an emitter: one byte for the switch plus 22 four-byte fields, from the on
    // time to the attractor count, makes 89. The prints below must keep the stored order, since
    // each one moves the reader on.
    if (!r.Has(89)) {
      std::printf("(the file ends inside emitter %u)\n", i);
      return;
    }
    std::printf("emitter %u\n", i);
    std::printf("  %-17s %s\n", "enabled", r.Byte() ? "yes" : "no");
    PrintNumber("on time", r);
    PrintNumber("off time", r);
    PrintVector("position", r);
    PrintVector("direction", r);
    PrintVector("direction spread", r);
    // Rate and lifetime are kept in variables because the particle count at the end of the emitter
    // is worked out from them.
    const float rate = r.Float();
    std::printf("  %-17s %g\n", "rate", static_cast<double>(rate));
    PrintNumber("speed", r);
    PrintNumber("speed spread", r);
    PrintNumber("size", r);
    PrintNumber("size spread", r);
    const float lifetime = r.Float();
    std::printf("  %-17s %g\n", "lifetime", static_cast<double>(lifetime));
    PrintNumber("damping", r);
    PrintVector("acceleration", r);
    const uint32_t attractors = r.U32();
    std::printf("  %-17s %u%s\n", "attractors", attractors,
                attractors > 4 ? " (an emitter holds at most 4)" : "");
    // Beyond this count the layout cannot be followed with any sense, so the listing ends here.
    if (attractors > 4) return;
    for (uint32_t a = 0; a < attractors; ++a) {
      // Six floats of four bytes for each attractor.
      if (!r.Has(24)) {
        std::printf("(the file ends inside emitter %u)\n", i);
        return;
      }
      const float x = r.Float(), y = r.Float(), z = r.Float();
      const float strength = r.Float(), linear = r.Float(), quadratic = r.Float();
      std::printf("    at %g %g %g  strength %g  linear %g  quadratic %g\n", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z), static_cast<double>(strength),
                  static_cast<double>(linear), static_cast<double>(quadratic));
    }
    // One byte for the colour switch and twelve colours of three floats: 1 + 12 x 3 x 4 = 145.
    if (!r.Has(145)) {
      std::printf("(the file ends inside emitter %u)\n", i);
      return;
    }
    std::printf("  %-17s %s\n", "colours", r.Byte() ? "yes" : "no (white)");
    for (int k = 0; k < SEmitter::kColourCount; ++k) {
      const float cr = r.Float(), cg = r.Float(), cb = r.Float();
      std::printf("    %2d%s %g %g %g\n", k,
                  k == 11  ? " birth"
                  : k == 0 ? " death"
                           : "      ",
                  static_cast<double>(cr), static_cast<double>(cg), static_cast<double>(cb));
    }
    // Uses the same calculation as CheckDescription, so the number shown is the one from-text
    // would count for this emitter.
    const int32_t capacity = CParticleSystem::CapacityOf(lifetime, rate);
    if (capacity < 0)
      std::printf("  %-17s (lifetime x rate x 1.1 gives no count the engine takes)\n", "particles");
    else
      std::printf("  %-17s %d\n", "particles", capacity);
  }
  if (r.Position() < bytes.size())
    std::printf("(%zu bytes follow the last emitter)\n", bytes.size() - r.Position());
}

// Prints the raw fields first and asks the engine second, so a file the engine refuses still shows
// what it holds up to the fault.
int InspectPsf(const char* argument) {
  std::vector<unsigned char> bytes;
  std::string reason;
  if (!ReadInputBytes(argument, bytes, reason)) return ToolError(argument, reason.c_str());
  PrintStoredFields(bytes);

  try {
    CToolEngine engine;
    if (!engine.Files()) return ToolError(argument, "no temporary folder for the engine's readers");
    const std::string path = CToolEngine::Absolute(argument);
    CNumberedTextureCalls calls;
    CShaderManager shaders;
    // The shader manager is given pointers to engine parts and to calls. Both are declared before
    // it and so are destroyed after it; keep that order.
    shaders.Initialise({engine.Messages(), engine.Memory(), engine.Files()}, nullptr, nullptr, &calls);
    CFile file;
    CParticleSystem system;
    bool loaded = false;
    try {
      engine.Files()->OpenFile(file, path.c_str(), CFileCore::kModeRead, true);
      // Remembers how many messages existed before the load, so that for an accepted file only
      // those from this load are printed as warnings.
      const int before = engine.Messages()->GetCount();
      // No sprite groups: the verdict is the reader's, and no texture is loaded.
      loaded = system.LoadFromFile(engine.Messages(), engine.Memory(), engine.Files(), nullptr, &shaders,
                                   nullptr, file, path.c_str());
      if (loaded) {
        engine.PrintErrorsAsWarnings(before);
      }
    } catch (const SFileErrorExceptionStruct& error) {
      // Turns a thrown file error into an engine message, so the refusal below finds its reason
      // through LastError whether the load threw or returned false. The "%s" keeps percent signs
      // in the text from being taken as formats.
      engine.Messages()->Error("%s", error.message);
    }
    if (!loaded) {
      shaders.Shutdown();
      return ToolError(argument, engine.LastError("refused").c_str());
    }
    const SSurfaceLayer& layer = system.GetSurface().layers[0];
    std::printf("surface            texture \"%s\", ", layer.name);
    if (layer.flags & SurfaceBlend_) {
      // A stored code may have no name, in which case a null pointer comes back; it must not reach
      // printf's %s.
      const char* source = BlendFactorName(layer.blendSrc);
      const char* destination = BlendFactorName(layer.blendDst);
      std::printf("blend %s %s\n", source ? source : "(unknown code)",
                  destination ? destination : "(unknown code)");
    } else {
      std::printf("no blending\n");
    }
    std::printf("accepted: %u emitters, %u particles\n", system.GetEmitterCount(), system.GetTotalCapacity());
    // The system was loaded through the shader manager, so it is reset while that manager is still
    // running. The layer reference above points into the system and is not used after this.
    system.Reset();
    shaders.Shutdown();
    return 0;
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(argument, fatal.message);
  }
}

const CSubcommand g_particles("particles", kUsage, RunParticles);
const CInspector g_psf("psf", InspectPsf);

}  // namespace
