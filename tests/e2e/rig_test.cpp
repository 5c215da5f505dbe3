// The rig's host parts without DOSBox: key names, the scenario reader and
// the helper's script file, the comparisons and their reports, screen
// dumps, code page 437 and the PNG writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/check.h"
#include "charset/Cp437.h"
#include "tests/e2e/keynames.h"
#include "tests/e2e/png.h"
#include "tests/e2e/rig.h"
#include "tests/e2e/scenario.h"
#include "tests/e2e/screendump.h"

namespace {

struct KeyCase {
  const char* token;
  uint16_t ax;
  bool grey;
};

TEST(KeyNames, NamesGiveTheWordsOfFunction00h) {
  const KeyCase cases[] = {
      {"Down", 0x5000, true},     {"pgdn", 0x5100, true},      {"PageUp", 0x4900, true},
      {"Home", 0x4700, true},     {"Del", 0x5300, true},       {"Ctrl+Left", 0x7300, true},
      {"Alt+C", 0x2E00, false},   {"alt+x", 0x2D00, false},    {"Alt+1", 0x7800, false},
      {"Alt+0", 0x8100, false},   {"F1", 0x3B00, false},       {"F10", 0x4400, false},
      {"F11", 0x8500, false},     {"F12", 0x8600, false},      {"Shift+F1", 0x5400, false},
      {"Ctrl+F10", 0x6700, false}, {"Alt+F2", 0x6900, false},   {"Enter", 0x1C0D, false},
      {"Esc", 0x011B, false},     {"Tab", 0x0F09, false},      {"Shift+Tab", 0x0F00, false},
      {"Backspace", 0x0E08, false}, {"Space", 0x3920, false},  {"Ctrl+C", 0x2E03, false},
      {"Ctrl+Z", 0x2C1A, false},  {"y", 0x1579, false},        {"Y", 0x1559, false},
      {"+", 0x0D2B, false},       {"-", 0x0C2D, false},        {"Pad+", 0x4E2B, false},
      {"0x2E03", 0x2E03, false},  {"1", 0x0231, false},        {"?", 0x353F, false},
  };
  for (const KeyCase& c : cases) {
    std::vector<KeyStroke> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyToken(c.token, false, keys, error)) << c.token << ": " << error;
    ASSERT_EQ(keys.size(), 1u) << c.token;
    EXPECT_EQ(keys[0].ax, c.ax) << c.token;
    EXPECT_EQ(keys[0].grey, c.grey) << c.token;
  }
}

TEST(KeyNames, TextTypesEachCharacterAndRepeatsRepeat) {
  std::vector<KeyStroke> keys;
  std::string error;
  ASSERT_TRUE(ParseKeyToken("Ab\r\x81", true, keys, error));
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].ax, 0x1E41);
  EXPECT_EQ(keys[1].ax, 0x3062);
  EXPECT_EQ(keys[2].ax, 0x1C0D);
  EXPECT_EQ(keys[3].ax, 0x0081);  // typed with Alt and the keypad: no scan code
  keys.clear();
  ASSERT_TRUE(ParseKeyToken("Down*3", false, keys, error));
  EXPECT_EQ(keys.size(), 3u);
  keys.clear();
  ASSERT_TRUE(ParseKeyToken("Pad*", false, keys, error));
  EXPECT_EQ(keys.size(), 1u);
}

TEST(KeyNames, UnknownNamesAreRefused) {
  for (const char* token : {"Dwn", "F13", "Alt+", "Ctrl+1", "0x12", "Down*0", "Meta+A"}) {
    std::vector<KeyStroke> keys;
    std::string error;
    EXPECT_FALSE(ParseKeyToken(token, false, keys, error)) << token;
    EXPECT_FALSE(error.empty()) << token;
  }
}

bool Parse(const std::string& text, Scenario& s, std::string& error) {
  return ParseScenarioText(text, "test.scn", ".", s, error);
}

