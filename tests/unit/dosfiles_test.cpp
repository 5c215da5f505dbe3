// The run time's files and DOS services on the PC model, with drive C: a
// fresh host directory for every test.
#include <sys/stat.h>
#include <time.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_fixture.h"
#include "runtime/dos.h"
#include "runtime/files.h"
#include "runtime/params.h"

namespace {

namespace fs = std::filesystem;

class DosFiles : public ::testing::Test, public SandboxDrive {
 protected:
  void SetUp() override {
    StartMachine();
    CreateDrive("vexlo-dosfiles");
    IOResult();  // nothing pending from an earlier test
  }
  void TearDown() override { RemoveDrive(); }
};

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; i++) s += (char)('a' + i % 26);
  return s;
}

// --- typed files ---

struct Record {
  uint8_t bytes[69];
};

Record RecordOf(uint8_t seed) {
  Record r;
  for (int i = 0; i < 69; i++) r.bytes[i] = (uint8_t)(seed + i);
  return r;
}

TEST_F(DosFiles, TypedRecordsRoundTrip) {
  ModelAcceptAllNameChars(true);
  FileRec f;
  Assign(f, Str("C:\\VEXLO1.|||"));
  Rewrite(f, 69);
  Record a = RecordOf(1), b = RecordOf(100);
  WriteRecord(f, &a);
  WriteRecord(f, &b);
  Close(f);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(fs::file_size(root / "VEXLO1.|||"), 138u);

  Reset(f, 69);
  EXPECT_EQ(FileSize(f), 2u);
  Record x, y;
  ReadRecord(f, &x);
  ReadRecord(f, &y);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(0, memcmp(&x, &a, 69));
  EXPECT_EQ(0, memcmp(&y, &b, 69));
  // At the end of the file a read finds no whole record.
  ReadRecord(f, &x);
  EXPECT_EQ(IOResult(), DiskReadError);
  Close(f);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(DosFiles, FileSizeCountsWholeRecordsAndKeepsThePosition) {
  const struct {
    size_t bytes;
    uint32_t records;
  } cases[] = {{0, 0}, {68, 0}, {69, 1}, {137, 1}, {138, 2}};
  for (const auto& c : cases) {
    Put("R.DAT", std::string(c.bytes, 'r'));
    FileRec f;
    Assign(f, Str("R.DAT"));
    Reset(f, 69);
    EXPECT_EQ(FileSize(f), c.records) << c.bytes;
    Record x;
    ReadRecord(f, &x);  // still at record 0
    EXPECT_EQ(IOResult(), c.bytes >= 69 ? 0 : DiskReadError) << c.bytes;
    Close(f);
  }
}

TEST_F(DosFiles, ResetKeepsContentRewriteEmptiesIt) {
  Put("R.DAT", std::string(69, 'x'));
  FileRec f;
  Assign(f, Str("R.DAT"));
  Reset(f, 69);
  Close(f);
  EXPECT_EQ(Get("R.DAT"), std::string(69, 'x'));
  Rewrite(f, 69);
  Close(f);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("R.DAT"), "");
}

TEST_F(DosFiles, ResultIsReadOnceAndHoldsBackLaterOperations) {
  FileRec missing, out;
  Assign(missing, Str("NONE.DAT"));
  Assign(out, Str("OUT.DAT"));
  Reset(missing, 69);
  // While the failure is pending nothing else happens.
  Rewrite(out, 69);
  EXPECT_FALSE(Exists("OUT.DAT"));
  EXPECT_EQ(IOResult(), 2);
  EXPECT_EQ(IOResult(), 0);
  Rewrite(out, 69);
  Close(out);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_TRUE(Exists("OUT.DAT"));
}

