// Colours: the scheme table and the choice of the scheme.
#include "viewer/Colours.h"

#include "runtime/numconv.h"
#include "runtime/params.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Bars.h"
#include "viewer/Manuscript.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

uint8_t BoldAttr;
uint8_t ItalicAttr;
uint8_t UnderlineAttr;
uint8_t BarAttr;
uint8_t MessageAttr;
uint8_t HitAttr;
uint8_t MarkAttr = 0x70;
uint16_t ValCode;

namespace {

enum : uint8_t { MonoScheme0Accent = 0x0E, ArgumentDigits = 6 };

// Normal, bold, italic, underline, bar. Scheme 1 is the descriptor's own.
const uint8_t SchemeTable[LastColourScheme + 1][5] = {
    {0x07, 0x0E, 0x0A, 0x0F, 0x70}, {0, 0, 0, 0, 0},                {0x07, 0x0C, 0x0E, 0x0A, 0x40},
    {0x07, 0x0E, 0x0F, 0x03, 0x80}, {0x07, 0x0F, 0x0E, 0x03, 0x1E}, {0x0F, 0x0E, 0x0B, 0x0A, 0x4F},
    {0x02, 0x03, 0x0E, 0x0F, 0x80}, {0x0E, 0x0F, 0x0A, 0x0B, 0x1F}, {0x03, 0x0F, 0x0E, 0x04, 0x90},
    {0x03, 0x0F, 0x02, 0x04, 0x30}, {0x1F, 0x1E, 0x1A, 0x1C, 0x90}, {0x1F, 0x1E, 0x1A, 0x13, 0x70},
    {0x1F, 0x1E, 0x1A, 0x1B, 0x30}, {0x1E, 0x1F, 0x1B, 0x17, 0x70}, {0x1A, 0x1F, 0x1E, 0x1B, 0x90},
    {0x9F, 0x9E, 0x9A, 0x9B, 0x70}, {0x5E, 0x5F, 0x5A, 0x5B, 0x40}, {0x8F, 0x8E, 0x8A, 0x8B, 0x70},
    {0xF0, 0xF1, 0xF4, 0xF2, 0x70},
};

}  // namespace

uint8_t SchemeNumber() { return DescByte(DescSchemeNumber); }
void SetSchemeNumber(uint8_t scheme) { PokeB(DescPtr + DescSchemeNumber, scheme); }

void SetColourScheme(uint8_t scheme) {
  if (scheme > LastColourScheme) scheme = LastColourScheme;
  if (scheme == CustomColourScheme) {
    // The descriptor keeps them in the order bar, normal, bold, italic, underline.
    BarAttr = DescByte(DescCustomScheme);
    NormalAttr = DescByte(DescCustomScheme + 1);
    BoldAttr = DescByte(DescCustomScheme + 2);
    ItalicAttr = DescByte(DescCustomScheme + 3);
    UnderlineAttr = DescByte(DescCustomScheme + 4);
    return;
  }
  const uint8_t* s = SchemeTable[scheme];
  NormalAttr = s[0];
  BoldAttr = s[1];
  ItalicAttr = s[2];
  UnderlineAttr = s[3];
  BarAttr = s[4];
  if (scheme == 0 && !IsColourDisplay()) ItalicAttr = UnderlineAttr = MonoScheme0Accent;
}

uint8_t HighNibble(uint8_t attribute) { return (uint8_t)(attribute >> 4); }

void SetMessageAttr() {
  uint8_t scheme = SchemeNumber();
  MessageAttr = MakeAttr(15, scheme == 4 || scheme == 7 ? 0 : 1);
}

void ChooseColourScheme() {
  SetColourScheme(IsColourDisplay() ? SchemeNumber() : 0);
  if (ParamCount() != 1) return;
  String<127> argument = ParamStr(1);
  argument.Truncate(ArgumentDigits);
  int32_t number;
  uint8_t errorPos;
  Val(argument, number, errorPos);
  ValCode = errorPos;
  if (ValCode > 0 || number < 0 || number > LastColourScheme) {
    // A bad argument ends the program here, before anything is drawn;
    // the screen stays as the start-up has set it.
    WriteLine();
    WriteText("Valid colours 0.."_s);
    WriteText(IntToStr(LastColourScheme));
    WriteLine();
    Halt(0);
  }
  SetColourScheme((uint8_t)number);
}

void NextColourScheme() {
  if (!IsColourDisplay()) return;
  uint8_t scheme = SchemeNumber();
  SetSchemeNumber(scheme >= LastColourScheme ? 0 : (uint8_t)(scheme + 1));
  SetColourScheme(SchemeNumber());
  SetMessageAttr();
  DrawBars();
  DrawPage();
}
