// Every reading command of ovtool on inputs that are not files it can read
// whole: a pipe nobody writes to, an endless device, a line without an end.
// Each must end at once with exit code 1 and the reason, never wait or grow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

struct SInputCase {
  const char* what;
  std::vector<std::string> args;  // INPUT stands for the input's path
  const char* input;              // "zero", or a pipe or file made by the test
  const char* reason;             // part of the error line
};

class ToolInputs : public ::testing::TestWithParam<SInputCase> {
 protected:
  void SetUp() override {
    for (const char* pipe : {"pipe.obj", "pipe.pak", "pipe.igf", "pipe.psf", "pipe.tga", "pipe.ini"})
      ASSERT_EQ(mkfifo((dir / pipe).c_str(), 0600), 0);
    // A text file whose second line has no end in sight.
    WriteWholeFile(dir / "long.txt", "# fine\n" + std::string(70000, 'x') + "\n");
  }
  CTempDir dir;
};

TEST_P(ToolInputs, EndAtOnceWithTheReason) {
  const SInputCase& c = GetParam();
  const std::string input = std::string(c.input) == "zero" ? "/dev/zero" : dir / c.input;
  std::vector<std::string> args = {"20", OVTOOL_PATH};
  for (const std::string& a : c.args) args.push_back(a == "INPUT" ? input : a);
  // "timeout" ends a run that waits (exit code 124).
  const SProgramRun run = RunProgram("timeout", args, dir.Str());
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolInputs,
    ::testing::Values(
        SInputCase{
            "obj from a pipe", {"model", "from-obj", "out.mlf", "INPUT"}, "pipe.obj", "not a regular file"},
        SInputCase{
            "obj from /dev/zero", {"model", "from-obj", "out.mlf", "INPUT"}, "zero", "not a regular file"},
        SInputCase{"obj with an endless line",
                   {"model", "from-obj", "out.mlf", "INPUT"},
                   "long.txt",
                   "line 2 is longer than 65536 characters"},
        SInputCase{"particles from /dev/zero",
                   {"particles", "from-text", "out.psf", "INPUT"},
                   "zero",
                   "not a regular file"},
        SInputCase{"particles with an endless line",
                   {"particles", "from-text", "out.psf", "INPUT"},
                   "long.txt",
                   "line 2 is longer than 65536 characters"},
        SInputCase{"inspected particles from a pipe", {"inspect", "INPUT"}, "pipe.psf", "not a regular file"},
        SInputCase{"inspected picture from a pipe", {"inspect", "INPUT"}, "pipe.igf", "Failed to open"},
        SInputCase{"inspected pack from a pipe", {"inspect", "INPUT"}, "pipe.pak", "cannot be opened"},
        SInputCase{"listed pack from a pipe", {"pack", "list", "INPUT"}, "pipe.pak", "cannot be opened"},
        SInputCase{"converted picture from a pipe",
                   {"image", "convert", "INPUT", "out.igf"},
                   "pipe.tga",
                   "Failed to open"},
        SInputCase{"configuration from a pipe", {"config", "INPUT"}, "pipe.ini", "pipe.ini"}),
    [](const ::testing::TestParamInfo<SInputCase>& test) {
      std::string name;
      for (const char* c = test.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