TEST_F(DosFiles, OperationsOnAClosedFileFail) {
  FileRec f;
  Assign(f, Str("X.DAT"));
  Record r = RecordOf(0);
  WriteRecord(f, &r);
  EXPECT_EQ(IOResult(), FileNotOpen);
  Close(f);
  EXPECT_EQ(IOResult(), FileNotOpen);
  TextFile t;
  Assign(t, Str("X.TXT"));
  Rewrite(t);
  String<10> line;
  ReadLine(t, line);
  EXPECT_EQ(IOResult(), FileNotOpenForInput);
  Close(t);
  Reset(t);
  EXPECT_EQ(IOResult(), 0);
  WriteChar(t, 'a');
  EXPECT_EQ(IOResult(), FileNotOpenForOutput);
  Close(t);
}

TEST_F(DosFiles, CloseGivesTheHandleBackWhileAnErrorIsPending) {
  FileRec f, missing;
  Assign(f, Str("A.DAT"));
  Assign(missing, Str("NONE.DAT"));
  Rewrite(f, 69);
  Reset(missing, 69);
  Close(f);
  EXPECT_EQ(ModelOpenHandles(), 0u);
  EXPECT_EQ(IOResult(), 2);
}

TEST_F(DosFiles, NameLongerThanADosPathDoesNotOpen) {
  std::string name = "C:\\" + std::string(130, 'A');
  Put("AAAAAAAA", "a file that a cut name would reach");
  FileRec f;
  Assign(f, Str(name));
  Reset(f, 1);
  EXPECT_NE(IOResult(), 0);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

// --- text files ---

TEST_F(DosFiles, TextOutputGoesToDiskInBlocksOf1024Bytes) {
  const size_t counts[] = {1, 1023, 1024, 1025, 2048, 2049};
  for (size_t n : counts) {
    TextFile t;
    Assign(t, Str("OUT.TXT"));
    Rewrite(t);
    ModelClearCalls();
    std::string text = Pattern(n);
    for (char c : text) WriteChar(t, c);
    EXPECT_EQ(ModelCallCount(0x21, 0x40), n / 1024) << n;
    EXPECT_EQ(fs::file_size(root / "OUT.TXT"), n / 1024 * 1024) << n;
    Close(t);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(Get("OUT.TXT"), text) << n;
  }
}

TEST_F(DosFiles, TextWriteAndLineEnds) {
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  WriteLine(t);
  WriteText(t, Str("two words"));
  WriteLine(t);
  WriteChar(t, '<');
  Close(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("OUT.TXT"), "\r\ntwo words\r\n<");
}

std::vector<std::string> ReadAll(TextFile& t) {
  std::vector<std::string> lines;
  while (!Eof(t) && lines.size() < 100) {
    String<255> line;
    ReadLine(t, line);
    lines.push_back(Text(line));
  }
  return lines;
}

TEST_F(DosFiles, TextLinesEndWithCrLfLfOrCr) {
  Put("IN.TXT", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  TextFile t;
  Assign(t, Str("IN.TXT"));
  Reset(t);
  EXPECT_EQ(ReadAll(t), (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  EXPECT_EQ(IOResult(), 0);
  Close(t);
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosFiles, EndOfFileByteEndsTheText) {
  Put("IN.TXT", "a\r\nb\x1A" "cd\r\n");
  TextFile t;
  Assign(t, Str("IN.TXT"));
  Reset(t);
  EXPECT_EQ(ReadAll(t), (std::vector<std::string>{"a", "b"}));
  Close(t);
}

TEST_F(DosFiles, LongLineIsCutAndTheNextLineFollows) {
  Put("IN.TXT", Pattern(300) + "\r\nnext\r\n");
  TextFile t;
  Assign(t, Str("IN.TXT"));
  Reset(t);
  EXPECT_EQ(ReadAll(t), (std::vector<std::string>{Pattern(255), "next"}));
  Close(t);
}

TEST_F(DosFiles, LineEndSplitAcrossTheBufferIsOneLineEnd) {
  // CR is the 1,024th byte, LF the first of the next read.
  Put("IN.TXT", std::string(1023, 'x') + "\r\nafter\r\n");
  TextFile t;
  Assign(t, Str("IN.TXT"));
  Reset(t);
  std::vector<std::string> lines = ReadAll(t);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "after");
  Close(t);
}

TEST_F(DosFiles, EmptyTextFileIsAtItsEnd) {
  Put("IN.TXT", "");
  TextFile t;
  Assign(t, Str("IN.TXT"));
  Reset(t);
  EXPECT_TRUE(Eof(t));
  Close(t);
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(DosFiles, AppendCutsTheEndOfFileBytesThatEndTheFile) {
  const struct {
    std::string before, after;
  } cases[] = {
      {"old\r\n", "old\r\nnew\r\n"},
      {"old\r\n\x1A", "old\r\nnew\r\n"},
      {"old\r\n\x1A\x1A\x1A", "old\r\nnew\r\n"},
      // A 1Ah inside the text is a character: nothing after it is lost.
      {"old\x1A\x1Agarbage", "old\x1A\x1Agarbagenew\r\n"},
      {"", "new\r\n"},
      {"\x1A" + std::string(128, 'x'), "\x1A" + std::string(128, 'x') + "new\r\n"},
      {"y\x1A" + std::string(126, 'x'), "y\x1A" + std::string(126, 'x') + "new\r\n"},
      // Only the last 128 bytes are looked at.
      {"a" + std::string(130, '\x1A'), "a\x1A\x1Anew\r\n"},
      {std::string(2000, 'z') + "\x1A", std::string(2000, 'z') + "new\r\n"},
  };
  for (const auto& c : cases) {
    Put("LOG.TXT", c.before);
    TextFile t;
    Assign(t, Str("LOG.TXT"));
    Append(t);
    WriteText(t, Str("new"));
    WriteLine(t);
    Close(t);
    EXPECT_EQ(IOResult(), 0);
    EXPECT_EQ(Get("LOG.TXT"), c.after) << c.before.size();
  }
}

TEST_F(DosFiles, AppendToAMissingFileFails) {
  TextFile t;
  Assign(t, Str("NONE.TXT"));
  Append(t);
  EXPECT_EQ(IOResult(), 2);
  EXPECT_FALSE(Exists("NONE.TXT"));
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

// --- failures ---

TEST_F(DosFiles, FullDiskGivesAShortWriteAndKeepsWhatWasWritten) {
  ModelSetFreeSpace('C', 1500);
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  std::string text = Pattern(3000);
  size_t failedAt = 0;
  for (size_t i = 0; i < text.size() && !failedAt; i++) {
    WriteChar(t, text[i]);
    if (IOResult() != 0) failedAt = i + 1;
  }
  // The second block of 1,024 bytes does not fit.
  EXPECT_EQ(failedAt, 2048u);
  Close(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("OUT.TXT"), text.substr(0, 1500));
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(DosFiles, FullDiskAtCloseShowsInTheResult) {
  ModelSetFreeSpace('C', 10);
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  WriteText(t, Str("more than ten bytes"));
  EXPECT_EQ(IOResult(), 0);
  Close(t);
  EXPECT_EQ(IOResult(), DiskWriteError);
  EXPECT_EQ(Get("OUT.TXT"), "more than ");
}

TEST_F(DosFiles, FullDiskShortRecordWrite) {
  ModelSetFreeSpace('C', 100);
  FileRec f;
  Assign(f, Str("R.DAT"));
  Rewrite(f, 69);
  Record r = RecordOf(7);
  WriteRecord(f, &r);
  EXPECT_EQ(IOResult(), 0);
  WriteRecord(f, &r);
  EXPECT_EQ(IOResult(), DiskWriteError);
  Close(f);
  EXPECT_EQ(fs::file_size(root / "R.DAT"), 100u);
}

TEST_F(DosFiles, FailingWriteGivesDosError) {
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  ModelFailWrites(29);  // write fault
  WriteText(t, Str("x"));
  Close(t);
  EXPECT_EQ(IOResult(), 29);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(DosFiles, CreateInAMissingDirectoryIsPathNotFound) {
  TextFile t;
  Assign(t, Str("C:\\NODIR\\OUT.TXT"));
  Rewrite(t);
  EXPECT_EQ(IOResult(), 3);
  FileRec f;
  Assign(f, Str("NODIR\\R.DAT"));
  Rewrite(f, 69);
  EXPECT_EQ(IOResult(), 3);
  // As DOSBox refuses it.
  Assign(t, Str("VEXLO1.|||"));
  Rewrite(t);
  EXPECT_EQ(IOResult(), 3);
}

TEST_F(DosFiles, ReadOnlyFileIsAccessDenied) {
  Put("RO.TXT", "keep\r\n");
  SetFileAttr(Str("RO.TXT"), ReadOnlyAttr);
  ASSERT_EQ(DosResult, 0);
  TextFile t;
  Assign(t, Str("RO.TXT"));
  Append(t);
  EXPECT_EQ(IOResult(), 5);
  Rewrite(t);
  EXPECT_EQ(IOResult(), 5);
  FileRec f;
  Assign(f, Str("RO.TXT"));
  Reset(f, 1);
  EXPECT_EQ(IOResult(), 5);
  Erase(f);
  EXPECT_EQ(IOResult(), 5);
  // Reading is allowed.
  Reset(t);
  EXPECT_EQ(ReadAll(t), (std::vector<std::string>{"keep"}));
  Close(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("RO.TXT"), "keep\r\n");
}

TEST_F(DosFiles, DriveNotReadyGivesAnErrorResult) {
  ModelSetDrive('A', (root / "floppy").string(), false);
  fs::create_directories(root / "floppy");
  ModelSetDriveNotReady('A', true);
  TextFile t;
  Assign(t, Str("A:\\OUT.TXT"));
  Rewrite(t);
  EXPECT_EQ(IOResult(), 83);
  EXPECT_EQ(DiskFree(1), -1);
  DriveAllocation info;
  EXPECT_FALSE(GetDriveAllocation(1, info));
}

TEST_F(DosFiles, EraseDeletesTheFile) {
  Put("OLD.TXT", "x");
  TextFile t;
  Assign(t, Str("old.txt"));
  Erase(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_FALSE(Exists("OLD.TXT"));
  Erase(t);
  EXPECT_EQ(IOResult(), 2);
}

// --- drives, directories, search ---

TEST_F(DosFiles, DrivesAndDirectories) {
  fs::create_directories(root / "DOCS" / "SUB");
  ModelSetDrive('A', (root / "floppy").string(), false);
  fs::create_directories(root / "floppy");
  EXPECT_EQ(CurrentDrive(), 2);
  ChangeDir(Str("C:\\DOCS\\SUB"));
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Text(GetCurrentDir(0)), "C:\\DOCS\\SUB");
  ChangeDir(Str("A:"));
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(CurrentDrive(), 0);
  EXPECT_EQ(Text(GetCurrentDir(0)), "A:\\");
  EXPECT_EQ(Text(GetCurrentDir(3)), "C:\\DOCS\\SUB");
  ChangeDir(Str("Q:"));
  EXPECT_EQ(IOResult(), 15);
  EXPECT_EQ(CurrentDrive(), 0);
  ChangeDir(Str("C:\\NONE"));
  EXPECT_EQ(IOResult(), 3);
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(Text(GetCurrentDir(17)), "Q:\\");

  DriveAllocation info;
  ASSERT_TRUE(GetDriveAllocation(0, info));
  EXPECT_EQ(info.media, 0xF8);
  ASSERT_TRUE(GetDriveAllocation(1, info));
  EXPECT_EQ(info.media, 0xF0);
  EXPECT_FALSE(GetDriveAllocation(17, info));
  EXPECT_EQ(ModelCallCount(0x21, 0x1B), 1u);
}

TEST_F(DosFiles, DiskFreeFollowsTheWrites) {
  ModelSetFreeSpace('C', 1 << 20);
  EXPECT_EQ(DiskFree(3), 1 << 20);
  EXPECT_EQ(DiskFree(0), 1 << 20);
  EXPECT_EQ(DiskFree(17), -1);
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  for (int i = 0; i < 4096; i++) WriteChar(t, 'x');
  Close(t);
  EXPECT_EQ(DiskFree(3), (1 << 20) - 4096);
  Erase(t);
  EXPECT_EQ(DiskFree(3), 1 << 20);
}

TEST_F(DosFiles, FileSearchTriesTheCurrentDirectoryThenEachEntryInOrder) {
  fs::create_directories(root / "WORK");
  ModelSetCurrentDir("C:\\WORK");
  Put("WORK/HELP.DAT", "here");
  Put("BIN1/HELP.DAT", "one");
  Put("BIN2/HELP.DAT", "two");
  String<255> list = Str(".;C:\\BIN1;C:\\BIN2\\");
  EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), list)), "HELP.DAT");
  fs::remove(root / "WORK/HELP.DAT");
  EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), list)), "C:\\BIN1\\HELP.DAT");
  fs::remove(root / "BIN1/HELP.DAT");
  // A directory of that name does not count.
  fs::create_directories(root / "BIN1/HELP.DAT");
  EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), list)), "C:\\BIN2\\HELP.DAT");
  fs::remove_all(root / "BIN2");
  EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), list)), "");
}

