// The PC model's DOS file services and printer, called through the seam as
// a program calls them.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model_fixture.h"

namespace {

namespace fs = std::filesystem;

class ModelDos : public ::testing::Test, public SandboxDrive {
 protected:
  void SetUp() override {
    StartMachine();
    CreateDrive("vexlo-modeldos");
  }
  void TearDown() override { RemoveDrive(); }

  // INT 21h with AX, BX, CX and DS:DX at Data; the carry flag's error or 0.
  uint16_t Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, const void* data = nullptr, Regs* out = nullptr) {
    Regs r = NewRegs();
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.ds = (uint8_t*)data;
    r.dx = 0;
    Interrupt(0x21, r);
    if (out) *out = r;
    return (r.flags & CarryFlag) ? r.ax : 0;
  }
  uint16_t Open(const char* name, uint8_t mode, uint16_t& handle) {
    Regs r;
    uint16_t e = Dos((uint16_t)(0x3D00 | mode), 0, 0, name, &r);
    handle = r.ax;
    return e;
  }
  uint16_t Create(const char* name, uint16_t attr, uint16_t& handle) {
    Regs r;
    uint16_t e = Dos(0x3C00, 0, attr, name, &r);
    handle = r.ax;
    return e;
  }
  uint16_t Write(uint16_t h, const std::string& s, uint16_t* written = nullptr) {
    Regs r;
    uint16_t e = Dos(0x4000, h, (uint16_t)s.size(), s.data(), &r);
    if (written) *written = r.ax;
    return e;
  }
  std::string Read(uint16_t h, uint16_t count) {
    std::string buf(count, '\0');
    Regs r;
    if (Dos(0x3F00, h, count, buf.data(), &r)) return "<error>";
    return buf.substr(0, r.ax);
  }
  uint32_t Seek(uint16_t h, uint8_t how, int32_t offset) {
    Regs r = NewRegs();
    r.ax = (uint16_t)(0x4200 | how);
    r.bx = h;
    r.cx = (uint16_t)((uint32_t)offset >> 16);
    r.dx = (uint16_t)offset;
    Interrupt(0x21, r);
    return ((uint32_t)r.dx << 16) | r.ax;
  }
};

TEST_F(ModelDos, NamesMatchHostNamesOfAnyCase) {
  Put("Docs/ReadMe.Txt", "mixed");
  uint16_t h;
  ASSERT_EQ(Open("c:\\DOCS\\readme.TXT", 0, h), 0);
  EXPECT_EQ(Read(h, 100), "mixed");
  EXPECT_EQ(Dos(0x3E00, h), 0);
  // Created files get DOS's upper-case name; long names are cut to 8.3.
  ASSERT_EQ(Create("docs\\longfilename.text", 0, h), 0);
  Dos(0x3E00, h);
  EXPECT_TRUE(fs::exists(root / "Docs" / "LONGFILE.TEX"));
  // A host name that is no DOS name stays out of sight.
  Put("a long name.txt", "x");
  EXPECT_EQ(Open("A LONG NAME.TXT", 0, h), 3);
  EXPECT_EQ(Open("NONE.TXT", 0, h), 2);
  EXPECT_EQ(Open("NODIR\\NONE.TXT", 0, h), 3);
  EXPECT_EQ(Open("Q:\\X.TXT", 0, h), 3);
  EXPECT_EQ(Open("DOCS", 0, h), 5);
}

TEST_F(ModelDos, AccessModesAreKept) {
  Put("F.TXT", "data");
  uint16_t r, w;
  ASSERT_EQ(Open("F.TXT", 0, r), 0);
  EXPECT_EQ(Write(r, "x"), 5);
  ASSERT_EQ(Open("F.TXT", 1, w), 0);
  EXPECT_EQ(Read(w, 4), "<error>");
  EXPECT_EQ(Open("F.TXT", 3, w), 12);
  EXPECT_EQ(Dos(0x3E00, 77), 6);
  EXPECT_EQ(Read(77, 1), "<error>");
}

