// The launcher on the PC model: the name search, the swap file's drive and
// name with stale files, the choice between the swapped run and the plain
// execute, the vector swap around the run, and ExecResult.
#include "launcher_fixture.h"

namespace {

// What the launcher asked of the swap routines.
std::vector<std::string> PreparedNames;
bool PrepareAnswer;
bool VectorsSwapped;
bool SwappedDuringRun, SwappedAtRelease;

bool FakePrepare(FarPtr, StrArg name) {
  PreparedNames.push_back(Text(name));
  return PrepareAnswer;
}
uint16_t RunReal(StrArg path, StrArg params) {
  SwappedDuringRun = VectorsSwapped;
  return RunSwappedOut(path, params);
}
void ReleaseReal() {
  SwappedAtRelease = VectorsSwapped;
  ReleaseSwapStore();
}
void ExchangeVectors() { VectorsSwapped = !VectorsSwapped; }
uint16_t SeesVectors(const ModelChildRun&) { return VectorsSwapped ? 0 : 99; }

class Launcher : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    PreparedNames.clear();
    PrepareAnswer = false;
    VectorsSwapped = SwappedDuringRun = SwappedAtRelease = false;
    RtExchangeVectors = ExchangeVectors;
    ModelSetDate(2026, 3, 15);
  }
  void Execute(const std::string& name, const std::string& params = "", bool noSwap = false) {
    ExecuteProgram(Str(name), Str(params), noSwap);
  }
  std::string RanPath() { return ModelChildRuns().empty() ? "(nothing)" : ModelChildRuns().back().path; }
  // A file on C:; an .EXE file with an EXE header.
  void PutProgram(const std::string& rel) {
    bool exe = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".EXE") == 0;
    Put('C', rel, exe ? "MZ program" : "program");
  }
};

TEST_F(Launcher, NamesAreFoundAsPassedOrAlongPathComBeforeExe) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    const char* name;
    const char* runs;
  } cases[] = {
      {"com on the path before exe here", {"BIN\\EDIT.COM", "EDIT.EXE"}, "EDIT", "C:\\BIN\\EDIT.COM"},
      {"exe when no com anywhere", {"BIN\\EDIT.EXE"}, "EDIT", "C:\\BIN\\EDIT.EXE"},
      {"com here before com on the path", {"BIN\\EDIT.COM", "EDIT.COM"}, "EDIT", "C:\\EDIT.COM"},
      {"with extension, as passed", {"TOOLS\\RUN.COM"}, "TOOLS\\RUN.COM", "TOOLS\\RUN.COM"},
      {"with extension, along the path", {"BIN\\TOOL.EXE"}, "TOOL.EXE", "C:\\BIN\\TOOL.EXE"},
      {"a data file named as the program", {"EDIT", "BIN\\EDIT.COM"}, "EDIT", "C:\\BIN\\EDIT.COM"},
      {"a directory named as the program", {"RUN.COM\\X", "BIN\\RUN.COM"}, "RUN.COM", "C:\\BIN\\RUN.COM"},
      {"relative steps resolved", {"BIN\\EDIT.COM"}, "BIN\\..\\BIN\\EDIT.COM", "BIN\\..\\BIN\\EDIT.COM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const std::string& f : c.files) PutProgram(f);
    Execute(c.name);
    EXPECT_EQ(ExecResult, ExecOk);
    EXPECT_EQ(RanPath(), c.runs);
  }
}

// A name as long as a string can be, with no "." in it.
const std::string LongestName(255, 'A');

TEST_F(Launcher, ANameFoundNowhereIsNotFound) {
  const struct {
    const char* what;
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"missing", "NOPROG", {}},
      {"with a dot, no extension added", "TOOL.BAT", {"BIN\\TOOL.BAT.COM", "TOOL.COM"}},
      {"empty", "", {"BIN\\.COM"}},
      {"255 characters", LongestName.c_str(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const std::string& f : c.files) Put('C', f);
    ExecResult = 77;
    PrepareSwapProc = FakePrepare;
    Execute(c.name);
    EXPECT_EQ(ExecResult, ExecNotFound);
    EXPECT_TRUE(ModelChildRuns().empty());
    EXPECT_EQ(ModelCallCount(0x21, 0x4B), 0u);
    EXPECT_TRUE(PreparedNames.empty());
  }
}