TEST(ScenarioReader, ReadsSetupScriptAndExpectations) {
  const char* text =
      "# a comment\n"
      "machine hercules\n"
      "ems off\n"
      "memsize 8\n"
      "timeout 12\n"
      "drive C: freesize 3\n"
      "drive a: floppy\n"
      "exe tkdemo.exe C:\\BIN\\TKDEMO.EXE\n"
      "file C:\\HELP.DAT <<END\n"
      "line one\n"
      "  ╔═╗\n"
      "END\n"
      "file A:\\RAW.BIN hex 00 1A ff\n"
      "file C:\\Q.TXT \"a\\tb\\r\\n\\x80\"\n"
      "set PATH=C:\\BIN\n"
      "cd c:/bin\n"
      "run TKDEMO.EXE 3\n"
      "printer notready\n"
      "keys Down \"hi\" Alt+C\n"
      "wait 18\n"
      "dump menu\n"
      "printer ready\n"
      "keys Esc\n"
      "dump\n"
      "final Esc Q\n"
      "legend n=07 b=1F\n"
      "expect exit 3\n"
      "expect screen menu rows 2-4\n"
      "|first\n"
      "   |second\n"
      "expect attrs 2\n"
      "|nnb.b*\n"
      "expect attrs end hex\n"
      "|07 1F .. 70\n"
      "expect video menu mode=7 cursor=hidden shape=2000\n"
      "expect file C:\\OUT.TXT \"x\"\n"
      "expect absent C:\\QVSWAP1.$$$\n"
      "expect printer hex 1B45\n";
  Scenario s;
  std::string error;
  ASSERT_TRUE(Parse(text, s, error)) << error;
  EXPECT_EQ(s.machine, "hercules");
  EXPECT_FALSE(s.ems);
  EXPECT_EQ(s.memsize, 8);
  EXPECT_EQ(s.timeout, 12);
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives[0].freeSize, 3);
  EXPECT_EQ(s.drives[1].letter, 'A');
  EXPECT_TRUE(s.drives[1].floppy);
  ASSERT_EQ(s.exes.size(), 1u);
  EXPECT_EQ(s.exes[0].name, "TKDEMO.EXE");
  EXPECT_EQ(s.exes[0].dosPath, "C:\\BIN\\TKDEMO.EXE");
  ASSERT_EQ(s.files.size(), 3u);
  EXPECT_EQ(s.files[0].bytes, "line one\r\n  \xC9\xCD\xBB\r\n");
  EXPECT_EQ(s.files[1].bytes, std::string("\x00\x1A\xFF", 3));
  EXPECT_EQ(s.files[2].bytes, "a\tb\r\n\x80");
  EXPECT_EQ(s.cd, "C:\\BIN");
  EXPECT_EQ(s.run, "TKDEMO.EXE 3");

  // The steps in order: printer, 4 keys, wait, dump, printer, key, dump.
  const uint8_t ops[] = {StepPrinter, StepGreyKey, StepKey, StepKey, StepKey, StepWait,
                         StepDump,    StepPrinter, StepKey, StepDump};
  ASSERT_EQ(s.steps.size(), sizeof ops);
  for (size_t i = 0; i < sizeof ops; ++i) EXPECT_EQ(s.steps[i].op, ops[i]) << i;
  EXPECT_EQ(s.steps[0].arg, 0x28);
  EXPECT_EQ(s.steps[2].arg, 0x2368);
  EXPECT_EQ(s.steps[5].arg, 18);
  EXPECT_EQ(s.steps[7].arg, 0x90);
  EXPECT_EQ(s.steps[6].line, 21);
  ASSERT_EQ(s.finalKeys.size(), 2u);
  EXPECT_EQ(s.dumpCount, 2);

  EXPECT_EQ(*s.exitCode, 3);
  ASSERT_EQ(s.screens.size(), 1u);
  EXPECT_EQ(s.screens[0].dump.number, 1);
  EXPECT_EQ(s.screens[0].firstRow, 2);
  EXPECT_EQ(s.screens[0].lastRow, 4);
  EXPECT_EQ(s.screens[0].rows, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(s.attrs.size(), 2u);
  EXPECT_EQ(s.attrs[0].dump.number, 2);
  ASSERT_EQ(s.attrs[0].rows.size(), 1u);
  const std::vector<int>& row = s.attrs[0].rows[0];
  ASSERT_GE(row.size(), 80u);
  EXPECT_EQ((std::vector<int>(row.begin(), row.begin() + 6)), (std::vector<int>{7, 7, 0x1F, -1, 0x1F, 0x1F}));
  EXPECT_EQ(row[79], 0x1F);
  EXPECT_EQ(s.attrs[1].dump.number, 0);
  EXPECT_EQ(s.attrs[1].rows[0], (std::vector<int>{7, 0x1F, -1, 0x70}));
  ASSERT_EQ(s.videos.size(), 1u);
  EXPECT_EQ(*s.videos[0].mode, 7);
  EXPECT_TRUE(*s.videos[0].hidden);
  EXPECT_EQ(*s.videos[0].shape, 0x2000);
  ASSERT_EQ(s.fileExpects.size(), 2u);
  EXPECT_EQ(s.fileExpects[1].check, FileCheck::Absent);
  EXPECT_EQ(*s.printer, "\x1B\x45");
}

