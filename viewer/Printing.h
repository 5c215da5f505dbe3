// Printing: key P prints a range of the manuscript on the printer on LPT1,
// a Hewlett Packard laser printer (PCL) or an Epson dot-matrix printer
// (ESC/P), in numbered pages of a chosen length with a pause after each
// page on request and plain line-drawing characters on request.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

enum PrinterKind : uint8_t { EpsonPrinter = 0, HpLaserPrinter = 1 };

// The entries of PrinterCodes.
enum : uint8_t {
  BoldOnCode = 0,
  BoldOffCode,
  ItalicOnCode,
  ItalicOffCode,
  UnderlineOnCode,
  UnderlineOffCode,
  PageLengthCode,
  PrinterCodeCount,
};

extern bool PrinterIsHp;                          // the kind asked at this print
extern String<7> PrinterCodes[PrinterCodeCount];  // filled for that kind
extern int16_t PageLength;                        // lines of a printed page, 13..199
extern uint16_t PageNumber;                       // the page being printed
extern bool PrintAltChars;                        // line-drawing characters as - | +
extern bool ContinueNextPage;                     // last answer to the pause question

// Key P.
void PrintText();
// The BIOS status of LPT1 says that it can print.
bool PrinterReady();
// PrinterCodes for PrinterIsHp, and the page length preset of 66.
void SetPrinterCodes();
void PrintPageHeader();
void ShowPrintingStatus();
void PrintCode(StrArg code);
