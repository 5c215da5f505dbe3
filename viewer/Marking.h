// Marking and output range: key B marks a block of lines that follows the
// view until a range question freezes it; printing and sending to a file
// ask which lines to use: the whole manuscript, the section, the screen or
// the marked block.
#pragma once

#include <stdint.h>

// The answers of the range question, by their keys: the whole manuscript,
// the section of CurLine, the lines on the screen, the marked block.
enum OutputRange : uint8_t { WholeRange = 'W', SectionRange = 'S', ScreenRange = 'C', MarkedRange = 'M' };

extern bool MarkExists;     // a marked block exists and is shown
extern bool Marking;        // its moving end follows the view
extern uint16_t MarkAnchor; // the block's fixed end
extern uint16_t MarkFirst;  // first and last line of the block
extern uint16_t MarkLast;
extern uint16_t RangeFirst; // the range chosen by the last range question
extern uint16_t RangeLast;
extern bool OutputMarked;   // that range is the marked block

// Key B: removes the block, or starts one at the last visible line.
void ToggleMark();
// After a move of the page: the following block spans its anchor and the
// last visible line.
void ExtendMarkedBlock();
// The range question. DialogResult 27 when cancelled or when M was
// answered without a block; Marking is clear afterwards.
void AskOutputRange();
void ReportNoMarkedText();