TEST(ScenarioReader, DefaultsAreDriveCAndExitCode0) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(Parse("exe RIGTEST.COM\nrun RIGTEST\n", s, error)) << error;
  ASSERT_EQ(s.drives.size(), 1u);
  EXPECT_EQ(s.drives[0].letter, 'C');
  EXPECT_EQ(s.cd, "C:\\");
  EXPECT_EQ(s.exes[0].dosPath, "C:\\RIGTEST.COM");
  ASSERT_TRUE(s.exitCode.has_value());
  EXPECT_EQ(*s.exitCode, 0);
  EXPECT_EQ(s.machine, "svga_s3");
  EXPECT_TRUE(s.ems);
}

struct BadCase {
  const char* text;
  const char* message;  // part of the error
};

TEST(ScenarioReader, ErrorsNameTheLine) {
  const BadCase cases[] = {
      {"run X\nfrobnicate 3\n", "test.scn:2: unknown statement"},
      {"keys Down\n", "test.scn:1: the scenario runs no program"},
      {"run X\nkeys Dwn\n", "test.scn:2: unknown key"},
      {"run X\n|row\n", "test.scn:2: a screen row belongs"},
      {"run X\nexpect screen 1\n|a\n", "test.scn:2: there is no dump 1"},
      {"run X\ndump\nexpect screen menu\n|a\n", "no dump is labelled \"menu\""},
      {"run X\ndump\nexpect screen 1\n", "the rows (lines beginning with |) are missing"},
      {"run X\ndump\nexpect screen 1 rows 2-3\n|a\n|b\n|c\n", "test.scn:6: more rows than the range"},
      {"run X\ndump\nexpect attrs 1\n|xx\n", "test.scn:4: the letter 'x' is not in the legend"},
      {"run X\nfile C:\\A <<EOF\nabc\n", "test.scn:2: no line \"EOF\" ends these contents"},
      {"run X\nexe A.EXE D:\\A.EXE\n", "test.scn:2: D:\\A.EXE is on no drive"},
      {"run X\ndrive R:\n", "R: is the rig's"},
      {"run X\nmachine vga\n", "unknown machine"},
      {"run X\nexpect screen 1 x\n", "unexpected \"x\""},
      {"run X\nkeys \"abc\n", "no closing quote"},
      {"run X\nexpect file C:\\A \"\\q\"\n", "unknown escape"},
      {"run X\nfile C:\\A \"€\"\n", "\"€\" is not in code page 437"},
      {"run X\nexpect video end colour=3\n", "unknown check \"colour\""},
      {"run X\nrun Y\n", "one program"},
      {"run X\ndump 7\n", "a dump label is a word"},
      {"run X\ndrive C: image 2048\n", "test.scn:2:"},
      {"run X\ndrive C: image 4096 freesize 3\n", "a drive image takes no other option"},
  };
  for (const BadCase& c : cases) {
    Scenario s;
    std::string error;
    EXPECT_FALSE(Parse(c.text, s, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << "error: " << error << "\nwanted: " << c.message;
  }
}

TEST(ScenarioReader, ScriptFileHoldsStepsThenFinalKeys) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(Parse("run X\nkeys a\nwait 300\ndump\nfinal Esc\n", s, error)) << error;
  std::string f = ScriptFile(s);
  const char expected[] = "KHS1\x03\x00\x01\x00"
                          "\x01\x00\x61\x1E"
                          "\x03\x00\x2C\x01"
                          "\x04\x00\x00\x00"
                          "\x01\x00\x1B\x01";
  EXPECT_EQ(f, std::string(expected, sizeof expected - 1));
}

TEST(RigFiles, BatchRecordsTheExitCodeAndFinishes) {
  Scenario s;
  std::string error;
  ASSERT_TRUE(Parse("drive A: floppy\nset PATH=A:\\\nbefore R:\\VMODE.COM 8X8\ncd A:\\SUB\nrun PROG 5\n", s, error))
      << error;
  std::string b = BatchFile(s);
  size_t install = b.find("R:\\KEYHELP.COM R:\\KEYS.BIN"), set = b.find("set PATH=A:\\\r\n"),
         before = b.find("R:\\VMODE.COM 8X8\r\n"), drive = b.find("\r\nA:\r\ncd \\SUB\r\n"),
         run = b.find("\r\nPROG 5\r\n"), begin = b.find("echo begin>R:\\EL.TXT"),
         level = b.find("if errorlevel 255 echo 255>>R:\\EL.TXT"), flush = b.find("R:\\KEYHELP.COM /FLUSH");
  for (size_t at : {install, set, before, drive, run, begin, level, flush}) ASSERT_NE(at, std::string::npos) << b;
  EXPECT_LT(install, set);
  EXPECT_LT(set, before);
  EXPECT_LT(before, drive);
  EXPECT_LT(drive, run);
  EXPECT_LT(run, begin);
  EXPECT_LT(begin, level);
  EXPECT_LT(level, flush);
  std::string c = ConfigFile(s, "/tmp/x");
  EXPECT_NE(c.find("machine=svga_s3\n"), std::string::npos);
  EXPECT_NE(c.find("ems=true\n"), std::string::npos);
  EXPECT_NE(c.find("nosound=true\n"), std::string::npos);
  EXPECT_NE(c.find("@mount a \"/tmp/x/drive-a\" -t floppy\n"), std::string::npos);
  EXPECT_NE(c.find("@mount r \"/tmp/x/rig\"\n"), std::string::npos);
  // DOSBox's own configuration section holds at most 4,096 bytes.
  EXPECT_LT(c.size() - c.find("[autoexec]"), 4096u);
}

TEST(RigFiles, ADiskImageHoldsTheDrivesFilesAndGivesThemBack) {
  Scenario s;
  std::string error, dir;
  ASSERT_TRUE(Parse("drive C: image 4096\nfile C:\\SUB\\A.TXT \"abc\"\nrun X\n", s, error)) << error;
  std::string c = ConfigFile(s, "/tmp/x");
  EXPECT_NE(c.find("@imgmount c \"/tmp/x/drive-c.img\" -t hdd -size 512,63,16,9 -fs fat\n"), std::string::npos) << c;
  ASSERT_TRUE(MakeRunDir("imagetest", dir, error)) << error;
  ASSERT_TRUE(LayOut(s, RigTools(), dir, "", error)) << error;
  EXPECT_EQ(std::filesystem::file_size(dir + "/drive-c.img"), 9u * 16 * 63 * 512);
  // What the run leaves on the image is what the expectations see.
  std::filesystem::remove_all(dir + "/drive-c");
  RunOutcome o;
  ReadOutcome(s, dir, o);
  std::string text;
  EXPECT_TRUE(ReadWholeFile(FindHostFile(dir, "C:\\SUB\\A.TXT"), text));
  EXPECT_EQ(text, "abc");
  RemoveTree(dir);
}

TEST(Cp437, BoxCharactersAndBlanks) {
  std::string bytes, bad;
  ASSERT_TRUE(Utf8ToCp437("╔═╗░ß é", bytes, bad));
  EXPECT_EQ(bytes, "\xC9\xCD\xBB\xB0\xE1\x20\x82");
  EXPECT_EQ(Cp437StringToUtf8(bytes), "╔═╗░ß é");
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  EXPECT_EQ(Cp437ToUtf8(0x01), "☺");
  EXPECT_EQ(Cp437ToUtf8(0x7F), "⌂");
  EXPECT_FALSE(Utf8ToCp437("a€", bytes, bad));
  EXPECT_EQ(bad, "€");
  EXPECT_FALSE(Utf8ToCp437("\xC3", bytes, bad));
  for (int i = 1; i < 256; ++i) {
    std::string back;
    ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8((uint8_t)i), back, bad)) << i;
    EXPECT_EQ(back, std::string(1, (char)i)) << i;
  }
}