TEST_F(Launcher, TheSwapFileGoesToTheRootOfAFixedDisk) {
  const struct {
    const char* what;
    bool floppyA, haveC, fixedC;
    char current;
    const char* dir;
    std::vector<std::string> swaps;  // the first, then where the swap file is tried when it fails
  } cases[] = {
      {"current fixed disk C:", false, true, true, 'C', "C:\\BIN", {"C:\\qvswap1.$$$"}},
      {"fixed disk D: in a subdirectory", true, true, true, 'D', "D:\\SUB\\DEEP",
       {"D:\\qvswap1.$$$", "C:\\qvswap1.$$$"}},
      {"floppy A:, fixed C:", true, true, true, 'A', "A:\\DOCS", {"C:\\qvswap1.$$$", "A:\\qvswap1.$$$"}},
      {"floppy A:, C: not fixed", true, true, false, 'A', "A:\\DOCS", {"A:\\qvswap1.$$$"}},
      {"floppy A:, no C:", true, false, false, 'A', "A:\\DOCS", {"A:\\qvswap1.$$$"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (!c.haveC) StartMachine(ModelConfig(), ModelProgram{"A:\\VIEWER.EXE", "", {"PATH=A:\\"}});
    ModelSetProgramBlockParas(TestBlockParas);
    PrepareSwapProc = FakePrepare;
    if (c.haveC) {
      AddDrive('C', c.fixedC);
      Put('C', "WORK\\X");
      ASSERT_TRUE(ModelSetCurrentDir("C:\\WORK"));
    }
    AddDrive('A', !c.floppyA);
    AddDrive('D', true);
    Put('A', "DOCS\\X");
    Put('D', "SUB\\DEEP\\X");
    Put(c.current, std::string(c.dir + 3) + "\\CHILD.COM");
    ModelSetCurrentDrive(c.current);
    ASSERT_TRUE(ModelSetCurrentDir(c.dir));
    Execute("CHILD");
    EXPECT_EQ(PreparedNames, c.swaps);
    // Drives and directories are as before; the run fell back to the plain execute.
    Regs r = NewRegs();
    r.ax = 0x1900;
    Interrupt(0x21, r);
    EXPECT_EQ(Lo(r.ax), c.current - 'A');
    EXPECT_EQ(ModelCurrentDir(c.current), c.dir);
    if (c.haveC && c.current != 'C') {
      EXPECT_EQ(ModelCurrentDir('C'), "C:\\WORK");
    }
    EXPECT_EQ(ExecResult, ExecOk);
    EXPECT_EQ(ModelChildRuns().size(), 1u);
  }
}

TEST_F(Launcher, FreshSwapFilesArePassedOverAndTheDigitIsKept) {
  Put('C', "CHILD.COM");
  for (const char* f : {"QVSWAP1.$$$", "QVSWAP2.$$$", "QVSWAP3.$$$"}) {
    Put('C', f, "in use");
    Date('C', f, 2026, 3, 14);
  }
  PrepareSwapProc = FakePrepare;
  Execute("CHILD");
  EXPECT_EQ(PreparedNames.back(), "C:\\qvswap4.$$$");
  EXPECT_EQ(Text(SwapFileName), "qvswap4.$$$");
  // The next run starts at 4: freeing 1 does not bring it back.
  fs::remove(Root('C') / "QVSWAP1.$$$");
  Execute("CHILD");
  EXPECT_EQ(PreparedNames.back(), "C:\\qvswap4.$$$");
  for (const char* f : {"QVSWAP2.$$$", "QVSWAP3.$$$"}) EXPECT_TRUE(Exists('C', f));
}

TEST_F(Launcher, StaleSwapFilesAreErasedAndTheirNameReused) {
  Put('C', "CHILD.COM");
  Put('C', "QVSWAP1.$$$", "left behind");
  Date('C', "QVSWAP1.$$$", 2026, 3, 13);
  PrepareSwapProc = FakePrepare;
  Execute("CHILD", "", true);  // also with a plain execute
  EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));
  EXPECT_TRUE(PreparedNames.empty());
  EXPECT_EQ(ModelChildRuns().size(), 1u);
  Put('C', "QVSWAP1.$$$", "left behind");
  Date('C', "QVSWAP1.$$$", 2026, 2, 10);
  Execute("CHILD");
  EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));
  EXPECT_EQ(PreparedNames.back(), "C:\\qvswap1.$$$");
}

