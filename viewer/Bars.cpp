// Bars: title bar, key bar, position field and the bottom-row dialogs.
//
// The dialogs write from column 1 of the bottom row in MessageAttr over
// the key bar without blanking it first, and end with DrawBars, which
// rebuilds both bars from the descriptor and the attributes in force.
#include "viewer/Bars.h"

#include "runtime/screen.h"
#include "toolkit/FillStrings.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Colours.h"
#include "viewer/Descriptor.h"
#include "viewer/InfoHelp.h"
#include "viewer/Manuscript.h"
#include "viewer/Sections.h"
#include "viewer/ViewerState.h"

uint8_t DialogResult;
uint8_t LastChoice;

namespace {

enum : uint8_t {
  PositionColumn = 4,  // the position field: columns 4..13 of the key bar
  PromptWidth = 37,
  SectionMark = 0x15,  // the section sign before the section title
};

// The key bar, exactly 80 characters: the position field goes into
// columns 4..13, the arrows stand in columns 15 and 17.
StrArg KeyBarText() {
  return " L:           \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit "_s;
}

String<ManuscriptTitleLength> ManuscriptTitle() {
  String<ManuscriptTitleLength> title;
  FetchDescString(DescManuscriptTitle, title, ManuscriptTitleLength);
  return title;
}

// Row 1 as DrawBars draws it: the manuscript title, blanks, the key part
// ending in column 80.
String<80> TitleBar() {
  StrArg keys;
  if (DescByte(DescSectionTitleCount) == 0)
    keys = " <H>elp, <I>nfo "_s;
  else if (HelpFileFound)
    keys = " F1, <M>enu, <I>nfo "_s;
  else
    keys = "<M>enu, <I>nfo "_s;
  String<80> bar;
  bar.Assign(ManuscriptTitle());
  bar.Append(CharString(' ', (uint8_t)(80 - keys[0] - bar.Length())));
  bar.Append(keys);
  return bar;
}

}  // namespace

void WriteAtCursor(StrArg text) {
  uint8_t x = CursorColumn();
  uint8_t y = CursorRow();
  WriteAt(x, y, CurrentTextAttr, text);
  MoveCursor((uint8_t)(x + text[0]), y);
}

void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t attribute, StrArg text) {
  int16_t width = (int16_t)(right - left + 1);
  uint8_t column = left;
  if (text[0] < width) column = (uint8_t)(left + (width - text[0]) / 2);
  WriteAt(column, row, attribute, text);
}

void ClearBottomRow() { WriteAt(1, ScreenRows, NormalAttr, CharString(' ', 80)); }

void DrawBars() {
  WriteAt(1, 1, BarAttr, TitleBar());
  WriteCentred(1, 80, ScreenRows, BarAttr, KeyBarText());
  ShowPosition();
}

void ShowPosition() {
  uint16_t last = (uint16_t)(ScrollTop + ScreenRows - 2);
  if (last > TotalLines) last = TotalLines;
  // Last / TotalLines x 100, rounded to the nearest whole number with
  // halves upwards. A volume without lines is all in view: 100.
  uint16_t percent = 100;
  if (TotalLines > 0) percent = (uint16_t)(((uint32_t)last * 200 + TotalLines) / ((uint32_t)TotalLines * 2));
  String<80> field;
  field.Assign(NumStr(last, 5));
  field.Append(NumStr(percent, 4));
  field.Append('%');
  WriteAt(PositionColumn, ScreenRows, BarAttr, field);

  uint8_t titles = DescByte(DescSectionTitleCount);
  if (titles == 0) return;
  uint8_t left = (uint8_t)(ManuscriptTitle().Length() + 3);
  uint8_t right = HelpFileFound ? 60 : 65;
  // The section of the first visible line; lines before the first start
  // count to section 1.
  uint16_t index = titles;
  for (uint16_t h = 1; h < titles; h++)
    if (DescWord(SectionStartAt((uint16_t)(h + 1))) > CurLine) {
      index = h;
      break;
    }
  ShowSectionTitle(index, left, right);
}

void ShowSectionTitle(uint16_t index, uint8_t left, uint8_t right) {
  String<SectionTitleLength> title;
  FetchDescString(SectionTitleAt(index), title, SectionTitleLength);
  TrimTrailingBlanks(NearToFar(&title.len));
  uint8_t titleEnd = ManuscriptTitle().Length();
  // A long section title moves one column towards the manuscript title.
  if (title.Length() + left >= right - 1 && titleEnd >= 10) left--;
  // Everything behind the manuscript title is drawn afresh first: an
  // earlier title may have reached either side of this one, a long one
  // over the key part too, which is not cut at Right.
  String<80> bar = TitleBar();
  bar.Delete(1, titleEnd);
  WriteAt((uint8_t)(titleEnd + 1), 1, BarAttr, bar);
  String<80> text;
  text.Clear();
  text.Append((char)SectionMark);
  text.Append('-');
  text.Append(title);
  WriteCentred(left, right, 1, BarAttr, text);
}

void ShowMessageAndWait(StrArg message) {
  String<80> msg;
  msg.Assign(message);
  String<255> text;
  text.Assign("  "_s);
  text.Append(msg);
  text.Append(".  Press any key.  "_s);
  text.Truncate(80);
  WriteAt(1, ScreenRows, MessageAttr, text);
  GetKey();
  DrawBars();
}

String<255> AskLine(StrArg prompt, StrArg preset) {
  CurrentTextAttr = MessageAttr;
  String<255> label;
  label.Assign(" "_s);
  label.Append(prompt);
  String<255> text;
  text.Assign(preset);
  PromptLine(1, ScreenRows, PromptWidth, label, text, DialogResult);
  CursorOff();
  MoveCursor(1, 1);
  SetNormalTextAttr();
  DrawBars();
  return text;
}

uint8_t AskLetter(uint8_t attribute, StrArg prompt, StrArg answer, const char* keys, bool scanCodesToo) {
  MoveCursor(1, ScreenRows);
  CurrentTextAttr = attribute;
  WriteAtCursor(prompt);
  uint8_t column = CursorColumn();
  WriteAtCursor(answer);
  MoveCursor(column, CursorRow());
  CursorOn();
  for (;;) {
    uint8_t key = Upcase(GetKey());
    if (ExtendedKey && !scanCodesToo) continue;
    for (const char* k = keys; *k; k++)
      if ((uint8_t)*k == key) return key;
  }
}

void AskYesNo(StrArg prompt, bool& answer) {
  String<255> question;
  question.Assign(" "_s);
  question.Append(prompt);
  question.Append(" ? (Y/N) "_s);
  LastChoice = AskLetter(MessageAttr, question, answer ? "Y "_s : "N "_s, "\rNY");
  if (LastChoice != KeyEnter) answer = LastChoice == 'Y';
  CursorOff();
  SetNormalTextAttr();
  DrawBars();
}

String<255> NumStr(uint16_t number, int16_t width) {
  char digits[5];
  uint8_t n = 0;
  do {
    digits[n++] = (char)('0' + number % 10);
    number /= 10;
  } while (number > 0);
  String<255> s;
  s.Clear();
  for (int16_t i = n; i < width && s.Length() < 255; i++) s.Append(' ');
  while (n > 0) s.Append(digits[--n]);
  return s;
}

void SetNormalTextAttr() { CurrentTextAttr = NormalAttr; }
