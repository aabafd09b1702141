// ovtool catalogue: runs the built tool on catalogues made by the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/catalogue/ProductCatalogue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using SRun = SProgramRun;

// Starts the built ovtool as a child process and judges it by exit code, standard output, standard
// error and the catalogue file it leaves behind. Add turns its six values into options for Run,
// which puts the subcommand in front and starts the tool in the temporary folder that the fixture
// holds for that test. The resulting file is then loaded through CProductCatalogue or compared
// byte for byte with an earlier copy, so a wrong write shows even when the tool reports success.
// Special starting states, such as a full or cut catalogue, are prepared with SaveCatalogue and
// not with the tool.
class CatalogueToolTest : public ::testing::Test {
 protected:
  // args is taken by value because the subcommand is inserted at its front. Entries of environment
  // have the form NAME=value.
  SRun Run(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
    args.insert(args.begin(), "catalogue");
    return RunProgram(OVTOOL_PATH, args, dir.Str(), environment);
  }
  // The exit code is left to the caller, since some tests expect the add to fail.
  SRun Add(const std::string& file, const std::string& kind, const std::string& id,
           const std::string& version, const std::string& name, const std::string& folder) {
    return Run(
        {"add", file, "--kind", kind, "--id", id, "--version", version, "--name", name, "--folder", folder});
  }

  CTempDir dir;
};

TEST_F(CatalogueToolTest, AddCreatesTheFileAndListPrintsIt) {
  // Nothing here creates the folders above products.dat, so add has to. The part below "system"
  // also matters: it is where list looks when it gets no file and TAVRIN_SYSTEM_DIR names that
  // folder.
  const std::string file = dir / "system/Tavrin/DataBase/products.dat";
  SRun run = Add(file, "1", "29", "108", "Emberlyn", "/opt/emberlyn/");
  ASSERT_EQ(run.code, 0) << run.err;
  run = Add(file, "0", "7", "100", "Voda Ravade", "/opt/voda/");
  ASSERT_EQ(run.code, 0) << run.err;

  CProductCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(file));
  ASSERT_EQ(catalogue.Count(), 2);
  // The lookup also has to accept the short 8.3 form of a name: the first six letters of Emberlyn
  // in capitals, then ~1. It returns the index of the record, 0 for the first one added.
  EXPECT_EQ(catalogue.FindByName("EMBERL~1", 1), 0);
  EXPECT_STREQ(catalogue.Folder(1), "/opt/voda/");

  // One row per record in the order added: kind, id, version, name and folder, separated by tabs.
  const std::string expected = "1\t29\t108\tEmberlyn\t/opt/emberlyn/\n0\t7\t100\tVoda Ravade\t/opt/voda/\n";
  run = Run({"list", file});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  run = Run({"list"}, {"TAVRIN_SYSTEM_DIR=" + dir / "system"});  // the default file
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST_F(CatalogueToolTest, AddKeepsTheFormatWordAndWarnsAboutAFolderWithoutSeparator) {
  const std::string file = dir / "products.dat";
  const SProductRecord none{};
  // Saves a catalogue with a count of 0, so the record behind the pointer is not stored. The word
  // 0x1234 is there to be recognised after add has rewritten the file.
  ASSERT_TRUE(SaveCatalogue(file, &none, 0, 0x1234));
  const SRun run = Add(file, "1", "3", "100", "Theme", "/opt/theme");
  ASSERT_EQ(run.code, 0) << run.err;
  // The missing separator is a warning and no refusal: the exit code is 0 and the record is
  // counted below.
  EXPECT_NE(run.err.find("separator"), std::string::npos) << run.err;
  CProductCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(file));
  EXPECT_EQ(catalogue.FormatWord(), 0x1234);
  EXPECT_EQ(catalogue.Count(), 1);
}

TEST_F(CatalogueToolTest, ConcurrentAddsKeepEveryRecord) {
  // Forty installers at once: each run must find the records of the others.
  const std::string file = dir / "products.dat";
  std::string script;
  // The & at the end of a command lets the shell start the next one without waiting. A run that
  // fails appends its id to "failed", and error texts are appended to one shared file.
  for (int id = 1; id <= 40; ++id) {
    const std::string n = std::to_string(id);
    script += ShellQuote(OVTOOL_PATH) + " catalogue add " + ShellQuote(file) + " --kind 1 --id " + n +
              " --version 100 --name Theme" + n + " --folder /opt/t" + n + "/ 2>>" +
              ShellQuote(dir / "errors") + " || echo " + n + " >>" + ShellQuote(dir / "failed") + " &\n";
  }
  // Without this the shell could exit while adds are still running, and the catalogue would be
  // read too early.
  script += "wait\n";
  // A plain wait returns 0 whatever the background jobs returned, so this shows just that the
  // script ran. Failed adds are found through the "failed" file.
  ASSERT_EQ(std::system(("sh -c " + ShellQuote(script)).c_str()), 0);
  // The file exists only if a run failed; a missing file reads as an empty string.
  EXPECT_EQ(ReadWholeFile(dir / "failed"), "") << ReadWholeFile(dir / "errors");

  CProductCatalogue catalogue;
  ASSERT_TRUE(catalogue.Load(file));
  EXPECT_TRUE(catalogue.IsComplete());
  ASSERT_EQ(catalogue.Count(), 40);
  // Forty records and forty different ids found together mean that no add was lost and none was
  // stored twice.
  for (int id = 1; id <= 40; ++id) EXPECT_GE(catalogue.FindById(id), 0) << id;
}

