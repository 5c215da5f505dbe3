// KeyInput on the PC model: key reading with the idle call and the
// extended-key flag, capitals, the line editor, the prompt field and the
// snow-check probe.
#include "toolkit/KeyInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/screen.h"
#include "tests/unit/model_fixture.h"

namespace {

TEST(GetKey, OneAndTwoByteKeys) {
  struct Case {
    uint16_t word;
    uint8_t code;
    bool extended;
  } cases[] = {
      {KeyWordOf(ScanA, 'a'), 0x61, false}, {KeyWordOf(ScanH, 'H'), 0x48, false}, {KeyWordUp, 0x48, true}, {KeyWordCtrlC, 0x03, false},
      {KeyWordF1, 0x3B, true}, {0x0080, 0x80, false}, {KeyWordEnter, 0x0D, false}, {KeyWordOf(0x98), 0x98, true},
  };
  StartToolkit();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    ExtendedKey = !c.extended;
    ModelPushKey(c.word);
    ModelClearCalls();
    EXPECT_EQ(GetKey(), c.code);
    EXPECT_EQ(ExtendedKey, c.extended);
    EXPECT_EQ(ModelKeysLeft(), 0u);
    // The idle call comes first, also when the key already waits.
    ASSERT_FALSE(ModelCalls().empty());
    EXPECT_EQ(ModelCalls()[0].intNo, 0x28);
    EXPECT_EQ(ModelCallCount(0x28), 1u);
  }
}

TEST(GetKey, IdlesUntilAKeyIsTyped) {
  StartToolkit();
  ModelPushKey(KeyWordDown, 500);
  uint32_t idle = ModelIdleCalls();
  EXPECT_EQ(GetKey(), 0x50);
  EXPECT_TRUE(ExtendedKey);
  EXPECT_GE(ModelIdleCalls() - idle, 1u);
  EXPECT_THROW(GetKey(), ModelKeysExhausted);
}

TEST(GetKey, CtrlBreakEndsTheProgramWhoeverReads) {
  StartToolkit();
  ModelPushKey('a');
  BreakPending = 1;
  EXPECT_EQ(ExitCodeOf([] { GetKey(); }), 255);
  EXPECT_EQ(ScreenRow(1).substr(0, 3), "^C ");
}