TEST_F(ModelDos, DuplicatedHandlesShareTheFilePosition) {
  uint16_t h;
  ASSERT_EQ(Create("F.TXT", 0, h), 0);
  Regs r;
  ASSERT_EQ(Dos(0x4500, h, 0, nullptr, &r), 0);
  uint16_t dup = r.ax;
  EXPECT_NE(dup, h);
  Write(h, "abc");
  Write(dup, "def");
  EXPECT_EQ(Dos(0x3E00, h), 0);
  // The file stays open under the other handle.
  Write(dup, "g");
  EXPECT_EQ(Dos(0x3E00, dup), 0);
  EXPECT_EQ(Get("F.TXT"), "abcdefg");
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(ModelDos, WriteOfNoBytesSetsTheEnd) {
  Put("F.TXT", "0123456789");
  uint16_t h;
  ASSERT_EQ(Open("F.TXT", 2, h), 0);
  EXPECT_EQ(Seek(h, 0, 4), 4u);
  EXPECT_EQ(Write(h, ""), 0);
  EXPECT_EQ(Seek(h, 2, 0), 4u);
  EXPECT_EQ(Seek(h, 2, -2), 2u);
  EXPECT_EQ(Read(h, 10), "23");
  Dos(0x3E00, h);
  EXPECT_EQ(Get("F.TXT"), "0123");
}

TEST_F(ModelDos, TooManyOpenFiles) {
  Put("F.TXT", "x");
  std::vector<uint16_t> handles;
  uint16_t h, error = 0;
  while (!(error = Open("F.TXT", 0, h)) && handles.size() < 30) handles.push_back(h);
  EXPECT_EQ(error, 4);
  EXPECT_EQ(handles.size(), 15u);  // 20 handles, 5 taken by the standard devices
  for (uint16_t k : handles) Dos(0x3E00, k);
  EXPECT_EQ(ModelOpenHandles(), 0u);
}

TEST_F(ModelDos, DevicesOpenAsDeviceHandles) {
  const struct {
    const char* name;
    bool device;
  } cases[] = {{"PRN", true}, {"LPT1", true}, {"C:\\SUB\\NUL.TXT", true}, {"con", true}, {"F.TXT", false}};
  Put("F.TXT", "file");
  for (const auto& c : cases) {
    uint16_t h;
    ASSERT_EQ(Open(c.name, 2, h), 0) << c.name;
    Regs r;
    ASSERT_EQ(Dos(0x4400, h, 0, nullptr, &r), 0);
    EXPECT_EQ((r.dx & 0x80) != 0, c.device) << c.name;
    if (c.device) {
      uint16_t n = 0;
      EXPECT_EQ(Write(h, "to nowhere", &n), 0);
      EXPECT_EQ(n, 10);
      EXPECT_EQ(Read(h, 5), "");
    } else {
      EXPECT_EQ(r.dx & 0x3F, 2);  // drive C:
    }
    Dos(0x3E00, h);
  }
  EXPECT_EQ(Get("F.TXT"), "file");
  EXPECT_TRUE(ModelPrinterBytes().empty());
}

TEST_F(ModelDos, CreateWithAttributesAndReadOnlyFiles) {
  uint16_t h;
  ASSERT_EQ(Create("C:\\QVSWAP1.$$$", 0x06, h), 0);
  EXPECT_EQ(ModelFileAttributes("C:\\qvswap1.$$$"), 0x26);
  Write(h, "image");
  Dos(0x3E00, h);
  EXPECT_EQ(Dos(0x4301, 0, 0x01, "QVSWAP1.$$$"), 0);
  EXPECT_EQ(Dos(0x4100, 0, 0, "QVSWAP1.$$$"), 5);
  EXPECT_EQ(Create("QVSWAP1.$$$", 0, h), 5);
  EXPECT_EQ(Dos(0x4301, 0, 0, "QVSWAP1.$$$"), 0);
  EXPECT_EQ(Dos(0x4100, 0, 0, "QVSWAP1.$$$"), 0);
  EXPECT_FALSE(fs::exists(root / "QVSWAP1.$$$"));
  EXPECT_EQ(ModelFileAttributes("C:\\QVSWAP1.$$$"), -1);
  EXPECT_EQ(Dos(0x4100, 0, 0, "QVSWAP1.$$$"), 2);
}

TEST_F(ModelDos, FreeSpaceIsReportedInClusters) {
  const struct {
    uint64_t bytes;
    uint16_t sectorsPerCluster, clusters;
  } cases[] = {{0, 1, 0}, {1000, 1, 1}, {65535u * 512, 1, 65535}, {65536u * 512, 2, 32768}, {100u << 20, 4, 51200},
               {uint64_t(8) << 30, 64, 65535}};
  for (const auto& c : cases) {
    ModelSetFreeSpace('C', c.bytes);
    Regs r = NewRegs();
    r.ax = 0x3600;
    r.dx = 3;
    Interrupt(0x21, r);
    EXPECT_EQ(r.ax, c.sectorsPerCluster) << c.bytes;
    EXPECT_EQ(r.bx, c.clusters) << c.bytes;
    EXPECT_EQ(r.cx, 512);
  }
}

TEST_F(ModelDos, CurrentDriveAndDiskTransferArea) {
  ModelSetDrive('A', root.string(), false);
  Regs r = NewRegs();
  r.ax = 0x0E00;
  r.dx = 0;
  Interrupt(0x21, r);
  EXPECT_EQ(Lo(r.ax), 26);
  Dos(0x1900, 0, 0, nullptr, &r);
  EXPECT_EQ(Lo(r.ax), 0);
  // Selecting a drive that does not exist changes nothing.
  r = NewRegs();
  r.ax = 0x0E00;
  r.dx = 16;
  Interrupt(0x21, r);
  Dos(0x1900, 0, 0, nullptr, &r);
  EXPECT_EQ(Lo(r.ax), 0);
  Dos(0x2F00, 0, 0, nullptr, &r);
  EXPECT_EQ(r.es + r.bx, ModelAddress(ModelPrefixSeg(), 0x80));
  uint8_t dta[43];
  Dos(0x1A00, 0, 0, dta);
  Dos(0x2F00, 0, 0, nullptr, &r);
  EXPECT_EQ(r.es + r.bx, dta);
}

TEST_F(ModelDos, ProgramBlockResize) {
  uint16_t psp = ModelPrefixSeg();
  Regs r = NewRegs();
  r.ax = 0x4A00;
  r.es = ModelAddress(psp, 0);
  r.bx = 0x56;
  Interrupt(0x21, r);
  EXPECT_FALSE(r.flags & CarryFlag);
  EXPECT_EQ(ModelProgramBlockParas(), 0x56);
  r.ax = 0x4A00;
  r.bx = 0xF000;
  Interrupt(0x21, r);
  EXPECT_TRUE(r.flags & CarryFlag);
  EXPECT_EQ(r.ax, 8);
  EXPECT_EQ(r.bx, 0xA000 - psp);
  EXPECT_EQ(ModelProgramBlockParas(), 0x56);
  ModelRefuseResize(7);
  r = NewRegs();
  r.ax = 0x4A00;
  r.es = ModelAddress(psp, 0);
  r.bx = 0x100;
  Interrupt(0x21, r);
  EXPECT_TRUE(r.flags & CarryFlag);
  EXPECT_EQ(r.ax, 7);
  r = NewRegs();
  r.ax = 0x4A00;
  r.es = ModelAddress(0x1234, 0);
  r.bx = 0x10;
  ModelRefuseResize(0);
  Interrupt(0x21, r);
  EXPECT_EQ(r.ax, 9);
}

TEST_F(ModelDos, SystemServicesStillAnswer) {
  Regs r;
  Dos(0x3000, 0, 0, nullptr, &r);
  EXPECT_EQ(r.ax, 0x0005);
  EXPECT_EQ(Dos(0x7700), 1);
  EXPECT_EQ(ExitCodeOf([&] { Dos(0x4C03); }), 3);
}

}  // namespace

