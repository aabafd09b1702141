// ovtool model: turns Wavefront OBJ files into an OVMLF model and the surface
// file beside it (several OBJ files of one topology make a vertex-animated
// model, one frame each), and "ovtool inspect" of OVMLF files, which the
// engine's own reader judges.
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/resources/File.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SurfaceWriter.h"
#include "engine/scene/Model.h"
#include "engine/scene/ModelWriter.h"
#include "shared/base/LittleEndian.h"
#include "shared/base/Text.h"
#include "tools/ovtool/InputFiles.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/Subcommand.h"
#include "tools/ovtool/TextWords.h"
#include "tools/ovtool/ToolEngine.h"

namespace {

namespace fs = std::filesystem;

// Turns OBJ text into a model with its surface file, and shows what a stored model holds and
// whether the engine loads it. FromObj reads each input into an SObjMesh, builds the model from
// the first, and adds the positions of the others as further frames once their topology has proved
// equal. The order of the materials ties the two written files together, so texture names are
// collected in the same loop as the material ranges. InspectMlf prints the stored header before
// the engine's reader runs, then lists the textures from the surface file beside the model.
const char kUsage[] =
    "  ovtool model from-obj OUT.mlf IN.obj [IN2.obj ...] [--fps F]\n"
    "                                     writes the OBJ mesh as a model, and its materials as\n"
    "                                     OUT.srf beside it; several OBJ files of the same\n"
    "                                     topology make a vertex-animated model, one frame each,\n"
    "                                     playing at F frames a second (10 when not given)\n";

constexpr float kDefaultFramesPerSecond = 10.0f;

// ---------------------------------------------------------------- reading OBJ files

bool ParseIndex(const std::string& word, long long& value) {
  if (word.empty()) return false;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up, so "7a" is refused. from_chars takes a minus sign but neither
  // a plus sign nor leading white space.
  return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// The text after the first word of a line, without surrounding white space.
std::string Rest(const std::string& line, const std::string& keyword) {
  // The first match is the keyword itself, since callers pass the word that begins the line. White
  // space inside the remainder stays, so a material called "dark wood" keeps both words.
  size_t i = line.find(keyword);
  i = i == std::string::npos ? line.size() : i + keyword.size();
  size_t end = line.size();
  while (i < end && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return line.substr(i, end - i);
}

// The texture name as the engine looks it up below "Data\Textures\": what
// follows the last folder named Textures in the path, else the file name.
std::string EngineTextureName(const std::string& path) {
  // Both kinds of slash split the path and empty parts are dropped: "art/Textures/walls/brick.tga"
  // gives walls\brick.tga, and "maps/brick.tga" gives brick.tga.
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  size_t first = parts.empty() ? 0 : parts.size() - 1;
  // The last part is left out of the search, so a file that is itself called textures keeps its
  // name. A later match overwrites an earlier one, which makes the last such folder count. Writing
  // i + 1 < size also copes with an empty list, where size - 1 would wrap around.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (ascii::EqualsIgnoreCase(parts[i], "textures")) first = i + 1;
  }
  std::string name;
  for (size_t i = first; i < parts.size(); ++i) name += (name.empty() ? "" : "\\") + parts[i];
  return name;
}

// The file named by a map_Kd line: its options (each a word beginning with
// '-' and the values that follow it) come off the front.
std::string MapFileName(const std::string& rest) {
  // The largest number of values that may follow each option.
  static const std::map<std::string, int> kOptionValues = {
      {"-blendu", 1},  {"-blendv", 1}, {"-bm", 1}, {"-boost", 1}, {"-cc", 1}, {"-clamp", 1},
      {"-imfchan", 1}, {"-mm", 2},     {"-o", 3},  {"-s", 3},     {"-t", 3},  {"-texres", 1}};
  size_t i = 0;
  // Finds the next word at or after from. When nothing but white space is left, start ends up at
  // rest.size(), which callers test before they use the word.
  auto nextWord = [&](size_t from, size_t& start, size_t& end) {
    start = from;
    while (start < rest.size() && std::isspace(static_cast<unsigned char>(rest[start]))) ++start;
    end = start;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  };
  for (;;) {
    size_t start, end;
    nextWord(i, start, end);
    if (start >= rest.size() || rest[start] != '-') break;
    const auto option = kOptionValues.find(rest.substr(start, end - start));
    i = end;
    // An option outside the table takes no values with it; the word after it is examined afresh.
    if (option == kOptionValues.end()) continue;
    // Up to that many values; -o, -s and -t take one to three numbers.
    for (int v = 0; v < option->second; ++v) {
      size_t vs, ve;
      nextWord(i, vs, ve);
      if (vs >= rest.size()) break;
      const std::string value = rest.substr(vs, ve - vs);
      float number;
      const bool isValue = ParseFloatWord(value, number) || value == "on" || value == "off";
      // Stopping at the first word that is no value protects the file name: in "-s 2 brick.tga"
      // the option may have three values, but just the 2 is removed. i moves on only after a word
      // was accepted, so the refused one is still there for the next round.
      if (!isValue) break;
      i = ve;
    }
  }
  // The remainder is kept as one piece, so a file name with spaces in it stays whole.
  return Rest(rest.substr(i), "");
}

// The materials of an .mtl file: each name with its texture's engine name.
bool ReadMaterialLibrary(const fs::path& path, std::map<std::string, std::string>& textures) {
  std::string text, reason;
  // The reason is dropped, because ReadObj answers a false with a warning of its own and goes on
  // without the library.
  if (!ReadInputText(path.string(), text, reason)) return false;
  std::istringstream in(text);
  std::string line;
  std::string current;
  while (std::getline(in, line)) {
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    if (words[0] == "newmtl") {
      current = Rest(line, "newmtl");
      // A material has the texture "empty" until a map_Kd names one. A name that is already known,
      // perhaps from an earlier library, keeps its texture until another map_Kd replaces it.
      if (!textures.count(current)) textures[current] = "empty";
    } else if (words[0] == "map_Kd" && !current.empty()) {
      // A map_Kd line ahead of the first newmtl belongs to no material and is passed over.
      const std::string file = MapFileName(Rest(line, "map_Kd"));
      if (!file.empty()) textures[current] = EngineTextureName(file);
    }
  }
  return true;
}

// One OBJ file, triangulated, its faces grouped by material.
struct SObjMesh {
  // Positions and texture coordinates stay in file order, because the faces refer to them by their
  // place.
  std::vector<SVector3> positions;
  std::vector<SVector2> texCoords;
  // Per material in order of first use: its name and its triangles.
  std::vector<std::string> materialNames;
  // Runs parallel to materialNames: ReadObj extends both together, so one index means the same
  // material in each.
  std::vector<std::vector<SModelFace>> materialFaces;
  std::map<std::string, std::string> textures;  // material name -> texture
  bool usesNoTexCoord = false;                  // a corner without vt
  // Libraries that could not be read; FromObj prints them and carries on.
  std::vector<std::string> warnings;
};

// Turns one index of a face corner (1-based, or negative from the end) into
// a 0-based one; false when it points at nothing.
bool ResolveIndex(const std::string& word, size_t count, uint32_t& index) {
  long long value;
  if (!ParseIndex(word, value) || value == 0) return false;
  // With 8 entries read, "1" gives 0, while "8" and "-1" both give 7; "9" and "-9" fall outside
  // and are refused below.
  const long long resolved = value > 0 ? value - 1 : static_cast<long long>(count) + value;
  if (resolved < 0 || resolved >= static_cast<long long>(count)) return false;
  index = static_cast<uint32_t>(resolved);
  return true;
}

// Texture index of corners without vt, filled in once the file is read.
constexpr uint32_t kNoTexCoord = 0xFFFFFFFFu;

bool ReadObj(const std::string& argument, SObjMesh& mesh, std::string& error) {
  std::string text;
  if (!ReadInputText(argument, text, error)) return false;
  std::istringstream in(text);
  const fs::path folder = fs::path(argument).parent_path();
  // SIZE_MAX means that no material has been selected yet.
  size_t current = SIZE_MAX;  // material of the faces that follow
  // Finds the group of a material or opens a new one at the end. A material that is selected again
  // goes on filling its first group, so its faces end up in a single range of the model.
  auto selectMaterial = [&](const std::string& name) {
    for (size_t i = 0; i < mesh.materialNames.size(); ++i)
      if (mesh.materialNames[i] == name) return current = i;
    mesh.materialNames.push_back(name);
    mesh.materialFaces.emplace_back();
    return current = mesh.materialNames.size() - 1;
  };

  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& keyword = words[0];
    if (keyword == "v") {
      SVector3 p;
      // Words after the third number are ignored, so a fourth coordinate does no harm.
      if (words.size() < 4 || !ParseFloatWord(words[1], p.x) || !ParseFloatWord(words[2], p.y) ||
          !ParseFloatWord(words[3], p.z)) {
        error = where + "a position needs three numbers";
        return false;
      }
      mesh.positions.push_back(p);
    } else if (keyword == "vt") {
      SVector2 t;
      if (words.size() < 2 || !ParseFloatWord(words[1], t.x) ||
          (words.size() > 2 && !ParseFloatWord(words[2], t.y))) {
        error = where + "a texture coordinate needs one or two numbers";
        return false;
      }
      mesh.texCoords.push_back(t);
    } else if (keyword == "f") {
      if (words.size() < 4) {
        error = where + "a face needs at least three corners";
        return false;
      }
      std::vector<uint32_t> vertices, coordinates;
      for (size_t i = 1; i < words.size(); ++i) {
        const std::string& corner = words[i];
        // A corner is written v, v/t, v//n or v/t/n, and the part after a second slash is not
        // looked at. "5//2" has nothing between its slashes and so counts as a corner without a
        // texture coordinate.
        const size_t slash = corner.find('/');
        uint32_t v, t = kNoTexCoord;
        // The count passed is that of the positions read up to this line, so a negative index
        // counts back from the latest one and a face cannot refer to a position further down.
        // Without a slash, substr takes the whole word.
        if (!ResolveIndex(corner.substr(0, slash), mesh.positions.size(), v)) {
          error = where + "corner \"" + corner + "\" names no position read so far";
          return false;
        }
        if (slash != std::string::npos) {
          const size_t second = corner.find('/', slash + 1);
          const std::string tex =
              corner.substr(slash + 1, second == std::string::npos ? std::string::npos : second - slash - 1);
          if (!tex.empty() && !ResolveIndex(tex, mesh.texCoords.size(), t)) {
            error = where + "corner \"" + corner + "\" names no texture coordinate read so far";
            return false;
          }
        }
        // Tells BuildModel that it has to supply a substitute coordinate.
        if (t == kNoTexCoord) mesh.usesNoTexCoord = true;
        vertices.push_back(v);
        coordinates.push_back(t);
      }
      // Faces ahead of the first usemtl need a group as well; it is opened when such a face turns
      // up, so other files do not get an extra one.
      if (current == SIZE_MAX) selectMaterial("");
      // A polygon becomes a fan of triangles around its first corner.
      for (size_t k = 1; k + 1 < vertices.size(); ++k) {
        // A face of corners 0 1 2 3 gives the triangles 0 1 2 and 0 2 3; n corners give n - 2
        // triangles.
        mesh.materialFaces[current].push_back(
            SModelFace{{vertices[0], vertices[k], vertices[k + 1]},
                       {coordinates[0], coordinates[k], coordinates[k + 1]}});
      }
    } else if (keyword == "usemtl") {
      // The rest of the line is trimmed by the same function as for newmtl, so names with spaces
      // in them match between the two files.
      selectMaterial(Rest(line, "usemtl"));
    } else if (keyword == "mtllib") {
      for (size_t i = 1; i < words.size(); ++i) {
        // A line may name several libraries, each looked for relative to the OBJ file's folder and
        // not the current one.
        if (!ReadMaterialLibrary(folder / words[i], mesh.textures))
          mesh.warnings.push_back((folder / words[i]).string() +
                                  ": cannot be opened; its materials show \"empty\"");
      }
    }
    // Normals, groups, objects, smoothing and other statements do not reach the model.
  }
  if (in.bad()) {
    error = "could not be read";
    return false;
  }
  return true;
}

// Builds the model data of the first mesh; false with a reason.
bool BuildModel(const SObjMesh& mesh, SModelData& model, std::vector<std::string>& textures,
                std::string& error) {
  model.texCoords = mesh.texCoords;
  // The index that the substitute coordinate gets when it is added behind the real ones: with 12
  // coordinates read, that is 12. It must be taken before the push_back.
  const uint32_t missing = static_cast<uint32_t>(model.texCoords.size());
  if (mesh.usesNoTexCoord) model.texCoords.push_back(SVector2(0, 0));
  for (size_t m = 0; m < mesh.materialNames.size(); ++m) {
    // A material without faces gets neither a range nor a texture name, which keeps textures and
    // model.materials equally long and in the same order.
    if (mesh.materialFaces[m].empty()) continue;
    if (model.materials.size() == CModel::kMaxMaterials) {
      error = "more than 2048 materials";
      return false;
    }
    // The range starts at the number of faces stored so far, so it must be recorded before the
    // loop below adds this material's own. Materials of 4 and 6 faces get first 0 with count 4,
    // then first 4 with count 6.
    model.materials.push_back(
        {static_cast<uint32_t>(model.faces.size()), static_cast<uint32_t>(mesh.materialFaces[m].size())});
    // Each face is copied before its marker is replaced. The mesh keeps its faces as read, and
    // SameTopology later compares those with the faces of the other files.
    for (SModelFace face : mesh.materialFaces[m]) {
      for (uint32_t& t : face.texCoord)
        if (t == kNoTexCoord) t = missing;
      model.faces.push_back(face);
    }
    const auto texture = mesh.textures.find(mesh.materialNames[m]);
    textures.push_back(texture == mesh.textures.end() ? "empty" : texture->second);
  }
  if (model.faces.empty()) {
    error = "holds no faces";
    return false;
  }
  model.frames.push_back(mesh.positions);
  return true;
}

// A later file adds nothing but its positions to the model, so their number, the materials in
// their order and the faces must agree with the first file. The texture coordinates are taken from
// the first file and are not compared. what receives the reason in the words that FromObj puts
// into its error.
bool SameTopology(const SObjMesh& a, const SObjMesh& b, std::string& what) {
  if (a.positions.size() != b.positions.size()) {
    what = std::to_string(b.positions.size()) + " positions where the first file has " +
           std::to_string(a.positions.size());
    return false;
  }
  if (a.materialNames != b.materialNames || a.materialFaces.size() != b.materialFaces.size()) {
    what = "its materials differ from the first file's";
    return false;
  }
  for (size_t m = 0; m < a.materialFaces.size(); ++m) {
    const auto& fa = a.materialFaces[m];
    const auto& fb = b.materialFaces[m];
    // Groups of different length are settled here, before the loop, which would otherwise read
    // past the end of the shorter one.
    bool same = fa.size() == fb.size();
    for (size_t i = 0; same && i < fa.size(); ++i)
      same = std::memcmp(&fa[i], &fb[i], sizeof(SModelFace)) == 0;
    if (!same) {
      what = "its faces differ from the first file's";
      return false;
    }
  }
  return true;
}

int FromObj(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string out;
  bool fpsGiven = false;
  float fps = kDefaultFramesPerSecond;
  // argv[0] and argv[1] hold the subcommand and its command. The first word that does not belong
  // to --fps is the output, and the others are inputs in the order of their frames; --fps may
  // stand anywhere among them.
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--fps") {
      if (i + 1 >= argc) return ToolUsage("model", "--fps needs a number");
      // Written as a negated comparison, the test would turn away NaN as well, which fprintf-like
      // checks for 0 or less would let through.
      if (!ParseFloatWord(argv[i + 1], fps) || !(fps > 0.0f))
        return ToolUsage("model", "--fps needs a number above 0");
      fpsGiven = true;
      ++i;
    } else if (out.empty()) {
      out = word;
    } else {
      inputs.push_back(word);
    }
  }
  if (out.empty() || inputs.empty())
    return ToolUsage("model", "from-obj takes OUT.mlf and one or more OBJ files");
  // The surface file's name is made further down by exchanging the last three characters, which
  // depends on this ending.
  if (!ascii::EndsWithIgnoreCase(out, ".mlf"))
    return ToolError(out.c_str(), "the model's name must end in .mlf");
  if (fpsGiven && inputs.size() == 1)
    return ToolUsage("model", "--fps needs two or more OBJ files (one frame each)");

  // All inputs are read and compared before the first write, so an unusable OBJ file leaves
  // existing output as it was.
  std::vector<SObjMesh> meshes(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string error;
    if (!ReadObj(inputs[i], meshes[i], error)) return ToolError(inputs[i].c_str(), error.c_str());
    for (const std::string& warning : meshes[i].warnings)
      std::fprintf(stderr, "ovtool: warning: %s\n", warning.c_str());
  }

  SModelData model;
  std::vector<std::string> textures;
  std::string error;
  if (!BuildModel(meshes[0], model, textures, error)) return ToolError(inputs[0].c_str(), error.c_str());
  for (size_t i = 1; i < meshes.size(); ++i) {
    std::string what;
    if (!SameTopology(meshes[0], meshes[i], what))
      return ToolError(inputs[i].c_str(), ("not the same topology as " + inputs[0] + ": " + what).c_str());
    model.frames.push_back(meshes[i].positions);
  }
  if (meshes.size() > 1) {
    // A single file leaves the animation fields as SModelData sets them; the default rate comes
    // into play just for several files without --fps.
    model.animated = true;
    model.framesPerSecond = fps;
  }

  // One texture is added for each material of the model, in the same order. Two materials that
  // share a texture add it twice, because the place in the list is what links a surface to its
  // material.
  CSurfaceWriter surfaces;
  for (const std::string& texture : textures)
    if (!surfaces.AddTexture(texture))
      return ToolError(inputs[0].c_str(), ("texture name longer than 255 bytes: " + texture).c_str());
  // Cuts off the three letters and keeps the dot: "ship.mlf" gives "ship.srf".
  const std::string srf = out.substr(0, out.size() - 3) + "srf";
  if (!CModelWriter::WriteTo(model, out, error)) return ToolError(out.c_str(), error.c_str());
  if (!surfaces.WriteTo(srf, error)) return ToolError(srf.c_str(), error.c_str());
  std::printf("%s: %zu faces, %zu vertices, %zu materials, %zu frames\n", out.c_str(), model.faces.size(),
              model.frames[0].size(), model.materials.size(), model.frames.size());
  return 0;
}

