// Search: key F looks for a text in the whole manuscript or the current
// section, regardless of the case of a..z; R, Enter and Ctrl+L repeat it
// from just behind the last hit. A hit's line comes to row 12 and the hit
// is shown in HitAttr.
#pragma once

#include <stdint.h>

#include "runtime/rtstring.h"

extern String<80> SearchText;       // as typed; preset of the next prompt
extern String<80> SearchTextUpper;  // SearchText with a..z upper-cased
extern bool GlobalSearch;           // scope: whole text (else the section)
extern uint16_t SearchFirst;        // scope of the last new search
extern uint16_t SearchLast;
extern uint16_t LastHitLine;        // 0: no hit yet in this run
extern uint8_t LastHitPos;          // 1-based, in the line fetched without controls
extern uint16_t SearchLine;         // line being scanned; after a hit its row
extern bool RepeatSearch;           // set by the main loop around a repeat

// Characters that the page hides in front of a link line's label.
uint16_t LinkPrefixLength(StrArg text);
// Sets SearchText and SearchTextUpper and prepares the scan of the
// attached volume for that text, which each repeat of it uses.
void SetSearchText(StrArg text);
// The search of key F (RepeatSearch clear) or its repeat (RepeatSearch set).
void FindText();
// The failure message that fits RepeatSearch and GlobalSearch.
void ShowSearchFailed();

// The 1-based position of the first occurrence of Upper (already upper
// case) in Text upper-cased, looked for behind its first Skip characters;
// 0 when there is none or Upper is empty.
uint8_t FindUpcased(StrArg text, uint8_t skip, StrArg upper);
