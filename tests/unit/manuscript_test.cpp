// The manuscript store: block selection, line kinds, the run encoding and
// FetchLine, on volumes compiled from sources and on volumes whose bytes a
// test lays down itself (for the cases no compiler writes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/volume_fixture.h"

namespace {

std::string Fetch(uint16_t line, bool keepControls) {
  String<255> text;
  text.len = 77;  // FetchLine must start from an empty text
  FetchLine(line, text, keepControls);
  return std::string(text.text, text.len);
}

// A code table for the laid-down volumes: code 7Fh is "the", 80h "ab",
// FEh "xyz123"; the rest single letters.
volc::CodeTable KnownCodes() {
  volc::CodeTable c;
  for (size_t i = 0; i < 128; i++) c[i] = std::string(1, (char)('A' + i % 26));
  c[0] = "the";
  c[1] = "ab";
  c[127] = "xyz123";
  return c;
}

// A volume of one text block that holds Lines as given (each gets its CR);
// the last PictureLines of them lie above LineCount.
TestVolume LaidDown(const std::vector<std::string>& lines, bool compressed, unsigned pictureLines = 0) {
  TestVolume v;
  v.codes = KnownCodes();
  v.bytes.assign(DescriptorSize + TextBlockSize, 0);
  auto word = [&](size_t at, unsigned w) {
    v.bytes[at] = (uint8_t)w;
    v.bytes[at + 1] = (uint8_t)(w >> 8);
  };
  v.bytes[DescBlockCount] = 1;
  v.bytes[DescCompressed] = compressed ? 1 : 0;
  word(DescLineCount, (unsigned)lines.size() - pictureLines);
  v.bytes[DescMenuPictureLines] = (uint8_t)pictureLines;
  v.bytes[DescHasMenuPicture] = pictureLines > 0;
  word(BlockLastLineAt(1), (unsigned)lines.size());
  size_t at = 0;
  for (size_t l = 0; l < lines.size(); l++) {
    word(LineOffsetAt((uint16_t)(l + 1)), (unsigned)at);
    for (char c : lines[l]) v.bytes[DescriptorSize + at++] = (uint8_t)c;
    v.bytes[DescriptorSize + at++] = LineEnd;
  }
  return v;
}

std::string S(const char* bytes, size_t n) { return std::string(bytes, n); }

// What FetchLine should give for a source line, from the source's own
// model: tabs as eight blanks, control bytes kept or dropped, run
// characters below 20h as blanks, everything cut at 255.
std::string Expected(const volc::Line& l, bool keepControls) {
  std::string out;
  if (l.kind == volc::LineKind::Text) {
    for (char c : l.text) {
      if ((uint8_t)c == TabByte) out.append(8, ' ');
      else if (keepControls || !IsControlByte((uint8_t)c)) out += c;
    }
  } else {
    for (const volc::Cell& cell : l.cells) out += (char)(cell.ch < 0x20 ? ' ' : cell.ch);
  }
  return out.substr(0, 255);
}

void ExpectEveryLineReadsBack(TestVolume& v) {
  InstallVolume(v);
  const volc::Manuscript& m = v.manuscript;
  ASSERT_EQ(TotalLines, m.lines.size());
  for (size_t l = 0; l < m.lines.size(); l++) {
    for (bool keep : {true, false}) {
      SCOPED_TRACE("line " + std::to_string(l + 1) + (keep ? " with" : " without") + " control bytes");
      EXPECT_EQ(Fetch((uint16_t)(l + 1), keep), Expected(m.lines[l], keep));
      EXPECT_EQ(IsRunLine, m.lines[l].kind != volc::LineKind::Text);
    }
  }
  for (size_t p = 0; p < m.picture.size(); p++) EXPECT_EQ(Fetch((uint16_t)(m.lines.size() + p + 1), true), "");
}

}  // namespace

TEST(FetchLine, ReadsBackEveryLineOfTheShippedVolumes) {
  volc::Build build;
  volc::Diagnostics diags;
  ASSERT_TRUE(volc::CompileSources({{"vexlo1.txt", ReadSource("vexlo1.txt")}, {"vexlo2.txt", ReadSource("vexlo2.txt")}},
                                   build, diags));
  for (size_t i = 0; i < 2; i++) {
    SCOPED_TRACE("volume " + std::to_string(i + 1));
    TestVolume v{build.volumes[i], build.codes, build.manuscripts[i]};
    ExpectEveryLineReadsBack(v);
  }
}

