// KeyInput: every key of the program, capitals, and the one-line editor
// with the prompt field around it, on which every text question rests.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

// Key codes of GetKey that the toolkit and the viewer act on: one-byte
// keys, and the scan codes of two-byte keys (with ExtendedKey set).
enum : uint8_t {
  KeyBackspace = 0x08,
  KeyTab = 0x09,
  KeyEnter = 0x0D,
  KeyEsc = 0x1B,
};

// The scan codes of the PC keyboard (US layout), the high byte of the key
// word that INT 16h functions 00h and 01h deliver. The keys of the main
// block carry their character beside the scan code; the cursor and function
// keys, and Alt with a letter or digit, carry a zero character (two-byte
// keys). Alt+letter has the letter key's scan code.
enum : uint8_t {
  ScanEsc = 0x01,
  Scan1 = 0x02, Scan2, Scan3, Scan4, Scan5, Scan6, Scan7, Scan8, Scan9, Scan0,
  ScanMinus = 0x0C, ScanEquals, ScanBackspace, ScanTab,
  ScanQ = 0x10, ScanW, ScanE, ScanR, ScanT, ScanY, ScanU, ScanI, ScanO, ScanP,
  ScanLeftBracket = 0x1A, ScanRightBracket, ScanEnter,
  ScanA = 0x1E, ScanS, ScanD, ScanF, ScanG, ScanH, ScanJ, ScanK, ScanL,
  ScanSemicolon = 0x27, ScanQuote, ScanBackquote,
  ScanBackslash = 0x2B,
  ScanZ = 0x2C, ScanX, ScanC, ScanV, ScanB, ScanN, ScanM,
  ScanComma = 0x33, ScanPeriod, ScanSlash,
  ScanPadStar = 0x37,
  ScanSpace = 0x39,
  ScanF1 = 0x3B, ScanF2, ScanF3, ScanF4, ScanF5, ScanF6, ScanF7, ScanF8, ScanF9, ScanF10,
  ScanHome = 0x47, ScanUp, ScanPgUp, ScanPadMinus, ScanLeft,
  ScanRight = 0x4D, ScanPadPlus, ScanEnd, ScanDown, ScanPgDn, ScanIns, ScanDel,
  ScanShiftF1 = 0x54, ScanShiftF2, ScanShiftF3, ScanShiftF4, ScanShiftF5, ScanShiftF6, ScanShiftF7,
  ScanShiftF8, ScanShiftF9, ScanShiftF10,
  ScanCtrlF1 = 0x5E, ScanCtrlF2, ScanCtrlF3, ScanCtrlF4, ScanCtrlF5, ScanCtrlF6, ScanCtrlF7, ScanCtrlF8,
  ScanCtrlF9, ScanCtrlF10,
  ScanAltF1 = 0x68, ScanAltF2, ScanAltF3, ScanAltF4, ScanAltF5, ScanAltF6, ScanAltF7, ScanAltF8,
  ScanAltF9, ScanAltF10,
  ScanCtrlPrtSc = 0x72, ScanCtrlLeft, ScanCtrlRight, ScanCtrlEnd, ScanCtrlPgDn, ScanCtrlHome,
  ScanAlt1 = 0x78, ScanAlt2, ScanAlt3, ScanAlt4, ScanAlt5, ScanAlt6, ScanAlt7, ScanAlt8, ScanAlt9,
  ScanAlt0, ScanAltMinus, ScanAltEquals,
  ScanCtrlPgUp = 0x84,
  ScanF11 = 0x85, ScanF12,  // delivered only by functions 10h and 11h
};

// The key word of a scan code and a character.
inline constexpr uint16_t KeyWordOf(uint8_t scan, uint8_t ch = 0) { return (uint16_t)(scan << 8 | ch); }

// The scan codes of the printable characters 20h..7Eh, for the host programs
// that turn characters into key words.
inline constexpr uint8_t CharScan[95] = {
    ScanSpace, Scan1, ScanQuote, Scan3, Scan4, Scan5, Scan7, ScanQuote,                    //  !"#$%&'
    Scan9, Scan0, Scan8, ScanEquals, ScanComma, ScanMinus, ScanPeriod, ScanSlash,        // ()*+,-./
    Scan0, Scan1, Scan2, Scan3, Scan4, Scan5, Scan6, Scan7,                              // 01234567
    Scan8, Scan9, ScanSemicolon, ScanSemicolon, ScanComma, ScanEquals, ScanPeriod, ScanSlash,  // 89:;<=>?
    Scan2, ScanA, ScanB, ScanC, ScanD, ScanE, ScanF, ScanG,                              // @ABCDEFG
    ScanH, ScanI, ScanJ, ScanK, ScanL, ScanM, ScanN, ScanO,                              // HIJKLMNO
    ScanP, ScanQ, ScanR, ScanS, ScanT, ScanU, ScanV, ScanW,                              // PQRSTUVW
    ScanX, ScanY, ScanZ, ScanLeftBracket, ScanBackslash, ScanRightBracket, Scan6, ScanMinus,  // XYZ[\]^_
    ScanBackquote, ScanA, ScanB, ScanC, ScanD, ScanE, ScanF, ScanG,                      // `abcdefg
    ScanH, ScanI, ScanJ, ScanK, ScanL, ScanM, ScanN, ScanO,                              // hijklmno
    ScanP, ScanQ, ScanR, ScanS, ScanT, ScanU, ScanV, ScanW,                              // pqrstuvw
    ScanX, ScanY, ScanZ, ScanLeftBracket, ScanBackslash, ScanRightBracket, ScanBackquote,  // xyz{|}~
};

extern bool ExtendedKey;   // the last key of GetKey was a two-byte key
extern bool InsertMode;    // the editor inserts (else it overwrites)
extern bool IsMonoMode;    // the display runs in video mode 7

void InitKeyInput();
void DetectInputDisplay();
void ProbeEgaVgaForSnowFlag();

// Waits for a key: its character, or for a two-byte key its scan code
// with ExtendedKey set.
uint8_t GetKey();
void GotoAndWrite(uint8_t column, uint8_t row, StrArg text);
void ShowEditCursor();
String<255> UpcaseString(StrArg text);
String<255> EditLine(uint8_t column, uint8_t row, int16_t maxLen, StrArg initial, uint8_t& key);
void PromptLine(uint8_t column, uint8_t row, uint8_t width, StrArg prompt, String<255>& text, uint8_t& key);