namespace {

// The terminal runs a program of a link as the host file its DOS path names.
TEST_F(ModelDos, HostPathOfAFileOnTheModelledDrives) {
  Put("BIN/tool.exe", "x");
  fs::create_directories(root / "DOCS");
  EXPECT_EQ(ModelHostPath("C:\\BIN\\TOOL.EXE"), (root / "BIN" / "tool.exe").string());
  EXPECT_EQ(ModelHostPath("c:\\bin\\tool.exe"), (root / "BIN" / "tool.exe").string());
  EXPECT_EQ(ModelHostPath("C:\\BIN\\OTHER.EXE"), "");
  EXPECT_EQ(ModelHostPath("C:\\DOCS"), "");
  EXPECT_EQ(ModelHostPath("C:\\PRN"), "");
  EXPECT_EQ(ModelHostPath("Q:\\TOOL.EXE"), "");
}

// The seam's address operations agree with real-mode arithmetic over the
// model's memory.
TEST_F(ModelDos, FarAddressesFollowRealModeArithmetic) {
  EXPECT_EQ(FarLinear(MakeFar(0x1234, 0x0010)), 0x12350u);
  EXPECT_EQ(FarLinear(MakeFar(0x9FFF, 0xFFFF)), 0xAFFEFu);
  EXPECT_EQ(FarAdvance(MakeFar(0x1000, 0xFFF0), 0x20), MakeFar(0x2001, 0));
  EXPECT_EQ(FarAdvance(MakeFar(0x1000, 7), 0x30000), MakeFar(0x4000, 7));
  EXPECT_EQ(FarAdvanceParas(MakeFar(0x1000, 5), 0x0FC0), MakeFar(0x1FC0, 5));
  Regs r = NewRegs();
  r.es = MakeFar(0x2000, 0);
  EXPECT_EQ(RegsToFar(r.es, 0x0123), MakeFar(0x2012, 0x0003));
}

}  // namespace
