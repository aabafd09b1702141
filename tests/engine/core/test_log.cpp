// The HTML log and the message manager: file names, the exact bytes written,
// the message store and its overflow report, and the fatal path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/MessageManager.h"
#include "os/Paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// ctime texts differ from run to run: replace them by "T".
std::string WithoutTimes(const std::string& html) {
  // Matches from "Log: " or "Log end: " up to the next tag. The "<" is part of the match, so the
  // replacement puts it back: "Log end: <time></FONT>" becomes "Log end: T</FONT>".
  return std::regex_replace(html, std::regex("(Log: |Log end: )[^<]*<"), "$1T<");
}

// Expected opening bytes once WithoutTimes has run. The FONT tag right after BODY stays open here,
// and the second </FONT> at the end of kEnd closes it, so messages without a colour of their own
// appear white.
const std::string kHeader =
    "<HTML><HEAD><TITLE>Emberlyn Log</TITLE></HEAD><BODY bgcolor=\"#000000\"><FONT color=\"#FFFFFF\">"
    "<FONT color=\"#FFFFFF\">======== </FONT><FONT color=\"#00FF00\">Emberlyn Log: T</FONT>"
    "<FONT color=\"#FFFFFF\"> ========<BR><BR></FONT>";
const std::string kEnd =
    "<FONT color=\"#FFFFFF\"><BR>======== </FONT><FONT color=\"#00FF00\">Log end: T</FONT>"
    "<FONT color=\"#FFFFFF\"> ========<BR></FONT></FONT></BODY></HTML>";

// The file is opened in Initialise or not at all: a failed start is not retried by a later message
// or by Shutdown. The is_empty check also rules out a file under some other name.
TEST(Log, ALogWhoseFileCouldNotBeMadeStaysClosed) {
  CTempDir dir;
  const std::string later = dir / "later";
  CMessageManager m;
  m.Initialise(later.c_str(), "Emberlyn");
  // The folder appears after the start: the later messages and the end do
  // not make a log without its beginning.
  std::filesystem::create_directories(later);
  m.Info("after the start");
  m.Error("after the start");
  m.Shutdown();
  EXPECT_FALSE(std::filesystem::exists(later + "/Emberlyn.html"));
  EXPECT_TRUE(std::filesystem::is_empty(later));
}

// GetText returns the message with its frame, GetMessage the caller's text alone. The samples
// contain a colon and an exclamation mark of their own, so only the frame may be taken off: "too
// many!" is stored as "too many!!" and read back with one mark.
TEST(MessageStore, KeepsEachMessagesKindAndTextForCallersToReadBack) {
  CTempDir dir;
  CMessageManager m;
  m.Initialise(dir.Str().c_str(), "Emberlyn");
  // With no message of that kind yet the result is null, whereas GetMessage answers an index past
  // the end with an empty string.
  EXPECT_EQ(m.LastMessage(CMessageManager::Error_), nullptr);
  m.SetBlankLines(true);
  m.Info("...Loading %s\n", "models");
  m.Warning("%d frames: too many!", 70);
  m.Error("Cannot open file %s", "a: b.tga");
  m.Error("second");
  const struct {
    int kind;
    const char* text;
  } expected[] = {{CMessageManager::Info_, "...Loading models"},
                  {CMessageManager::Warning_, "70 frames: too many!"},
                  {CMessageManager::Error_, "Cannot open file a: b.tga"},
                  {CMessageManager::Error_, "second"}};
  ASSERT_EQ(m.GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.GetKind(i), expected[i].kind) << i;
    EXPECT_STREQ(m.GetMessage(i), expected[i].text) << i;
  }
  EXPECT_STREQ(m.GetText(1), "\nWarning: 70 frames: too many!!\n\n");
  EXPECT_STREQ(m.LastMessage(CMessageManager::Error_), "second");
  // The search is by kind: two errors were stored after this warning and are passed over.
  EXPECT_STREQ(m.LastMessage(CMessageManager::Warning_), "70 frames: too many!");
  EXPECT_STREQ(m.GetMessage(4), "");
  m.Shutdown();
}