TEST_F(Launcher, AStaleFileThatCannotBeErasedIsPassedOver) {
  Put('C', "CHILD.COM");
  Put('C', "QVSWAP1.$$$", "protected");
  Date('C', "QVSWAP1.$$$", 2025, 1, 2);
  SetFileAttr(Str("C:\\QVSWAP1.$$$"), ReadOnlyAttr | HiddenAttr);
  PrepareSwapProc = FakePrepare;
  Execute("CHILD");
  EXPECT_TRUE(Exists('C', "QVSWAP1.$$$"));
  EXPECT_EQ(PreparedNames.back(), "C:\\qvswap2.$$$");
}

TEST_F(Launcher, AllNamesTakenEndsOnTheLastDigitWithoutTouchingItsFile) {
  Put('C', "CHILD.COM");
  for (char d = '1'; d <= '9'; d++) {
    std::string f = std::string("QVSWAP") + d + ".$$$";
    Put('C', f, "in use");
    Date('C', f, 2026, 3, 15);
  }
  Execute("CHILD");  // the real store: the file of digit 9 is another's
  EXPECT_EQ(Text(SwapFileName), "qvswap9.$$$");
  EXPECT_EQ(ExecResult, ExecOk);
  ASSERT_EQ(ModelChildRuns().size(), 1u);
  EXPECT_EQ(fs::file_size(Root('C') / "QVSWAP9.$$$"), 6u);
  EXPECT_EQ(ModelChildRuns()[0].freeParas, 0xA000 - PrefixSeg - TestBlockParas - 1);  // not swapped
}

TEST_F(Launcher, StaleMeansOlderThanYesterday) {
  // Today is 15 March 2026.
  const struct {
    int year, month, day;
    bool stale;
  } cases[] = {
      {2026, 3, 13, true}, {2026, 3, 14, false}, {2026, 3, 15, false}, {2026, 2, 20, false},
      {2026, 2, 10, true}, {2026, 1, 31, true},  {2025, 3, 20, true},  {2020, 12, 31, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    uint32_t date = (uint32_t)((c.year - 1980) << 9 | c.month << 5 | c.day);
    EXPECT_EQ(SwapFileIsStale(date << 16 | 0x6000), c.stale);
  }
  // On New Year's Day last night's file is yesterday's, not stale.
  ModelSetDate(2027, 1, 1);
  EXPECT_FALSE(SwapFileIsStale((uint32_t)((2026 - 1980) << 9 | 12 << 5 | 31) << 16));
  EXPECT_TRUE(SwapFileIsStale((uint32_t)((2026 - 1980) << 9 | 12 << 5 | 30) << 16));
}

TEST_F(Launcher, TheSwappedRunHasTheSystemsVectorsAndReleasesTheStoreAfter) {
  Put('C', "CHILD.COM");
  ModelSetEms(ModelEmsConfig());
  RunSwappedProc = RunReal;
  ReleaseSwapProc = ReleaseReal;
  ModelSetChild(SeesVectors);
  Execute("CHILD", "x");
  EXPECT_EQ(ExecResult, ExecOk);
  EXPECT_TRUE(SwappedDuringRun);
  EXPECT_FALSE(SwappedAtRelease);
  EXPECT_FALSE(VectorsSwapped);
  EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
  ASSERT_EQ(ModelChildRuns().size(), 1u);
  EXPECT_EQ(ModelChildRuns()[0].path, "C:\\CHILD.COM");
  EXPECT_EQ(ModelChildRuns()[0].tail, "x");
  EXPECT_GT(ModelChildRuns()[0].freeParas, 0xA000 - PrefixSeg - 0x100);
  EXPECT_EQ(ImageDamage(), -1);
}

TEST_F(Launcher, APlainExecuteHasTheSystemsVectorsToo) {
  Put('C', "CHILD.COM");
  ModelSetEms(ModelEmsConfig());
  ModelSetChild(SeesVectors);
  PrepareSwapProc = FakePrepare;
  Execute("CHILD", "", true);
  EXPECT_EQ(ExecResult, ExecOk);
  EXPECT_TRUE(PreparedNames.empty());
  EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
  EXPECT_FALSE(VectorsSwapped);
  ASSERT_EQ(ModelChildRuns().size(), 1u);
  EXPECT_EQ(ModelChildRuns()[0].freeParas, 0xA000 - PrefixSeg - TestBlockParas - 1);
}

uint16_t NeedsMoreThanLeft(const ModelChildRun& run) { return run.freeParas < 0x8000 ? 8 : 0; }
uint16_t BadFormat(const ModelChildRun&) { return 11; }

TEST_F(Launcher, ExecResultTellsHowTheRunWent) {
  Put('C', "CHILD.COM");
  ModelSetProgramBlockParas(0x2800);
  FillImage();
  const struct {
    const char* what;
    bool ems, noSwap;
    uint64_t freeC;
    ModelChild child;
    uint16_t result;
  } cases[] = {
      {"swapped to EMS, room enough", true, false, 100u << 20, NeedsMoreThanLeft, ExecOk},
      {"swapped to the file, room enough", false, false, 100u << 20, NeedsMoreThanLeft, ExecOk},
      {"no store: plain, too little memory", false, false, 4096, NeedsMoreThanLeft, ExecNoMemory},
      {"plain execute asked for", true, true, 100u << 20, NeedsMoreThanLeft, ExecNoMemory},
      {"bad format", true, false, 100u << 20, BadFormat, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelExecReset();
    ModelSetEms(ModelEmsConfig{c.ems});
    ModelSetFreeSpace('C', c.freeC);
    ModelSetChild(c.child);
    Execute("CHILD", "", c.noSwap);
    EXPECT_EQ(ExecResult, c.result);
    EXPECT_EQ(ImageDamage(), -1);
    EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));
    EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
  }
}

