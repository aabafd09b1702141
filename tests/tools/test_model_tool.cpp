// ovtool model from-obj and the inspector of OVMLF files: runs the built
// tool on OBJ files written by the tests.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/base/LittleEndian.h"
#include "tests/support/TempDir.h"

namespace {

// Writes small OBJ and MTL texts to a temporary folder, has the tool turn them into .mlf models,
// and checks the result through its raw bytes and through what "inspect" prints. Run builds a
// quoted shell command, reads standard output through a pipe and standard error from a file, and
// returns both with the exit code. Valid models come first, then bad input, where the message has
// to name the file and often the line. The last test damages a good model by hand to see the
// engine's own checks refuse it.
struct SRun {
  int code;
  std::string out;
  std::string err;
};

// Inside single quotes the shell treats everything literally except the quote itself. That one is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// There is no range check, so the caller must know that four bytes exist at this offset.
uint32_t U32At(const std::string& b, size_t at) {
  return le::GetU32(b.data() + at);
}

// The -s option with its three numbers has to be skipped to reach the path. The folders up to and
// including Textures are dropped later, leaving Wood\oak.tga.
const char kQuadMtl[] =
    "# a wooden board\n"
    "newmtl wood\n"
    "Kd 1 1 1\n"
    "map_Kd -s 1 1 1 ../Data/Textures/Wood/oak.tga\n";

// One face with four corners, which the converter has to split, as the model stores triangles.
// Each corner has its own position and texture coordinate.
const char kQuad[] =
    "mtllib quad.mtl\n"
    "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 -1 0\n"
    "usemtl wood\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

class ModelToolTest : public ::testing::Test {
 protected:
  // Runs "ovtool ARGS" in the test's folder.
  SRun Run(const std::vector<std::string>& args) {
    // The && keeps the tool from running in the wrong folder if cd fails.
    std::string command = "cd " + Quote(dir.Str()) + " && " + Quote(OVTOOL_PATH);
    for (const std::string& a : args) command += " " + Quote(a);
    // popen carries a single output stream, so errors go to a file that is read after the run.
    command += " 2>" + Quote(dir / "stderr.txt");
    SRun run{-1, "", ""};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0) run.out.append(chunk, n);
    // pclose waits for the command to end, so stderr.txt is complete when it is read below. It
    // returns a wait status, not an exit code; a run ended by a signal gives -1.
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadWholeFile(dir / "stderr.txt");
    return run;
  }
  void Write(const std::string& name, const std::string& text) { WriteWholeFile(dir / name, text); }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  CTempDir dir;
};

