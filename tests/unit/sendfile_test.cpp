// Send to file: the output format, new, appended and overwritten files,
// Esc between lines, and the failures: a file that cannot be created, a
// full disk, a failing write, and names that are no file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/dos.h"
#include "tests/unit/output_fixture.h"
#include "viewer/Bars.h"
#include "viewer/SendFile.h"

namespace {

const char* const GoldenSource =
    "@title Send\n"
    "@left-margin 2\n"
    "Plain line\n"
    "{b}Bold{/b} and {i}italic{/i} and {u}under{/u}\n"
    "Form{ff}feed and page{page}break\n"
    "-C-Screen only\n"
    "[X:EDIT.COM A.TXT]Edit the notes\n"
    "{tab}Tabbed\n"
    "@plain-run {5*-}{x01}x\n"
    "@attr-run {a1F}ab{a4E}cd\n"
    "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 caf\xc3\xa9\n"
    "-C-[X:A]shown only on screen\n"
    "\n"
    "last\n";

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string Golden(const std::string& name) {
  std::string here = __FILE__;
  return ReadHostFile(here.substr(0, here.rfind('/')) + "/golden/" + name);
}

// The bottom row while each key is read.
std::vector<std::string> KeyRows;
void SnapshotKeyRead(Regs& r) {
  if (Hi(r.ax) == 0x00) KeyRows.push_back(ScreenRow(ScreenRows));
  ModelKeyboardService(r);
}

// Text of a message row of ShowMessageAndWait, without its frame.
bool ShowedMessage(const std::string& message) {
  std::string row = "  " + message + ".  Press any key.  ";
  for (const std::string& r : KeyRows)
    if (r.compare(0, row.size(), row) == 0) return true;
  return false;
}

class SendToFileTest : public ::testing::Test {
 protected:
  std::string dir;

  void Start(const std::string& source) {
    StartViewerOn(source);
    char pattern[] = "/tmp/vexlo-send-XXXXXX";
    dir = mkdtemp(pattern);
    ModelSetDrive('C', dir, true);
    ModelSetCurrentDrive('C');
    SendFileName.Clear();
    AppendDefault = 'A';
    KeyRows.clear();
    ModelSetService(0x16, SnapshotKeyRead);
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string File(const std::string& name) { return ReadHostFile(dir + "/" + name); }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir + "/" + name); }

  // A send: the range key, the name, then Keys; with Answered, one more
  // key that is typed only once the program waits for one (the message's
  // key: a key typed earlier would be taken by the test between lines).
  void Send(uint16_t range, const std::string& name, std::initializer_list<uint16_t> keys = {},
            bool answered = false) {
    PushKeys({range});
    TypeLine(name);
    PushKeys(keys);
    if (answered) ModelPushKey(KeyWordEnter, ModelMillis() + 60000);
    SendToFile();
  }
};

std::string Lines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; i++) s += "Line " + std::to_string(i) + "\r\n";
  return s;
}

}  // namespace

