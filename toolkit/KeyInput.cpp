// KeyInput: key reading, capitals, the line editor and the prompt field.
#include "toolkit/KeyInput.h"

#include "machine/machine.h"
#include "runtime/screen.h"
#include "toolkit/FillStrings.h"
#include "toolkit/VideoOutput.h"

bool ExtendedKey;
bool InsertMode = true;
bool IsMonoMode;

namespace {

bool Editable(uint8_t c) { return c >= 0x20 && c <= 0x7D; }

void Blanks(int16_t n) {
  if (n > 0) WriteText(CharString(' ', (uint8_t)n));
}

// The state of the running edit.
struct EditState {
  String<255> text;
  int16_t p;       // edit position, 1-based
  uint8_t start;   // the field's first column
  uint8_t row;
  int16_t maxLen;
};
EditState Edit;

void PlaceCursor() { GotoXY((uint8_t)(Edit.start + Edit.p - 1), Edit.row); }

}  // namespace

void EditInsertChar(uint8_t c) {
  if (Edit.text.Length() >= Edit.maxLen) return;
  Edit.text.Insert((uint8_t)Edit.p, (char)c);
  GotoAndWrite(Edit.start, Edit.row, Edit.text);
  if (Edit.p != Edit.maxLen) Edit.p++;
  PlaceCursor();
}

void EditDeleteChar() {
  uint8_t column = WhereX();
  if (Edit.p <= Edit.text.Length()) Edit.text.Delete((uint8_t)Edit.p, 1);
  GotoAndWrite(Edit.start, Edit.row, Edit.text);
  WriteChar(' ');
  GotoXY(column, Edit.row);
}

uint8_t GetKey() {
  do {
    Regs r = NewRegs();
    Interrupt(0x28, r);
  } while (!KeyPressed());
  char c = ReadKey();
  ExtendedKey = c == 0;
  if (ExtendedKey) c = ReadKey();
  return (uint8_t)c;
}

void GotoAndWrite(uint8_t column, uint8_t row, StrArg text) {
  GotoXY(column, row);
  WriteText(text);
}

void ShowEditCursor() { Video(0x0100, 0, IsMonoMode ? 0x0C0D : 0x0607); }

String<255> UpcaseString(StrArg text) {
  String<255> s;
  s.Assign(text);
  for (uint16_t i = 0; i < s.Length(); i++)
    s.text[i] = (char)Upcase(s.text[i]);
  return s;
}

String<255> EditLine(uint8_t column, uint8_t row, int16_t maxLen, StrArg initial, uint8_t& key) {
  Edit.text.Assign(initial);
  Edit.start = column;
  Edit.row = row;
  Edit.maxLen = maxLen;
  GotoAndWrite(column, row, Edit.text);
  ShowEditCursor();
  Edit.p = (int16_t)(Edit.text.Length() + 1);
  bool firstKey = true;
  for (;;) {
    key = GetKey();
    bool plain = !ExtendedKey;
    if (firstKey && plain && Editable(key)) {
      Edit.text.Clear();
      Edit.p = 1;
      GotoXY(column, row);
      Blanks(maxLen);
      GotoXY(column, row);
    }
    firstKey = false;
    if (plain && Editable(key)) {
      if (Edit.p > maxLen) continue;
      if (InsertMode) {
        EditInsertChar(key);
      } else {
        Edit.text.Delete((uint8_t)Edit.p, 1);
        Edit.text.Insert((uint8_t)Edit.p, (char)key);
        WriteChar((char)key);
        if (Edit.p != maxLen) Edit.p++;
        PlaceCursor();
      }
    } else if (plain) {
      if (key == KeyBackspace && Edit.p > 1) {
        Edit.p--;
        EditDeleteChar();
        PlaceCursor();
      } else if (key == KeyEsc) {
        Edit.text.Assign(initial);
        GotoAndWrite(column, row, Edit.text);
        Blanks((int16_t)(maxLen - Edit.text.Length()));
      }
      if (key == KeyEnter || key == KeyEsc) break;
    } else {
      int16_t length = Edit.text.Length();
      switch (key) {
        case ScanDel: EditDeleteChar(); break;
        case ScanIns: InsertMode = !InsertMode; break;
        case ScanLeft:
          if (Edit.p != 1) Edit.p--;
          break;
        case ScanRight:
          if (Edit.p < maxLen && Edit.p < length + 1) Edit.p++;
          break;
        case ScanHome: Edit.p = 1; break;
        case ScanEnd: Edit.p = (int16_t)(length < maxLen ? length + 1 : length); break;
        default: break;
      }
      if (key == ScanLeft || key == ScanRight || key == ScanHome || key == ScanEnd) PlaceCursor();
      if (key == ScanUp || key == ScanDown) break;
    }
  }
  return Edit.text;
}

void PromptLine(uint8_t column, uint8_t row, uint8_t width, StrArg prompt, String<255>& text, uint8_t& key) {
  GotoXY(column, row);
  uint8_t saved = CurrentTextAttr;
  CurrentTextAttr = (uint8_t)((saved & 0x70) | 0x0F);
  WriteText(prompt);
  CurrentTextAttr = IsMonoMode ? 0x70 : 0x1F;
  Blanks(width);
  text = EditLine((uint8_t)(column + prompt[0]), row, width, text, key);
  CurrentTextAttr = saved;
  GotoAndWrite(column, row, prompt);
  WriteText(text);
  Blanks((int16_t)(width - text.Length()));
}

void DetectInputDisplay() {
  IsMonoMode = CurrentVideoMode() == 7;
  ProbeEgaVgaForSnowFlag();
}

void ProbeEgaVgaForSnowFlag() {
  bool answered = Lo(Video(0x1C00, 0, 0x0007).ax) == 0x1C;
  answered |= Lo(Video(0x1200, 0x0032, 0).ax) == 0x12;
  answered |= Video(0x1200, 0x0010, 0xFFFF).cx != 0xFFFF;
  DriverSnowCheck = !IsMonoMode && !answered;
}

void InitKeyInput() { DetectInputDisplay(); }