// Another program's memory block after the program's own, ahead of the
// free rest: Owner 0 for a block that its program gave back, else the
// block's own prefix. Its bytes from Offset hold Name and a NUL.
void AddBlock(const std::string& name, bool owned, uint16_t offset = 0x140) {
  uint16_t seg = (uint16_t)(PrefixSeg + ModelProgramBlockParas());
  const uint16_t paras = 0x60;
  uint8_t* header = ModelAddress(seg, 0);
  uint8_t* rest = ModelAddress((uint16_t)(seg + paras + 1), 0);
  memcpy(rest, header, 16);  // the free rest moves up
  uint16_t left = (uint16_t)(rest[3] | rest[4] << 8);
  left = (uint16_t)(left - paras - 1);
  memcpy(rest + 3, &left, 2);
  uint16_t owner = owned ? (uint16_t)(seg + 1) : 0;
  header[0] = 'M';
  memcpy(header + 1, &owner, 2);
  memcpy(header + 3, &paras, 2);
  memcpy(ModelAddress((uint16_t)(seg + 1), offset), name.c_str(), name.size() + 1);
}

TEST_F(Launcher, AFileThatALiveInstanceNamesIsNeverErasedWhateverItsDate) {
  // Today is 15 March 2026.
  const struct {
    const char* what;
    int year, month, day;
    bool stale;
  } dates[] = {
      {"1980", 1980, 1, 1, true},
      {"today", 2026, 3, 15, false},
      {"two days ago", 2026, 3, 13, true},
      {"last year", 2025, 3, 15, true},
  };
  const struct {
    const char* what;
    bool named, owned;
  } holders[] = {
      {"named by a live instance", true, true},
      {"named in a block given back", true, false},
      {"named by no one", false, false},
  };
  for (const auto& d : dates)
    for (const auto& h : holders) {
      SCOPED_TRACE(std::string(d.what) + ", " + h.what);
      TearDown();
      SetUp();
      Put('C', "CHILD.COM");
      Put('C', "QVSWAP1.$$$", "another's image");
      Date('C', "QVSWAP1.$$$", d.year, d.month, d.day);
      if (h.named) AddBlock("C:\\qvswap1.$$$", h.owned);
      bool live = h.named && h.owned;
      EXPECT_EQ(SwapFileIsLive(Str("C:\\qvswap1.$$$")), live);
      PrepareSwapProc = FakePrepare;
      Execute("CHILD");
      bool erased = d.stale && !live;
      EXPECT_EQ(Exists('C', "QVSWAP1.$$$"), !erased);
      EXPECT_EQ(PreparedNames.back(), erased ? "C:\\qvswap1.$$$" : "C:\\qvswap2.$$$");
    }
  // The date DOSBox gives files on a disk image, 1980-00-00, is stale by date.
  EXPECT_TRUE(SwapFileIsStale(0));
}