TEST(Log, FileNameFollowsTheFolderRule) {
  CTempDir dir;
  {
    CMessageManager m;
    m.Initialise(dir.Str().c_str(), "Emberlyn");
    EXPECT_TRUE(std::filesystem::exists(dir / "Emberlyn.html"));
    m.Shutdown();
  }
  // A relative folder is taken below the program's folder, and a missing one is not created.
  const std::string relative =
      "ovlog-missing-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  {
    CMessageManager m;
    m.Initialise(relative.c_str(), "Emberlyn");
    m.Info("lost");
    m.Shutdown();
    EXPECT_FALSE(std::filesystem::exists(os::ProgramFolder() + "/" + relative));
    // The path is reported even though no file was made, and its parts are joined with
    // backslashes, unlike the slash used for the check on the line before.
    EXPECT_EQ(m.GetLog().GetPath(), os::ProgramFolder() + "\\" + relative + "\\Emberlyn.html");
  }
  {
    CMessageManager m;
    // A null folder means the program's own folder. No CTempDir cleans up there, so the test
    // removes the file itself.
    m.Initialise(nullptr, "ovlog-test");
    m.Shutdown();
    const std::string beside = os::ProgramFolder() + "/ovlog-test.html";
    EXPECT_TRUE(std::filesystem::exists(beside));
    std::filesystem::remove(beside);
  }
}

TEST(Log, WritesTheExactBytesOfAShortRun) {
  CTempDir dir;
  CMessageManager m;
  m.Initialise(dir.Str().c_str(), "Emberlyn");
  // Each line feed becomes one <BR>, and the blank-line mode, on from the start, adds one more
  // after the text: "one<BR><BR>two<BR>".
  m.Info("one\n\ntwo");
  m.Warning("Extension %s not found", "GL_X");
  // With the mode off, an Info gets no break at all, so the dots run straight into the next
  // message. An Error keeps a single break behind it and loses the one in front.
  m.SetBlankLines(false);
  m.Info("......");
  m.Error("Incorrect pack file format");
  m.SetBlankLines(true);
  // The text arrives as an argument, so its "%d" must reach the log untouched. Formatting the
  // finished text a second time would break this.
  m.Info("%s", "100%d literally");
  m.Shutdown();

  // Read only after Shutdown, because that call writes the closing part held in kEnd.
  const std::string html = ReadWholeFile(dir / "Emberlyn.html");
  EXPECT_EQ(html.find('\n'), std::string::npos) << "the log is one line of HTML";
  EXPECT_EQ(WithoutTimes(html),
            kHeader + "one<BR><BR>two<BR>" +
                "<FONT color=\"#808080\"><BR>Warning: Extension GL_X not found!<BR><BR></FONT>" + "......" +
                "<FONT color=\"#FF0000\">Error: Incorrect pack file format!<BR></FONT>" +
                "100%d literally<BR>" + kEnd);
  EXPECT_EQ(m.GetCount(), 0) << "the store is freed at shutdown";
}

TEST(Log, StoresMessagesAsWrittenAndCutsThemAt255) {
  CTempDir dir;
  CMessageManager m;
  m.Initialise(dir.Str().c_str(), "Emberlyn");
  m.Info("hello");
  m.Warning("careful");
  // 400 characters are more than a stored message holds. The limit of 255 covers the whole stored
  // text, frame included, and not just the caller's part.
  m.Error("%s", std::string(400, 'x').c_str());
  ASSERT_EQ(m.GetCount(), 3);
  EXPECT_STREQ(m.GetText(0), "hello\n");
  // The kinds are pinned as plain numbers here: 0 for Info, 1 for Warning and 2 for Error.
  EXPECT_EQ(m.GetKind(0), 0);
  EXPECT_STREQ(m.GetText(1), "\nWarning: careful!\n\n");
  EXPECT_EQ(m.GetKind(1), 1);
  EXPECT_EQ(m.GetKind(2), 2);
  EXPECT_EQ(std::string(m.GetText(2)).size(), 255u);
}

TEST(Log, FullStoreReportsTheOverflowAfterEveryMessage) {
  CTempDir dir;
  CMessageManager m;
  m.Initialise(dir.Str().c_str(), "Emberlyn");
  m.SetBlankLines(false);
  // Leaves exactly one place free, so the check below can show that nothing is reported before the
  // store is full.
  for (int i = 0; i < CMessageManager::kStoreLimit - 1; ++i) m.Info("m");
  const std::string overflow =
      "<FONT color=\"#FF0000\"><BR>Error: Message Manager: messages buffer is overflowed!<BR><BR></FONT>";
  EXPECT_EQ(ReadWholeFile(dir / "Emberlyn.html").find(overflow), std::string::npos);
  // This message takes the last place and is kept, yet the report already follows it. The next one
  // is logged but not stored, and is followed by a second report.
  m.Info("last stored");
  m.Info("not stored");
  EXPECT_EQ(m.GetCount(), CMessageManager::kStoreLimit);
  EXPECT_STREQ(m.GetText(CMessageManager::kStoreLimit - 1), "last stored");
  const std::string html = ReadWholeFile(dir / "Emberlyn.html");
  // The log is read while still open, so each message must have reached the file by the time its
  // call returns. The report has breaks on both sides although the mode is off, which is why the
  // mode has to be restored afterwards.
  EXPECT_NE(html.find("last stored" + overflow + "not stored" + overflow), std::string::npos);
  EXPECT_FALSE(m.GetBlankLines()) << "the mode is restored after the report";
}

