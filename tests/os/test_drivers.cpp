// The platform layer's core: video and socket drivers chosen by name, the key-code
// tables, the character events of typed text, temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "os/BackendChoice.h"
#include "os/GL.h"
#include "os/Keys.h"
#include "os/Socket.h"
#include "os/TemporaryFolder.h"
#include "os/TextEvents.h"
#include "os/Window.h"

TEST(VideoDrivers, AreChosenByNameAndUnknownNamesChangeNothing) {
  std::string names;
  for (const os::SVideoBootstrap* const* entry = os::VideoBootstraps(); *entry; ++entry)
    names += std::string((*entry)->name) + " ";
  EXPECT_EQ(names, "sdl offscreen fake ");

  ASSERT_TRUE(os::SelectVideoDriver("fake"));
  EXPECT_STREQ(os::ActiveVideoDriver().name, "fake");
  EXPECT_FALSE(os::SelectVideoDriver("no-such-driver"));
  EXPECT_STREQ(os::ActiveVideoDriver().name, "fake");

  // The fake answers the OpenGL window-system calls of the core too.
  EXPECT_EQ(os::CurrentWindowSystem(), os::EGLWindowSystem::NoContext);
  EXPECT_EQ(os::WindowSystemExtensions(), nullptr);
  EXPECT_EQ(os::GetProcAddress("glBegin"), nullptr);

  ASSERT_TRUE(os::SelectVideoDriver("offscreen"));
  EXPECT_STREQ(os::ActiveVideoDriver().name, "offscreen");
  ASSERT_TRUE(os::SelectVideoDriver(nullptr));
  EXPECT_STREQ(os::ActiveVideoDriver().name, "sdl");
}

// Backends of a kind of their own: the first cannot run here.
struct SToyBootstrap {
  const char* name;
  std::unique_ptr<std::string> (*create)();
};
const SToyBootstrap kBroken{"broken", [] { return std::unique_ptr<std::string>(); }};
const SToyBootstrap kWorking{"working", [] { return std::make_unique<std::string>("working"); }};
const SToyBootstrap kOther{"other", [] { return std::make_unique<std::string>("other"); }};
const SToyBootstrap* const kToys[] = {&kBroken, &kWorking, &kOther, nullptr};

TEST(BackendChoice, FallsBackToTheFirstThatRunsUntilOneIsChosenByName) {
  os::CBackendChoice<SToyBootstrap> choice(kToys);
  std::unique_ptr<std::string> made = choice.Create();
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, "working");
  ASSERT_TRUE(choice.Select("other"));
  EXPECT_EQ(*choice.Create(), "other");
  EXPECT_FALSE(choice.Select("nothing"));
  EXPECT_FALSE(choice.Select(nullptr));
  EXPECT_EQ(*choice.Create(), "other");
  // A chosen backend that cannot run makes nothing: no other stands in for it.
  ASSERT_TRUE(choice.Select("broken"));
  EXPECT_FALSE(choice.Create());
  EXPECT_EQ(os::FindBootstrap(kToys, "working"), &kWorking);
}

TEST(SocketDrivers, AreChosenByNameAndRefuseWhatCannotBeReached) {
  ASSERT_NE(os::ActiveSocketDriver(), nullptr);
  EXPECT_STREQ(os::ActiveSocketDriver()->name, "posix");
  EXPECT_FALSE(os::SelectSocketDriver("no-such-driver"));
  EXPECT_TRUE(os::SelectSocketDriver("posix"));
  os::CStreamSocket socket;
  // Nothing listens on port 9 of this machine; a host that does not resolve is refused at once.
  EXPECT_FALSE(socket.Connect("127.0.0.1", 9, 2000, {}));
  EXPECT_FALSE(socket.Connect("no such host.invalid", 25, 2000, {}));
  EXPECT_FALSE(socket.Connect("127.0.0.1", 0, 2000, {}));
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_FALSE(os::LocalHostName().empty());
}

TEST(KeyTable, RangesAndSingleKeysGiveTheirCodes) {
  constexpr os::SKeyRange kTable[] = {{100, 125, 'A'}, {7, 7, 0x1B}, {8, 8, 0x1B}};
  const struct {
    int32_t key;
    uint32_t code;
  } cases[] = {{100, 'A'}, {125, 'Z'}, {112, 'M'}, {7, 0x1B}, {8, 0x1B}, {99, 0}, {126, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(os::VirtualKeyOf(kTable, c.key), c.code) << c.key;
}

TEST(TextEvents, EveryCharacterIsOneEventAndWideOnesAreQuestionMarks) {
  const struct {
    const char* text;
    std::string codes;  // the events' codes as characters
  } cases[] = {
      {"ab", "ab"},
      {"\xC3\xA9", "\xE9"},       // e acute fits in 8 bits
      {"\xE2\x82\xAC!", "?!"},    // the euro sign does not
      {"\xF0\x9F\x94\xA5", "?"},  // nor a four-byte character
      {"\xC3(", "?("},            // a broken sequence is one unknown character
      {"\xFF"
       "a",
       "?a"},  // so is a byte that begins none
  };
  for (const auto& c : cases) {
    os::CTextEventQueue queue;
    queue.Push(c.text);
    std::string got;
    os::SWindowEvent event{};
    while (queue.Take(event)) {
      EXPECT_EQ(event.type, os::SWindowEvent::Character_);
      got += static_cast<char>(event.code);
    }
    EXPECT_EQ(got, c.codes) << c.text;
  }
}

TEST(TextEvents, AFullQueueKeepsWhatFitsAndEmptiesOnTaking) {
  os::CTextEventQueue queue;
  const std::string many(os::CTextEventQueue::kCapacity + 10, 'x');
  queue.Push(many.c_str());
  int taken = 0;
  os::SWindowEvent event{};
  while (queue.Take(event)) ++taken;
  EXPECT_EQ(taken, os::CTextEventQueue::kCapacity);
  queue.Push("y");
  ASSERT_TRUE(queue.Take(event));
  EXPECT_EQ(event.code, static_cast<uint32_t>('y'));
}

TEST(TemporaryFolder, IsPrivateAndGoesWithEverythingInIt) {
  std::string path;
  {
    const os::CTemporaryFolder folder("ov-test-");
    path = folder.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(std::filesystem::path(path).filename().string().rfind("ov-test-", 0), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::filesystem::create_directories(path + "/a/b");
    std::filesystem::create_directory_symlink("/", path + "/a/root");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists("/tmp"));
}