TEST_F(DosFiles, FileSearchJoinsEachEntryToTheName) {
  Put("WORK/TOOL.COM", "t");
  ModelSetCurrentDir("C:\\WORK");
  EXPECT_EQ(Text(FileSearch(Str("tool.com"), Str(""))), "tool.com");
  ModelSetCurrentDir("C:\\");
  // Empty entries stand for the current directory.
  EXPECT_EQ(Text(FileSearch(Str("TOOL.COM"), Str(";;C:\\WORK"))), "C:\\WORK\\TOOL.COM");
  // An entry that ends in ":" is joined without a backslash: "C:TOOL.COM"
  // is TOOL.COM in the current directory of C:.
  ModelSetDrive('A', (root / "floppy").string(), false);
  fs::create_directories(root / "floppy");
  ModelSetCurrentDir("C:\\WORK");
  ModelSetCurrentDrive('A');
  EXPECT_EQ(Text(FileSearch(Str("TOOL.COM"), Str("C:"))), "C:TOOL.COM");
  // An entry too long for a DOS path is passed over, not cut into another.
  std::string longEntry = "C:\\" + std::string(120, 'W');
  EXPECT_EQ(Text(FileSearch(Str("TOOL.COM"), Str(longEntry + ";C:\\WORK"))), "C:\\WORK\\TOOL.COM");
}

