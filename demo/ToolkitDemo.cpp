// The toolkit's demo: shows what the display detection found, frames in
// every style, the colours with blinking or bright backgrounds, a pop-up
// window, and the line editor in a prompt field.
#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/BlinkSwitch.h"
#include "toolkit/FillStrings.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"

namespace {

uint8_t Adapter;
String<255> Edited;
uint8_t EditKey;
uint8_t LastKey;
bool LastExtended;

const char* const KindNames[9] = {"NoDisplay",       "MonoDisplay",       "CgaDisplay",
                                  "McgaMonoDisplay", "McgaColourDisplay", "EgaMonoDisplay",
                                  "EgaColourDisplay", "VgaMonoDisplay",   "VgaColourDisplay"};

// A short text builder for the status lines.
struct Line {
  String<80> s;
  Line() { s.Clear(); }
  Line& Add(const char* t) {
    while (*t) s.Append(*t++);
    return *this;
  }
  Line& Add(StrArg t) {
    s.Append(t);
    return *this;
  }
  Line& Hex(uint16_t v, uint8_t digits) {
    for (int8_t i = (int8_t)(digits - 1); i >= 0; i--) s.Append("0123456789ABCDEF"[(v >> (4 * i)) & 15]);
    return *this;
  }
  Line& Dec(uint16_t v) {
    char d[5];
    uint8_t n = 0;
    do {
      d[n++] = (char)('0' + v % 10);
      v /= 10;
    } while (v);
    while (n) s.Append(d[--n]);
    return *this;
  }
};

uint8_t Rows() { return WindowBottom; }

void DrawScreen() {
  FillRectChar(1, 1, 80, Rows(), 7, 0, ' ');
  BlankRect(1, 1, 80, 1, 15, 1);
  WriteInColours(2, 1, 15, 1, Line().Add("Vexlo toolkit demo").s);
  DisplayKind kind = DetectDisplayKind();
  Line right;
  right.Add("Display ").Add(KindNames[kind]);
  WriteInColours((uint8_t)(80 - right.s.Length()), 1, 14, 1, right.s);
  Line status;
  status.Add("Mode ").Dec(CurrentVideoMode()).Add("  Rows ").Dec(Rows()).Add("  Segment ").Hex(ScreenSegment, 4);
  status.Add("  Retrace ").Dec(WaitForRetrace).Add("  Snow ").Dec(DriverSnowCheck);
  status.Add("  Colour ").Dec(IsColourDisplay()).Add("  EGA/VGA ").Dec(HasEgaVga());
  WriteInColours(2, 2, 7, 0, status.s);
  const int16_t styles[6] = {BlankFrame, SingleFrame, DoubleFrame, DoubleSidesFrame, DoubleTopFrame, 177};
  for (uint8_t i = 0; i < 6; i++) {
    int16_t x = (int16_t)(2 + 13 * i);
    DrawFrame(x, 4, (int16_t)(x + 11), 8, 15, 1, styles[i]);
    BlankRect((int16_t)(x + 1), 5, (int16_t)(x + 10), 7, 15, 1);
    CentreInColours((uint8_t)(x + 1), (uint8_t)(x + 10), 6, 14, 1, Line().Add("Style ").Dec((uint16_t)styles[i]).s);
  }
  WriteInColours(2, 10, 7, 0, Line().Add("Backgrounds:").s);
  for (uint8_t b = 0; b < 16; b++) {
    uint8_t c[2] = {1, (uint8_t)"0123456789ABCDEF"[b]};
    WriteAt((uint8_t)(15 + 2 * b), 10, MakeAttr(b < 8 ? 15 : 0, b), c);
    WriteAt((uint8_t)(16 + 2 * b), 10, MakeAttr(b < 8 ? 15 : 0, b), " "_s);
  }
  BlankRect(1, Rows(), 80, Rows(), 0, 7);
  WriteInColours(2, Rows(), 0, 7, Line().Add("W window  E edit  B bright  K blink  R rows  Q quit").s);
}

// The two status rows: the last key and the last edit. Only they change
// after a key, so a closed window shows what it put back.
void DrawStatus() {
  BlankRect(1, 12, 80, 12, 7, 0);
  BlankRect(1, 14, 80, 14, 7, 0);
  WriteInColours(2, 12, 7, 0, Line().Add("Last key ").Hex(LastKey, 2).Add(LastExtended ? " extended" : " plain").s);
  WriteInColours(2, 14, 7, 0, Line().Add("Edited: [").Add(Edited).Add("] key ").Hex(EditKey, 2).s);
}

void PopUp() {
  OpenWindow(20, 8, 60, 16, 15, 1, DoubleFrame);
  CentreInColours(22, 58, 11, 15, 1, Line().Add("A pop-up window").s);
  CentreInColours(22, 58, 13, 14, 1, Line().Add("Press any key").s);
  GetKey();
  CloseWindow();
}

void Edit() {
  OpenWindow(10, 16, 70, 20, 15, 1, SingleFrame);
  uint8_t saved = CurrentTextAttr;
  CurrentTextAttr = 0x1F;
  PromptLine(13, 18, 20, Line().Add("Name: ").s, Edited, EditKey);
  CurrentTextAttr = saved;
  CursorOff();
  CloseWindow();
}

void CycleRows() {
  if (Adapter != EgaVgaAdapter) return;
  TextMode(Rows() == 25 ? (uint16_t)(3 | Font8x8) : (uint16_t)3);
  CursorOff();
  BrightBackgroundOn(Adapter);
}

}  // namespace

void ProgramMain() {
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
  Adapter = !IsColourDisplay() ? MonoAdapter : HasEgaVga() ? EgaVgaAdapter : CgaAdapter;
  Edited.Assign("Vexlo"_s);
  EditKey = 0;
  BrightBackgroundOn(Adapter);
  CursorOff();
  DrawScreen();
  DrawStatus();
  for (;;) {
    uint8_t key = GetKey();
    LastKey = key;
    LastExtended = ExtendedKey;
    uint8_t upper = ExtendedKey ? key : Upcase(key);
    if (ExtendedKey) {
      DrawStatus();
      continue;
    }
    if (upper == 'W') PopUp();
    if (upper == 'E') Edit();
    if (upper == 'B') BrightBackgroundOn(Adapter);
    if (upper == 'K') BlinkOn(Adapter);
    if (upper == 'R') CycleRows();
    if (upper == 'Q') break;
    if (upper == 'R') DrawScreen();
    DrawStatus();
  }
  BlinkOn(Adapter);
  CursorOn();
  CurrentTextAttr = StartTextAttr;
  ClrScr();
}