TEST(Png, ChecksumsHaveTheirKnownValues) {
  EXPECT_EQ(Crc32("IEND"), 0xAE426082u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Adler32("Wikipedia"), 0x11E60398u);
}

uint32_t Big32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] << 24 | (uint32_t)(uint8_t)s[at + 1] << 16 | (uint32_t)(uint8_t)s[at + 2] << 8 |
         (uint8_t)s[at + 3];
}

TEST(Png, ChunksCarryTheirCrcAndTheImageData) {
  // 70,000 pixels: the image data needs two stored blocks.
  int w = 350, h = 200;
  std::vector<uint8_t> pixels((size_t)w * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i % 16);
  std::string png = EncodePng(w, h, std::vector<Rgb>(16, Rgb{1, 2, 3}), pixels);
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::vector<std::string> types;
  std::string idat;
  for (size_t at = 8; at < png.size();) {
    uint32_t len = Big32(png, at);
    std::string body = png.substr(at + 4, 4 + len);
    EXPECT_EQ(Big32(png, at + 8 + len), Crc32(body)) << body.substr(0, 4);
    types.push_back(body.substr(0, 4));
    if (types.back() == "IDAT") idat = body.substr(4);
    at += 12 + len;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  // Undo the stored blocks and compare with the filtered rows.
  std::string raw;
  size_t at = 2;
  bool last = false;
  while (!last) {
    last = idat[at] & 1;
    size_t n = (uint8_t)idat[at + 1] | (uint8_t)idat[at + 2] << 8;
    size_t nn = (uint8_t)idat[at + 3] | (uint8_t)idat[at + 4] << 8;
    ASSERT_EQ(n ^ 0xFFFF, nn);
    raw += idat.substr(at + 5, n);
    at += 5 + n;
  }
  ASSERT_EQ(raw.size(), (size_t)(w + 1) * h);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[1 + 17], 17 % 16);
  EXPECT_EQ(raw[(w + 1) * 3 + 1 + 5], (char)((3 * w + 5) % 16));
  EXPECT_EQ(Big32(idat, at), Adler32(raw));
}

