// Printing: the byte streams for both printer kinds (codes, headers, page
// filling, form feeds, breaks inside a line, the page-break character's
// rules, plain line-drawing characters, the marked form), the questions,
// Esc, the pause, and a printer that is not ready or stops taking bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/output_fixture.h"
#include "viewer/Bars.h"
#include "viewer/Printing.h"

namespace {

const char* const GoldenSource =
    "@left-margin 1\n"
    "{page}Title\n"
    "{page}x\n"
    "@section One\n"
    "{b}Bold{/b} {i}it{/i} {u}un{/u}\n"
    "-C-screen only\n"
    "before{page}after\n"
    "\xe2\x95\x94\xe2\x95\x90\xe2\x95\xa4\xe2\x95\x97\xe2\x94\x82\xe2\x94\xac\n"
    "ff{ff}here\n"
    "@plain-run {3*=}\n"
    "f9\nf10\nf11\nf12\nf13\nf14\nf15\nf16\nf17\nf18\nf19\nf20\n";

std::string Golden(const std::string& name) {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind('/')) + "/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Printed() {
  const std::vector<uint8_t>& b = ModelPrinterBytes();
  return std::string(b.begin(), b.end());
}

std::string Header(int page) {
  std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + ".\r\n" + std::string("\r\n\r\n\r\n\r\n\r\n");
}

std::string Lines(int first, int last) {
  std::string s;
  for (int i = first; i <= last; i++) s += "Line " + std::to_string(i) + "\r\n";
  return s;
}

std::string EmptyLines(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "\r\n";
  return s;
}

// The bottom row while each key is read.
std::vector<std::string> KeyRows;
void SnapshotKeyRead(Regs& r) {
  if (Hi(r.ax) == 0x00) KeyRows.push_back(ScreenRow(ScreenRows));
  ModelKeyboardService(r);
}

bool Asked(const std::string& start) {
  for (const std::string& r : KeyRows)
    if (r.compare(0, start.size(), start) == 0) return true;
  return false;
}

void StartPrinter(const std::string& source) {
  StartViewerOn(source);
  ModelSetPrinterStatus(0x90);
  KeyRows.clear();
  ModelSetService(0x16, SnapshotKeyRead);
  PrintAltChars = false;
  ContinueNextPage = true;
}

// One print: the kind, the range, the page length, the pause and
// line-drawing answers.
void Print(uint16_t kind, uint16_t range, const std::string& length, uint16_t pause, uint16_t alt) {
  PushKeys({kind, range});
  TypeLine(length);
  PushKeys({pause, alt});
  PrintText();
}

}  // namespace