TEST_F(CatalogueToolTest, BadArgumentsExitOneAndChangeNothing) {
  const std::string file = dir / "products.dat";
  // Gives the cases a file to leave unchanged, and takes id 29 for the case that adds the same id
  // again.
  ASSERT_EQ(Add(file, "1", "29", "108", "Emberlyn", "/opt/e/").code, 0);
  const std::string before = ReadWholeFile(file);
  const std::string longText(256, 'x');
  // Most cases break a single argument and expect the message to name it. "12abc" and "1.08" start
  // with digits, so a number must use up the whole text; 99999999999 does not fit in 32 bits. The
  // last cases leave out an option or the file, or use an unknown option or command.
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"add", file, "--kind", "2", "--id", "1", "--version", "1", "--name", "N", "--folder", "/f/"},
       "--kind"},
      {{"add", file, "--kind", "x", "--id", "1", "--version", "1", "--name", "N", "--folder", "/f/"},
       "--kind"},
      {{"add", file, "--kind", "1", "--id", "-1", "--version", "1", "--name", "N", "--folder", "/f/"},
       "--id"},
      {{"add", file, "--kind", "1", "--id", "12abc", "--version", "1", "--name", "N", "--folder", "/f/"},
       "--id"},
      {{"add", file, "--kind", "1", "--id", "99999999999", "--version", "1", "--name", "N", "--folder",
        "/f/"},
       "--id"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1.08", "--name", "N", "--folder", "/f/"},
       "--version"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", longText, "--folder", "/f/"},
       "--name"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", "", "--folder", "/f/"},
       "--name"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", "a/b", "--folder", "/f/"},
       "--name"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", "N", "--folder", longText},
       "--folder"},
      {{"add", file, "--kind", "1", "--id", "29", "--version", "1", "--name", "N", "--folder", "/f/"}, "29"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", "N"}, "--folder"},
      {{"add", file, "--kind", "1", "--id", "1", "--version", "1", "--name", "N", "--folder", "/f/", "--oops",
        "1"},
       "--oops"},
      {{"add", file, "--kind"}, "--kind"},
      {{"add"}, "file"},
      {{"remove", file}, "remove"},
      {{"list", dir / "missing.dat"}, "missing.dat"},
  };
  for (const Case& c : cases) {
    const SRun run = Run(c.args);
    EXPECT_EQ(run.code, 1) << c.mentions;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    // An add that was given a file must name it in the message too. The bare "add" has no path to
    // name, hence the size check.
    if (c.args.size() >= 2 && c.args[0] == "add") {
      EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadWholeFile(file), before) << c.mentions;
  }
}

TEST_F(CatalogueToolTest, FullOrDamagedCataloguesAreRefused) {
  const std::string full = dir / "full.dat";
  std::vector<SProductRecord> records(1024);
  // Distinct ids from 0 to 1023; the other fields stay zero or empty.
  for (int i = 0; i < 1024; ++i) records[i].productId = i;
  ASSERT_TRUE(SaveCatalogue(full, records.data(), 1024));
  // Id 5000 is unused, so the refusal can come only from the catalogue being full at 1024 records.
  SRun run = Add(full, "1", "5000", "100", "More", "/opt/more/");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("full"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(full), std::string::npos) << run.err;

  const std::string damaged = dir / "damaged.dat";
  ASSERT_TRUE(SaveCatalogue(damaged, records.data(), 3));
  const std::string whole = ReadWholeFile(damaged);
  // The header still announces three records, but the last one has lost its final 10 bytes.
  WriteWholeFile(damaged, whole.substr(0, whole.size() - 10));
  run = Add(damaged, "1", "5000", "100", "More", "/opt/more/");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
  // Add must not rewrite a damaged file, as that would make the loss of the third record
  // permanent.
  EXPECT_EQ(ReadWholeFile(damaged).size(), whole.size() - 10);

  run = Run({"list", damaged});  // what was read whole is listed, and the damage reported
  EXPECT_EQ(run.code, 1);
  // Ids 0 and 1 are the records read whole. Their empty name and folder leave the two tabs at the
  // end of the row.
  EXPECT_EQ(run.out, "0\t0\t0\t\t\n0\t1\t0\t\t\n");
  EXPECT_NE(run.err.find("3 records announced, 2 read whole"), std::string::npos) << run.err;
}

}  // namespace