// A dump file of a screen whose rows are Rows (CP437), attributes 07h.
std::string MakeDump(const std::vector<std::string>& rows, int cols, int height) {
  std::string d = "VXDM";
  d += (char)1;
  d += (char)3;
  d += (char)cols;
  d += (char)height;
  d += (char)4;  // cursor row 5
  d += (char)9;  // column 10
  d += (char)6;
  d += (char)7;
  d += (char)0;
  d += (char)0;  // blink on
  d += (char)0x00;
  d += (char)0xB8;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < cols; ++c) {
      char ch = r < (int)rows.size() && c < (int)rows[(size_t)r].size() ? rows[(size_t)r][(size_t)c] : ' ';
      d += ch;
      d += (char)0x07;
    }
  return d;
}

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexlo-e2e-rigtest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::create_directories(dir + "/rig");
    std::filesystem::create_directories(dir + "/drive-c");
  }
  void TearDown() override { RemoveTree(dir); }

  // Reads the scenario, and the outcome from files written into the rig
  // directory as the helper and the batch file would.
  std::vector<std::string> Run(const std::string& text) {
    std::string error;
    scenario = Scenario{};
    EXPECT_TRUE(ParseScenarioText(text, "test.scn", ".", scenario, error)) << error;
    RunOutcome o;
    o.dosbox.finished = true;
    ReadOutcome(scenario, dir, o);
    return CheckOutcome(scenario, o, dir);
  }
  void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteWholeFile(dir + "/" + name, bytes)); }
  void Finished(int used, int steps, int code) {
    Write("rig/STATE.TXT", "used=" + std::to_string(used) + " steps=" + std::to_string(steps) +
                               " final=0 dumps=1 lost=0 exhausted=0\r\n");
    std::string el = "begin\r\n";
    for (int n = 1; n <= code; ++n) el += std::to_string(n) + "\r\n";
    Write("rig/EL.TXT", el);
  }

  std::string dir;
  Scenario scenario;
};

