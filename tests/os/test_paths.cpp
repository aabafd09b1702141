/*
 * Exercises path handling on real folders: data names with backslashes and any letter case are
 * turned into the names on disk, and folders for data, cache and short links are derived from
 * environment variables. The fixtures build a temporary folder tree for each test, and scoped
 * overrides point the variables into it. The short path tests depend on both: the link for a path
 * with blanks is made below the cache folder that the override selects, and the long form is read
 * back from there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "os/Paths.h"
#include "tests/os/OsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ostest::ScopedEnv;

// The mask keeps the permission, set-id and sticky bits and drops the file type, so a folder's
// result compares directly with 0700. A failed stat is reported as a test failure and yields 0
// from the cleared structure.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

bool HasBlank(const std::string& text) {
  return text.find_first_of(" \t") != std::string::npos;
}

// A theme folder as it is installed, with names in mixed case.
class NativePathTest : public ostest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    MakeFile("Data/Models/Room.MLF");
    MakeFile("Data/Particle Systems/Fire.psf");
    // This file and the next differ only in case, so the tree needs a file system that tells case
    // apart.
    MakeFile("Data/Textures/wood.tga");
    MakeFile("Data/Textures/Wood.tga");
  }
};

// Each part of a name is matched against the entries of the folder found so far, ignoring case,
// and a run of mixed separators becomes one slash. For example, data\models\room.mlf finds Data,
// then Models, then Room.MLF. From the first part without a match, the rest is kept as written:
// after NoFolder, room.mlf stays in lower case although Data/Models holds a Room.MLF.
TEST_F(NativePathTest, ResolvesDataNamesAgainstTheFolderTree) {
  struct Case {
    const char* name;      // below the root, as a data name
    const char* expected;  // below the root, native
  } cases[] = {
      {"data\\models\\room.mlf", "Data/Models/Room.MLF"},
      {"Data\\\\Models\\\\\\Room.MLF", "Data/Models/Room.MLF"},
      {"DATA\\PARTICLE SYSTEMS\\fire.PSF", "Data/Particle Systems/Fire.psf"},
      {"data/models\\/room.mlf", "Data/Models/Room.MLF"},
      // A missing file keeps its name, so it can still be created.
      {"data\\models\\Missing.mlf", "Data/Models/Missing.mlf"},
      // Below a missing folder nothing is matched.
      {"data\\NoFolder\\room.mlf", "Data/NoFolder/room.mlf"},
      // An entry that exists as written wins over its other-case twin.
      {"data\\textures\\Wood.tga", "Data/Textures/Wood.tga"},
      {"data\\textures\\wood.tga", "Data/Textures/wood.tga"},
      {"data\\models\\", "Data/Models/"},
      {"data\\.\\models\\..\\models\\room.mlf", "Data/./Models/../Models/Room.MLF"},
  };
  for (const Case& c : cases) {
    // The root is joined with a backslash, so that separator has to be converted along with those
    // of the case.
    EXPECT_EQ(os::NativePath(Root() + "\\" + c.name), Root() + "/" + c.expected) << c.name;
  }
}

TEST_F(NativePathTest, RelativeNameStaysRelative) {
  // Relative names are matched against the working folder, so it has to be the tree's root while
  // these calls run.
  ostest::ScopedWorkingFolder inRoot(m_root);
  EXPECT_EQ(os::NativePath("data\\models\\room.mlf"), "Data/Models/Room.MLF");
  // Nothing matches here, so only the separator changes.
  EXPECT_EQ(os::NativePath("nothing\\here.txt"), "nothing/here.txt");
  EXPECT_EQ(os::NativePath(""), "");
  EXPECT_EQ(os::NativePath("\\\\"), "/");
}

TEST_F(NativePathTest, PathExistsAcceptsDataNames) {
  EXPECT_TRUE(os::PathExists(Root() + "\\data\\MODELS\\room.mlf"));
  EXPECT_TRUE(os::PathExists(Root() + "\\data"));
  EXPECT_FALSE(os::PathExists(Root() + "\\data\\models\\gone.mlf"));
  EXPECT_FALSE(os::PathExists(""));
}

TEST_F(NativePathTest, ListsFilesRecursivelyInOrder) {
  std::error_code ignored;
  // The link leads back to its own ancestor, so a walk that followed it would list the same files
  // again below loop. Failure to create it is ignored, and the expected list is the same without
  // it.
  fs::create_directory_symlink(m_root / "Data", m_root / "Data/Models/loop", ignored);
  // Names are relative to the folder asked for and sorted by byte value, which puts Wood.tga
  // before wood.tga. Folders themselves are not listed.
  EXPECT_THAT(os::ListFilesRecursively(Root() + "/Data"),
              testing::ElementsAre("Models/Room.MLF", "Particle Systems/Fire.psf", "Textures/Wood.tga",
                                   "Textures/wood.tga"));
  EXPECT_TRUE(os::ListFilesRecursively(Root() + "/NoSuchFolder").empty());
}

// A leading slash or a drive letter with its colon makes a name absolute, even "c:" alone. A
// single leading backslash does not.
TEST(IsAbsoluteName, FollowsBothConventions) {
  struct Case {
    const char* name;
    bool absolute;
  } cases[] = {
      {"/x", true}, {"C:\\x", true},    {"c:", true},   {"x", false},
      {"", false},  {"Data\\x", false}, {"\\x", false}, {"x/y", false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::IsAbsoluteName(c.name), c.absolute) << c.name;
  EXPECT_FALSE(os::IsAbsoluteName(nullptr));
}

TEST(PathWithExtension, ReplacesOrAppendsTheExtension) {
  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"/opt/theme/Emberlyn", "dat", "/opt/theme/Emberlyn.dat"},
      {"/opt/theme/Emberlyn.exe", "ini", "/opt/theme/Emberlyn.ini"},
      {"/opt/my.theme/Emberlyn", "html", "/opt/my.theme/Emberlyn.html"},
      {"Data\\Models.v2\\Room", "srf", "Data\\Models.v2\\Room.srf"},
      {"Data\\Models\\Room.mlf", "srf", "Data\\Models\\Room.srf"},
      {"/a/archive.tar.gz", "dat", "/a/archive.tar.dat"},
      {"/a/.hidden", "ini", "/a/.hidden.ini"},
      {"/a/name.", "dat", "/a/name.dat"},
      {"/a/Emberlyn", ".dat", "/a/Emberlyn.dat"},
      {"/a/Emberlyn.dat", "", "/a/Emberlyn"},
      {"Emberlyn", "dat", "Emberlyn.dat"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::PathWithExtension(c.path, c.extension), c.expected) << c.path << " + " << c.extension;
}

TEST(ProgramPath, NamesTheRunningTestProgram) {
  const std::string path = os::ProgramPath();
  ASSERT_FALSE(path.empty());
  // This ties the test to the file name of its own executable, so renaming that program means
  // changing the name here.
  EXPECT_EQ(fs::path(path).filename(), "test_os");
  EXPECT_EQ(os::ProgramFolder(), fs::path(path).parent_path().string());
  EXPECT_TRUE(os::PathExists(os::ProgramFolder()));
  // The program has no extension, so one is appended.
  EXPECT_EQ(os::ProgramPathWithExtension("dat"), path + ".dat");
}

class EnvironmentFolderTest : public ostest::TempFolderTest {};

// The program's own variable comes first, then XDG_DATA_HOME, then .local/share below HOME. An
// empty value counts as unset, a relative XDG_DATA_HOME is passed over, and trailing slashes are
// cut, so "/xdg/data//" gives "/xdg/data".
TEST_F(EnvironmentFolderTest, SystemDirectoryFollowsTheVariablesInOrder) {
  const std::string home = Root() + "/home";
  struct Case {
    const char* system;
    const char* dataHome;
    std::string expected;
  } cases[] = {
      {"/srv/tavrin", "/xdg/data", "/srv/tavrin"},
      {"/srv/tavrin/", nullptr, "/srv/tavrin"},
      {"", "/xdg/data", "/xdg/data"},
      {nullptr, "/xdg/data//", "/xdg/data"},
      {nullptr, "", home + "/.local/share"},
      {nullptr, nullptr, home + "/.local/share"},
      {nullptr, "relative/data", home + "/.local/share"},
  };
  ScopedEnv homeVariable("HOME", home.c_str());
  for (const Case& c : cases) {
    ScopedEnv system("TAVRIN_SYSTEM_DIR", c.system);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(os::SystemDirectory("TAVRIN_SYSTEM_DIR"), c.expected)
        << (c.system ? c.system : "(unset)") << " / " << (c.dataHome ? c.dataHome : "(unset)");
  }
}

TEST_F(EnvironmentFolderTest, CacheFolderIsCreatedPrivateWithItsParents) {
  const std::string cacheHome = Root() + "/cache/deeper";
  ScopedEnv variable("XDG_CACHE_HOME", cacheHome.c_str());
  // Under this mask a plain mkdir with mode 0700 would give 0500, since 0700 without the bits of
  // 0222 leaves read and search only. The mask belongs to the whole process, so it is put back
  // before anything else creates files.
  const mode_t oldMask = umask(0222);  // a strict umask must not leave the folders unwritable
  const std::string folder = os::CacheFolder("Emberlyn");
  umask(oldMask);
  EXPECT_EQ(folder, cacheHome + "/Emberlyn");
  ASSERT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(cacheHome), 0700u);
  EXPECT_EQ(ModeOf(Root() + "/cache"), 0700u);
  // Asking again finds the same folder.
  EXPECT_EQ(os::CacheFolder("Emberlyn"), folder);
  // The program names its own folder; no name is no folder.
  EXPECT_EQ(os::CacheFolder("Other"), cacheHome + "/Other");
  EXPECT_EQ(os::CacheFolder(""), "");
  EXPECT_EQ(os::CacheFolder(nullptr), "");
}

TEST_F(EnvironmentFolderTest, CacheFolderDefaultsToTheHomeCache) {
  const std::string home = Root() + "/home";
  ScopedEnv homeVariable("HOME", home.c_str());
  // Unset, empty and relative values all have to lead to the same default. The cast gives the list
  // one element type, which a bare nullptr beside string literals would not.
  for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
    ScopedEnv variable("XDG_CACHE_HOME", unset);
    const std::string folder = os::CacheFolder("Emberlyn");
    EXPECT_EQ(folder, home + "/.cache/Emberlyn") << (unset ? unset : "(unset)");
    EXPECT_EQ(ModeOf(folder), 0700u);
  }
}

TEST_F(EnvironmentFolderTest, MakeFolderCreatesOneFolder) {
  const std::string folder = Root() + "/ScreenCaptures";
  EXPECT_TRUE(os::MakeFolder(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(os::MakeFolder(Root() + "\\screencaptures"));  // already there, in other case
  EXPECT_FALSE(fs::exists(Root() + "/screencaptures"));
  // Unlike the cache folder, missing parents are not created.
  EXPECT_FALSE(os::MakeFolder(Root() + "/missing/parent"));
  EXPECT_FALSE(os::MakeFolder(MakeFile("plain.txt")));
  EXPECT_FALSE(os::MakeFolder(""));
}

// Short and long forms, with the cache in the test's own folder.
class ShortPathTest : public ostest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The variable can be set only once the base class has made the root, hence a pointer filled
    // here instead of a plain member. TearDown goes the other way round and restores the variable
    // before the folder goes.
    m_cache = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", (Root() + "/cache").c_str());
  }
  void TearDown() override {
    m_cache.reset();
    TempFolderTest::TearDown();
  }
  std::string ShortFolder() const { return Root() + "/cache/Emberlyn/short"; }

  std::unique_ptr<ScopedEnv> m_cache;
};

// A path without blanks needs no link: the result is the absolute native path, with "./" removed
// and the case corrected. The last check makes sure that not even the link folder was created.
TEST_F(ShortPathTest, PathWithoutBlanksIsItsOwnAbsolutePath) {
  const std::string file = MakeFile("Music/track.mp3");
  EXPECT_EQ(os::ShortPath(file, "Emberlyn"), file);
  ostest::ScopedWorkingFolder inRoot(m_root);
  EXPECT_EQ(os::ShortPath("./Music/track.mp3", "Emberlyn"), file);
  EXPECT_EQ(os::ShortPath("music\\TRACK.mp3", "Emberlyn"), file);
  EXPECT_FALSE(fs::exists(ShortFolder()));
}

TEST_F(ShortPathTest, PathWithBlanksGetsALinkWithout) {
  const std::string file = MakeFile("My Music/the track.mp3");
  const std::string link = os::ShortPath(file, "Emberlyn");
  ASSERT_FALSE(link.empty());
  EXPECT_FALSE(HasBlank(link)) << link;
  EXPECT_EQ(fs::path(link).parent_path(), ShortFolder());
  // The link keeps the extension, so programs that go by it still recognise the file.
  EXPECT_EQ(fs::path(link).extension(), ".mp3");
  EXPECT_EQ(fs::read_symlink(link), file);
  EXPECT_EQ(ModeOf(ShortFolder()), 0700u);
  // The name is stable, and the long form leads back.
  EXPECT_EQ(os::ShortPath(file, "Emberlyn"), link);
  EXPECT_EQ(os::LongPath(link, "Emberlyn"), file);

  // Another path gets another link.
  const std::string other = MakeFile("My Music/other track.mp3");
  EXPECT_NE(os::ShortPath(other, "Emberlyn"), link);
}

TEST_F(ShortPathTest, StaleLinkIsReplaced) {
  const std::string file = MakeFile("My Music/the track.mp3");
  const std::string link = os::ShortPath(file, "Emberlyn");
  ASSERT_FALSE(link.empty());
  fs::remove(link);
  // The link keeps its name but now leads to another existing file. Finding a link of the right
  // name is therefore not enough, and its target has to be compared as well.
  fs::create_symlink(MakeFile("elsewhere.mp3"), link);
  EXPECT_EQ(os::ShortPath(file, "Emberlyn"), link);
  EXPECT_EQ(fs::read_symlink(link), file);
}

TEST_F(ShortPathTest, MissingPathHasNoShortForm) {
  EXPECT_EQ(os::ShortPath(Root() + "/missing.mp3", "Emberlyn"), "");
  // The blank in this path would call for a link, but a missing file must not get one.
  EXPECT_EQ(os::ShortPath(Root() + "/no folder/missing.mp3", "Emberlyn"), "");
  EXPECT_EQ(os::ShortPath("", "Emberlyn"), "");
}

TEST_F(ShortPathTest, LongFormOfOtherPathsIsThePath) {
  const std::string file = MakeFile("My Music/the track.mp3");
  const std::string outsideLink = Root() + "/link.mp3";
  // This link leads to the same file but lies outside the short folder, so the long form must not
  // follow it. Other names come back untouched, even with the backslash of the relative one.
  fs::create_symlink(file, outsideLink);
  for (const std::string& path :
       {file, outsideLink, Root() + "/missing.mp3", std::string("relative\\name.mp3"), std::string()})
    EXPECT_EQ(os::LongPath(path, "Emberlyn"), path) << path;
}

}  // namespace