TEST_F(DosFiles, FullPathResolvesDriveDirectoryAndSteps) {
  fs::create_directories(root / "DOCS" / "SUB");
  fs::create_directories(root / "floppy" / "GAMES");
  ModelSetDrive('A', (root / "floppy").string(), false);
  ModelSetCurrentDir("A:\\GAMES");
  ModelSetCurrentDir("C:\\DOCS\\SUB");
  const struct {
    const char *in, *out;
  } cases[] = {
      {"help.dat", "C:\\DOCS\\SUB\\HELP.DAT"},
      {"..\\x.txt", "C:\\DOCS\\X.TXT"},
      {"..\\..\\..\\x", "C:\\X"},
      {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
      {"a:file", "A:\\GAMES\\FILE"},
      {"a:\\", "A:\\"},
      {"C:", "C:\\DOCS\\SUB"},
      {".", "C:\\DOCS\\SUB"},
      {"c:\\dir\\", "C:\\DIR"},
      {".\\sub2\\..\\z.dat", "C:\\DOCS\\SUB\\Z.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(FullPath(Str(c.in))), c.out) << c.in;
}

std::vector<std::string> FindAll(const std::string& pattern, uint8_t attr) {
  std::vector<std::string> names;
  SearchRec rec;
  FindFirst(Str(pattern), attr, rec);
  while (DosResult == 0 && names.size() < 100) {
    names.push_back(rec.name);
    FindNext(rec);
  }
  return names;
}

TEST_F(DosFiles, FindFirstAndNextMatchDosPatterns) {
  Put("A.TXT", "a");
  Put("b.txt", "bb");
  Put("C.DAT", "c");
  Put("README", "r");
  Put("HIDDEN.TXT", "h");
  Put("averylongname.txt", "invisible to DOS");
  fs::create_directories(root / "SUB");
  SetFileAttr(Str("HIDDEN.TXT"), HiddenAttr);
  const struct {
    const char* pattern;
    uint8_t attr;
    std::vector<std::string> names;
  } cases[] = {
      {"*.TXT", 0, {"A.TXT", "B.TXT"}},
      {"*.txt", HiddenAttr, {"A.TXT", "B.TXT", "HIDDEN.TXT"}},
      {"?.*", 0, {"A.TXT", "B.TXT", "C.DAT"}},
      {"*", 0, {"README"}},
      {"*.*", DirectoryAttr, {"A.TXT", "B.TXT", "C.DAT", "README", "SUB"}},
      {"C:\\B.TXT", 0, {"B.TXT"}},
      {"SUB\\*.*", DirectoryAttr, {".", ".."}},
      {"*.BAK", AnyFileAttr, {}},
      // The volume label first, where the pattern matches it.
      {"*.*", AnyFileAttr, {"C_DRIVE", "A.TXT", "B.TXT", "C.DAT", "HIDDEN.TXT", "README", "SUB"}},
      {"C_*", VolumeIdAttr, {"C_DRIVE"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindAll(c.pattern, c.attr), c.names) << c.pattern;
  SearchRec rec;
  FindFirst(Str("*.BAK"), 0, rec);
  EXPECT_EQ(DosResult, 18);
  FindFirst(Str("NODIR\\*.*"), 0, rec);
  EXPECT_EQ(DosResult, 3);
  FindFirst(Str("b.TXT"), 0, rec);
  ASSERT_EQ(DosResult, 0);
  EXPECT_EQ((uint32_t)rec.size, 2u);  // a copy: the field of a packed record is not aligned
  EXPECT_EQ(rec.attr, ArchiveAttr);
}

TEST_F(DosFiles, FindGivesTheTimeStampAndTheVolumeLabelFirst) {
  Put("QVSWAP1.$$$", "");
  struct tm tm = {};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 13;
  tm.tm_hour = 17;
  tm.tm_min = 45;
  tm.tm_sec = 30;
  tm.tm_isdst = -1;
  struct utimbuf times = {mktime(&tm), mktime(&tm)};
  utime((root / "QVSWAP1.$$$").c_str(), &times);
  SearchRec rec;
  FindFirst(Str("C:\\qvswap1.$$$"), AnyFileAttr, rec);
  ASSERT_EQ(DosResult, 0);
  DateTime t;
  UnpackTime(rec.time, t);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 13);
  EXPECT_EQ(t.hour, 17);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 30);

  ModelSetVolumeLabel('C', "VEXLO");
  EXPECT_EQ(FindAll("C:\\*.*", AnyFileAttr), (std::vector<std::string>{"VEXLO", "QVSWAP1.$$$"}));
  EXPECT_EQ(FindAll("C:\\QVSWAP1.$$$", AnyFileAttr), (std::vector<std::string>{"QVSWAP1.$$$"}));
}

TEST_F(DosFiles, FindLeavesTheCommandTailAlone) {
  StartMachine(ModelConfig(), ModelProgram{"C:\\TEST.EXE", "7 more", {}});
  ModelSetDrive('C', root.string());
  Put("A.TXT", "a");
  SearchRec rec;
  FindFirst(Str("*.*"), 0, rec);
  EXPECT_EQ(DosResult, 0);
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(Text(ParamStr(1)), "7");
}

TEST_F(DosFiles, AttributesAreKept) {
  Put("F.TXT", "f");
  EXPECT_EQ(GetFileAttr(Str("F.TXT")), ArchiveAttr);
  SetFileAttr(Str("F.TXT"), HiddenAttr | SystemAttr);
  EXPECT_EQ(DosResult, 0);
  EXPECT_EQ(GetFileAttr(Str("f.txt")), HiddenAttr | SystemAttr);
  GetFileAttr(Str("NONE.TXT"));
  EXPECT_EQ(DosResult, 2);
  fs::create_directories(root / "D");
  EXPECT_EQ(GetFileAttr(Str("D")), DirectoryAttr);
}

// --- date ---

TEST_F(DosFiles, DateIsTheModelsDate) {
  ModelSetDate(2026, 3, 15);
  uint16_t y, m, d, dow;
  GetDate(y, m, d, dow);
  EXPECT_EQ(y, 2026);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 15);
  EXPECT_EQ(dow, 0);  // a Sunday
  ModelSetDate(2000, 2, 29);
  GetDate(y, m, d, dow);
  EXPECT_EQ(dow, 2);  // a Tuesday
}

TEST(UnpackTime, TakesThePackedFieldsApart) {
  const struct {
    uint32_t packed;
    DateTime t;
  } cases[] = {
      {0x00210000, {1980, 1, 1, 0, 0, 0}},
      {(uint32_t)((46u << 9 | 3 << 5 | 15) << 16 | (13u << 11 | 59 << 5 | 29)), {2026, 3, 15, 13, 59, 58}},
      {0xFFFFFFFF, {2107, 15, 31, 31, 63, 62}},
  };
  for (const auto& c : cases) {
    DateTime t;
    UnpackTime(c.packed, t);
    EXPECT_EQ(t.year, c.t.year);
    EXPECT_EQ(t.month, c.t.month);
    EXPECT_EQ(t.day, c.t.day);
    EXPECT_EQ(t.hour, c.t.hour);
    EXPECT_EQ(t.minute, c.t.minute);
    EXPECT_EQ(t.second, c.t.second);
  }
}

// --- printer ---

TEST_F(DosFiles, PrinterTakesEveryByteThroughTheBios) {
  ModelSetPrinterStatus(0x90);
  EXPECT_EQ(PrinterStatus(), 0x90);
  PrinterWriteText(Str("\x1B" "E" "Hi"));
  PrinterWriteLine();
  PrinterWrite('\x0C');
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(std::string(ModelPrinterBytes().begin(), ModelPrinterBytes().end()), "\x1B" "EHi\r\n\x0C");
  EXPECT_EQ(ModelCallCount(0x21), 0u);  // DOS never sees the printer
}

TEST_F(DosFiles, PrinterNotReadyDropsTheWrite) {
  EXPECT_NE(PrinterStatus() & 0xB8, 0x90);
  ModelClearCalls();
  PrinterWriteText(Str("page"));
  EXPECT_EQ(IOResult(), DeviceWriteFault);
  EXPECT_TRUE(ModelPrinterBytes().empty());
  EXPECT_EQ(ModelCallCount(0x17, 0x00), 1u);  // the rest of the write is dropped
  ModelSetPrinterStatus(0x90 | 0x20);          // out of paper
  PrinterWrite('x');
  EXPECT_EQ(IOResult(), DeviceWriteFault);
  EXPECT_TRUE(ModelPrinterBytes().empty());
}

TEST_F(DosFiles, PrinterFileCollectsTheBytes) {
  std::string path = (root / "printer.out").string();
  std::ofstream(path) << "before:";
  ModelSetPrinterFile(path.c_str());
  EXPECT_EQ(PrinterStatus() & 0xB8, 0x90);
  PrinterWriteText(Str("ab"));
  PrinterWriteLine();
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("printer.out"), "before:ab\r\n");
  ModelSetPrinterFile(nullptr);
  PrinterWrite('c');
  EXPECT_EQ(IOResult(), DeviceWriteFault);
  ModelSetPrinterFile((root / "no/such/dir/p").string().c_str());
  PrinterWrite('d');
  EXPECT_EQ(IOResult(), DeviceWriteFault);
}

}  // namespace

