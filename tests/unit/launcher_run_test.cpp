// The swapped-out run on the PC model: the image out to EMS or the swap
// file and back, the execute data the child gets, and every failure with
// its result or exit code.
#include "launcher_fixture.h"

namespace {

class SwappedRun : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    Put('C', "CHILD.COM");
  }
  uint16_t Run(const std::string& params = "") {
    return RunSwappedOut(Str("C:\\CHILD.COM"), Str(params));
  }
  bool Prepare(bool ems) {
    if (ems) ModelSetEms(ModelEmsConfig());
    return PrepareSwapStore(ImageEnd(), Str("C:\\qvswap1.$$$"));
  }
};

TEST_F(SwappedRun, TheImageGoesOutAndComesBackWhole) {
  for (bool ems : {true, false}) {
    SCOPED_TRACE(ems ? "EMS" : "file");
    TearDown();
    SetUp();
    ASSERT_TRUE(Prepare(ems));
    EXPECT_EQ(Run("a.txt b.txt"), ExecOk);
    ASSERT_EQ(ModelChildRuns().size(), 1u);
    const ModelChildRun& child = ModelChildRuns()[0];
    EXPECT_EQ(child.path, "C:\\CHILD.COM");
    EXPECT_EQ(child.tail, "a.txt b.txt");
    EXPECT_EQ(child.fcb1, "A       TXT");
    EXPECT_EQ(child.fcb2, "B       TXT");
    EXPECT_EQ(child.environment, PeekW(MakeFar(PrefixSeg, 0x2C)));
    // All memory above the resident part was the child's, and it used it.
    uint16_t resident = (uint16_t)((SwapStartAddress() - ModelMemory()) / 16 - PrefixSeg);
    EXPECT_EQ(child.freeParas, 0xA000 - PrefixSeg - resident - 1);
    EXPECT_EQ(ImageDamage(), -1);
    EXPECT_EQ(ModelProgramBlockParas(), TestBlockParas);
    ReleaseSwapStore();
  }
}

TEST_F(SwappedRun, FileWritesArePiecesOf32768Bytes) {
  // An image of 544,047 bytes: 16 pieces of 32,768 and one of 19,759.
  ModelSetProgramBlockParas(0x9000);
  FillImage();
  ASSERT_TRUE(PrepareSwapStore(SwapStartAddress() + 544047, Str("C:\\qvswap1.$$$")));
  ModelClearCalls();
  EXPECT_EQ(Run(), ExecOk);
  std::vector<uint16_t> writes, reads;
  for (const ModelCall& c : ModelCalls()) {
    if (c.intNo == 0x21 && Hi(c.ax) == 0x40) writes.push_back(c.cx);
    if (c.intNo == 0x21 && Hi(c.ax) == 0x3F) reads.push_back(c.cx);
  }
  std::vector<uint16_t> expected(16, 32768);
  expected.push_back(19759);
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(reads, expected);
  EXPECT_EQ(fs::file_size(Root('C') / "QVSWAP1.$$$"), 544047u);
  // Bytes past the region are not stored, and the child's use of them stays.
  EXPECT_EQ(ImageDamage(544047), -1);
  EXPECT_EQ(SwapStartAddress()[544047], ModelChildFill);
  ReleaseSwapStore();
}

TEST_F(SwappedRun, EmsPagesGoThroughPhysicalPageZero) {
  ModelSetProgramBlockParas(0x9000);
  FillImage();
  ModelSetEms(ModelEmsConfig());
  ASSERT_TRUE(PrepareSwapStore(SwapStartAddress() + 544047, Str("C:\\qvswap1.$$$")));
  ModelClearCalls();
  EXPECT_EQ(Run(), ExecOk);
  std::vector<uint16_t> maps;
  for (const ModelCall& c : ModelCalls())
    if (c.intNo == 0x67 && Hi(c.ax) == 0x44) {
      EXPECT_EQ(Lo(c.ax), 0);
      maps.push_back(c.bx);
    }
  ASSERT_EQ(maps.size(), 68u);  // 34 out, 34 back
  for (uint16_t n = 0; n < 34; n++) EXPECT_EQ(maps[n], n);
  EXPECT_EQ(ModelCallCount(0x67, 0x47), 2u);
  EXPECT_EQ(ModelCallCount(0x67, 0x48), 2u);
  // The last page holds the last 3,375 bytes.
  std::vector<uint8_t> last = ModelEmsPage(EmsHandle, 33);
  for (uint32_t i = 0; i < 3375; i++) ASSERT_EQ(last[i], ImageByte(33 * 16384 + i)) << i;
  EXPECT_EQ(ImageDamage(544047), -1);
  ReleaseSwapStore();
}

