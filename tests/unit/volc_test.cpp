// The volume compiler: the rules of the source format and their messages,
// the descriptor it writes, the run encoding, the code table and where
// codes may stand, and the dump that reads a volume back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/volume_fixture.h"
#include "viewer/ProgramLinks.h"

namespace {

std::string WithoutComments(const std::string& source) {
  std::istringstream in(source);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("@#", 0) != 0) out += line + "\n";
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

volc::Diagnostics Errors(const std::string& source) {
  volc::Build build;
  volc::Diagnostics diags;
  EXPECT_FALSE(volc::CompileSources({{"test.txt", source}}, build, diags));
  return diags;
}

// Every message, one a line, for a failure's report.
std::string Listed(const volc::Diagnostics& diags) {
  std::string out;
  for (const volc::Diagnostic& d : diags) out += volc::FormatDiagnostic(d) + "\n";
  return out;
}

size_t StoredTextBytes(const std::vector<const volc::Manuscript*>& volumes, const volc::CodeTable& codes) {
  size_t n = 0;
  for (const volc::Manuscript* m : volumes)
    for (const volc::Line& l : m->lines)
      if (l.kind == volc::LineKind::Text) n += volc::StoreTextLine(*m, l.text, codes).size() + 1;
  return n;
}

// An English-like text of its own: sentences from a small vocabulary.
std::string GeneratedText(int lines) {
  const char* words[] = {"the", "viewer", "shows", "a", "line", "of", "text", "and", "then", "moves", "to",
                         "next", "page", "when", "you", "press", "key", "with", "section", "menu", "is",
                         "in", "that", "for", "this", "program", "runs", "from", "disk", "memory"};
  std::string s;
  unsigned seed = 12345;
  for (int l = 0; l < lines; l++) {
    std::string line;
    while (line.size() < 60) {
      seed = seed * 1103515245 + 12345;
      line += words[(seed >> 16) % 30];
      line += (seed >> 8) % 9 == 0 ? ". " : " ";
    }
    s += line + "\n";
  }
  return s;
}

}  // namespace

