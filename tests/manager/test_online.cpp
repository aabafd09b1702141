// The data load's launches, the icon downloads and the vote, against a real
// web server on this machine.
#include <chrono>

#include "manager/Online.h"
#include "os/Http.h"
#include "os/Settings.h"
#include "tests/manager/ManagerFixture.h"
#include "tests/manager/TestWebServer.h"

namespace {

using Args = std::vector<std::string>;

// The port passed in, 25, applies when the text names none. An IPv6 address needs brackets, which
// are removed from the host, and a written port must lie between 1 and 65535.
TEST(ServerSettings, AddressesAreHostAndPort) {
  struct SCase {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  const SCase cases[] = {
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"www.corvane.example", true, "www.corvane.example", 25},
      {"[::1]:2526", true, "::1", 2526},
      {"[::1]", true, "::1", 25},
      {"", false, "", 0},
      {":80", false, "", 0},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:8x", false, "", 0},
      {"a/b:80", false, "", 0},
      {"a b", false, "", 0},
      {"h@x:1", false, "", 0},
      {"[::1", false, "", 0},
      {"[::1]:", false, "", 0},
      {"[host]:1", false, "", 0},
  };
  for (const SCase& c : cases) {
    // Preset values show that a refused address leaves both outputs untouched, so a caller can
    // keep its defaults in them.
    std::string host = "unchanged";
    int port = -1;
    EXPECT_EQ(ParseServerAddress(c.text, 25, host, port), c.ok) << c.text;
    EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.text;
    EXPECT_EQ(port, c.ok ? c.port : -1) << c.text;
  }
}

TEST_F(ManagerFixture, MailSettingsComeFromTheUsersSettingsAndTheEnvironment) {
  // The variable outranks the other sources, so it must be absent while the defaults and the
  // user's settings are checked.
  unsetenv("TAVRIN_MAIL_SERVER");
  const SMailSettings vendor = MailSettings();
  EXPECT_EQ(vendor.host, "mail.corvane.com");
  EXPECT_EQ(vendor.port, 25);
  const char* const key = "Software\\Corvane\\Tavrin";
  ASSERT_TRUE(os::WriteSetting("Tavrin", os::EHive::CurrentUser, key, "MailServer", "smtp.example.org:587"));
  ASSERT_TRUE(
      os::WriteSetting("Tavrin", os::EHive::CurrentUser, key, "CommentsAddress", "notes@example.org"));
  SMailSettings user = MailSettings();
  EXPECT_EQ(user.host, "smtp.example.org");
  EXPECT_EQ(user.port, 587);
  EXPECT_EQ(user.commentsAddress, "notes@example.org");
  // A field without a user setting keeps its default while the others change.
  EXPECT_EQ(user.downloadPage, vendor.downloadPage);
  // The environment now wins over the "smtp.example.org:587" still stored in the settings.
  setenv("TAVRIN_MAIL_SERVER", "127.0.0.1:2525", 1);
  user = MailSettings();
  EXPECT_EQ(user.host, "127.0.0.1");
  EXPECT_EQ(user.port, 2525);
  unsetenv("TAVRIN_MAIL_SERVER");
}

TEST(HttpDriver, ChosenByName) {
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_NE(os::ActiveHttpDriver(), nullptr);
  EXPECT_STREQ(os::ActiveHttpDriver()->name, "curl");
  EXPECT_FALSE(os::SelectHttpDriver("no-such-driver"));
  EXPECT_TRUE(os::SelectHttpDriver("curl"));
  EXPECT_FALSE(os::HttpServerReachable("127.0.0.1", 0));
}

// The uid is the GUID followed by four-digit groups: id 12 as 0012, version 108 as 0108, then
// 0001. The rating is not padded.
TEST(Vote, RequestObjectIsExact) {
  const std::string guid = "{3D1219C7-C4C5-404A-AAA1-F6D2A48ADFDA}";
  EXPECT_EQ(VoteRequest(12, 108, 4, guid),
            "stat/vote.php?prod_id=0012&uid={3D1219C7-C4C5-404A-AAA1-F6D2A48ADFDA}001201080001&rate=4");
}

// Declaration order matters: actions is built from data, and loader from both. Its callback stores
// messages in the vector above it, which therefore outlives the loader.
class LoadTest : public ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    StandInTool("Syncora");
    StandInTool("Rovel");
  }
  CManagerData data;
  CProductActions actions{data};
  std::vector<std::string> messages;
  CDataLoader loader{data, actions, [this](const char* text, const char*) { messages.push_back(text); }};
};

TEST_F(LoadTest, StartAndRefreshLaunchTheUpdaters) {
  WriteWholeFile(InTavrin("DataBase/update.txt"), "ss 3 100 Frost\nad 7 108 Emberlyn\n");
  WriteWholeFile(InTavrin("DataBase/news.txt"), "1 2004.06.30 New_theme nolink\n");
  WriteCatalogue({Record(1, 7, 107, "Emberlyn", "/opt/")});
  WriteWholeFile(InTavrin("wallpapers.dat"), std::string("\x01\x07\x00\x00\x00", 5));

  // false is the load at start, which runs Syncora without arguments; true, further down, is the
  // refresh and adds "/m".
  loader.Load(false);
  Args args;
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_EQ(args, Args{});
  ASSERT_TRUE(Recorded("Rovel", args));
  EXPECT_EQ(args, Args{});
  // Load has also read the files and detected the defaults, with no further calls by the test.
  EXPECT_EQ(data.ListingCount(), 2);
  EXPECT_TRUE(data.IsInstalled(7));
  EXPECT_EQ(data.NewsCount(), 1);
  EXPECT_EQ(data.CurrentWallpaper(), 7);
  EXPECT_TRUE(std::filesystem::is_directory(InTavrin("Icons")));

  loader.Load(true);
  ASSERT_TRUE(Recorded("Syncora", args));
  EXPECT_EQ(args, Args{"/m"});
  ASSERT_TRUE(Recorded("Rovel", args));
  // Recorded took the one launch of this load, so a second start of Rovel would show up here.
  EXPECT_TRUE(NotStarted("Rovel"));  // once per load
  EXPECT_TRUE(messages.empty());     // no server: no icons, no message
}