// --- 255-character strings: every loop over a string or list ends ---

// A directory list of Length characters: entries C:\LONGDIRECTORY00,
// C:\LONGDIRECTORY01, ... separated by ";", cut to Length (no ";" at its end).
std::string LongList(size_t length) {
  std::string s;
  for (int k = 0; s.size() < length; k++) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%sC:\\LONGDIRECTORY%02d", k ? ";" : "", k);
    s += entry;
  }
  s.resize(length);
  if (s.back() == ';') s.back() = 'X';
  return s;
}

TEST_F(DosFiles, FileSearchEndsOnListsOfUpTo255Characters) {
  for (size_t length : {251, 252, 253, 254, 255}) {
    EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), Str(LongList(length)))), "") << length;
    // The last entry is still searched, and found.
    std::string list = LongList(length);
    std::string last = list.substr(list.rfind(';') + 1);
    Put(last.substr(3) + "/HELP.DAT", "h");
    EXPECT_EQ(Text(FileSearch(Str("HELP.DAT"), Str(list))), last + "\\HELP.DAT") << length;
    fs::remove_all(root / last.substr(3));
  }
}

TEST_F(DosFiles, FullPathEndsOnA255CharacterPath) {
  std::string path = "C:";
  while (path.size() < 255) path += "\\..";
  path.resize(255);
  EXPECT_EQ(Text(FullPath(Str(path))), "C:\\");
  std::string names = "C:";
  while (names.size() < 255) names += "\\ABCDEFGH";
  names.resize(255);
  EXPECT_EQ(Text(FullPath(Str(names))).size(), 127u);  // cut at the capacity
}

