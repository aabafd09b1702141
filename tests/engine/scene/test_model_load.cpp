// Reading model files: what a good file gives, every kind of bad file ending
// as the cube copy with its error line, copies, the internal cube and the
// model table's limit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/Exceptions.h"
#include "shared/base/LittleEndian.h"
#include "tests/engine/scene/ModelFixture.h"

namespace {

using namespace model_test;

// Builds model files in memory, hands them to Start as pack entries, loads them into a slot of the
// model manager and reads back arrays, names, error lines and shader use. The valid data comes
// from Square or Animated, and a damaged file is such data with one thing changed, either in the
// structure before writing or at a byte offset afterwards, so that a refusal can be laid to that
// change. Start precedes each load, because it takes the entries the load will look for. The
// refused files share one parameterised body, which expects the cube's copy and checks the first
// error line.
constexpr const char* kCubeCopy = "Copy of \"Internal model - Cube\" model";

// Overwrites four bytes in place, so the file keeps its length and later offsets stay valid.
void PutU32(std::string& bytes, size_t offset, uint32_t value) {
  le::SetU32(bytes, offset, value);
}
// The size field is the first four bytes and counts the whole file, itself included. Call this
// after the last change of length: a stale size is a reason for refusal in itself and would hide
// the damage a case is meant to show.
void FixSize(std::string& bytes) {
  PutU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
}

// Offsets of a static file: counts at 17, faces at 33.
constexpr size_t kFaceCountAt = 17;
// Four counts of four bytes follow the first 17, hence 17 + 16 = 33. An animated file has three
// more fields before its faces, which then start at 45, so this offset must not be used on one.
constexpr size_t kFacesAt = 33;

// Two frames of the same four vertices, played at 2 frames per second, with 16 extra bytes that
// make two records of eight.
SModelData Animated() {
  SModelData m = Square();
  m.animated = true;
  m.framesPerSecond = 2.0f;
  m.frames.push_back(m.frames[0]);
  // Only the second frame is raised, so reading the wrong frame shows: vertex 3 has z 0.5 in frame
  // 0 and 1.5 in frame 1.
  for (SVector3& p : m.frames[1]) p.z += 1.0f;
  m.extra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  return m;
}

using ModelLoad = ModelTestBase;

TEST_F(ModelLoad, AStaticFileGivesItsArraysAndEmptySurfaces) {
  SModelData data = Square(0, 0, 2.0f);
  // One face for each material, so the second range has to start at face 1 and the model needs two
  // shaders.
  data.materials = {{0, 1}, {1, 1}};
  Start(Entry("room.mlf", Bytes(data), 2));
  const int slot = Open("room.mlf");
  CModel* model = models.GetModel(slot);
  ASSERT_NE(model, nullptr);
  // The streamed text is evaluated only when the check fails, so Errors()[0] is not touched while
  // the list is empty. The same holds for the later checks of this form.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_STREQ(model->GetName(), "room.mlf");
  EXPECT_FALSE(model->IsAnimated());
  EXPECT_EQ(model->GetFaceCount(), 2u);
  EXPECT_EQ(model->GetVertexCount(), 4u);
  EXPECT_EQ(model->GetMaterialCount(), 2u);
  EXPECT_EQ(model->GetTexCoordCount(), 4u);
  EXPECT_EQ(model->GetFrameCount(), 1u);
  // A static file has no field for the rate, so the model must report zero.
  EXPECT_EQ(model->GetFramesPerSecond(), 0.0f);
  EXPECT_EQ(model->GetFaces()[1].vertex[2], 3u);
  EXPECT_EQ(model->GetMaterialRanges()[1].first, 1u);
  EXPECT_EQ(model->GetTexCoords()[2].x, 1.0f);
  EXPECT_EQ(model->GetVertexFrames()[2].z, 2.0f);
  EXPECT_STREQ(model->GetSurfaces()[1].layers[0].name, "empty");
  // Each material has a shader of its own.
  EXPECT_GE(model->GetSurfaceHandles()[0], 0);
  EXPECT_NE(model->GetSurfaceHandles()[0], model->GetSurfaceHandles()[1]);
  EXPECT_TRUE(shaders.IsShaderUsed(model->GetSurfaceHandles()[1]));
  // The octree is one leaf over both faces.
  EXPECT_EQ(model->GetOctree().GetNodeCount(), 1);
  // One index for each of the two faces, though they belong to different materials: the tree is
  // built over faces, not over ranges.
  EXPECT_EQ(model->GetOctree().GetFaceIndexCount(), 2);
}

TEST_F(ModelLoad, AnAnimatedFileKeepsItsExtraBlockAndACopyCopiesIt) {
  Start(Entry("flag.mlf", Bytes(Animated())));
  CModel* model = models.GetModel(Open("flag.mlf"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_TRUE(model->IsAnimated());
  EXPECT_EQ(model->GetFrameCount(), 2u);
  EXPECT_EQ(model->GetFramesPerSecond(), 2.0f);
  ASSERT_EQ(model->GetExtraCount(), 2u);
  // Byte 15 is the last of the 2 x 8 extra bytes, so a block read short would miss it.
  EXPECT_EQ(model->GetExtraBlock()[15], 16);
  EXPECT_EQ(model->GetVertexFrames()[4 + 3].z, 1.5f);  // frame 1, vertex 3

  CModel* copy = models.GetModel(models.AllocateModel());
  // The copy goes into a fresh slot and receives the managers again, as it has to take memory and
  // shaders for itself.
  ASSERT_TRUE(copy->CopyFrom(&messages, &memory, &files, &timer, &shaders, &builder, *model));
  EXPECT_STREQ(copy->GetName(), "Copy of \"flag.mlf\" model");
  EXPECT_EQ(copy->GetFrameCount(), 2u);
  EXPECT_EQ(std::memcmp(copy->GetExtraBlock(), model->GetExtraBlock(), 16), 0);
  // Equal bytes at a different address: a shared block would pass the comparison above and then be
  // released along with the source.
  EXPECT_NE(copy->GetExtraBlock(), model->GetExtraBlock());
  // The copy holds shaders of its own: freeing the source's leaves them.
  const int copyShader = copy->GetSurfaceHandles()[0];
  EXPECT_NE(copyShader, model->GetSurfaceHandles()[0]);
  // Releasing the source first is what gives the next check its meaning, since a shader shared by
  // both models would be given back here.
  model->Reset();
  EXPECT_TRUE(model->IsEmpty());
  EXPECT_TRUE(shaders.IsShaderUsed(copyShader));
}

// A file laid out field by field from the format table in docs/formats/mlf.md,
// not by the project's writer: a writer and reader that agreed on a mistake
// would both pass the tests above.
TEST_F(ModelLoad, AFileLaidOutFromTheFormatTableReadsFieldForField) {
  std::string b;
  const auto u32 = [&b](uint32_t v) { le::AppendU32(b, v); };
  const auto f32 = [&b](float v) { le::AppendF32(b, v); };
  u32(0);  // file size, set below
  b += "OVMLF";
  u32(112);
  // With this flag set, three more fields follow the usual four counts, giving seven fields or 28
  // bytes.
  u32(1);                          // flags: vertex-animated
  u32(1), u32(3), u32(1), u32(3);  // faces, vertices, materials, texture coordinates
  u32(1), u32(2), f32(4.0f);       // extra records, frames, frames per second
  // The coordinate indices run backwards, 2, 1, 0, against 0, 1, 2 for the vertices, so a reader
  // that swapped or interleaved the two triples would be caught.
  for (uint32_t index : {0u, 1u, 2u, 2u, 1u, 0u}) u32(index);  // the face: vertices, coordinates
  // x is the vertex number and y is ten times the frame number, so a value tells where it came
  // from. Frame 1, vertex 2 is (2, 10, 0.5), at index 1 x 3 + 2 = 5.
  for (int frame = 0; frame < 2; ++frame)
    for (int vertex = 0; vertex < 3; ++vertex)
      f32(static_cast<float>(vertex)), f32(10.0f * static_cast<float>(frame)), f32(0.5f);
  u32(0), u32(1);  // material 0: first face, face count
  for (float uv : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}) f32(uv);
  b += "ABCDEFGH";  // the extra block, one record of 8 bytes
  // Header, counts, one face, two frames of three 12-byte vertices, one range, three coordinate
  // pairs and the extra block: 181 bytes. It is checked before loading, so a slip in the bytes
  // above is not taken for a fault of the reader.
  ASSERT_EQ(b.size(), 17u + 28u + 24u + 72u + 8u + 24u + 8u);
  FixSize(b);

  Start(Entry("laid.mlf", b));
  CModel* model = models.GetModel(Open("laid.mlf"));
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_TRUE(model->IsAnimated());
  EXPECT_EQ(model->GetHeader().version, 112u);
  EXPECT_EQ(model->GetFaceCount(), 1u);
  EXPECT_EQ(model->GetVertexCount(), 3u);
  EXPECT_EQ(model->GetFrameCount(), 2u);
  EXPECT_EQ(model->GetFramesPerSecond(), 4.0f);
  const SModelFace& face = model->GetFaces()[0];
  EXPECT_EQ(face.vertex[1], 1u);
  EXPECT_EQ(face.texCoord[0], 2u);
  EXPECT_EQ(face.texCoord[2], 0u);
  const SVector3& secondFrame = model->GetVertexFrames()[3 + 2];  // frame 1, vertex 2
  EXPECT_EQ(secondFrame.x, 2.0f);
  EXPECT_EQ(secondFrame.y, 10.0f);
  EXPECT_EQ(secondFrame.z, 0.5f);
  EXPECT_EQ(model->GetMaterialRanges()[0].count, 1u);
  EXPECT_EQ(model->GetTexCoords()[1].x, 1.0f);
  EXPECT_EQ(model->GetTexCoords()[2].y, 1.0f);
  ASSERT_EQ(model->GetExtraCount(), 1u);
  EXPECT_EQ(std::memcmp(model->GetExtraBlock(), "ABCDEFGH", 8), 0);
}

// Every damaged file ends as a copy of the cube, with its error line.
struct SBadFile {
  // Shown when a case fails and also turned into its test name, so two cases must not share the
  // same letters and digits.
  const char* what;
  std::function<std::string()> bytes;  // the model file, or none for a missing one
  const char* error;                   // part of the error line
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its words
// instead of dumping the bytes of the structure.
void PrintTo(const SBadFile& bad, std::ostream* out) {
  *out << bad.what;
}

// Starts from a complete valid file for each call, so cases cannot affect one another. The damage
// function may also change the length, and then decides for itself whether to call FixSize.
std::string Damaged(const std::function<void(std::string&)>& damage, const SModelData& data = Square()) {
  std::string bytes = Bytes(data);
  damage(bytes);
  return bytes;
}

class ModelBadFiles : public ModelTestBase, public ::testing::WithParamInterface<SBadFile> {};

TEST_P(ModelBadFiles, BecomeTheCubeCopyWithAnErrorLine) {
  const SBadFile& bad = GetParam();
  // The surface file is present in each case, so its absence cannot put another line ahead of the
  // one about the model.
  std::vector<std::pair<std::string, std::string>> entries = {{"Data\\Models\\room.srf", EmptySurfaces(1)}};
  // An empty std::function tests false. The model is then left out of the pack, which makes the
  // missing-file case.
  if (bad.bytes) entries.push_back({"Data\\Models\\room.mlf", bad.bytes()});
  Start(entries);
  CModel* model = models.GetModel(Open("room.mlf"));
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->GetName(), kCubeCopy);
  // The name alone would not prove that the arrays were replaced: the square has 2 faces and 4
  // vertices, the cube 12 and 8.
  EXPECT_EQ(model->GetFaceCount(), 12u);
  EXPECT_EQ(model->GetVertexCount(), 8u);
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(Errors()[0].find(bad.error), std::string::npos) << Errors()[0];
  // The copy is drawable.
  model->Update(CFrustum());
  // Clearing after Update leaves just the calls made by Draw, and the cube's single material must
  // give one batch.
  calls.Clear();
  model->Draw(SVector3(), false);
  EXPECT_EQ(calls.batches.size(), 1u);
}

const SBadFile kBadFiles[] = {
    {"missing", nullptr, "room.mlf"},
    {"size field one byte off",
     [] { return Damaged([](std::string& b) { PutU32(b, 0, uint32_t(b.size() + 1)); }); },
     "Incorrect room.mlf file format"},
    {"wrong magic", [] { return Damaged([](std::string& b) { b[8] = 'X'; }); },
     "Incorrect room.mlf file format"},
    {"version 111", [] { return Damaged([](std::string& b) { PutU32(b, 9, 111); }); },
     "Incorrect room.mlf format version, current is 112"},
    {"truncated", [] { return Damaged([](std::string& b) { b.resize(b.size() - 5); }); },
     "Incorrect room.mlf file format"},
    {"truncated with its size field made to match",
     [] {
       // With the size field made right again, the file can be refused only by comparing its
       // counts with the bytes present.
       return Damaged([](std::string& b) {
         b.resize(b.size() - 5);
         FixSize(b);
       });
     },
     "Incorrect room.mlf file format"},
    {"oversized", [] { return Damaged([](std::string& b) { b.append(64, 'x'); }); },
     "Incorrect room.mlf file format"},
    {"shorter than its header", [] { return std::string("\x05\0\0\0O", 5); }, "Failed to read 17 bytes"},
    {"counts far beyond the file",
     [] { return Damaged([](std::string& b) { PutU32(b, kFaceCountAt, 0x7FFFFFFF); }); },
     "Incorrect room.mlf file format"},
    {"vertex counts that overflow",
     [] {
       SModelData d = Animated();
       return Damaged(
           [](std::string& b) {
             // Vertices times frames is (2^32 - 1) squared, which is 1 in 32 bits, so a 32-bit
             // product would ask for a mere 12 bytes. Multiplied by the 12 bytes of a vertex it
             // passes 64 bits as well, so the reader has to bound the counts before it multiplies.
             PutU32(b, 17 + 4, 0xFFFFFFFFu);
             PutU32(b, 17 + 20, 0xFFFFFFFFu);
           },
           d);
     },
     "Incorrect room.mlf file format"},
    {"face vertex index past the vertices",
     [] { return Damaged([](std::string& b) { PutU32(b, kFacesAt + 8, 4); }); },
     "Incorrect room.mlf file format"},
    {"texture index past the coordinates",
     [] { return Damaged([](std::string& b) { PutU32(b, kFacesAt + 24 + 20, 4); }); },
     "Incorrect room.mlf file format"},
    {"material range past the faces",
     [] {
       SModelData d = Square();
       // Starting at face 1 with a count of 2 ends at 3, one past the square's two faces, although
       // start and count are each in range.
       d.materials = {{1, 2}};
       return Bytes(d);
     },
     "Incorrect room.mlf file format"},
    {"material range that wraps around",
     [] {
       SModelData d = Square();
       // In 32 bits the end is 0xFFFFFFFF + 2 = 1, which looks to be within two faces. A check on
       // the plain sum would let this through.
       d.materials = {{0xFFFFFFFFu, 2}};
       return Bytes(d);
     },
     "Incorrect room.mlf file format"},
    {"animated without frames",
     [] { return Damaged([](std::string& b) { PutU32(b, 17 + 20, 0); }, Animated()); },
     "Incorrect room.mlf file format"},
    {"more materials than shaders",
     [] {
       SModelData d = Square();
       // The ranges are empty and therefore valid for any face count, which leaves the number of
       // materials as the thing to refuse.
       d.materials.assign(2049, SMaterialRange{0, 0});
       return Bytes(d);
     },
     "Incorrect room.mlf file format"},
};

INSTANTIATE_TEST_SUITE_P(Files, ModelBadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<SBadFile>& param) {
                           std::string name;
                           // Test names may hold letters, digits and underscores, so spaces are
                           // dropped: "wrong magic" becomes "wrongmagic".
                           for (const char* c = param.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(ModelLoad, ANameTooLongForThePathIsRefusedNotCut) {
  // Cut to fit, this name would open "Data\Models\aaa...a" of another file.
  const std::string name = std::string(250, 'a') + ".mlf";
  // The folder prefix takes 12 characters, so a path cut to 255 would keep 243 letters, exactly
  // the name packed here. Such a cut would load this file without an error.
  Start(Entry(std::string(243, 'a'), Bytes(Square())));
  CModel* model = models.GetModel(Open(name.c_str()));
  EXPECT_STREQ(model->GetName(), kCubeCopy);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Failed to open"), std::string::npos) << Errors()[0];
}

TEST_F(ModelLoad, AMissingSurfaceFileStillLoadsWithEmptySurfaces) {
  // The entry is written out by hand so that the pack holds the model without its surface file.
  Start({{"Data\\Models\\room.mlf", Bytes(Square())}});
  CModel* model = models.GetModel(Open("room.mlf"));
  EXPECT_STREQ(model->GetName(), "room.mlf");
  EXPECT_STREQ(model->GetSurfaces()[0].layers[0].name, "empty");
  EXPECT_TRUE(Logged("room.srf"));
}

TEST_F(ModelLoad, LoadingASlotAgainGivesTheOldShadersBack) {
  Start(Entry("room.mlf", Bytes(Square())));
  // Counts over the whole table, so shaders held by other models are included. The test therefore
  // compares counts with one another and expects no fixed total.
  auto shadersInUse = [this] {
    int n = 0;
    for (int i = 0; i < CShaderManager::kMaxShaders; ++i) n += shaders.IsShaderUsed(i) ? 1 : 0;
    return n;
  };
  CModel* model = models.GetModel(Open("room.mlf"));
  const int afterFirst = shadersInUse();
  // The same slot is loaded three more times. A load that failed to release what the slot held
  // would raise the count by one each time.
  for (int i = 0; i < 3; ++i) models.OpenModel(model, "room.mlf");
  EXPECT_EQ(shadersInUse(), afterFirst);
  EXPECT_EQ(model->GetOctree().GetNodeCount(), 1);
  model->Reset();
  // The square has one material, so emptying the slot returns one shader.
  EXPECT_EQ(shadersInUse(), afterFirst - 1);
  EXPECT_EQ(model->GetOctree().GetNodeCount(), 0);
}

TEST_F(ModelLoad, TheInternalCubeIsAUnitCubeOfTwelveFaces) {
  Start();
  const CModel& cube = models.GetCube();
  EXPECT_STREQ(cube.GetName(), "Internal model - Cube");
  EXPECT_EQ(cube.GetHeader().version, 112u);
  EXPECT_STREQ(cube.GetHeader().magic, "OVMLF");
  // The cube is made in memory, so there is no file whose size it could carry.
  EXPECT_EQ(cube.GetHeader().fileSize, 0u);
  EXPECT_EQ(cube.GetFaceCount(), 12u);
  EXPECT_EQ(cube.GetMaterialRanges()[0].count, 12u);
  EXPECT_STREQ(cube.GetSurfaces()[0].layers[0].name, "empty");
  // Every face's corners lie on the cube's surface, each face on one side.
  for (uint32_t i = 0; i < cube.GetFaceCount(); ++i) {
    const SModelFace& f = cube.GetFaces()[i];
    const SVector3& a = cube.GetVertexFrames()[f.vertex[0]];
    const SVector3& b = cube.GetVertexFrames()[f.vertex[1]];
    const SVector3& c = cube.GetVertexFrames()[f.vertex[2]];
    // Three corners lie on one side when they share a coordinate exactly; which axis it is does
    // not matter.
    const bool sameSide =
        (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y) || (a.z == b.z && b.z == c.z);
    EXPECT_TRUE(sameSide) << "face " << i;
  }
}

TEST_F(ModelLoad, TheSlotAfterTheLastIsFatal) {
  Start();
  // Slots must come out in order from 0, which also proves that none was taken before the test
  // began.
  for (int i = 0; i < CModelManager::kCapacity; ++i) ASSERT_EQ(models.AllocateModel(), i);
  try {
    models.AllocateModel();
    FAIL() << "the 2049th model was given a slot";
  } catch (const SFatalErrorExceptionStruct& fatal) {
    EXPECT_STREQ(fatal.message, "Model Manager: buffer is overflowed");
  }
  // An index just outside either end gives null instead of reaching beyond the table.
  EXPECT_EQ(models.GetModel(-1), nullptr);
  EXPECT_EQ(models.GetModel(CModelManager::kCapacity), nullptr);
}

TEST_F(ModelLoad, SlotsStartFreeEmptyAndWithoutFlags) {
  Start();
  EXPECT_EQ(models.GetModel(0), nullptr);
  const int slot = models.AllocateModel();
  ASSERT_NE(models.GetModel(slot), nullptr);
  EXPECT_TRUE(models.GetModel(slot)->IsEmpty());
  // The last slot is looked at without being allocated, and the bytewise comparison covers each
  // option without naming it.
  const SModelOptions& options = models.GetOptions(CModelManager::kCapacity - 1);
  const SModelOptions zero{};
  EXPECT_EQ(std::memcmp(&options, &zero, sizeof(zero)), 0);
}

}  // namespace
