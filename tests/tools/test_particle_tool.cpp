// ovtool particles and the OVPSF inspector: runs the built tool on
// descriptions made by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// Each test writes its input into a fresh temporary folder, runs the built tool there and judges
// it by exit code, printed text and the files left behind. A good description goes the whole way
// from text to particle file to inspection. A table of bad descriptions must each fail with the
// line at fault and leave no output, and damaged copies of a good particle file must be refused by
// the inspector.
const char kSparks[] =
    "# Sparks of the hearth\n"
    "texture Fire\\spark.tga   # below Data\\Textures\\\n"
    "blend one one\n"
    "\n"
    "emitter\n"
    "  rate 120\n"
    "  lifetime 0.3\n"
    "  direction 0 0 1\n"
    "  acceleration 0 0 -2.5\n"
    "  attractor 0 0 3  2 0 0.5\n"
    "  colours 1 0.9 0.5  0.25 0 0\n"
    "end\n"
    "emitter\n"
    "  enabled no\n"
    "  rate 10\n"
    "  lifetime 2\n"
    "end\n";

class ParticleToolTest : public ::testing::Test {
 protected:
  // The tool runs inside the temporary folder, so tests pass bare file names and messages can be
  // matched without a path.
  SProgramRun Run(const std::vector<std::string>& args) { return RunProgram(OVTOOL_PATH, args, dir.Str()); }
  CTempDir dir;
};

TEST_F(ParticleToolTest, FromTextWritesFilesThatTheEngineAccepts) {
  WriteWholeFile(dir / "sparks.txt", kSparks);
  SProgramRun run = Run({"particles", "from-text", "fire.psf", "sparks.txt"});
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_FALSE(ReadWholeFile(dir / "fire.srf").empty()) << "the surface is written beside";

  run = Run({"inspect", "fire.psf"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Capacity is lifetime x rate x 1.1 without its fraction: 0.3 x 120 x 1.1 = 39.6 gives 39 and 2
  // x 10 x 1.1 gives 22, together 61, so the disabled emitter counts too. The search ignores the
  // order of the lines but not the spacing within them.
  for (const char* line :
       {"emitters           2", "total capacity     61", "acceleration      0 0 -2.5",
        "at 0 0 3  strength 2  linear 0  quadratic 0.5", "11 birth 1 0.9 0.5", "0 death 0.25 0 0",
        "enabled           no", "particles         22", "texture \"Fire\\spark.tga\", blend GL_ONE GL_ONE",
        "accepted: 2 emitters, 61 particles"})
    EXPECT_NE(run.out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << run.out;
  EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;
}

TEST_F(ParticleToolTest, BadLineExitsOneNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"emitter\n  rate 10\n  rat 5\nend\n", "in.txt:3: unknown key \"rat\""},
      {"emitter\n  position 1 2\nend\n", "in.txt:2: \"position\" takes 3 numbers"},
      {"emitter\n  rate 1,5\nend\n", "in.txt:2: \"rate\" takes one number"},
      {"emitter\n  rate 1\n  rate 2\nend\n", "in.txt:3: \"rate\" is given twice"},
      {"rate 10\n", "in.txt:1: unknown key \"rate\" outside an emitter block"},
      {"# five attractors\nemitter\n"
       "  attractor 0 0 0 1 0 0\n  attractor 0 0 0 1 0 0\n  attractor 0 0 0 1 0 0\n"
       "  attractor 0 0 0 1 0 0\n  attractor 0 0 0 1 0 0\nend\n",
       "in.txt:7: an emitter holds at most four attractors"},
      {"\nemitter\n  rate 10\n", "in.txt:2: the emitter block begun here has no \"end\""},
      {"total-capacity 10\nemitter\nend\n", "in.txt:1: total-capacity 10 is below the 39 particles"},
      {"emitter\n  lifetime -1\nend\n", "in.txt:1: lifetime x rate x 1.1 must give 0 to 65536 particles"},
      {"blend one sideways\nemitter\nend\n", "in.txt:1: \"blend\" takes"},
  };
  for (const auto& c : cases) {
    WriteWholeFile(dir / "in.txt", c.text);
    const SProgramRun run = Run({"particles", "from-text", "out.psf", "in.txt"});
    EXPECT_EQ(run.code, 1) << c.text;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << "expected \"" << c.error << "\", got: " << run.err;
    // The cases share one folder, so an output written by one case would fail the later ones as
    // well.
    EXPECT_TRUE(ReadWholeFile(dir / "out.psf").empty()) << "nothing is written for a bad description";
  }
}

TEST_F(ParticleToolTest, InspectRefusesWhatTheEngineRefusesWithItsMessage) {
  WriteWholeFile(dir / "sparks.txt", kSparks);
  ASSERT_EQ(Run({"particles", "from-text", "fire.psf", "sparks.txt"}).code, 0);
  std::string bytes = ReadWholeFile(dir / "fire.psf");
  bytes[12] = 99;  // version 99
  WriteWholeFile(dir / "old.psf", bytes);
  SProgramRun run = Run({"inspect", "old.psf"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("old.psf format version, current is 100"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("version            99"), std::string::npos) << run.out;

  // These bytes still carry version 99, yet the file format message is expected, so the cut must
  // be noticed before the version is refused.
  WriteWholeFile(dir / "cut.psf", bytes.substr(0, 100));
  run = Run({"inspect", "cut.psf"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("cut.psf file format"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("(the file ends inside emitter 0)"), std::string::npos) << run.out;
}

}  // namespace