TEST(UpcaseString, OnlyTheSmallLettersChange) {
  struct Case {
    std::string text, upper;
  } cases[] = {
      {"", ""},
      {"abc xyz", "ABC XYZ"},
      {"`az{", "`AZ{"},
      {"AZ09 !@[]~", "AZ09 !@[]~"},
      {"\x81\x84\xA4\xE1\xFF", "\x81\x84\xA4\xE1\xFF"},
      {std::string(255, 'q'), std::string(255, 'Q')},
      {std::string(254, 'x') + "y", std::string(254, 'X') + "Y"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(UpcaseString(Str(c.text))), c.upper) << c.text.size();
  std::string all, expected;
  for (int ch = 1; ch < 256; ch++) {
    all += (char)ch;
    expected += (char)(ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch);
  }
  EXPECT_EQ(Text(UpcaseString(Str(all))), expected);
}

// One edit: the field at column 10 of row 5 on a row of dots in 07h, with
// the current text attribute 1Eh.
struct EditCase {
  const char* name;
  std::string initial;
  int maxLen;
  bool insert;  // InsertMode at the start
  std::vector<uint16_t> keys;
  std::string result;
  uint8_t key;
  bool extended;
  bool insertAfter;
  int cursorColumn;    // where the cursor ends, on row 5
  std::string screen;  // row 5 from column 10
};

const uint16_t Up = KeyWordUp, Down = KeyWordDown, Left = KeyWordLeft, Right = KeyWordRight, Home = KeyWordHome,
               End = KeyWordEnd, Ins = KeyWordIns, Del = KeyWordDel, Bs = KeyWordBackspace, Enter = KeyWordEnter,
               Esc = KeyWordEsc;

const EditCase EditCases[] = {
    {"type-over on the first editable key", "hello", 8, true, {'X', Enter}, "X", 0x0D, false, true, 11, "X       .."},
    {"a first cursor key keeps the text", "hello", 8, true, {Left, 'X', Enter}, "hellXo", 0x0D, false, true, 15,
     "hellXo...."},
    {"a first Backspace keeps the text", "hello", 8, true, {Bs, 'X', Enter}, "hellX", 0x0D, false, true, 15,
     "hellX....."},
    {"a first Home, then Del: no type-over later", "hello", 8, true, {Home, Del, 'X', Enter}, "Xello", 0x0D, false,
     true, 11, "Xello....."},
    {"a first Ins keeps the text", "abc", 8, true, {Ins, Home, 'X', Enter}, "Xbc", 0x0D, false, false, 11,
     "Xbc......."},
    {"Enter at once", "abc", 8, true, {Enter}, "abc", 0x0D, false, true, 13, "abc......."},
    {"Esc gives back the initial text, the field blanked to its end", "abc", 8, true, {'X', 'Y', Esc}, "abc", 0x1B,
     false, true, 18, "abc     .."},
    {"Esc with an initial text longer than the field", "abcdefghij", 5, true, {'X', Esc}, "abcdefghij", 0x1B, false,
     true, 20, "abcdefghij.."},
    {"Up ends like Enter", "abc", 8, true, {Home, 'X', Up}, "Xabc", 0x48, true, true, 11, "Xabc......"},
    {"Down ends like Enter", "abc", 8, true, {End, Down}, "abc", 0x50, true, true, 13, "abc......."},
    {"insert into a full field is ignored", "abcd", 4, true, {Home, 'X', Right, 'Y', Enter}, "abcd", 0x0D, false,
     true, 11, "abcd.."},
    {"overwrite replaces the character under the cursor", "abcd", 6, false, {Home, 'X', 'Y', Enter}, "XYcd", 0x0D,
     false, false, 12, "XYcd...."},
    {"overwrite behind the text appends", "ab", 6, false, {End, 'X', Enter}, "abX", 0x0D, false, false, 13,
     "abX....."},
    {"insert: the last cell keeps the cursor, then the field is full", "", 3, true, {'a', 'b', 'c', 'd', Enter},
     "abc", 0x0D, false, true, 12, "abc.."},
    {"overwrite: the last cell is typed over again", "", 3, false, {'a', 'b', 'c', 'd', 'e', Enter}, "abe", 0x0D,
     false, false, 12, "abe.."},
    {"Right stops one cell behind the text", "ab", 4, true, {Home, Right, Right, Right, 'X', Enter}, "abX", 0x0D,
     false, true, 13, "abX..."},
    {"Right stops on the field's last cell", "abcd", 4, false, {Home, Right, Right, Right, Right, Right, 'X', Enter},
     "abcX", 0x0D, false, false, 13, "abcX.."},
    {"End goes behind a shorter text", "ab", 4, true, {Home, End, 'X', Enter}, "abX", 0x0D, false, true, 13,
     "abX..."},
    {"End goes onto the last character of a full field", "abcd", 4, false, {Home, End, 'X', Enter}, "abcX", 0x0D,
     false, false, 13, "abcX.."},
    {"Left stops at the first position", "abc", 8, true, {Home, Left, 'X', Enter}, "Xabc", 0x0D, false, true, 11,
     "Xabc......"},
    {"Backspace at the first position does nothing", "abc", 8, true, {Home, Bs, Enter}, "abc", 0x0D, false, true, 10,
     "abc......."},
    {"Backspace deletes left of the cursor", "abcd", 8, true, {Left, Left, Bs, 'X', Enter}, "aXcd", 0x0D, false, true,
     12, "aXcd......"},
    {"Del behind the end deletes nothing and writes the text again", "abc", 6, true, {Del, Enter}, "abc", 0x0D, false,
     true, 13, "abc ...."},
    {"Del deletes under the cursor", "abc", 6, true, {Home, Del, Enter}, "bc", 0x0D, false, true, 10, "bc ....."},
    {"a text longer than the field: typing behind it is ignored", "abcdefgh", 5, true, {Left, 'X', Enter},
     "abcdefgh", 0x0D, false, true, 17, "abcdefgh.."},
    {"a text longer than the field: overwrite behind the field is ignored", "abcdefgh", 5, false, {Left, 'X', Enter},
     "abcdefgh", 0x0D, false, false, 17, "abcdefgh.."},
    {"a text longer than the field: Home, but it is full for insert", "abcdefgh", 5, true, {Home, 'X', Enter},
     "abcdefgh", 0x0D, false, true, 10, "abcdefgh.."},
    {"a text longer than the field: Home, then overwrite", "abcdefgh", 5, false, {Home, 'X', Enter}, "Xbcdefgh", 0x0D,
     false, false, 11, "Xbcdefgh.."},
    {"a text longer than the field: Backspace brings P back", "abcdefgh", 5, true, {Bs, Bs, Bs, Bs, 'X', Enter},
     "abcdX", 0x0D, false, true, 14, "abcdX   .."},
    {"a text longer than the field: End stays outside the field", "abcdefgh", 5, true, {Home, End, 'X', Enter},
     "abcdefgh", 0x0D, false, true, 17, "abcdefgh.."},
    {"a text longer than the field: the first key replaces it", "abcdefgh", 5, true, {'Z', Enter}, "Z", 0x0D, false,
     true, 11, "Z    fgh.."},
    {"Tab, tilde, 7Fh, 80h and up, control and unknown two-byte keys are ignored", "ab", 6, true,
     {KeyWordTab, KeyWordOf(ScanBackquote, '~'), KeyWordOf(ScanBackspace, 0x7F), 0x0080, 0x00E1, 0x00FF,
      KeyWordOf(ScanA, 0x01), KeyWordCtrlC, KeyWordF1, KeyWordPageUp, KeyWordOf(ScanF11), KeyWordOf(ScanCtrlLeft), 'X',
      Enter},
     "abX", 0x0D, false, true, 13, "abX....."},
    {"20h through 7Dh are text", "", 10, true, {' ', '}', '!', Enter}, " }!", 0x0D, false, true, 13,
     " }!       .."},
    {"Ins toggles within an edit", "abc", 8, true, {End, Ins, Left, 'X', Ins, Home, 'Y', Enter}, "YabX", 0x0D, false,
     true, 11, "YabX......"},
};

class EditLineTest : public testing::Test {
 protected:
  void Start(const ModelConfig& config = ModelConfig()) {
    StartToolkit(config);
    for (int col = 1; col <= 80; col++) {
      uint8_t* cell = ModelAddress(ModelScreenSegment(), (uint16_t)(4 * 160 + (col - 1) * 2));
      cell[0] = '.';
      cell[1] = 0x07;
    }
    CurrentTextAttr = 0x1E;
  }
};

TEST_F(EditLineTest, KeySequences) {
  for (const EditCase& c : EditCases) {
    SCOPED_TRACE(c.name);
    Start();
    InsertMode = c.insert;
    for (uint16_t k : c.keys) ModelPushKey(k);
    uint8_t key = 0;
    String<255> result = EditLine(10, 5, (int16_t)c.maxLen, Str(c.initial), key);
    EXPECT_EQ(Text(result), c.result);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(ExtendedKey, c.extended);
    EXPECT_EQ(InsertMode, c.insertAfter);
    EXPECT_EQ(ModelCursorPlace(), (CursorPlace{c.cursorColumn, 5}));
    EXPECT_EQ(ScreenText(10, 5, (int)c.screen.size()), c.screen);
    // Written in the current text attribute, which stays; nothing else on the row.
    for (size_t i = 0; i < c.screen.size(); i++)
      EXPECT_EQ(ModelAttr(10 + (int)i, 5), c.screen[i] == '.' ? 0x07 : 0x1E) << "column " << 10 + i;
    EXPECT_EQ(ScreenText(1, 5, 9), ".........");
    EXPECT_EQ(CurrentTextAttr, 0x1E);
    EXPECT_EQ(ModelCursorShape(), 0x0607);
    EXPECT_EQ(ModelKeysLeft(), 0u);  // the edit ended on the last key, not before
  }
}

TEST_F(EditLineTest, InsModePersistsAcrossEdits) {
  Start();
  uint8_t key = 0;
  PushKeys({Ins, Home, 'X', Enter});
  EXPECT_EQ(Text(EditLine(10, 5, 8, Str("abc"), key)), "Xbc");
  EXPECT_FALSE(InsertMode);
  PushKeys({Home, 'Y', Enter});
  EXPECT_EQ(Text(EditLine(10, 5, 8, Str("abc"), key)), "Ybc");
  PushKeys({Ins, Home, 'Z', Esc});
  EXPECT_EQ(Text(EditLine(10, 5, 8, Str("abc"), key)), "abc");
  EXPECT_TRUE(InsertMode);
  PushKeys({Home, 'Z', Enter});
  EXPECT_EQ(Text(EditLine(10, 5, 8, Str("abc"), key)), "Zabc");
}

TEST_F(EditLineTest, WorksInTheScreenLibrarysWindowWithTheMonoCursor) {
  Start(Machine(ModelAdapter::Mono));
  SetWindow(5, 3, 60, 20);
  PushKeys({'a', 'b', Left, 'X', Enter});
  uint8_t key = 0;
  EXPECT_EQ(Text(EditLine(10, 5, 6, Str("old"), key)), "aXb");
  EXPECT_EQ(ScreenText(14, 7, 8), "aXb   \x20\x20");
  EXPECT_EQ(ModelCursorPlace(), (CursorPlace{16, 7}));
  EXPECT_EQ(ModelCursorShape(), 0x0C0D);
}

TEST_F(EditLineTest, AFieldOf255Cells) {
  Start();
  PushKeys({'z', End, Enter});
  uint8_t key = 0;
  EXPECT_EQ(Text(EditLine(1, 1, 255, Str(std::string(200, 'a')), key)), "z");
  EXPECT_EQ(ScreenText(1, 1, 3), "z  ");
}

TEST(PromptLine, ColoursDuringAndAfterTheEdit) {
  struct Case {
    const char* name;
    ModelConfig config;
    uint8_t attr;       // the caller's attribute
    uint8_t promptAttr; // during the edit
    uint8_t fieldAttr;
  } cases[] = {
      {"colour", Machine(ModelAdapter::Vga), 0xAC, 0x2F, 0x1F},
      {"colour, black background", Machine(ModelAdapter::Cga), 0x07, 0x0F, 0x1F},
      {"mono", Machine(ModelAdapter::Mono), 0x07, 0x0F, 0x70},
      {"mono, bright", Machine(ModelAdapter::Mono), 0xF0, 0x7F, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartToolkit(c.config);
    FillScreenPattern();
    uint8_t behind = ModelAttr(20, 25);
    CurrentTextAttr = c.attr;
    std::vector<uint8_t> promptDuring, fieldDuring;
    std::string rowDuring;
    uint16_t shapeDuring = 0;
    OnKeyWait wait([&] {
      if (!rowDuring.empty()) return;
      rowDuring = ScreenText(3, 25, 17);
      promptDuring = ScreenAttrs(3, 25, 7);
      fieldDuring = ScreenAttrs(10, 25, 10);
      shapeDuring = ModelCursorShape();
      PushText("ab");
      PushKeys({KeyWordEnter});
    });
    String<255> text = Str("xyz");
    uint8_t key = 0;
    PromptLine(3, 25, 10, Str(" Find: "), text, key);
    EXPECT_EQ(rowDuring, " Find: xyz       ");
    EXPECT_EQ(promptDuring, std::vector<uint8_t>(7, c.promptAttr));
    EXPECT_EQ(fieldDuring, std::vector<uint8_t>(10, c.fieldAttr));
    EXPECT_EQ(shapeDuring, c.config.adapter == ModelAdapter::Mono ? 0x0C0D : 0x0607);
    EXPECT_EQ(Text(text), "ab");
    EXPECT_EQ(key, 0x0D);
    EXPECT_EQ(CurrentTextAttr, c.attr);
    EXPECT_EQ(ScreenText(3, 25, 17), " Find: ab        ");
    EXPECT_EQ(ScreenAttrs(3, 25, 17), std::vector<uint8_t>(17, c.attr));
    EXPECT_EQ(ModelAttr(20, 25), behind);  // the cell behind the field stays
  }
}

TEST(PromptLine, EscGivesBackTheTextInTheCallersColours) {
  StartToolkit();
  CurrentTextAttr = 0x30;
  PushKeys({'q', KeyWordEsc});
  String<255> text = Str("old");
  uint8_t key = 0;
  PromptLine(1, 10, 6, Str("Name:"), text, key);
  EXPECT_EQ(Text(text), "old");
  EXPECT_EQ(key, 0x1B);
  EXPECT_EQ(ScreenText(1, 10, 11), "Name:old   ");
  EXPECT_EQ(ScreenAttrs(1, 10, 11), std::vector<uint8_t>(11, 0x30));
}

TEST(ProbeEgaVgaForSnowFlag, AllThreeProbesAlwaysMade) {
  struct Case {
    const char* name;
    ModelConfig config;
    int mode;
    int answers1C00, answers1232, answersEgaInfo;
    bool mono;
    uint8_t snow;
  } cases[] = {
      {"CGA", Machine(ModelAdapter::Cga), -1, -1, -1, -1, false, 1},
      {"CGA in mode 2", Machine(ModelAdapter::Cga), 2, -1, -1, -1, false, 1},
      {"CGA, 1C00h answers", Machine(ModelAdapter::Cga), -1, 1, 0, 0, false, 0},
      {"CGA, 1200h/32h answers", Machine(ModelAdapter::Cga), -1, 0, 1, 0, false, 0},
      {"CGA, EGA information answers", Machine(ModelAdapter::Cga), -1, 0, 0, 1, false, 0},
      {"EGA", Machine(ModelAdapter::Ega), -1, -1, -1, -1, false, 0},
      {"VGA", Machine(ModelAdapter::Vga), -1, -1, -1, -1, false, 0},
      {"monochrome adapter", Machine(ModelAdapter::Mono), -1, -1, -1, -1, true, 0},
      {"CGA in mode 7", Machine(ModelAdapter::Cga), 7, -1, -1, -1, true, 0},
      {"VGA mono display", Machine(ModelAdapter::Vga, true), -1, -1, -1, -1, true, 0},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.config.startMode = c.mode;
    c.config.answers1C00 = c.answers1C00;
    c.config.answers1232 = c.answers1232;
    c.config.answersEgaInfo = c.answersEgaInfo;
    StartToolkit(c.config);
    DriverSnowCheck = 7;
    IsMonoMode = !c.mono;
    ModelClearCalls();
    InitKeyInput();
    EXPECT_EQ(IsMonoMode, c.mono);
    EXPECT_EQ(DriverSnowCheck, c.snow);
    std::vector<std::string> probes;
    for (const ModelCall& call : ModelCalls()) {
      if (call.intNo != 0x10) continue;
      if (call.ax == 0x1C00 && call.cx == 0x0007) probes.push_back("1C00");
      else if (call.ax == 0x1200 && Lo(call.bx) == 0x32) probes.push_back("1200/32");
      else if (Hi(call.ax) == 0x12 && Lo(call.bx) == 0x10 && call.cx == 0xFFFF) probes.push_back("12/10");
      else if (Hi(call.ax) == 0x0F) probes.push_back("0F");
      else probes.push_back("other");
    }
    EXPECT_EQ(probes, (std::vector<std::string>{"0F", "1C00", "1200/32", "12/10"}));
  }
}

}  // namespace