TEST_F(SwappedRun, TheCommandTailAndPathAreCut) {
  const struct {
    size_t params;
    uint8_t count;
  } cases[] = {{130, 126}, {11, 11}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    ModelExecReset();
    ASSERT_TRUE(Prepare(true));
    std::string params;
    for (size_t i = 0; i < c.params; i++) params += (char)('a' + i % 26);
    EXPECT_EQ(Run(params), ExecOk);
    ASSERT_EQ(ModelChildRuns().size(), 1u);
    EXPECT_EQ(ModelChildRuns()[0].tailCount, c.count);
    EXPECT_EQ(ModelChildRuns()[0].tail, params.substr(0, c.count));
    ReleaseSwapStore();
  }
  // A path of 70 characters reaches DOS as its first 63, which here name
  // a file of their own.
  std::string first63 = "C:\\";
  for (int i = 0; i < 4; i++) first63 += "AAAAAAAA.AAA\\";
  first63 += "BBBBBBBB";
  ASSERT_EQ(first63.size(), 63u);
  std::string path = first63 + ".COM123";
  Put('C', first63.substr(3));
  ModelExecReset();
  ASSERT_TRUE(Prepare(true));
  EXPECT_EQ(RunSwappedOut(Str(path), Str("")), ExecOk);
  ASSERT_EQ(ModelChildRuns().size(), 1u);
  EXPECT_EQ(ModelChildRuns()[0].path, first63);
  ReleaseSwapStore();
}

uint16_t NeedsMoreMemory(const ModelChildRun&) { return 8; }
uint16_t StaysResident(const ModelChildRun&) {
  ModelRefuseResize(8);
  return 0;
}
uint16_t ClosesTheSwapFile(const ModelChildRun&) {
  Regs r = NewRegs();
  r.ax = 0x3E00;
  r.bx = SwapFileHandle;
  Interrupt(0x21, r);
  return 0;
}
uint16_t BreaksEms(const ModelChildRun&) {
  ModelEmsFailMapAfter(3);
  return 0;
}
// Children that damage the stored image and leave a graphics mode.
void GraphicsMode() {
  Regs r = NewRegs();
  r.ax = 0x0012;
  Interrupt(0x10, r);
}
void WriteZeros(uint16_t handle, uint32_t offset, uint16_t count, uint8_t value = 0) {
  static uint8_t zeros[4096];
  memset(zeros, value, sizeof zeros);
  Regs r = NewRegs();
  r.ax = 0x4200;
  r.bx = handle;
  r.cx = (uint16_t)(offset >> 16);
  r.dx = (uint16_t)offset;
  Interrupt(0x21, r);
  r = NewRegs();
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  SetDsDx(r, zeros);
  Interrupt(0x21, r);
}
uint16_t OverwritesThroughTheHandle(const ModelChildRun&) {
  WriteZeros(SwapFileHandle, 70000, 4096);
  GraphicsMode();
  return 0;
}
uint16_t TruncatesByName(const ModelChildRun&) {
  Regs r = NewRegs();
  r.ax = 0x3C00;
  SetDsDx(r, "C:\\QVSWAP1.$$$");
  Interrupt(0x21, r);
  uint16_t handle = r.ax;
  WriteZeros(handle, 0, 16);
  r = NewRegs();
  r.ax = 0x3E00;
  r.bx = handle;
  Interrupt(0x21, r);
  GraphicsMode();
  return 0;
}
uint16_t OverwritesAnEmsPage(const ModelChildRun&) {
  Regs r = NewRegs();
  r.ax = 0x4401;
  r.bx = 2;
  r.dx = EmsHandle;
  Interrupt(0x67, r);
  ModelAddress(EmsFrameSegment, 0x4000)[100] ^= 0x40;
  r.ax = 0x4401;
  r.bx = 0xFFFF;  // unmapped: the change goes to the page
  r.dx = EmsHandle;
  Interrupt(0x67, r);
  GraphicsMode();
  return 0;
}

TEST_F(SwappedRun, AFailedExecuteStillBringsTheImageBack) {
  for (bool ems : {true, false}) {
    SCOPED_TRACE(ems ? "EMS" : "file");
    TearDown();
    SetUp();
    ASSERT_TRUE(Prepare(ems));
    ModelSetChild(NeedsMoreMemory);
    EXPECT_EQ(Run(), 8);
    EXPECT_EQ(ImageDamage(), -1);
    EXPECT_EQ(RunSwappedOut(Str("C:\\NONE.COM"), Str("")), 2);
    EXPECT_EQ(ImageDamage(), -1);
    ReleaseSwapStore();
  }
}