TEST(Log, FatalLogsTheFramedLineAndThrowsTheTextAlone) {
  CTempDir dir;
  CMessageManager m;
  m.Initialise(dir.Str().c_str(), "Emberlyn");
  try {
    // Fatal must leave by throwing. The exception carries the bare text, while the "!!! Program
    // Aborting" frame goes to the log only and the store stays empty.
    m.Fatal("Failed to create %s", "window");
    FAIL() << "Fatal returned";
  } catch (const SFatalErrorExceptionStruct& e) {
    EXPECT_STREQ(e.message, "Failed to create window");
  }
  EXPECT_EQ(m.GetCount(), 0);
  m.Shutdown();
  const std::string html = ReadWholeFile(dir / "Emberlyn.html");
  EXPECT_NE(html.find("<FONT color=\"#FF0000\">!!! Program Aborting: Failed to create window !!!</FONT>"),
            std::string::npos);
}

TEST(Log, OutputBeforeInitialiseIsLostAndAnUnwritableLogIsSaidOnce) {
  CMessageManager before;
  before.Info("before initialise");  // no log, no store: nothing happens
  before.Shutdown();
  // Without Initialise the path is an empty string, not null.
  EXPECT_STREQ(before.GetLog().GetPath(), "");

  // A log that cannot be created loses its lines; the store still keeps them.
  // It is said once on standard error.
  CTempDir dir;
  CMessageManager m;
  ::testing::internal::CaptureStderr();
  // The capture has to be running already, since a failed open is reported from within this call.
  m.Initialise((dir.Str() + "/missing folder").c_str(), "Emberlyn");
  m.Warning("kept");
  m.Info("and this");
  EXPECT_EQ(m.GetCount(), 2);
  EXPECT_STREQ(m.GetText(0), "\nWarning: kept!\n\n");
  m.Shutdown();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Comparing the whole output proves the single report: two messages and a Shutdown follow the
  // failed open and add nothing to it.
  EXPECT_EQ(said,
            "Emberlyn: the log " + dir.Str() +
                "/missing folder/Emberlyn.html cannot be opened: No such file or directory; the run goes on "
                "without it\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing folder"));

  // A log that fills the disk part way through is said once too.
  CMessageManager full;
  full.Initialise(dir.Str().c_str(), "Emberlyn");
  // The size with the opening part already written. The limit below is counted from it, so it does
  // not depend on how long the header is.
  const uintmax_t started = std::filesystem::file_size(dir / "Emberlyn.html");
  ::testing::internal::CaptureStderr();
  {
    // Leaves room for 40 bytes. The line is 51 characters before its break, so even the first of
    // the five cannot be written whole. The block ends the limit's life before Shutdown.
    CFileSizeLimit limit(started + 40);
    for (int i = 0; i < 5; ++i) full.Info("a line long enough to fill what is left of the disk");
  }
  full.Shutdown();
  const std::string saidFull = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(saidFull.find("could not be written: File too large;"), std::string::npos) << saidFull;
  // The first line feed is also the last character, so exactly one line was said for all the
  // failed writes.
  EXPECT_EQ(saidFull.find('\n'), saidFull.size() - 1) << saidFull;

  // A pipe under the log's name is never waited on.
  const CTempDir piped;
  // Opening a FIFO for writing normally blocks until a reader comes, and there is none here: a
  // plain open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((piped / "Emberlyn.html").c_str(), 0600), 0);
  CMessageManager pipe;
  ::testing::internal::CaptureStderr();
  pipe.Initialise(piped.Str().c_str(), "Emberlyn");
  pipe.Info("a line");
  pipe.Shutdown();
  const std::string saidPipe = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(saidPipe.find("Emberlyn.html cannot be opened"), std::string::npos) << saidPipe;
}

}  // namespace