const char* const TwoKeys = "run X\nkeys a\ndump\nkeys Esc\n";

TEST_F(CheckTest, APassingRunHasNoFailures) {
  Finished(3, 3, 0);
  // Character 00h looks like a blank, and counts as one.
  Write("rig/SCR1.DMP", MakeDump({"hello", std::string("\0\0", 2), std::string("\0 world", 7)}, 80, 25));
  EXPECT_EQ(Run(std::string(TwoKeys) + "expect screen 1\n|hello\n|\n|  world\n"), std::vector<std::string>{});
}

TEST_F(CheckTest, TheRigsOwnExhaustionTestPassesOnlyWhenTheScriptRunsOut) {
  Finished(3, 3, 0);
  auto f = Run(std::string(TwoKeys) + "expect exhausted\n");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0], "the key script was to run out, and the program ended before it did");
  Write("rig/EXHAUST.TXT", "used=3 steps=3 final=0 dumps=1 lost=0 exhausted=1\r\n");
  Finished(3, 3, 240);
  EXPECT_EQ(Run(std::string(TwoKeys) + "expect exhausted\n"), std::vector<std::string>{});
}

TEST_F(CheckTest, ScreenRowsThatDifferAreShownSideBySide) {
  Finished(3, 3, 0);
  Write("rig/SCR1.DMP", MakeDump({"hello", "stray"}, 80, 25));
  auto f = Run(std::string(TwoKeys) + "expect screen 1 rows 1-3\n|hello\n|\n|gone\n");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("rows 2, 3 differ"), std::string::npos) << f[0];
  EXPECT_NE(f[0].find("*   2|" + std::string(80, ' ') + "| |stray"), std::string::npos) << f[0];
  EXPECT_NE(f[0].find("    1|hello"), std::string::npos) << f[0];
}

TEST_F(CheckTest, RowsBelowTheGivenOnesMustBeBlank) {
  Finished(3, 3, 0);
  Write("rig/SCR1.DMP", MakeDump({"hello", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                  "", "", "", "bottom"},
                                 80, 25));
  auto f = Run(std::string(TwoKeys) + "expect screen 1\n|hello\n");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("row 25 differs"), std::string::npos) << f[0];
}

TEST_F(CheckTest, UnusedStepsAWrongExitCodeAndAMissingDumpAreFailures) {
  Finished(1, 3, 4);
  auto f = Run(std::string(TwoKeys) + "expect screen 1\n|x\n");
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "exit code: expected 0, found 4");
  EXPECT_EQ(f[1], "the program ended with 2 of the 3 script steps unused; the next was dump 1 (line 3)");
  EXPECT_NE(f[2].find("dump 1 was not taken"), std::string::npos) << f[2];
}

TEST_F(CheckTest, AnExhaustedScriptFailsWithItsScreen) {
  Write("rig/EXHAUST.TXT", "used=3 steps=3 final=0 dumps=1 lost=0 exhausted=1\r\n");
  Write("rig/EXHAUST.DMP", MakeDump({"still asking"}, 80, 25));
  Finished(3, 3, 240);
  auto f = Run(TwoKeys);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("the key script ran out after all 3 steps"), std::string::npos) << f[0];
  EXPECT_NE(f[0].find("|still asking"), std::string::npos) << f[0];
}