TEST_F(SwappedRun, FailuresBeforeTheChildLeaveTheImageInPlace) {
  const struct {
    const char* what;
    bool ems;
    void (*fault)();
  } cases[] = {
      {"EMS page not mappable", true, [] { ModelEmsFailMapAfter(5); }},
      {"write fails", false, [] { ModelFailWrites(29); }},
      {"disk full", false, [] { ModelSetFreeSpace('C', 40000); }},
      {"shrink refused", false, [] { ModelRefuseResize(8); }},
      {"shrink refused, EMS", true, [] { ModelRefuseResize(8); }},
      {"no store", false, [] { ReleaseSwapStore(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(Prepare(c.ems));
    c.fault();
    ModelClearCalls();
    EXPECT_EQ(Run(), ExecSwapFailed);
    EXPECT_TRUE(ModelChildRuns().empty());
    EXPECT_EQ(ModelCallCount(0x21, 0x4B), 0u);
    EXPECT_EQ(ImageDamage(), -1);
    EXPECT_EQ(ModelProgramBlockParas(), TestBlockParas);
    // A pass that saved the page map restored it.
    EXPECT_EQ(ModelCallCount(0x67, 0x47), ModelCallCount(0x67, 0x48));
    ModelRefuseResize(0);
    ModelFailWrites(0);
    ReleaseSwapStore();
  }
}

TEST_F(SwappedRun, AnImageThatCannotComeBackEndsTheProgram) {
  const struct {
    const char* what;
    bool ems;
    ModelChild child;
    int exitCode;
  } cases[] = {
      {"regrow refused", false, StaysResident, 255},
      {"regrow refused, EMS", true, StaysResident, 255},
      {"swap file not readable", false, ClosesTheSwapFile, 254},
      {"EMS page not mappable", true, BreaksEms, 253},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    InitSwapper();
    ASSERT_TRUE(Prepare(c.ems));
    ModelSetChild(c.child);
    EXPECT_EQ(ExitCodeOf([this] { Run(); }), c.exitCode);
    // The exit chain did not run: the store is still there.
    EXPECT_EQ(c.ems ? ModelEmsHandlesOpen() == 1 : Exists('C', "QVSWAP1.$$$"), true);
    ModelRefuseResize(0);
  }
}

TEST_F(SwappedRun, AnImageDamagedWhileTheChildRanIsNeverReturnedInto) {
  const struct {
    const char* what;
    bool ems;
    ModelChild child;
  } cases[] = {
      {"written over through the inherited handle", false, OverwritesThroughTheHandle},
      {"truncated by its name and written", false, TruncatesByName},
      {"one bit of an EMS page", true, OverwritesAnEmsPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    InitSwapper();
    ASSERT_TRUE(Prepare(c.ems));
    ModelSetChild(c.child);
    EXPECT_EQ(ExitCodeOf([this] { Run(); }), 254);
    // The screen is a text mode again, for the prompt.
    EXPECT_EQ(ModelVideoMode(), 3);
  }
}

TEST_F(SwappedRun, TheChecksSeeEveryByteOfAnOddSizedImage) {
  // 3 bytes past the last double word: damage there shows too.
  ModelSetProgramBlockParas(0x2000);
  FillImage();
  for (uint32_t offset : {0u, 65535u, 100002u}) {
    SCOPED_TRACE(offset);
    ModelExecReset();
    ASSERT_TRUE(PrepareSwapStore(SwapStartAddress() + 100003, Str("C:\\qvswap1.$$$")));
    static uint32_t damageAt;
    damageAt = offset;
    ModelSetChild([](const ModelChildRun&) -> uint16_t {
      WriteZeros(SwapFileHandle, damageAt, 1, (uint8_t)(ImageByte(damageAt) ^ 0x55));
      return 0;
    });
    EXPECT_EQ(ExitCodeOf([this] { Run(); }), 254);
    ReleaseSwapStore();
    FillImage();
  }
  // Undamaged, the same image comes back.
  ModelExecReset();
  ASSERT_TRUE(PrepareSwapStore(SwapStartAddress() + 100003, Str("C:\\qvswap1.$$$")));
  EXPECT_EQ(Run(), ExecOk);
  EXPECT_EQ(ImageDamage(100003), -1);
  ReleaseSwapStore();
}

}  // namespace