TEST(FetchLine, ReadsBackEveryKindOfLineInBothStorageForms) {
  const std::string body =
      "Plain text with the words the and the other.\n"
      "\n"
      "{b}Bold{/b}, {i}italic{/i}, {u}underline{/u}{tab}after a tab{page}{ff}x\n"
      "Accents café and boxes ╔═╗ make a raw line in a compressed volume.\n"
      "☺ first, so raw in a compressed volume and a text line otherwise.\n"
      "-C-screen only\n"
      "[X -P:EDIT.COM the file]the label\n"
      "@attr-run {a1F}ab{a4E}{300*░}{x00}{x0D}{x1B}{x09}\n"
      "@plain-run ♥{x00}{x00}{x0A}{x1A} x\n"
      "{260*a}\n"
      "{250*a}{tab}b\n"
      "@@ at the start\n";
  for (const char* setting : {"@compress on\n", "@compress off\n"}) {
    SCOPED_TRACE(setting);
    TestVolume v = CompileVolume(setting + body + "@picture\n@plain-run picture\n@end-picture\n");
    ExpectEveryLineReadsBack(v);
  }
}

TEST(FetchLine, DecodesEachStoredForm) {
  struct Case {
    const char* name;
    std::string stored;
    bool compressed, keep;
    std::string text;
    bool runLine, rawLine;
  };
  const std::string eight(8, ' ');
  const Case cases[] = {
      {"text", "Hello", true, true, "Hello", false, false},
      {"empty line", "", true, true, "", false, false},
      {"tab anywhere", "a\tb\t", true, true, "a" + eight + "b" + eight, false, false},
      {"controls kept", "\x06" "b\x05\x10i\x11\x03u\x04", true, true, "\x06" "b\x05\x10i\x11\x03u\x04", false, false},
      {"controls dropped", "\x06" "b\x05\x10i\x11\x03u\x04", true, false, "biu", false, false},
      {"other low bytes stay", "\x0C\x07\x1A\x01~", true, false, "\x0C\x07\x1A\x01~", false, false},
      {"codes", "\x7F \x80" "c\xFE", true, true, "the abcxyz123", false, false},
      {"FFh is a character", "\xFF", true, true, "\xFF", false, false},
      {"raw line", "\x01" "caf\x82 \x7F\tx\x06", true, false, "caf\x82 \x7F" + eight + "x", false, true},
      {"raw line keeps controls", "\x01\x06\xC9", true, true, "\x06\xC9", false, true},
      {"uncompressed 01h", "\x01" "ab\x7F\xFE", false, true, "\x01" "ab\x7F\xFE", false, false},
      {"attribute runs", S("\x1B\x1F" "A\x03\x4E\x01\x02", 7), true, true, "AAA  ", true, false},
      {"plain runs", S("\x00" "x\x05", 3), true, true, "xxxxx", true, false},
      {"count 0 adds nothing", S("\x00" "a\x00" "b\x02", 5), true, true, "bb", true, false},
      {"escape 3 does not end the line", S("\x00\x00\x00" "3\x01" "z\x01", 7), true, true, " z", true, false},
      {"escape 1 as a count", S("\x00" "q\x00\x00" "1", 5), true, true, "qqqqqqqqq", true, false},
      {"escape 0 is 00h", S("\x00" "q\x00\x00" "0", 5), true, true, "", true, false},
      {"any other escape is 00h", S("\x00\x00\x00" "7\x02", 5), true, true, "  ", true, false},
      {"escaped attribute", S("\x1B\x00\x00" "5W\x02", 6), true, true, "WW", true, false},
      {"run characters below 20h as blanks", S("\x00\x03\x01\x1F\x01\x7F\x01", 7), true, true, "  \x7F", true, false},
      {"run line in an uncompressed volume", S("\x1B\x07" "r\x02", 4), false, true, "rr", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestVolume v = LaidDown({"before", c.stored, "after"}, c.compressed);
    InstallVolume(v);
    Fetch(1, true);
    const bool untouched = !c.rawLine;  // a run line leaves IsRawLine as it was
    IsRawLine = untouched;
    EXPECT_EQ(Fetch(2, c.keep), c.text);
    EXPECT_EQ(IsRunLine, c.runLine);
    EXPECT_EQ(IsAttrRun, !c.stored.empty() && c.stored[0] == '\x1B');
    EXPECT_EQ(IsRawLine, c.runLine ? untouched : c.rawLine);
    EXPECT_EQ(Fetch(3, true), "after");
  }
}

TEST(FetchLine, CutsAt255WhereverTheCutFalls) {
  struct Case {
    const char* name;
    std::string stored;
    std::string text;
  };
  const std::string a250(250, 'a');
  const Case cases[] = {
      {"characters", std::string(300, 'c'), std::string(255, 'c')},
      {"inside a tab", a250 + "\tb", a250 + "     "},
      {"inside a code", std::string(253, 'a') + "\xFE" "b", std::string(253, 'a') + "xy"},
      {"a byte after the 255th", std::string(255, 'a') + "b", std::string(255, 'a')},
      {"inside a run", S("\x00" "a\xC8" "b\x64", 5), std::string(200, 'a') + std::string(55, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestVolume v = LaidDown({c.stored}, true);
    InstallVolume(v);
    EXPECT_EQ(Fetch(1, true), c.text);
  }
}

TEST(FetchLine, LinesAboveTotalLinesAreEmptyAndKeepTheFlags) {
  TestVolume v = LaidDown({"text", S("\x1B\x1F" "A\x01", 4), S("\x1B\x1F" "P\x50", 4)}, true, 1);
  InstallVolume(v);
  ASSERT_EQ(TotalLines, 2);
  EXPECT_EQ(Fetch(2, true), "A");
  ASSERT_TRUE(IsRunLine);
  EXPECT_EQ(Fetch(3, true), "");  // a stored menu picture line
  EXPECT_TRUE(IsRunLine);
  EXPECT_TRUE(IsAttrRun);
  EXPECT_EQ(Fetch(60000, true), "");
  EXPECT_TRUE(IsRunLine);
  EXPECT_EQ(Fetch(1, true), "text");
  EXPECT_FALSE(IsRunLine);
}

TEST(FetchLine, MalformedRunLinesStopAtTheirLineEnd) {
  // A raw CR where a character or a count belongs, and an escape cut short
  // by the CR: the field keeps its value and the next line is not read.
  struct Case {
    const char* name;
    std::string stored;
    std::string text;
  };
  const Case cases[] = {
      {"CR as the character", S("\x1B\x1F", 2), "ZZ"},
      {"CR as the count", S("\x1B\x1F" "A", 3), "AA"},
      {"escape cut by the CR", S("\x00" "B\x00\x00", 4), ""},
      {"CR in a plain run's count", S("\x00" "C\x03" "D", 4), "CCCDDD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestVolume v = LaidDown({c.stored, "next"}, true);
    InstallVolume(v);
    RunChar = 'Z';
    RunCount = 2;
    EXPECT_EQ(Fetch(1, true), c.text);
    EXPECT_EQ(Fetch(2, true), "next");
  }
}

TEST(FetchLine, NeverReadsPastItsBlock) {
  // A last line without a CR, and a line whose offset lies beyond the block.
  TestVolume v = LaidDown({"x", "y"}, true);
  InstallVolume(v);
  for (size_t i = DescriptorSize; i < v.bytes.size(); i++) v.bytes[i] = 'k';
  EXPECT_EQ(Fetch(1, true), std::string(255, 'k'));
  for (size_t i = DescriptorSize; i < v.bytes.size(); i += 2) v.bytes[i] = 0, v.bytes[i + 1] = 'r';
  EXPECT_EQ(Fetch(1, true), "");  // a plain-run line of runs with no count to the end
  v.bytes[LineOffsetAt(2)] = 0xFF;
  v.bytes[LineOffsetAt(2) + 1] = 0xFF;
  EXPECT_EQ(Fetch(2, true), "");
}

TEST(ReadRun, ReadsFieldsEscapesAndTheirBytes) {
  struct Case {
    const char* name;
    std::string line;  // marker and run
    uint8_t attr, ch, count, bytes;
  };
  const Case cases[] = {
      {"attribute run", S("\x1B\x1F" "A\x03", 4), 0x1F, 'A', 3, 3},
      {"plain run takes NormalAttr", S("\x00" "A\x03", 3), 0x4E, 'A', 3, 2},
      {"every field escaped", S("\x1B\x00\x00" "5\x00\x00" "3\x00\x00" "2", 10), 0x1B, 0x0D, 0x0A, 9},
      {"escape 4", S("\x00\x00\x00" "4\x05", 5), 0x4E, 0x1A, 5, 4},
      {"raw 00h before a non-zero byte", S("\x00\x00\x07", 3), 0x4E, 0x00, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestVolume v = LaidDown({c.line}, true);
    InstallVolume(v);
    NormalAttr = 0x4E;
    SelectTextBlock(1);
    uint16_t pos = LineStart(1);
    ClassifyLine(pos);
    pos++;
    uint16_t start = pos;
    ReadRun(pos);
    EXPECT_EQ(RunAttr & 0xFF, c.attr);
    EXPECT_EQ(RunChar, c.ch);
    EXPECT_EQ(RunCount & 0xFF, c.count);
    EXPECT_EQ(RunBytes, c.bytes);
    EXPECT_EQ(pos, start + c.bytes);
    EXPECT_EQ(BlockByte(pos), LineEnd);
  }
}

TEST(ReadRun, AtALineEndChangesNothing) {
  TestVolume v = LaidDown({S("\x1B", 1)}, true);
  InstallVolume(v);
  SelectTextBlock(1);
  uint16_t pos = (uint16_t)(LineStart(1) + 1);
  RunAttr = 0x12;
  RunChar = 'q';
  RunCount = 9;
  RunBytes = 5;
  ReadRun(pos);
  EXPECT_EQ(pos, LineStart(1) + 1);
  EXPECT_EQ(RunBytes, 0);
  EXPECT_EQ(RunAttr, 0x12);
  EXPECT_EQ(RunChar, 'q');
  EXPECT_EQ(RunCount, 9);
}

TEST(ReadEscapedByte, GivesTheTableValueAndStepsThreeBytes) {
  const struct {
    char d;
    uint8_t value;
  } cases[] = {{'1', 0x09}, {'2', 0x0A}, {'3', 0x0D}, {'4', 0x1A}, {'5', 0x1B}, {'0', 0x00}, {'6', 0x00}, {'A', 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.d));
    TestVolume v = LaidDown({std::string("\x00\x00", 2) + c.d + "x"}, true);
    InstallVolume(v);
    SelectTextBlock(1);
    uint16_t pos = LineStart(1);
    EXPECT_TRUE(IsEscapePair(pos));
    EXPECT_FALSE(IsEscapePair((uint16_t)(pos + 1)));
    RunBytes = 1;
    EXPECT_EQ(ReadEscapedByte(pos), c.value);
    EXPECT_EQ(pos, LineStart(1) + 3);
    EXPECT_EQ(RunBytes, 4);
  }
}

TEST(VisibleChar, BlanksOnlyTheBytesBelow20h) {
  for (int c = 0; c < 256; c++) EXPECT_EQ(VisibleChar((uint8_t)c), c < 0x20 ? ' ' : c) << c;
}

TEST(ClassifyLine, SetsTheRunFlagsFromTheFirstByte) {
  const struct {
    std::string line;
    bool attr, plain;
  } cases[] = {{"\x1B" "a", true, false}, {S("\x00" "a", 2), false, true}, {"\x01" "a", false, false}, {"a", false, false}};
  for (const auto& c : cases) {
    TestVolume v = LaidDown({c.line}, true);
    InstallVolume(v);
    SelectTextBlock(1);
    ClassifyLine(LineStart(1));
    EXPECT_EQ(IsAttrRun, c.attr);
    EXPECT_EQ(IsPlainRun, c.plain);
    EXPECT_EQ(IsRunLine, c.attr || c.plain);
    ClearRunFlags();
    EXPECT_FALSE(IsAttrRun || IsPlainRun || IsRunLine);
  }
}

// Generated volumes of lines of 999 characters, so that 64 lines fill a
// text block: every line's block is known, and each line names itself.
class BlockSelection : public testing::TestWithParam<int> {};

TEST_P(BlockSelection, EveryLineComesFromItsBlockAtEveryBoundary) {
  const int blocks = GetParam();
  const int lines = 64 * (blocks - 1) + 10;
  std::string source = "@compress off\n";
  for (int l = 1; l <= lines; l++) {
    std::string text = "line " + std::to_string(l) + " ";
    source += text + std::string(999 - text.size(), (char)('a' + l % 26)) + "\n";
  }
  TestVolume v = CompileVolume(source);
  ASSERT_EQ(v.bytes[DescBlockCount], blocks);
  InstallVolume(v);
  for (int k = 1; k < blocks; k++) ASSERT_EQ(DescWord(BlockLastLineAt((uint16_t)k)), 64 * k);
  // The block count comes from the build, not from the descriptor's byte.
  v.bytes[DescBlockCount] = 1;
  for (int l = 1; l <= lines; l++) {
    SCOPED_TRACE(l);
    int block = (l - 1) / 64 + 1;
    EXPECT_EQ(SelectTextBlock((uint16_t)l), l);
    EXPECT_EQ(BlockPtr, TextBlockAddress((uint8_t)block));
    EXPECT_EQ(LineStart((uint16_t)l), (l - 1) % 64 * 1000 + 1);
    std::string text = Fetch((uint16_t)l, true);
    EXPECT_EQ(text.substr(0, text.find(' ', 5) + 1), "line " + std::to_string(l) + " ");
  }
  // Above the last block's first line every line is the last block's.
  for (uint16_t l : {(uint16_t)(lines + 1), (uint16_t)65535}) {
    SelectTextBlock(l);
    EXPECT_EQ(BlockPtr, TextBlockAddress((uint8_t)blocks));
  }
}

INSTANTIATE_TEST_SUITE_P(FourAndSevenBlocks, BlockSelection, testing::Values(4, 7));

TEST(AttachVolume, PointsAtTheDescriptorAndTheFirstBlock) {
  TestVolume v = LaidDown({"x"}, true);
  AttachVolume(v.bytes.data());
  EXPECT_EQ(DescPtr, v.bytes.data());
  EXPECT_EQ(BlockPtr, v.bytes.data() + DescriptorSize);
  EXPECT_EQ(TextBlockAddress(3), v.bytes.data() + DescriptorSize + 2 * TextBlockSize);
}
