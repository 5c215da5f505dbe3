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
      {"with extension, along the path", {"BIN\\TOOL.BAT"}, "TOOL.BAT", "C:\\BIN\\TOOL.BAT"},
      {"a data file named as the program", {"EDIT", "BIN\\EDIT.COM"}, "EDIT", "C:\\BIN\\EDIT.COM"},
      {"a directory named as the program", {"RUN.COM\\X", "BIN\\RUN.COM"}, "RUN.COM", "C:\\BIN\\RUN.COM"},
      {"relative steps resolved", {"BIN\\EDIT.COM"}, "BIN\\..\\BIN\\EDIT.COM", "BIN\\..\\BIN\\EDIT.COM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const std::string& f : c.files) Put('C', f);
    Execute(c.name);
    EXPECT_EQ(ExecResult, ExecOk);
    EXPECT_EQ(RanPath(), c.runs);
  }
}

TEST_F(Launcher, ANameFoundNowhereIsNotFound) {
  const struct {
    const char* what;
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"missing", "NOPROG", {}},
      {"with a dot, no extension added", "TOOL.BAT", {"BIN\\TOOL.BAT.COM", "TOOL.COM"}},
      {"empty", "", {"BIN\\.COM"}},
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
    const char* swap;
  } cases[] = {
      {"current fixed disk C:", false, true, true, 'C', "C:\\BIN", "C:\\qvswap1.$$$"},
      {"fixed disk D: in a subdirectory", true, true, true, 'D', "D:\\SUB\\DEEP", "D:\\qvswap1.$$$"},
      {"floppy A:, fixed C:", true, true, true, 'A', "A:\\DOCS", "C:\\qvswap1.$$$"},
      {"floppy A:, C: not fixed", true, true, false, 'A', "A:\\DOCS", "A:\\qvswap1.$$$"},
      {"floppy A:, no C:", true, false, false, 'A', "A:\\DOCS", "A:\\qvswap1.$$$"},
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
    ASSERT_EQ(PreparedNames.size(), 1u);
    EXPECT_EQ(PreparedNames[0], c.swap);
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

}  // namespace