int RunModel(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "from-obj") == 0) return FromObj(argc, argv);
  return ToolUsage("model", argc < 2 ? "model needs a command" : "unknown model command");
}

// ---------------------------------------------------------------- inspecting OVMLF files

uint32_t U32At(const std::vector<unsigned char>& b, size_t at) {
  // Does not look at the size itself; the caller has to make sure that four bytes are there from
  // at onward.
  return le::GetU32(b.data() + at);
}

// The header and counts as stored, whether or not the engine takes them.
void PrintStoredFields(const std::vector<unsigned char>& bytes) {
  // The header is the file size at 0, the magic at 4 to 8, the version at 9 and the flags at 13,
  // which end at byte 17.
  if (bytes.size() < 17) {
    std::printf("(the file ends inside the 17-byte header: %zu bytes)\n", bytes.size());
    return;
  }
  const uint32_t size = U32At(bytes, 0);
  // The text put together in this call is a temporary that lives until the whole printf statement
  // is done, so its c_str() stays valid for the printing.
  std::printf(
      "%-18s %u%s\n", "file size", size,
      size == bytes.size() ? "" : (" (the file has " + std::to_string(bytes.size()) + " bytes)").c_str());
  std::string magic;
  for (int i = 4; i < 9; ++i) magic += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : '?';
  std::printf("%-18s %s\n", "magic", magic.c_str());
  std::printf("%-18s %u\n", "version", U32At(bytes, 9));
  const uint32_t flags = U32At(bytes, 13);
  std::printf("%-18s 0x%08x (%s)\n", "flags", flags,
              (flags & CModel::kAnimatedFlag) ? "vertex-animated" : "static");
  const bool animated = (flags & CModel::kAnimatedFlag) != 0;
  // Four counts of 4 bytes follow the header, up to byte 33. An animated model has three more
  // fields, up to byte 45.
  if (bytes.size() < (animated ? 45u : 33u)) {
    std::printf("(the file ends inside the counts)\n");
    return;
  }
  std::printf("%-18s %u\n", "faces", U32At(bytes, 17));
  std::printf("%-18s %u per frame\n", "vertices", U32At(bytes, 21));
  std::printf("%-18s %u\n", "materials", U32At(bytes, 25));
  std::printf("%-18s %u\n", "texture coords", U32At(bytes, 29));
  if (animated) {
    std::printf("%-18s %u\n", "extra records", U32At(bytes, 33));
    // The rate is stored as the bits of a float, so they are reinterpreted and not converted:
    // 0x41200000 prints as 10.
    std::printf("%-18s %u at %g per second\n", "frames", U32At(bytes, 37),
                static_cast<double>(std::bit_cast<float>(U32At(bytes, 41))));
  } else {
    std::printf("%-18s 1\n", "frames");
  }
}