// The test web server of http_server.py, started for one test.
class WebServerTest : public LoadTest {
 protected:
  // The base comes first because it prepares the directory the server is started on. Icons is
  // created here so that tests can put files there before a load.
  void SetUp() override {
    LoadTest::SetUp();
    ASSERT_TRUE(server.Start(dir.Str()));
    std::filesystem::create_directories(InTavrin("Icons"));
  }
  void TearDown() override {
    // The timeouts are shared by the process, so the defaults are put back even for tests that did
    // not change them.
    os::SetHttpTimeouts(os::SHttpTimeouts{});
    LoadTest::TearDown();
  }
  std::vector<std::string> Requests() const { return server.Requests(); }

  CTestWebServer server;
};

TEST_F(WebServerTest, MissingIconsAreFetchedAndOnlyWholeAnswersKept) {
  WriteWholeFile(InTavrin("DataBase/update.txt"), "ss 7 100 A\nss 5 100 B\nad 12 100 C\nad 9 100 D\n");
  WriteWholeFile(InTavrin("Icons/ico_0009.bmp"), "mine");  // present: never asked for
  loader.Load(false);
  // The icons are requested one by one in listing order; after the tab comes the name the client
  // gave itself.
  EXPECT_EQ(Requests(), (Args{"/update/ico_0007.bmp\tIconsUpdate", "/update/ico_0005.bmp\tIconsUpdate",
                              "/update/ico_0012.bmp\tIconsUpdate"}));
  EXPECT_EQ(ReadWholeFile(InTavrin("Icons/ico_0007.bmp")).substr(0, 2), "BM");
  EXPECT_EQ(ReadWholeFile(InTavrin("Icons/ico_0009.bmp")), "mine");
  // The 404s left nothing, not even a temporary file.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(InTavrin("Icons")))
    files.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before comparing.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (Args{"ico_0007.bmp", "ico_0009.bmp"}));

  // A second load asks only for the two still missing.
  std::filesystem::remove(dir / "requests");
  loader.Load(false);
  // Icon 7 arrived the first time and is not asked for again; 5 and 12 are.
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(WebServerTest, StalledDownloadIsGivenUpInBoundedTime) {
  os::SHttpTimeouts timeouts;
  // Two seconds without data end a transfer. The limit of 10 below leaves room for a slow machine.
  timeouts.stallSeconds = 2;
  os::SetHttpTimeouts(timeouts);
  // The slow icon is listed first, so the quick one arrives only if the load continues after
  // giving up.
  WriteWholeFile(InTavrin("DataBase/update.txt"), "ss 8 100 Slow\nss 7 100 Quick\n");
  const auto start = std::chrono::steady_clock::now();
  loader.Load(false);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10);
  EXPECT_FALSE(std::filesystem::exists(InTavrin("Icons/ico_0008.bmp")));
  EXPECT_TRUE(std::filesystem::exists(InTavrin("Icons/ico_0007.bmp")));  // the load went on
  // One file in the folder means the broken transfer left no partial or temporary file either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(InTavrin("Icons")), {}), 1);
}

TEST_F(WebServerTest, VoteArrivesWithItsExactPath) {
  WriteCatalogue({Record(1, 12, 108, "Tide", "/opt/")});
  // SendVote takes the version, 108, from the catalogue, so the catalogue must be read before
  // voting.
  data.ReadCatalogue();
  loader.SendVote(12, 4);
  const std::string guid = os::MachineGuid();
  // 32 hexadecimal digits, four hyphens and two braces.
  EXPECT_EQ(guid.size(), 38u);
  EXPECT_EQ(Requests(), Args{"/" + VoteRequest(12, 108, 4, guid) + "\tMicrosoft Internet Explorer"});
  loader.SendVote(99, 4);  // not installed: nothing is sent
  // The record keeps earlier requests, so a size still at 1 means the second vote sent nothing.
  EXPECT_EQ(Requests().size(), 1u);
}

// The file holds 32 hexadecimal digits, with a line end allowed. They are grouped 8-4-4-4-12 and
// put in capitals. Too few digits, a foreign letter such as z, an empty file or a missing one give
// an empty text.
TEST(MachineGuid, FormedFromTheIdFile) {
  CTempDir dir;
  WriteWholeFile(dir / "id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
  EXPECT_EQ(os::MachineGuidFromFile(dir / "id"), "{3D1219C7-C4C5-404A-AA1F-6D2A48ADFDA4}");
  for (const char* bad : {"3d1219c7", "3d1219c7c4c5404aaa1f6d2a48adfdz4", ""}) {
    WriteWholeFile(dir / "id", bad);
    EXPECT_EQ(os::MachineGuidFromFile(dir / "id"), "") << bad;
  }
  EXPECT_EQ(os::MachineGuidFromFile(dir / "missing"), "");
}

}  // namespace