TEST(PrintText, EpsonStreamByteForByte) {
  StartPrinter(GoldenSource);
  Print('e', 'W', "20", KeyWordEnter, 'Y');
  EXPECT_EQ(Printed(), Golden("print_epson.bin"));
  EXPECT_TRUE(PrintAltChars);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(PrintText, LaserPrinterMarkedFormByteForByte) {
  StartPrinter(GoldenSource);
  MarkExists = true;
  MarkFirst = 3;
  MarkLast = 10;
  Print('h', KeyWordEnter, "20", KeyWordEnter, KeyWordEnter);
  EXPECT_EQ(Printed(), Golden("print_hp_marked.bin"));
  EXPECT_FALSE(OutputMarked);
}

TEST(PrintText, PageBreaksAtTheLengthLessTwelve) {
  struct Case {
    int length;
    int lines;
    std::string expected;
  } cases[] = {
      {66, 10, "\x1b" "CB" + Header(1) + Lines(1, 10) + EmptyLines(50)},
      {66, 54, "\x1b" "CB" + Header(1) + Lines(1, 54) + EmptyLines(6)},
      {66, 55, "\x1b" "CB" + Header(1) + Lines(1, 54) + "\x0c" + Header(2) + Lines(55, 55) + EmptyLines(59)},
      {13, 3, "\x1b" "C\x0d" + Header(1) + Lines(1, 1) + "\x0c" + Header(2) + Lines(2, 2) + "\x0c" + Header(3) +
                  Lines(3, 3) + EmptyLines(6)},
      {199, 2, "\x1b" "C\xc7" + Header(1) + Lines(1, 2) + EmptyLines(191)},
  };
  for (const Case& c : cases) {
    StartPrinter(LinesSource(c.lines));
    Print(KeyWordEnter, 'W', std::to_string(c.length), KeyWordEnter, KeyWordEnter);
    EXPECT_EQ(Printed(), c.expected) << c.length << " / " << c.lines;
  }
}

TEST(PrintText, LaserPrinterGetsNoPageLengthCode) {
  StartPrinter(LinesSource(2));
  Print('H', 'W', "66", KeyWordEnter, KeyWordEnter);
  EXPECT_EQ(Printed(), Header(1) + Lines(1, 2) + EmptyLines(58));
}

TEST(PrintText, AltCharsReplaceOnlyTheirEighteenCharacters) {
  // Every byte from 80h to FEh in raw lines, printed with and without.
  std::string source = "@left-margin 0\n";
  std::string all;
  for (int b = 0xB0; b <= 0xDF; b++) all += Cp437ToUtf8((uint8_t)b);
  source += all + "\n";
  std::string plain = "+-|";
  std::string from = "\xc4\xcd\xb3\xba\xb4\xb9\xbb\xbc\xbf\xc0\xc3\xc5\xc8\xc9\xcc\xce\xd9\xda";
  std::string to = "--||++++++++++++++";
  std::string line, mapped;
  for (int b = 0xB0; b <= 0xDF; b++) {
    line += (char)b;
    size_t k = from.find((char)b);
    mapped += k == std::string::npos ? (char)b : to[k];
  }
  StartPrinter(source);
  Print(KeyWordEnter, 'W', "66", KeyWordEnter, 'y');
  EXPECT_EQ(Printed(), "\x1b" "CB" + Header(1) + mapped + "\r\n" + EmptyLines(59));
  StartPrinter(source);
  Print(KeyWordEnter, 'W', "66", KeyWordEnter, 'n');
  EXPECT_EQ(Printed(), "\x1b" "CB" + Header(1) + line + "\r\n" + EmptyLines(59));
}

TEST(PrintText, BadPageLengthsAskTheRangeAgain) {
  StartPrinter(LinesSource(3));
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("12");
  PushKeys({'W'});
  TypeLine("200");
  PushKeys({'W'});
  TypeLine("abc");
  PushKeys({'W'});
  TypeLine("-5");
  PushKeys({'W'});
  TypeLine("99999");
  PushKeys({'W', KeyWordEnter, KeyWordEnter, KeyWordEnter});  // the preset, now 66
  PrintText();
  // The first row of each prompt shows its preset: 66 at first, a number
  // out of range again, 66 after a text that is no number (or no 16-bit
  // number).
  std::vector<std::string> presets;
  const std::string prompt = " Printing page length: ";
  for (size_t i = 0; i < KeyRows.size(); i++)
    if (KeyRows[i].compare(0, prompt.size(), prompt) == 0 &&
        (i == 0 || KeyRows[i - 1].compare(0, prompt.size(), prompt) != 0))
      presets.push_back(KeyRows[i].substr(prompt.size(), 6));
  std::vector<std::string> expected = {"66    ", "12    ", "200   ", "66    ", "-5    ", "66    "};
  EXPECT_EQ(presets, expected);
  EXPECT_EQ(PageLength, 66);
  EXPECT_EQ(Printed(), "\x1b" "CB" + Header(1) + Lines(1, 3) + EmptyLines(57));
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

TEST(PrintText, QuestionsShowTheirDefaults) {
  StartPrinter(LinesSource(2));
  PrintAltChars = true;
  Print(KeyWordEnter, 'W', "66", KeyWordEnter, KeyWordEnter);
  EXPECT_TRUE(Asked(" <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "));
  EXPECT_TRUE(Asked(" Pause after each page ? (Y/N) N "));
  EXPECT_TRUE(Asked(" Use alternative line drawing characters ? (Y/N) Y "));
  EXPECT_TRUE(PrintAltChars);
}

TEST(PrintText, EscAtAQuestionSendsNothing) {
  StartPrinter(LinesSource(5));
  PushKeys({'x', KeyWordDown, KeyWordEsc});
  PrintText();
  PushKeys({KeyWordEnter, KeyWordEsc});
  PrintText();
  EXPECT_EQ(ModelCallCount(0x17, 0x00), 0u);
  EXPECT_EQ(ModelKeysLeft(), 0u);
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(PrintText, EscBetweenLinesStopsWithoutFormFeedOrFilling) {
  StartPrinter(LinesSource(30));
  // Esc waits when the questions are done: the print stops before line 1.
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("66");
  PushKeys({KeyWordEnter, KeyWordEnter, KeyWordEsc});
  PrintText();
  EXPECT_EQ(Printed(), "\x1b" "CB" + Header(1));
  EXPECT_EQ(ScreenText(1, 25, 4), " L: ");
}

TEST(PrintText, PauseAfterEachPage) {
  // Page length 13: one text line a page; a form feed inside line 2.
  std::string source = "one\ntwo{ff}rest\nthree\n";
  StartPrinter(source);
  // Yes at the break before line 2, yes at the break inside it (the rest
  // of the line follows), no at the break before line 3: nothing more.
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("13");
  PushKeys({'y', KeyWordEnter});
  ModelPushKey('Y', ModelMillis() + 60000);
  ModelPushKey('Y', ModelMillis() + 120000);
  ModelPushKey('n', ModelMillis() + 180000);
  PrintText();
  std::string expected = "\x1b" "C\x0d" + Header(1) + "one\r\n" + "\x0c" + Header(2) + "two" + "\x0c" +
                         Header(3) + "rest\r\n" + "\x0c";
  EXPECT_EQ(Printed(), expected);
  EXPECT_FALSE(ContinueNextPage);
  EXPECT_TRUE(Asked(" Continue with next page ? (Y/N) Y "));
  // The next pause question offers the last answer, N.
  KeyRows.clear();
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("13");
  PushKeys({'y', KeyWordEnter});
  ModelPushKey(KeyWordEnter, ModelMillis() + 60000);
  PrintText();
  EXPECT_TRUE(Asked(" Continue with next page ? (Y/N) N "));
}

TEST(PrintText, NotReadyBeepsAndSendsNothing) {
  StartPrinter(LinesSource(5));
  ModelSetPrinterStatus(0x00);  // what DOSBox answers without a printer
  OutputMarked = true;
  uint32_t beeps = ModelBeeps();
  PushKeys({KeyWordEnter});
  PrintText();
  EXPECT_EQ(ModelBeeps(), beeps + 1);
  EXPECT_TRUE(Asked("  Printer not ready.  Press any key.  "));
  EXPECT_EQ(ModelCallCount(0x17, 0x00), 0u);
  EXPECT_FALSE(OutputMarked);
  for (uint8_t status : {0x10, 0x80, 0xB0, 0x98}) {
    StartPrinter(LinesSource(5));
    ModelSetPrinterStatus(status);
    PushKeys({KeyWordEnter});
    PrintText();
    EXPECT_TRUE(Asked("  Printer not ready.  Press any key.  ")) << (int)status;
  }
}

namespace {
uint32_t BytesBeforePaperOut;
void PaperRunsOut(Regs& r) {
  if (Hi(r.ax) == 0x00 && ModelPrinterBytes().size() == BytesBeforePaperOut) ModelSetPrinterStatus(0x30);
  ModelPrinterService(r);
}
}  // namespace

TEST(PrintText, PrinterThatStopsTakingBytesEndsThePrint) {
  StartPrinter(LinesSource(200));
  BytesBeforePaperOut = 500;
  ModelSetService(0x17, PaperRunsOut);
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("66");
  PushKeys({KeyWordEnter, KeyWordEnter});
  ModelPushKey(KeyWordEnter, ModelMillis() + 60000);
  uint32_t beeps = ModelBeeps();
  PrintText();
  EXPECT_EQ(ModelPrinterBytes().size(), 500u);
  // One byte was refused, and nothing was tried after it.
  EXPECT_EQ(ModelCallCount(0x17, 0x00), 501u);
  EXPECT_EQ(ModelBeeps(), beeps + 1);
  EXPECT_TRUE(Asked("  Printer not ready.  Press any key.  "));
  EXPECT_EQ(ModelKeysLeft(), 0u);
}

TEST(PrintText, RangeFinallyChosenDecidesTheForm) {
  StartPrinter(LinesSource(3));
  MarkExists = true;
  MarkFirst = MarkLast = 2;
  // The marked block first, refused length, then the whole text.
  PushKeys({KeyWordEnter, 'M'});
  TypeLine("5");
  PushKeys({'W'});
  TypeLine("20");
  PushKeys({KeyWordEnter, KeyWordEnter});
  PrintText();
  EXPECT_EQ(Printed(), "\x1b" "C\x14" + Header(1) + Lines(1, 3) + EmptyLines(11));
  // A cancelled print of the block, then the whole text: numbered again.
  ModelPrinterReset();
  ModelSetPrinterStatus(0x90);
  PushKeys({KeyWordEnter, 'M', KeyWordEsc});
  PrintText();
  PushKeys({KeyWordEnter, 'W'});
  TypeLine("20");
  PushKeys({KeyWordEnter, KeyWordEnter});
  PrintText();
  EXPECT_EQ(Printed(), "\x1b" "C\x14" + Header(1) + Lines(1, 3) + EmptyLines(11));
}

TEST(PrintText, ScreenOnlyLinesAreLeftOutWithAMargin) {
  StartPrinter("@left-margin 4\na\n-C-hidden\nb\n@plain-run -C-run\n");
  Print(KeyWordEnter, 'W', "20", KeyWordEnter, KeyWordEnter);
  EXPECT_EQ(Printed(), "\x1b" "C\x14" + Header(1) + "    a\r\n    b\r\n    -C-run\r\n" + EmptyLines(11));
}

TEST(PrintText, LinesOfUpTo255CharactersEndOnce) {
  // 255 is the most a fetched line holds with its margin.
  for (int margin : {0, 2}) {
    for (int length : {254, 255, 300}) {
      std::string text;
      for (int i = 0; i < length - margin; i++) text += (char)('a' + i % 26);
      StartPrinter("@left-margin " + std::to_string(margin) + "\n" + text + "\n");
      Print(KeyWordEnter, 'W', "66", KeyWordEnter, KeyWordEnter);
      std::string printed = Printed(), line = std::string(margin, ' ') + text;
      line.resize(std::min<size_t>(line.size(), 255));
      EXPECT_EQ(printed, "\x1b" "CB" + Header(1) + line + "\r\n" + EmptyLines(59)) << margin << " " << length;
    }
  }
}