int InspectMlf(const char* argument) {
  std::vector<unsigned char> bytes;
  std::string reason;
  if (!ReadInputBytes(argument, bytes, reason)) return ToolError(argument, reason.c_str());
  // Printed before the engine sees the file, so the fields are there to explain a refusal.
  PrintStoredFields(bytes);

  try {
    CToolEngine engine;
    // Files() is null when the engine has no folder to work in, so it must be tested before
    // OpenFile is called on it below.
    if (!engine.Files()) return ToolError(argument, "no temporary folder for the engine's readers");
    const std::string path = CToolEngine::Absolute(argument);
    const std::string name = fs::path(path).filename().string();
    CModel model;
    bool loaded = false;
    {
      // Lives in a block of its own, so the file object is gone before the verdict is given and
      // the surface file is read.
      CFile file;
      try {
        engine.Files()->OpenFile(file, path.c_str(), CFileCore::kModeRead, true);
        // Without a shader manager: the verdict on the model file is the reader's.
        loaded = model.LoadFrom(engine.Messages(), engine.Memory(), engine.Files(), nullptr, nullptr, nullptr,
                                file, name.c_str(), nullptr);
      } catch (const SFileErrorExceptionStruct& error) {
        // Put into the message log, so that a failure to open or read the file ends in the same
        // refusal below as a model the reader turns down.
        engine.Messages()->Error("%s", error.message);
      }
    }
    if (!loaded) return ToolError(argument, engine.LastError("refused").c_str());

    // The materials' textures from the surface file beside the model.
    CNumberedTextureCalls calls;
    CShaderManager shaders;
    shaders.Initialise({engine.Messages(), engine.Memory(), engine.Files()}, nullptr, nullptr, &calls);
    // The inspector is registered for mlf, so the last three characters of the path are its
    // extension.
    const std::string srf = path.substr(0, path.size() - 3) + "srf";
    std::vector<SSurface> surfaces(model.GetMaterialCount());
    // Remembers how many messages there were, so that those from reading the surface file can be
    // printed as warnings. They do not change the verdict on the model, which has been loaded by
    // now.
    const int before = engine.Messages()->GetCount();
    shaders.LoadSurfaces(srf.c_str(), static_cast<int>(surfaces.size()), surfaces.data());
    engine.PrintErrorsAsWarnings(before);
    for (uint32_t i = 0; i < model.GetMaterialCount(); ++i) {
      const SMaterialRange& range = model.GetMaterialRanges()[i];
      // The last face is first + count - 1: first 4 with count 6 prints 4 to 9. For an empty range
      // nothing is subtracted, since 0 + 0 - 1 would wrap around to a huge number.
      std::printf("material %-9u faces %u to %u, texture \"%s\"\n", i, range.first,
                  range.first + range.count - (range.count ? 1 : 0), surfaces[i].layers[0].name);
    }
    std::printf("accepted: %u faces, %u vertices, %u materials, %u frames\n", model.GetFaceCount(),
                model.GetVertexCount(), model.GetMaterialCount(), model.GetFrameCount());
    // The model and the shader manager give up what they hold here, while the engine whose
    // managers they were given still exists.
    model.Reset();
    shaders.Shutdown();
    return 0;
  } catch (const SFatalErrorExceptionStruct& fatal) {
    return ToolError(argument, fatal.message);
  }
}

const CSubcommand g_model("model", kUsage, RunModel);
const CInspector g_mlf("mlf", InspectMlf);

}  // namespace
