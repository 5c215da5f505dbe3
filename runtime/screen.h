// The screen library of the run time: text mode, a window on the screen,
// the cursor, text output at the cursor in the current text attribute,
// clearing, line insert and delete through the BIOS scroll, the delay and
// the keyboard. It starts from the live screen: the attribute under the
// cursor, the whole screen as the BIOS reports it.
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

// The text mode flag that selects the 8x8 font: 43 rows on an EGA, 50 on a VGA.
enum : uint16_t { Font8x8 = 0x0100 };

extern uint8_t CurrentTextAttr;   // attribute of the text output
extern uint8_t DriverSnowCheck;   // text output waits for the display retrace
extern uint16_t LastMode;         // text mode, with Font8x8 when in 43/50 rows
extern uint8_t StartTextAttr;     // the attribute found at start-up
// The window, 1-based screen coordinates, inclusive.
extern uint8_t WindowLeft, WindowTop, WindowRight, WindowBottom;

// A video BIOS call (INT 10h) with AX, BX and CX; the registers it returns.
Regs Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0);

void ScreenInit();
// Takes the mode, the columns and the rows from the BIOS again, as a child
// program may have changed them; the window becomes the whole screen.
void ScreenRetakeMode();
void TextMode(uint16_t mode);
void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

// Cursor within the window (1-based); a position outside it is ignored.
void GotoXY(uint8_t x, uint8_t y);
uint8_t WhereX();
uint8_t WhereY();

void ClrScr();
void ClrEol();
void InsLine();
void DelLine();

// Output at the cursor, interpreting 07h (beep), 08h (back), 0Dh and 0Ah
// (line ends, scrolling the window) as a DOS console does.
void WriteChar(char c);
void WriteText(StrArg s);
void WriteLine();  // CR LF

void Delay(uint16_t ms);
bool KeyPressed();
// A key: its character, or 0 followed on the next call by the scan code.
char ReadKey();

// The retrace wait of a colour display without EGA/VGA BIOS: returns at
// the start of a vertical or a new horizontal retrace. Interrupts are the
// caller's to disable around it and the access that follows.
void AwaitRetrace();

// Gives the screen back as the run time's stops leave it: whole window,
// the start-up attribute, cleared, cursor shown.
void ScreenGiveBack();
