// Sections: which section a line belongs to, its first and last line, the
// keys "+" and "-" that jump from section start to section start, and the
// section titles brought to one width at start-up.
//
// Section k runs from SectionStart[k] to the next start less one, the last
// to TotalLines; the lines before the first start count to section 1.
// SectionStartCount governs these routines and the jumps; the section
// menu and the title bar go by SectionTitleCount.
#pragma once

#include <stdint.h>

#include "machine/machine.h"

// The current section as the last SectionFirstLine found it:
// 1..SectionStartCount, or 0 without sections and before the first start.
extern uint16_t SectionIndex;
// The common length of all section titles.
extern uint8_t SectionTitleWidth;

uint16_t SectionStartCount();
uint16_t SectionStart(uint16_t k);

// First line of the section that holds CurLine; sets SectionIndex.
uint16_t SectionFirstLine();
// Last line of that section, never above TotalLines.
uint16_t SectionLastLine();
// Removes the trailing blanks of the string at Text in place.
void TrimTrailingBlanks(FarPtr text);
// The longest section title, each trimmed in place on the way.
uint8_t MaxSectionTitleLen();
// Every section title trimmed and padded with blanks to the longest.
void PadSectionTitles();
void JumpToNextSection();
void JumpToPreviousSection();