TEST_F(DosFiles, TextAndPrinterWritesOf255Characters) {
  std::string text = Pattern(255);
  TextFile t;
  Assign(t, Str("OUT.TXT"));
  Rewrite(t);
  WriteText(t, Str(text));
  Close(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Get("OUT.TXT"), text);
  ModelSetPrinterStatus(0x90);
  PrinterWriteText(Str(text));
  EXPECT_EQ(std::string(ModelPrinterBytes().begin(), ModelPrinterBytes().end()), text);
  String<255> s;
  s.Clear();
  s.Append(Str(text));
  EXPECT_EQ(Text(s), text);
}

TEST_F(DosFiles, TheCommandTailIsReadWithinIts127PlacesWhateverItsLengthByte) {
  // The tail's places hold "a b" then blanks up to PSP:FFh; beyond lies
  // "zzz" (the model's next bytes), which no length byte may reach.
  StartMachine(ModelConfig(), ModelProgram{"C:\\TEST.EXE", "a b", {}});
  FarPtr tail = MakeFar(ModelPrefixSeg(), 0x80);
  for (uint16_t i = 4; i < 128; i++) PokeB(tail + i, ' ');
  for (uint16_t i = 128; i < 131; i++) PokeB(tail + i, 'z');
  for (int length : {3, 127, 128, 200, 254, 255}) {
    PokeB(tail, (uint8_t)length);
    EXPECT_EQ(ParamCount(), 2) << length;
    EXPECT_EQ(Text(ParamStr(2)), "b") << length;
    EXPECT_EQ(Text(ParamStr(3)), "") << length;
  }
  // A tail of 127 places without a blank is one argument of 127.
  for (uint16_t i = 1; i < 128; i++) PokeB(tail + i, 'q');
  PokeB(tail, 255);
  EXPECT_EQ(ParamCount(), 1);
  EXPECT_EQ(Text(ParamStr(1)), std::string(127, 'q'));
}