TEST_F(Launcher, ALiveNameIsFoundOnlyWholeAndInAResidentPart) {
  const struct {
    const char* what;
    std::string stored;
    uint16_t offset;
    bool live;
  } cases[] = {
      {"whole", "C:\\qvswap1.$$$", 0x140, true},
      {"at the start of the block", "C:\\qvswap1.$$$", 0, true},
      {"another drive", "D:\\qvswap1.$$$", 0x140, false},
      {"a longer name", "C:\\qvswap1.$$$X", 0x140, false},
      {"past the resident part's reach", "C:\\qvswap1.$$$", ResidentScanBytes, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    AddBlock(c.stored, true, c.offset);
    EXPECT_EQ(SwapFileIsLive(Str("C:\\qvswap1.$$$")), c.live);
  }
  // A damaged chain ends the walk.
  ModelAddress(ModelFirstBlockSeg, 0)[0] = 0;
  EXPECT_FALSE(SwapFileIsLive(Str("C:\\qvswap1.$$$")));
}

bool SeenLive;
uint16_t LooksForItsParentsFile(const ModelChildRun&) {
  SeenLive = SwapFileIsLive(Str("C:\\qvswap1.$$$"));
  return 0;
}

TEST_F(Launcher, ASwappedRunNamesItsSwapFileWhileTheChildRuns) {
  Put('C', "CHILD.COM");
  for (bool ems : {false, true}) {
    SCOPED_TRACE(ems ? "EMS" : "file");
    ModelExecReset();
    ModelSetEms(ModelEmsConfig{ems});
    ModelSetChild(LooksForItsParentsFile);
    SeenLive = ems;  // the opposite of what the child is to see
    Execute("CHILD");
    EXPECT_EQ(ExecResult, ExecOk);
    ASSERT_EQ(ModelChildRuns().size(), 1u);
    EXPECT_EQ(SeenLive, !ems);
    EXPECT_FALSE(SwapFileIsLive(Str("C:\\qvswap1.$$$")));
  }
}

TEST_F(Launcher, OnlyProgramFilesRunAndABatchFileRunsThroughTheShell) {
  const struct {
    const char* what;
    const char* file;
    const char* content;
    const char* comspec;
    uint16_t result;
    const char* runs;
    const char* tail;
  } cases[] = {
      {"a text file", "README.TXT", "Read me", "", 11, "", ""},
      {"a .COM file, whatever it holds", "TOOL.COM", "MZ or not", "", ExecOk, "TOOL.COM", "a b"},
      {"an .EXE with its header", "TOOL.EXE", "MZ\x90", "", ExecOk, "TOOL.EXE", "a b"},
      {"an .EXE with the header the other way", "TOOL.EXE", "ZM\x90", "", ExecOk, "TOOL.EXE", "a b"},
      {"an .EXE without a header", "TOOL.EXE", "text", "", 11, "", ""},
      {"an empty .EXE", "TOOL.EXE", "", "", 11, "", ""},
      {"a batch file", "TOOL.BAT", "@echo off", "C:\\DOS\\COMMAND.COM", ExecOk, "C:\\DOS\\COMMAND.COM",
       "/C TOOL.BAT a b"},
      {"a batch file without COMSPEC", "TOOL.BAT", "@echo off", "", 11, "", ""},
      {"a batch file, COMSPEC no program", "TOOL.BAT", "@echo off", "C:\\DOS\\SHELL.TXT", 11, "", ""},
      {"a batch file, COMSPEC missing", "TOOL.BAT", "@echo off", "C:\\DOS\\NONE.COM", ExecNotFound, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<std::string> env = {"PATH=C:\\BIN"};
    if (*c.comspec) env.push_back(std::string("COMSPEC=") + c.comspec);
    ModelSetProgram("C:\\VIEWER.EXE", "", env);
    Put('C', c.file, c.content);
    Put('C', "DOS\\COMMAND.COM");
    Put('C', "DOS\\SHELL.TXT");
    PrepareSwapProc = FakePrepare;
    Execute(c.file, "a b");
    EXPECT_EQ(ExecResult, c.result);
    if (*c.runs) {
      ASSERT_EQ(ModelChildRuns().size(), 1u);
      EXPECT_EQ(ModelChildRuns()[0].path, c.runs);
      EXPECT_EQ(ModelChildRuns()[0].tail, c.tail);
    } else {
      EXPECT_TRUE(ModelChildRuns().empty());
      // What is no program never reaches the swap store or DOS.
      if (c.result == 11) {
        EXPECT_TRUE(PreparedNames.empty());
        EXPECT_EQ(ModelCallCount(0x21, 0x4B), 0u);
      }
    }
  }
}

}  // namespace