TEST_F(CheckTest, AttributesCursorAndBlink) {
  Finished(3, 3, 0);
  std::string d = MakeDump({"ab"}, 80, 25);
  d[16 + 3] = 0x1F;  // row 1 column 2
  Write("rig/SCR1.DMP", d);
  EXPECT_EQ(Run(std::string(TwoKeys) +
                "legend n=07 b=1F\nexpect attrs 1\n|nb.n*\nexpect video 1 mode=3 cursor=5,10 shape=0607 blink=on\n"),
            std::vector<std::string>{});
  auto f = Run(std::string(TwoKeys) + "legend n=07 b=1F\nexpect attrs 1 hex\n|0707\n" +
               "expect video 1 rows=50 cursor=hidden blink=off\n");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_NE(f[0].find("row 1 column 2: expected 07, found 1F"), std::string::npos) << f[0];
  EXPECT_NE(f[1].find("rows 50 expected, 25 found"), std::string::npos) << f[1];
  EXPECT_NE(f[1].find("cursor hidden expected, it is shown"), std::string::npos) << f[1];
  EXPECT_NE(f[1].find("blink off expected, it is on"), std::string::npos) << f[1];
}

TEST_F(CheckTest, FilesAndPrinterBytes) {
  Finished(3, 3, 0);
  std::filesystem::create_directories(dir + "/drive-c/SUB");
  Write("drive-c/SUB/OUT.TXT", "one\r\ntwo\r\n");
  Write("rig/PRINTED.CAP", std::string("\x1B" "E\x00\xFF", 4));
  EXPECT_EQ(Run(std::string(TwoKeys) +
                "expect file C:\\sub\\out.txt <<END\none\ntwo\nEND\nexpect exists C:\\SUB\\OUT.TXT\n"
                "expect absent C:\\OUT.TXT\nexpect printer hex 1B 45 00 FF\n"),
            std::vector<std::string>{});
  auto f = Run(std::string(TwoKeys) +
               "expect file C:\\SUB\\OUT.TXT \"one\\r\\n\"\nexpect absent C:\\SUB\\OUT.TXT\n"
               "expect exists C:\\NONE\nexpect printer hex 1B 45 00\n");
  ASSERT_EQ(f.size(), 4u);
  EXPECT_NE(f[0].find("expected 5 bytes, found 10; first difference at offset 5"), std::string::npos) << f[0];
  EXPECT_NE(f[1].find("the file exists"), std::string::npos) << f[1];
  EXPECT_NE(f[2].find("there is no such file"), std::string::npos) << f[2];
  EXPECT_NE(f[3].find("printer (line 8): the printed bytes differ"), std::string::npos) << f[3];
}

TEST(ScreenDumpFile, ReadsHeaderAndCells) {
  char pattern[] = "/tmp/vexlo-e2e-dump-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  ASSERT_TRUE(WriteWholeFile(dir + "/S.DMP", MakeDump({"abc"}, 80, 50)));
  ASSERT_TRUE(WriteWholeFile(dir + "/BAD.DMP", MakeDump({"abc"}, 80, 50).substr(0, 100)));
  ScreenDump d;
  std::string error;
  ASSERT_TRUE(ReadScreenDump(dir + "/S.DMP", d, error)) << error;
  EXPECT_EQ(d.rows, 50);
  EXPECT_EQ(d.cols, 80);
  EXPECT_EQ(d.cursorRow, 5);
  EXPECT_EQ(d.cursorCol, 10);
  EXPECT_EQ(d.segment, 0xB800);
  EXPECT_EQ(DumpRowChars(d, 1).substr(0, 4), "abc ");
  EXPECT_EQ(DumpAttr(d, 50, 80), 7);
  EXPECT_EQ(DescribeDump(d), "mode 03h, 80x50, cursor at 5,10 shape 0607h, segment B800h, blink on");
  EXPECT_FALSE(ReadScreenDump(dir + "/BAD.DMP", d, error));
  // The picture: 8x16 pixels a cell, with a blank font every pixel is the
  // background but the cursor's.
  std::string png = DumpAsPng(d, std::string(4096, '\0'));
  EXPECT_EQ(Big32(png, 16), 640u);
  EXPECT_EQ(Big32(png, 20), 800u);
  RemoveTree(dir);
}

}  // namespace