TEST_F(ModelToolTest, ATexturedQuadBecomesTwoTrianglesTheEngineAccepts) {
  // The OBJ names "quad.mtl" without a folder while the tool runs one level above, so the library
  // must be looked up beside the OBJ.
  Write("obj/quad.obj", kQuad);
  Write("obj/quad.mtl", kQuadMtl);
  SRun run = Run({"model", "from-obj", "quad.mlf", "obj/quad.obj"});
  ASSERT_EQ(run.code, 0) << run.err;

  // The quad as a fan: (0 1 2) and (0 2 3), texture corners alike.
  const std::string mlf = ReadWholeFile(dir / "quad.mlf");
  // The indices begin at byte 33 and twelve of them take 48 bytes. Checking the size first keeps
  // the U32At calls below inside the string.
  ASSERT_GE(mlf.size(), 33u + 48u);
  EXPECT_EQ(U32At(mlf, 0), mlf.size());
  EXPECT_EQ(U32At(mlf, 17), 2u);
  // A face takes six values, three vertex indices and then three texture indices. OBJ counts from
  // 1 and the model from 0, so corner 1/1/1 becomes index 0.
  const uint32_t expected[12] = {0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 2, 3};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(U32At(mlf, 33 + 4 * static_cast<size_t>(i)), expected[i]) << i;
  // The surface file names the texture as the engine looks it up.
  EXPECT_TRUE(Has(ReadWholeFile(dir / "quad.srf"), "Wood\\oak.tga"));

  run = Run({"inspect", "quad.mlf"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "flags              0x00000000 (static)")) << run.out;
  EXPECT_TRUE(Has(run.out, "material 0         faces 0 to 1, texture \"Wood\\oak.tga\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "accepted: 2 faces, 4 vertices, 1 materials, 1 frames")) << run.out;
}

TEST_F(ModelToolTest, NegativeIndicesCountBackFromTheLastRead) {
  Write("quad.obj", kQuad);
  Write("quad.mtl", kQuadMtl);
  std::string relative = kQuad;
  // 25 is the length of the face line being replaced. With four positions read, -4 means the first
  // and -1 the last. The normals are left out as well, so equal output also shows that corner
  // normals do not affect the model.
  relative.replace(relative.find("f 1/1/1 2/2/1 3/3/1 4/4/1"), 25, "f -4/-4 -3/-3 -2/-2 -1/-1");
  Write("relative.obj", relative);
  ASSERT_EQ(Run({"model", "from-obj", "a.mlf", "quad.obj"}).code, 0);
  ASSERT_EQ(Run({"model", "from-obj", "b.mlf", "relative.obj"}).code, 0);
  EXPECT_EQ(ReadWholeFile(dir / "a.mlf"), ReadWholeFile(dir / "b.mlf"));
}

TEST_F(ModelToolTest, MaterialsGroupTheirFacesInOrderOfFirstUse) {
  // Red is used first and becomes material 0. Its two faces, first and third in the file, are
  // brought together as 0 and 1, and the blue face between them moves to 2.
  Write("two.obj",
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
        "usemtl red\nf 1 2 3\n"
        "usemtl blue\nf 1 3 4\n"
        "usemtl red\nf 2 3 4\n");
  SRun run = Run({"model", "from-obj", "two.mlf", "two.obj"});
  ASSERT_EQ(run.code, 0) << run.err;
  run = Run({"inspect", "two.mlf"});
  ASSERT_EQ(run.code, 0) << run.err;
  // No library: both show "empty"; faces without vt share one coordinate.
  EXPECT_TRUE(Has(run.out, "material 0         faces 0 to 1, texture \"empty\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "material 1         faces 2 to 2, texture \"empty\"")) << run.out;
  EXPECT_TRUE(Has(run.out, "texture coords     1")) << run.out;
}

TEST_F(ModelToolTest, TwoFramesMakeAnAnimatedModelAtTheGivenRate) {
  Write("f0.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3\n");
  // The same triangle moved by 2 along z: positions may differ between frames, faces may not.
  Write("f1.obj", "v 0 0 2\nv 1 0 2\nv 1 0 3\nf 1 2 3\n");
  SRun run = Run({"model", "from-obj", "flag.mlf", "f0.obj", "f1.obj", "--fps", "4"});
  ASSERT_EQ(run.code, 0) << run.err;
  run = Run({"inspect", "flag.mlf"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "(vertex-animated)")) << run.out;
  EXPECT_TRUE(Has(run.out, "frames             2 at 4 per second")) << run.out;
  EXPECT_TRUE(Has(run.out, "accepted: 1 faces, 3 vertices, 1 materials, 2 frames")) << run.out;
}

TEST_F(ModelToolTest, ADifferentTopologyIsAnErrorNamingTheFile) {
  Write("f0.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3\n");
  // The counts match the first frame, but the face lists its corners in another order.
  Write("f1.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 3 2\n");
  // The face is the same here; an extra position that no face uses is enough to be refused.
  Write("f2.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 2 2 2\nf 1 2 3\n");
  for (const char* other : {"f1.obj", "f2.obj"}) {
    SRun run = Run({"model", "from-obj", "flag.mlf", "f0.obj", other});
    EXPECT_EQ(run.code, 1) << other;
    // The later file is named, as it is measured against the first one.
    EXPECT_TRUE(Has(run.err, std::string("ovtool: ") + other + ": not the same topology")) << run.err;
  }
}

// what becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. error is the text expected right after the file name.
struct SBadObj {
  const char* what;
  const char* obj;
  const char* error;
};

// Inherits the fixture's Run and Write and adds GetParam.
class ModelToolBadObj : public ModelToolTest, public ::testing::WithParamInterface<SBadObj> {};

TEST_P(ModelToolBadObj, ExitsWithOneAndSaysWhere) {
  Write("bad.obj", GetParam().obj);
  const SRun run = Run({"model", "from-obj", "bad.mlf", "bad.obj"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Has(run.err, std::string("ovtool: bad.obj: ") + GetParam().error)) << run.err;
  // A missing file reads as empty, so this holds when no model was written.
  EXPECT_TRUE(ReadWholeFile(dir / "bad.mlf").empty());
}

// Lines are counted from 1. In NegativePastTheStart three positions are known, so -3 is the first
// and -4 points before it. In TexturePastTheCoordinates position 2 exists but only one vt was
// read, so the message speaks of the texture coordinate. NoFaces concerns the whole file and has
// no line number.
INSTANTIATE_TEST_SUITE_P(
    Files, ModelToolBadObj,
    ::testing::Values(
        SBadObj{"IndexPastThePositions", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: corner \"3\""},
        SBadObj{"IndexZero", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 0 1 2\n", "line 4: corner \"0\""},
        SBadObj{"NegativePastTheStart", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf -1 -2 -4\n", "line 4: corner \"-4\""},
        SBadObj{"TexturePastTheCoordinates", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
                "line 5: corner \"2/2\" names no texture coordinate"},
        SBadObj{"TwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three"},
        SBadObj{"NotANumber", "v 0 zero 0\n", "line 1: a position needs three numbers"},
        SBadObj{"NoFaces", "v 0 0 0\n", "holds no faces"}),
    [](const ::testing::TestParamInfo<SBadObj>& param) { return std::string(param.param.what); });

TEST_F(ModelToolTest, UsageErrorsAndMissingInput) {
  Write("one.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
  // No input file is given here. The next runs cover a rate of zero, a rate for a single frame,
  // and an output name without the .mlf extension.
  EXPECT_EQ(Run({"model", "from-obj", "out.mlf"}).code, 1);
  EXPECT_EQ(Run({"model", "from-obj", "out.mlf", "one.obj", "--fps", "0"}).code, 1);
  EXPECT_EQ(Run({"model", "from-obj", "out.mlf", "one.obj", "--fps", "5"}).code, 1);
  EXPECT_EQ(Run({"model", "from-obj", "out.txt", "one.obj"}).code, 1);
  const SRun missing = Run({"model", "from-obj", "out.mlf", "none.obj"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(Has(missing.err, "ovtool: none.obj: cannot be opened")) << missing.err;
}

TEST_F(ModelToolTest, InspectRefusesADamagedFileWithTheEnginesMessage) {
  Write("one.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n");
  ASSERT_EQ(Run({"model", "from-obj", "one.mlf", "one.obj"}).code, 0);
  std::string bytes = ReadWholeFile(dir / "one.mlf");
  // The first field still holds the old length, so it no longer agrees with the file size.
  bytes.pop_back();
  Write("cut.mlf", bytes);
  SRun run = Run({"inspect", "cut.mlf"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Has(run.err, "ovtool: cut.mlf: Incorrect cut.mlf file format")) << run.err;
  EXPECT_TRUE(Has(run.out, "(the file has " + std::to_string(bytes.size()) + " bytes)")) << run.out;

  // A face index past the vertices: the engine would read outside its arrays.
  bytes = ReadWholeFile(dir / "one.mlf");
  // Byte 33 + 8 is the low byte of the third index of the first face. It changes from 2 to 7 while
  // the model has vertices 0 to 2; the file length stays right, so the index check itself must
  // catch it.
  bytes[33 + 8] = 7;
  Write("index.mlf", bytes);
  run = Run({"inspect", "index.mlf"});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(Has(run.err, "Incorrect index.mlf file format")) << run.err;
}

}  // namespace