TEST(VolumeCompiler, ReportsEachBrokenRuleWithItsLine) {
  struct Case {
    std::string source;
    int line;
    std::string message;
  };
  const std::string x41(41, 'x');
  const Case cases[] = {
      {"@title " + std::string(31, 't') + "\nx\n", 1, "at most 30"},
      {"@scheme 19\nx\n", 1, "0..18"},
      {"@left-margin 81\nx\n", 1, "0..80"},
      {"@custom-scheme 80 07 0C 0A\nx\n", 1, "five attributes"},
      {"@menu-colours 1G 30\nx\n", 1, "two hexadecimal digits"},
      {Repeat("@menu-header h\n", 4) + "x\n", 4, "more than 3 menu headers"},
      {"@menu-header " + x41 + "\nx\n", 1, "at most 40"},
      {Repeat("@info\n", 11) + "x\n", 11, "more than 10 info lines"},
      {"@info " + std::string(59, 'i') + "\nx\n", 1, "at most 58"},
      {"@section " + x41 + "\nx\n", 1, "at most 40"},
      {Repeat("@section T\nx\n", 57), 113, "more than 56 section titles"},
      {Repeat("@section\nx\n", 141), 281, "more than 140 sections"},
      {"@section A\n@section B\nx\n", 2, "two section starts at one line"},
      {"@section\nx\n@section B\ny\n", 3, "only the last sections may go without a title"},
      {"x\n@section A\n", 2, "no manuscript line follows"},
      {"", 1, "the manuscript has no lines"},
      {"@title t\n", 1, "the manuscript has no lines"},
      {"a\rb\n", 1, "a CR inside a line"},
      {Repeat("x\n", 16801), 16801, "more than 16,800 lines"},
      {"x\n@picture\n" + Repeat("@plain-run p\n", 51) + "@end-picture\n", 2, "51 lines"},
      {"x\n@picture\n@end-picture\n", 2, "the menu picture has no lines"},
      {"x\n@picture\n@plain-run {81*p}\n@end-picture\n", 3, "81 columns wide"},
      {"@left-margin 4\nx\n@picture\n{77*p}\n@end-picture\n", 4, "81 columns wide"},
      {"x\n@picture\n@plain-run p\n", 2, "@picture without @end-picture"},
      {"x\n@end-picture\n", 2, "@end-picture without @picture"},
      {"x\n@picture\np\n@end-picture\n@picture\n", 5, "a second @picture"},
      {"x\n@picture\n@section\np\n@end-picture\n", 3, "no @section inside the menu picture"},
      {"[X:EDIT.COM\n", 1, "needs a \"]\" after its command"},
      {"[X EDIT.COM]label\n", 1, "needs a \":\" before its command"},
      {"[X-]:EDIT.COM]label\n", 1, "the first \"]\" of a program link"},
      {"[X:]EDIT]label\n", 1, "the first \"]\" of a program link"},
      {"[X:EDIT " + std::string(260, 'p') + "]label\n", 1, "beyond the 255th character"},
      {"{x1B}x\n", 1, "cannot begin with byte 1Bh"},
      {"←x\n", 1, "cannot begin with byte 1Bh"},
      {"{x00}x\n", 1, "cannot begin with byte 00h"},
      {"a ♥ b\n", 1, "underline on: write {u}"},
      {"a ► b\n", 1, "italic on: write {i}"},
      {"a ○ b\n", 1, "the tab"},
      {"a ♀ b\n", 1, "the form feed"},
      {"about ~5 MB\n", 1, "the page-break character"},
      {"@page-break #\nNo. #1\n", 2, "the page-break character"},
      {"a{x0D}b\n", 1, "the byte 0Dh"},
      {"a ♪ b\n", 1, "the line end"},
      {"smørrebrød\n", 1, "is not a code page 437 character"},
      {"caf\xE9\n", 1, "not UTF-8"},
      {"a\x01z\n", 1, "control character U+0001"},
      {"x\n{foo}\n", 2, "unknown tag {foo}"},
      {"{b bold\n", 1, "without its \"}\""},
      {"{0*a}\n", 1, "1..65535"},
      {"{3*ab}\n", 1, "{N*c}"},
      {"a {a1F} b\n", 1, "attribute-run lines"},
      {"@attr-run x{a1F}y\n", 1, "before its first character"},
      {"@plain-run {a1F}x\n", 1, "a plain-run line has no attributes"},
      {"@attr-run {a1F}a\tb\n", 1, "no tab in a run line"},
      {"@attr-run {a1F}{b}x\n", 1, "no {b} in a run line"},
      {"@title {b}T\nx\n", 1, "no {b} in the title"},
      {"@page-break {x0D}\nx\n", 1, "cannot be 0Dh"},
      {"@page-break {x06}\nx\n", 1, "cannot be 06h"},
      {"@page-break ab\nx\n", 1, "one character"},
      {"@compress maybe\nx\n", 1, "\"on\" or \"off\""},
      {"@scheme 1\n@scheme 2\nx\n", 2, "a second @scheme (the first is at line 1)"},
      {"x\n@foo bar\n", 2, "unknown directive @foo"},
      {"x\n@encoding cp437\n", 2, "first line"},
      {"@encoding latin1\nx\n", 1, "cp437"},
      {"@compress off\n" + Repeat(std::string(999, 'b') + "\n", 64 * 7 + 1), 64 * 7 + 2, "does not fit into 7 text blocks"},
      {"@compress off\n{64600*w}\n", 2, "this line takes 64601 bytes stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 80));
    volc::Diagnostics diags = Errors(c.source);
    bool found = false;
    for (const volc::Diagnostic& d : diags) {
      EXPECT_EQ(d.file, "test.txt");
      EXPECT_GE(d.line, 1);
      if (d.line == c.line && d.message.find(c.message) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\ngot:\n"
                       << (diags.empty() ? std::string("nothing") : volc::FormatDiagnostic(diags[0]));
  }
}

TEST(VolumeCompiler, ReportsEveryErrorOfARunAsFileLineMessage) {
  volc::Diagnostics diags = Errors("@scheme 40\nfine\na ♥ b\n@bogus\n{x1B}\n");
  ASSERT_EQ(diags.size(), 4u);
  std::vector<int> lines;
  for (const volc::Diagnostic& d : diags) lines.push_back(d.line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(volc::FormatDiagnostic(diags[0]).rfind("test.txt:", 0), 0u);
}

TEST(VolumeCompiler, ErrorsInOneSourceStopTheWholeBuild) {
  volc::Build build;
  volc::Diagnostics diags;
  EXPECT_FALSE(volc::CompileSources({{"good.txt", "fine\n"}, {"bad.txt", "{x1B}\n"}}, build, diags));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].file, "bad.txt");
  EXPECT_TRUE(build.volumes.empty() || build.volumes[0].empty());
}

TEST(VolumeCompiler, WritesEveryDescriptorField) {
  TestVolume v = CompileVolume(
      "@title My Title\n@scheme 7\n@custom-scheme 01 23 45 67 89\n@left-margin 3\n@menu-style 42\n"
      "@menu-colours 4E 71\n@menu-header First\n@menu-header Second\n@info One\n@info\n@info Three\n"
      "@page-break {x7C}\n@compress off\nintro\n@section Alpha\na\n@section Beta\nb\nb2\n@section\nc\n"
      "@picture\n@plain-run pic\n@attr-run {a1F}pic\n@end-picture\n");
  InstallVolume(v);
  auto str = [&](uint16_t at) { return std::string((const char*)&v.bytes[at + 1], v.bytes[at]); };
  EXPECT_EQ(v.bytes.size(), (size_t)DescriptorSize + TextBlockSize);
  EXPECT_EQ(DescByte(DescBlockCount), 1);
  EXPECT_EQ(DescByte(DescLeftMargin), 3);
  EXPECT_EQ(DescByte(DescSchemeNumber), 7);
  for (int i = 0; i < 5; i++) EXPECT_EQ(DescByte(DescCustomScheme + i), 0x01 + 0x22 * i);
  EXPECT_EQ(DescByte(DescMenuWindowAttr), 0x4E);
  EXPECT_EQ(DescByte(DescMenuSelectAttr), 0x71);
  EXPECT_EQ(str(DescManuscriptTitle), "My Title");
  EXPECT_EQ(DescByte(DescMenuHeaderCount), 2);
  EXPECT_EQ(str(MenuHeaderAt(1)), "First");
  EXPECT_EQ(str(MenuHeaderAt(2)), "Second");
  EXPECT_EQ(DescByte(DescMenuStyle), 42);
  EXPECT_EQ(DescByte(DescSectionTitleCount), 2);
  EXPECT_EQ(str(SectionTitleAt(1)), "Alpha");
  EXPECT_EQ(str(SectionTitleAt(2)), "Beta");
  EXPECT_EQ(DescWord(DescLineCount), 5);
  EXPECT_EQ(DescWord(BlockLastLineAt(1)), 7);
  for (int k = 2; k <= 7; k++) EXPECT_EQ(DescWord(BlockLastLineAt((uint16_t)k)), 0);
  EXPECT_EQ(DescByte(DescSectionStartCount), 3);
  EXPECT_EQ(DescWord(SectionStartAt(1)), 2);
  EXPECT_EQ(DescWord(SectionStartAt(2)), 3);
  EXPECT_EQ(DescWord(SectionStartAt(3)), 5);
  EXPECT_EQ(DescByte(DescCompressed), 0);
  EXPECT_EQ(DescByte(DescInfoLineCount), 3);
  EXPECT_EQ(str(InfoLineAt(1)), "One");
  EXPECT_EQ(str(InfoLineAt(2)), "");
  EXPECT_EQ(str(InfoLineAt(3)), "Three");
  EXPECT_EQ(DescByte(DescPageBreakChar), 0x7C);
  EXPECT_EQ(DescByte(DescHasMenuPicture), 1);
  EXPECT_EQ(DescByte(DescMenuPictureLines), 2);
  // Lines one after another, each ended by its CR, from offset 0.
  EXPECT_EQ(DescWord(LineOffsetAt(1)), 0);
  EXPECT_EQ(DescWord(LineOffsetAt(2)), 6);
  EXPECT_EQ(v.bytes[DescriptorSize + 5], LineEnd);
}

TEST(VolumeCompiler, DefaultsAreTheDocumentedOnes) {
  TestVolume v = CompileVolume("x\n");
  const uint8_t scheme[5] = {0x80, 0x07, 0x0C, 0x0A, 0x0E};
  EXPECT_EQ(v.bytes[DescSchemeNumber], 0);
  for (int i = 0; i < 5; i++) EXPECT_EQ(v.bytes[DescCustomScheme + i], scheme[i]);
  EXPECT_EQ(v.bytes[DescMenuStyle], 1);
  EXPECT_EQ(v.bytes[DescMenuWindowAttr], 0x1F);
  EXPECT_EQ(v.bytes[DescMenuSelectAttr], 0x30);
  EXPECT_EQ(v.bytes[DescPageBreakChar], '~');
  EXPECT_EQ(v.bytes[DescCompressed], 1);
  EXPECT_EQ(v.bytes[DescHasMenuPicture], 0);
  EXPECT_EQ(v.bytes[DescSectionStartCount], 0);
}

TEST(VolumeCompiler, StoresRunsWithTheirEscapes) {
  using volc::Cell;
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    bool attr;
    std::string stored;
  };
  const Case cases[] = {
      {"one run", {{0x1F, 'A'}, {0x1F, 'A'}, {0x1F, 'A'}}, true, std::string("\x1B\x1F" "A\x03", 4)},
      {"attribute change", {{0x1F, 'A'}, {0x4E, 'A'}}, true, std::string("\x1B\x1F" "A\x01\x4E" "A\x01", 7)},
      {"plain run ignores the attribute", {{0x1F, 'A'}, {0x4E, 'A'}}, false, std::string("\x00" "A\x02", 3)},
      {"0Dh is always an escape", {{0, 0x0D}}, false, std::string("\x00\x00\x00" "3\x01", 5)},
      {"13 copies count 0Dh", std::vector<Cell>(13, {0, 'z'}), false, std::string("\x00" "z\x00\x00" "3", 5)},
      {"00h raw before a non-zero byte", {{0, 0x00}}, false, std::string("\x00\x00\x01", 3)},
      {"00h before 00h is an escape", {{0x00, 0x00}}, true, std::string("\x1B\x00\x00" "0\x00\x01", 6)},
      {"00h before a letter is raw", {{0x00, 'q'}}, true, std::string("\x1B\x00q\x01", 4)},
      {"00h before an escape is an escape", {{0x00, 0x0D}}, true, std::string("\x1B\x00\x00" "0\x00\x00" "3\x01", 8)},
      {"more than 255 copies", std::vector<Cell>(300, {0, '-'}), false, std::string("\x00-\xFF-\x2D", 5)},
      {"an empty run line", {}, true, std::string("\x1B", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(volc::StoreRunLine(c.cells, c.attr), c.stored);
  }
}

TEST(VolumeCompiler, StoresRawLinesOnlyWhereTheyAreNeeded) {
  const struct {
    const char* text;
    bool compressed;
    std::string stored;
  } cases[] = {
      {"caf\x82", true, "\x01" "caf\x82"},
      {"\x01 smile", true, "\x01\x01 smile"},
      {"\x01 smile", false, "\x01 smile"},
      {"caf\x82", false, "caf\x82"},
      {"\x7F", true, "\x01\x7F"},
  };
  volc::CodeTable codes;
  for (auto& c : codes) c = "qq";
  for (const auto& c : cases) {
    volc::Manuscript m;
    m.compressed = c.compressed;
    EXPECT_EQ(volc::StoreTextLine(m, c.text, codes), c.stored) << c.text;
  }
}

TEST(VolumeCompiler, KeepsLinkAndScreenOnlyMarksAsPlainBytes) {
  // A table whose codes would swallow the marks if they were allowed to.
  volc::CodeTable codes;
  for (size_t i = 0; i < 128; i++) codes[i] = std::string(1, (char)('a' + i % 26));
  codes[0] = "[X:";
  codes[1] = "]Pre";
  codes[2] = "-C-";
  codes[3] = "C-Sc";
  codes[4] = "[X";
  codes[5] = "T]";
  codes[6] = "ress";
  volc::Build build;
  volc::Diagnostics diags;
  ASSERT_TRUE(volc::CompileSources(
      {{"t.txt", "[X:EDIT.COM PRESS.TXT]Press X\n-C-Screen\nab[X:c]Press\n[X:E FILE.TXT]Press]\n"}}, build, diags,
      &codes));
  TestVolume v{build.volumes[0], build.codes, build.manuscripts[0]};
  InstallVolume(v);
  auto stored = [&](uint16_t line) {
    SelectTextBlock(line);
    std::string s;
    for (uint16_t p = LineStart(line); BlockByte(p) != LineEnd; p++) s += (char)BlockByte(p);
    return s;
  };
  std::string link = stored(1);
  EXPECT_EQ(link.substr(0, 2), "[X");
  size_t close = link.find(']');
  ASSERT_NE(close, std::string::npos);
  EXPECT_LT((uint8_t)link[close + 1], FirstCode) << "the code \"]Pre\" took the closing bracket";
  EXPECT_NE(link.find('\x85'), std::string::npos) << "codes still stand after the closing bracket";
  EXPECT_EQ(stored(2).substr(0, 3), "-C-");
  EXPECT_EQ((uint8_t)stored(3)[2], FirstCode) << "\"[X\" inside a line may be coded";
  EXPECT_EQ(stored(4).substr(0, 2), "[X");
  EXPECT_TRUE(volc::CheckVolume(v.bytes, v.codes).empty());
  String<255> text;
  FetchLine(1, text, true);
  EXPECT_EQ(std::string(text.text, text.len), "[X:EDIT.COM PRESS.TXT]Press X");
}

TEST(VolumeCompiler, NoCodeHoldsAPageBreakOrControlCharacter) {
  // Each volume uses the other's page-break character as plain text, often.
  volc::Build build;
  volc::Diagnostics diags;
  std::string a = "@page-break #\n" + Repeat("about ~~ of the text{tab}{b}x{/b}{page}\n", 50);
  std::string b = Repeat("item ## of the list{ff}\n", 50);
  ASSERT_TRUE(volc::CompileSources({{"a.txt", a}, {"b.txt", b}}, build, diags));
  for (const std::string& code : build.codes) {
    ASSERT_GE(code.size(), 1u);
    ASSERT_LE(code.size(), 6u);
    for (char c : code) {
      EXPECT_NE(c, '#') << code;
      EXPECT_NE(c, '~') << code;
      EXPECT_GE((uint8_t)c, 0x20) << code;
      EXPECT_LE((uint8_t)c, 0x7E) << code;
    }
  }
  EXPECT_TRUE(volc::CheckCodeTable(build.codes, {'#', '~'}).empty());
  EXPECT_FALSE(volc::CheckCodeTable(build.codes, {'o'}).empty());
}

TEST(VolumeCompiler, ChosenTableSavesAtLeastWhatTheGreedyBaselineSaves) {
  const std::vector<std::vector<std::string>> corpora = {{ReadSource("vexlo1.txt"), ReadSource("vexlo2.txt")},
                                                         {GeneratedText(2000)}};
  for (const auto& texts : corpora) {
    std::vector<volc::Manuscript> ms(texts.size());
    std::vector<const volc::Manuscript*> all;
    volc::Diagnostics diags;
    for (size_t i = 0; i < texts.size(); i++) {
      ASSERT_TRUE(volc::ParseSource("t.txt", texts[i], ms[i], diags));
      all.push_back(&ms[i]);
    }
    size_t ours = StoredTextBytes(all, volc::ChooseCodeTable(all));
    size_t greedy = StoredTextBytes(all, volc::ChooseCodeTableGreedy(all));
    size_t raw = StoredTextBytes(all, volc::CodeTable{});
    EXPECT_LE(ours, greedy);
    EXPECT_LT(ours, raw * 3 / 4);
  }
}

TEST(VolumeCompiler, BuildsTheSameVolumesEveryTime) {
  std::vector<volc::SourceFile> sources = {{"vexlo1.txt", ReadSource("vexlo1.txt")},
                                           {"vexlo2.txt", ReadSource("vexlo2.txt")}};
  volc::Build first, second;
  volc::Diagnostics diags;
  ASSERT_TRUE(volc::CompileSources(sources, first, diags));
  ASSERT_TRUE(volc::CompileSources(sources, second, diags));
  EXPECT_EQ(first.volumes, second.volumes);
  EXPECT_EQ(first.codes, second.codes);
}

TEST(VolumeCompiler, ReadsCodePage437SourcesLikeUtf8Ones) {
  TestVolume utf8 = CompileVolume("Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\ttab\n");
  TestVolume cp437 = CompileVolume("@encoding cp437\nCaf\x82 \xC9\xCD\xBB\n\ttab\n");
  EXPECT_EQ(utf8.bytes, cp437.bytes);
}

TEST(CodeTable, BytesAndGeneratedSourceHoldTheTable) {
  volc::CodeTable codes;
  for (size_t i = 0; i < 128; i++) codes[i] = std::string(1 + i % 6, (char)('a' + i % 26));
  codes[9] = "a\\b";
  std::vector<uint8_t> bytes = volc::CodeTableBytes(codes);
  ASSERT_EQ(bytes.size(), 896u);
  EXPECT_EQ(bytes[7 * 5], 6);
  volc::CodeTable back;
  ASSERT_TRUE(volc::CodeTableFromBytes(bytes, back));
  EXPECT_EQ(back, codes);
  std::string source = volc::CodeTableSource(codes);
  EXPECT_NE(source.find("uint8_t CodeTable[CodeCount][CodeLength + 1] = {"), std::string::npos);
  EXPECT_NE(source.find("{3, 0x61, 0x5C, 0x62},  // 88 \"a/b\""), std::string::npos);
  EXPECT_NE(volc::VolumeSource("vexlo1", 7).find("uint8_t VolumeBlockCount = 7;"), std::string::npos);
}

TEST(Dump, ReadsBackTheShippedSources) {
  volc::Build build;
  volc::Diagnostics diags;
  std::vector<std::string> texts = {ReadSource("vexlo1.txt"), ReadSource("vexlo2.txt")};
  ASSERT_TRUE(volc::CompileSources({{"vexlo1.txt", texts[0]}, {"vexlo2.txt", texts[1]}}, build, diags));
  for (size_t i = 0; i < 2; i++) EXPECT_EQ(volc::DumpSource(build.volumes[i], build.codes), WithoutComments(texts[i]));
}

TEST(Dump, PrintsASourceThatCompilesToTheSameVolume) {
  const std::string source =
      "@title T {{x}\n@scheme 3\n@custom-scheme 12 34 56 78 9A\n@left-margin 2\n@menu-style 60\n"
      "@menu-colours 2F 02\n@menu-header  Centred \n@info\n@info {x00}\n@page-break →\n@compress on\n"
      "@@ at\n{{b} is written so{page}\n{b}b{/b}{i}i{/i}{u}u{/u}{tab}{ff}☺§•\n"
      "@section {x20}\n-C-screen\n@section Two\n[X -P:A.COM b]label\n@section\n"
      "@attr-run {a1F}{x00}{x00}{13*{}{a4E}}{7*x00}\n@plain-run {300*═}♪←\n@plain-run\n"
      "café\n@picture\n@attr-run {a70}{80*▓}\n@end-picture\n";
  TestVolume v = CompileVolume(source);
  std::string dump = volc::DumpSource(v.bytes, v.codes);
  EXPECT_EQ(dump, source);
  volc::Build again;
  volc::Diagnostics diags;
  ASSERT_TRUE(volc::CompileSources({{"dump.txt", dump}}, again, diags, &v.codes));
  EXPECT_EQ(again.volumes[0], v.bytes);
}

TEST(Dump, ListingShowsEveryLineWithItsKind) {
  TestVolume v = CompileVolume("plain\ncafé\n@section S\n@attr-run {a1F}x\n@plain-run y\n");
  std::string listing = volc::DumpListing(v.bytes, v.codes);
  EXPECT_NE(listing.find("     1     1      0 text      plain\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" raw       café\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("@# section 1: @section S\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" attr-run  @attr-run {a1F}x\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" plain-run @plain-run y\n"), std::string::npos) << listing;
}

TEST(CheckVolume, FindsBrokenInvariants) {
  struct Case {
    const char* name;
    void (*breakIt)(std::vector<uint8_t>&);
    const char* problem;
  };
  const Case cases[] = {
      {"block count", [](std::vector<uint8_t>& v) { v[DescBlockCount] = 2; }, "full text blocks"},
      {"last line", [](std::vector<uint8_t>& v) { v[BlockLastLineAt(1)]++; }, "BlockLastLine"},
      {"section order",
       [](std::vector<uint8_t>& v) { v[SectionStartAt(2)] = v[SectionStartAt(1)]; }, "out of order"},
      {"titles beyond starts", [](std::vector<uint8_t>& v) { v[DescSectionTitleCount] = 3; }, "more section titles"},
      {"missing CR", [](std::vector<uint8_t>& v) { v[DescriptorSize + v[LineOffsetAt(2)] - 1] = 'x'; }, "offset"},
      {"run cut by a CR",
       [](std::vector<uint8_t>& v) { v[DescriptorSize + v[LineOffsetAt(3)] + 3] = LineEnd; }, "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestVolume v = CompileVolume("@section A\none\n@section B\ntwo\n@attr-run {a1F}xy\n");
    ASSERT_TRUE(volc::CheckVolume(v.bytes, v.codes).empty());
    c.breakIt(v.bytes);
    std::vector<std::string> problems = volc::CheckVolume(v.bytes, v.codes);
    bool found = false;
    for (const std::string& p : problems) found |= p.find(c.problem) != std::string::npos;
    EXPECT_TRUE(found) << (problems.empty() ? "no problem found" : problems[0]);
  }
}

TEST(VolumeCompiler, StopsBuildingALineThatNoBlockCouldHold) {
  // 200 text lines of ten repeats of 65,535: each far more than a block
  // of 64,512 bytes holds even as codes of six characters.
  std::string source = Repeat(Repeat("{65535*x}", 10) + "\n", 200);
  volc::Manuscript m;
  volc::Diagnostics diags;
  EXPECT_FALSE(volc::ParseSource("test.txt", source, m, diags));
  ASSERT_FALSE(diags.empty());
  EXPECT_EQ(diags[0].line, 1);
  EXPECT_NE(diags[0].message.find("text block"), std::string::npos) << diags[0].message;
  size_t built = 0;
  for (const volc::Line& l : m.lines) built += l.text.size();
  EXPECT_LE(built, (size_t)MaxTextBlocks * TextBlockSize * CodeLength);
  // Lines that fit one block each but not seven together: one message.
  std::string many = Repeat(Repeat("{65535*x}", 5) + "\n", 30);
  diags.clear();
  EXPECT_FALSE(volc::ParseSource("test.txt", many, m, diags));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_NE(diags[0].message.find("7 text blocks"), std::string::npos) << diags[0].message;
  // A run line of many full runs is a line a block holds.
  TestVolume v = CompileVolume("@plain-run " + Repeat("{65535*=}", 20) + "\n");
  EXPECT_TRUE(volc::CheckVolume(v.bytes, v.codes).empty());
}

TEST(Dump, ReadsADamagedVolumeNoFurtherThanItsBlocks) {
  // Every offset 0 and a block without a CR: each line would be the
  // whole block again.
  TestVolume v = CompileVolume(Repeat("line\n", 2000));
  std::fill(v.bytes.begin() + DescriptorSize, v.bytes.end(), 'a');
  for (uint16_t l = 1; l <= 2000; l++) {
    v.bytes[LineOffsetAt(l)] = 0;
    v.bytes[LineOffsetAt(l) + 1] = 0;
  }
  std::string dump = volc::DumpSource(v.bytes, v.codes), listing = volc::DumpListing(v.bytes, v.codes);
  EXPECT_LT(dump.size(), 2 * (size_t)TextBlockSize);
  EXPECT_NE(dump.find(std::string(TextBlockSize, 'a')), std::string::npos);  // line 1 reads the block
  EXPECT_LT(listing.size(), 2 * (size_t)TextBlockSize + 2000 * 40);
  bool noCr = false;
  for (const std::string& p : volc::CheckVolume(v.bytes, v.codes)) noCr |= p.find("no CR") != std::string::npos;
  EXPECT_TRUE(noCr);
}

// What a message tells the author to write instead, and one message for
// each faulty line.
TEST(VolumeCompiler, MessagesSayWhatToWriteInstead) {
  struct Case {
    std::string source;
    int line;
    std::string message;
  };
  const Case cases[] = {
      {"{3*ab}\n", 1, "write {{ for a \"{\""},
      {"{3*\n", 1, "write {{ for a \"{\""},
      {"{12x}\n", 1, "write {{ for a \"{\""},
      {"say “hi\n", 1, "\"“\" (U+201C) is not a code page 437 character: write \" for it"},
      {"say hi”\n", 1, "\"”\" (U+201D) is not a code page 437 character: write \" for it"},
      {"it‘s\n", 1, "write ' for it"},
      {"it’s\n", 1, "write ' for it"},
      {"a – b\n", 1, "write - for it"},
      {"a — b\n", 1, "write - for it"},
      {"© 2026\n", 1, "write (c) for it"},
      {"Vexlo®\n", 1, "write (R) for it"},
      {"caf\xE9\n", 1, "convert the source to UTF-8"},
      {"caf\xE9\n", 1, "byte E9h is \"Θ\", not \"é\""},
      {"about ~5 MB\n", 1, "@page-break ¶"},
      {"@page-break {x0C}\nx{ff}y\n", 1, "cannot be 0Ch: {ff} writes that byte"},
      {"@page-break ♀\nx\n", 1, "cannot be 0Ch: {ff} writes that byte"},
      {"@page-break {x09}\nx\n", 1, "cannot be 09h: {tab} writes that byte"},
      {"[Xmas party]: bring herbs.\n", 1, "is written as a plain-run line: @plain-run [X"},
      {"[Xmas party] bring herbs.\n", 1, "is written as a plain-run line: @plain-run [X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    volc::Diagnostics diags = Errors(c.source);
    bool found = false;
    for (const volc::Diagnostic& d : diags)
      if (d.line == c.line && d.message.find(c.message) != std::string::npos) found = true;
    EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\ngot:\n"
                       << (diags.empty() ? std::string("nothing") : volc::FormatDiagnostic(diags[0]));
  }
  // The way those messages give: the line is no link.
  TestVolume v = CompileVolume("@plain-run [Xmas party]: bring herbs.\n");
  InstallVolume(v);
  EXPECT_FALSE(IsLinkLine(1));
  // A character without an obvious replacement gets none.
  volc::Diagnostics none = Errors("smørrebrød\n");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].message.find("write"), std::string::npos) << none[0].message;
}

TEST(VolumeCompiler, GivesOneMessageForAFaultyLine) {
  const std::string cases[] = {
      "a\rb\n",
      "caf\xE9 na\xEFve \xE0 la carte\n",
      "@attr-run {a1F}a\tb\tc\td\n",
      "@title a\tb\tc\nx\n",
      "“one” ‘two’\n",
      "a\rb\r\xE9\n",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source);
    volc::Diagnostics diags = Errors(source);
    ASSERT_EQ(diags.size(), 1u) << Listed(diags);
    EXPECT_EQ(diags[0].line, 1);
  }
}

// A line that goes on beyond what the viewer can show or search is kept,
// with a warning; a line within both gets none.
TEST(VolumeCompiler, WarnsAboutLinesBeyondWhatTheViewerShowsOrSearches) {
  struct Case {
    std::string source;
    int line;
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      {"x\n{255*w}\n", 0, ""},
      {"x\n{256*w}\n", 2, "256 characters long; searching sees only the first 255"},
      {Repeat("\t", 31) + "wwwwwwww\n", 1, "256 characters long"},
      {"{b}{255*w}{/b}\n", 0, ""},
      {"@left-margin 80\n{193*w}\n", 0, ""},
      {"@left-margin 80\n{194*w}\n", 2, "274 columns wide on the screen; the viewer shows the first 273"},
      {"@left-margin 80\nx\n@plain-run {300*w}\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    volc::Build build;
    volc::Diagnostics diags;
    ASSERT_TRUE(volc::CompileSources({{"test.txt", c.source}}, build, diags));
    if (c.warning.empty()) {
      EXPECT_TRUE(diags.empty()) << volc::FormatDiagnostic(diags[0]);
      continue;
    }
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_TRUE(diags[0].warning);
    EXPECT_EQ(diags[0].line, c.line);
    EXPECT_NE(diags[0].message.find(c.warning), std::string::npos) << diags[0].message;
    EXPECT_EQ(volc::FormatDiagnostic(diags[0]).rfind("test.txt:" + std::to_string(c.line) + ": warning: ", 0), 0u);
    EXPECT_FALSE(build.volumes.empty() || build.volumes[0].empty());
  }
}