TEST_F(SendToFileTest, WritesTheFormatByteForByte) {
  Start(GoldenSource);
  Send('W', "out.txt");
  EXPECT_EQ(File("OUT.TXT"), Golden("send_whole.txt"));
  EXPECT_EQ(Text(SendFileName), "out.txt");
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST_F(SendToFileTest, ScreenRangeToANewFileAsksNothing) {
  Start(LinesSource(100));
  CurLine = 11;
  ScrollTop = 10;
  Send('C', "new.txt");
  EXPECT_EQ(File("NEW.TXT"), "\r\n\r\n" + Lines(11, 33));
  for (const std::string& row : KeyRows) EXPECT_EQ(row.find("File already exists"), std::string::npos);
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

TEST_F(SendToFileTest, ShowsTheUpcasedNameWhileSending) {
  Start(LinesSource(10));
  std::vector<std::string> polls;
  static std::vector<std::string>* seen;
  seen = &polls;
  ModelSetService(0x16, [](Regs& r) {
    if (Hi(r.ax) == 0x01) seen->push_back(ScreenRow(25));
    ModelKeyboardService(r);
  });
  Send('W', "Out1.txt");
  std::string progress = " . . . sending text to OUT1.TXT ";
  ASSERT_FALSE(polls.empty());
  EXPECT_EQ(polls.back().substr(0, progress.size()), progress);
}

TEST_F(SendToFileTest, EnterAppendsAndAnAnswerBecomesTheDefault) {
  Start(LinesSource(30));
  Send('W', "out.txt");
  CurLine = 2;
  ScrollTop = 1;
  // Enter takes the default A: the second send follows the first.
  Send('C', "out.txt", {KeyWordEnter});
  std::string twice = "\r\n\r\n" + Lines(1, 30) + "\r\n\r\n" + Lines(2, 24);
  EXPECT_EQ(File("OUT.TXT"), twice);
  const std::string question = " File already exists, <A>ppend or <O>verwrite ? (or Esc) ";
  bool asked = false;
  for (const std::string& row : KeyRows)
    if (row.compare(0, question.size() + 2, question + "A ") == 0) asked = true;
  EXPECT_TRUE(asked);
  // O overwrites and becomes the default that Enter then takes.
  Send('W', "out.txt", {'o'});
  EXPECT_EQ(AppendDefault, 'O');
  Send('C', "out.txt", {KeyWordEnter});
  EXPECT_EQ(File("OUT.TXT"), "\r\n\r\n" + Lines(2, 24));
  KeyRows.clear();
  Send('C', "out.txt", {'x', KeyWordDown, KeyWordEsc});
  EXPECT_EQ(KeyRows.back().substr(0, question.size() + 2), question + "O ");
  EXPECT_EQ(File("OUT.TXT"), "\r\n\r\n" + Lines(2, 24));
}

TEST_F(SendToFileTest, AppendCutsTrailingEndOfFileBytesOnly) {
  struct Case {
    std::string old;
    std::string kept;
  } cases[] = {
      {"old text\r\n\x1a", "old text\r\n"},
      {"old text\r\n\x1a\x1a\x1a\x1a", "old text\r\n"},
      {"old\x1a text\r\n", "old\x1a text\r\n"},  // a character of the text
      {"\x1a", ""},
      {"", ""},
      {"no line end", "no line end"},
  };
  for (const Case& c : cases) {
    Start(LinesSource(3));
    WriteHostFile(dir + "/OLD.TXT", c.old);
    Send('W', "old.txt", {'A'});
    EXPECT_EQ(File("OLD.TXT"), c.kept + "\r\n\r\n" + Lines(1, 3)) << c.old;
    TearDown();
  }
}

TEST_F(SendToFileTest, ARangeOfOneScreenOnlyLineGivesTheTwoEmptyLines) {
  Start(LinesSource(40, {{30, "-C-only here"}}));
  MarkExists = true;
  MarkFirst = MarkLast = 30;
  Send('M', "one.txt");
  EXPECT_EQ(File("ONE.TXT"), "\r\n\r\n");
}

TEST_F(SendToFileTest, EscBetweenLinesDeletesANewFileAndKeepsAnAppendedOne) {
  Start(LinesSource(50));
  // Esc waits when the first line has been written.
  Send('W', "gone.txt", {KeyWordEsc});
  EXPECT_FALSE(Exists("GONE.TXT"));
  WriteHostFile(dir + "/KEEP.TXT", "earlier\r\n");
  Send('W', "keep.txt", {'A', KeyWordEsc});
  EXPECT_EQ(File("KEEP.TXT"), "earlier\r\n\r\n\r\nLine 1\r\n");
  WriteHostFile(dir + "/OVER.TXT", "earlier\r\n");
  Send('W', "over.txt", {'O', KeyWordEsc});
  EXPECT_FALSE(Exists("OVER.TXT"));
  // Other keys between lines are dropped; the send goes on.
  Send('W', "all.txt", {'x', KeyWordDown});
  EXPECT_EQ(File("ALL.TXT"), "\r\n\r\n" + Lines(1, 50));
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(SendToFileTest, EscAtAQuestionWritesNothing) {
  Start(LinesSource(20));
  WriteHostFile(dir + "/OLD.TXT", "old");
  ModelClearCalls();
  PushKeys({KeyWordEsc});
  SendToFile();
  // Esc in the name prompt gives back the preset.
  SendFileName.Assign(Str("old.txt"));
  PushKeys({'W', 'x', KeyWordEsc});
  SendToFile();
  EXPECT_EQ(Text(SendFileName), "old.txt");
  Send('W', "old.txt", {KeyWordEsc});
  EXPECT_EQ(File("OLD.TXT"), "old");
  EXPECT_EQ(ModelCallCount(0x21, 0x40), 0u);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(SendToFileTest, NamesThatCannotBeCreatedSaySo) {
  Start(LinesSource(20));
  Send('W', "nodir\\out.txt", {}, true);
  EXPECT_TRUE(ShowedMessage("Cannot create nodir\\out.txt"));
  WriteHostFile(dir + "/RO.TXT", "kept");
  SetFileAttr(Str("RO.TXT"), ReadOnlyAttr);
  Send('W', "ro.txt", {'O'}, true);
  EXPECT_TRUE(ShowedMessage("Cannot create ro.txt"));
  KeyRows.clear();
  Send('W', "ro.txt", {'A'}, true);
  EXPECT_TRUE(ShowedMessage("Cannot create ro.txt"));
  EXPECT_EQ(File("RO.TXT"), "kept");
  EXPECT_EQ(ModelOpenHandles(), 0u);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST_F(SendToFileTest, EmptyNamesAndDeviceNamesAreNoFiles) {
  for (std::string name : {"", "CON", "con", "nul", "PRN", "lpt1", "c:\\con"}) {
    Start(LinesSource(20));
    ModelClearCalls();
    Send('W', name, {}, true);
    EXPECT_TRUE(ShowedMessage("Cannot create " + name)) << name;
    // Nothing went to the screen through DOS, nor to any device.
    EXPECT_EQ(ModelCallCount(0x21, 0x40), 0u) << name;
    EXPECT_EQ(ModelKeysLeft(), 0u) << name;
    EXPECT_EQ(ModelOpenHandles(), 0u);
    TearDown();
  }
}

TEST_F(SendToFileTest, FullDiskReportsAndKeepsWhatWasWritten) {
  Start(LinesSource(400));
  ModelSetFreeSpace('C', 1500);
  Send('W', "full.txt", {}, true);
  EXPECT_TRUE(ShowedMessage("File write error"));
  std::string whole = "\r\n\r\n" + Lines(1, 400);
  std::string kept = File("FULL.TXT");
  EXPECT_EQ(kept.size(), 1500u);
  EXPECT_EQ(kept, whole.substr(0, kept.size()));
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(SendToFileTest, DiskThatFillsAtTheCloseIsNoSuccess) {
  Start(LinesSource(20));
  ModelSetFreeSpace('C', 100);
  Send('W', "short.txt", {}, true);
  EXPECT_TRUE(ShowedMessage("File write error"));
  EXPECT_EQ(File("SHORT.TXT").size(), 100u);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(SendToFileTest, FailingWriteReports) {
  Start(LinesSource(400));
  ModelFailWrites(29);  // write fault
  Send('W', "fail.txt", {}, true);
  EXPECT_TRUE(ShowedMessage("File write error"));
  EXPECT_EQ(File("FAIL.TXT"), "");
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(SendToFileTest, LinesOfUpTo255CharactersEndOnce) {
  // 255 is the most a fetched line holds with its margin.
  for (int margin : {0, 2}) {
    for (int length : {254, 255, 300}) {
      std::string text;
      for (int i = 0; i < length - margin; i++) text += (char)('a' + i % 26);
      Start("@left-margin " + std::to_string(margin) + "\n" + text + "\n");
      Send('W', "long.txt");
      std::string line = std::string(margin, ' ') + text;
      line.resize(std::min<size_t>(line.size(), 255));
      EXPECT_EQ(File("LONG.TXT"), "\r\n\r\n" + line + "\r\n") << margin << " " << length;
      std::filesystem::remove_all(dir);
    }
  }
}
