// Colours: the 19 colour schemes of the page and the bars, the scheme the
// start-up chooses (from the descriptor or the command line), Alt+C, and
// the attributes of the dialog row, the search hit and the marked lines.
#pragma once

#include <stdint.h>

enum : uint8_t { LastColourScheme = 18, CustomColourScheme = 1 };

// The five attributes of the scheme on show (NormalAttr: ViewerState.h).
extern uint8_t BoldAttr;
extern uint8_t ItalicAttr;
extern uint8_t UnderlineAttr;
extern uint8_t BarAttr;
// Set at start-up (MessageAttr again by Alt+C).
extern uint8_t MessageAttr;
extern uint8_t HitAttr;
extern uint8_t MarkAttr;
// Error position of the last conversion of the command-line argument.
extern uint16_t ValCode;

// The descriptor's SchemeNumber: the current scheme number in memory.
uint8_t SchemeNumber();
void SetSchemeNumber(uint8_t scheme);

// The five attributes of Scheme (above 18 as 18); only scheme 0 differs
// on a monochrome display. Nothing is redrawn.
void SetColourScheme(uint8_t scheme);
uint8_t HighNibble(uint8_t attribute);
// White on black for schemes 4 and 7, else white on blue, by SchemeNumber.
void SetMessageAttr();
// The scheme of the descriptor, or of the one command-line argument; a bad
// argument ends the program with the "Valid colours" message.
void ChooseColourScheme();
// Alt+C: the next scheme, on colour displays.
void NextColourScheme();
