// The swap store on the PC model: EMS first, then the swap file; the page
// count, the free-space test, the drive of the name, refusals and release.
#include "launcher_fixture.h"

namespace {

class SwapStore : public LauncherTest {};

FarPtr RegionOf(uint32_t bytes) { return SwapStartAddress() + bytes; }

TEST_F(SwapStore, EmsPagesHoldTheImageRoundedUpToWholePages) {
  const struct {
    uint32_t bytes;
    uint16_t pages;
  } cases[] = {{544047, 34}, {16384, 1}, {16385, 2}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    ModelSetEms(ModelEmsConfig());
    ASSERT_TRUE(PrepareSwapStore(RegionOf(c.bytes), Str("C:\\qvswap1.$$$")));
    EXPECT_TRUE(EmsStoreActive);
    EXPECT_FALSE(FileStoreActive);
    EXPECT_EQ(SwapByteCount, (int32_t)c.bytes);
    EXPECT_EQ(ModelEmsFreePages(), 256 - c.pages);
    EXPECT_EQ(EmsFrameSegment, 0xE000);
    EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));
    ReleaseSwapStore();
    EXPECT_FALSE(EmsStoreActive);
    EXPECT_EQ(ModelEmsFreePages(), 256);
  }
}

TEST_F(SwapStore, TheSwapFileServesWhenEmsCannot) {
  const struct {
    const char* what;
    bool present;
    uint16_t pages, frame;
    bool allowed;
  } cases[] = {
      {"no manager", false, 256, 0xE000, true},
      {"not allowed", true, 256, 0xE000, false},
      {"too few pages", true, 8, 0xE000, true},
      {"no page frame", true, 256, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelSetEms(ModelEmsConfig{c.present, c.pages, c.frame});
    EmsAllowed = c.allowed;
    ASSERT_TRUE(PrepareSwapStore(RegionOf(200000), Str("C:\\qvswap1.$$$")));
    EXPECT_FALSE(EmsStoreActive);
    EXPECT_TRUE(FileStoreActive);
    // Pages that EMS gave are back: a frame-less manager keeps none.
    EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
    EXPECT_EQ(ModelFileAttributes("C:\\QVSWAP1.$$$") & 0x06, 0x06);  // hidden, system
    ReleaseSwapStore();
    EXPECT_FALSE(FileStoreActive);
    EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));
    EXPECT_EQ(ModelOpenHandles(), 0u);
  }
}

TEST_F(SwapStore, FreeSpaceMustExceedTheImage) {
  ModelSetFreeSpace('C', 102400);
  EXPECT_FALSE(PrepareSwapStore(RegionOf(102400), Str("C:\\qvswap1.$$$")));
  EXPECT_FALSE(FileStoreActive);
  EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));  // not created when the space test fails
  EXPECT_TRUE(PrepareSwapStore(RegionOf(102399), Str("C:\\qvswap1.$$$")));
  EXPECT_TRUE(FileStoreActive);
  ReleaseSwapStore();
}

TEST_F(SwapStore, TheNameChoosesTheDriveThatIsMeasured) {
  AddDrive('D');
  ModelSetCurrentDrive('D');
  const struct {
    const char* name;
    uint64_t freeC, freeD;
    bool ready;
  } cases[] = {
      {"C:\\qvswap1.$$$", 1u << 20, 0, true},
      {"c:\\qvswap1.$$$", 1u << 20, 0, true},
      {"C:\\qvswap1.$$$", 0, 1u << 20, false},
      {"qvswap1.$$$", 0, 1u << 20, true},  // the current drive, D:
      {"qvswap1.$$$", 1u << 20, 0, false},
      {"Q:\\qvswap1.$$$", 1u << 20, 1u << 20, false},  // no such drive
      {"", 1u << 20, 1u << 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " C " + std::to_string(c.freeC) + " D " + std::to_string(c.freeD));
    ModelSetFreeSpace('C', c.freeC);
    ModelSetFreeSpace('D', c.freeD);
    EXPECT_EQ(PrepareSwapStore(RegionOf(100000), Str(c.name)), c.ready);
    EXPECT_EQ((bool)FileStoreActive, c.ready);
    ReleaseSwapStore();
  }
}

TEST_F(SwapStore, AnEmptyOrNegativeRegionIsRefused) {
  ModelSetEms(ModelEmsConfig());
  EXPECT_FALSE(PrepareSwapStore(SwapStartAddress(), Str("C:\\qvswap1.$$$")));
  EXPECT_FALSE(PrepareSwapStore(SwapStartAddress() - 16, Str("C:\\qvswap1.$$$")));
  EXPECT_FALSE(EmsStoreActive || FileStoreActive);
  EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
}

TEST_F(SwapStore, ASecondPrepareLeavesTheFirstStoreAlone) {
  ModelSetEms(ModelEmsConfig());
  ASSERT_TRUE(PrepareSwapStore(RegionOf(50000), Str("C:\\qvswap1.$$$")));
  uint16_t handle = EmsHandle;
  EXPECT_FALSE(PrepareSwapStore(RegionOf(90000), Str("C:\\qvswap2.$$$")));
  EXPECT_TRUE(EmsStoreActive);
  EXPECT_EQ(EmsHandle, handle);
  EXPECT_EQ(SwapByteCount, 50000);
  EXPECT_EQ(ModelEmsHandlesOpen(), 1u);
  EXPECT_FALSE(Exists('C', "QVSWAP2.$$$"));
  ReleaseSwapStore();
  ReleaseSwapStore();  // the second call changes nothing
  EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
}

TEST_F(SwapStore, AFileOfTheSameNameIsNeverTruncatedOrTaken) {
  // Another instance's image, still in use.
  Put('C', "QVSWAP9.$$$", "image of another instance");
  EXPECT_FALSE(PrepareSwapStore(RegionOf(10000), Str("C:\\qvswap9.$$$")));
  EXPECT_FALSE(FileStoreActive);
  ReleaseSwapStore();
  std::ifstream in(Root('C') / "QVSWAP9.$$$");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "image of another instance");
}

TEST_F(SwapStore, TheExitChainGivesTheStoreBack) {
  InitSwapper();
  ASSERT_TRUE(PrepareSwapStore(RegionOf(10000), Str("C:\\qvswap1.$$$")));
  EXPECT_EQ(ExitCodeOf([] { Halt(0); }), 0);
  EXPECT_FALSE(FileStoreActive);
  EXPECT_FALSE(Exists('C', "QVSWAP1.$$$"));

  ModelSetEms(ModelEmsConfig());
  RtStartup();
  InitSwapper();
  ASSERT_TRUE(PrepareSwapStore(RegionOf(10000), Str("C:\\qvswap1.$$$")));
  EXPECT_EQ(ExitCodeOf([] { Halt(3); }), 3);
  EXPECT_FALSE(EmsStoreActive);
  EXPECT_EQ(ModelEmsHandlesOpen(), 0u);
}

TEST_F(SwapStore, LinearDistanceCountsSegmentsAsParagraphs) {
  EXPECT_EQ(LinearDistance(MakeFar(0x1234, 0x0010), MakeFar(0x1235, 0)), 0);
  EXPECT_EQ(LinearDistance(MakeFar(0x2000, 5), MakeFar(0x1000, 0)), 0x10005);
  EXPECT_EQ(LinearDistance(MakeFar(0x1000, 0), MakeFar(0x2000, 5)), -0x10005);
}

}  // namespace
