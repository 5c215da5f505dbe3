// Sections: the section table of the descriptor, the jumps and the titles.
#include "viewer/Sections.h"

#include "viewer/Descriptor.h"
#include "viewer/History.h"
#include "viewer/MainLoop.h"
#include "viewer/Manuscript.h"
#include "viewer/Marking.h"
#include "viewer/PageDraw.h"
#include "viewer/ViewerState.h"

uint16_t SectionIndex;
uint8_t SectionTitleWidth;

uint16_t SectionStartCount() { return DescByte(DescSectionStartCount); }
uint16_t SectionStart(uint16_t k) { return DescWord(SectionStartAt(k)); }

uint16_t SectionFirstLine() {
  uint16_t n = SectionStartCount();
  // Lines before the first start are searched and sent with section 1,
  // but lie in no section: SectionIndex 0, so that "+" leads to section 1
  // and "-" stays.
  if (n > 0 && CurLine < SectionStart(1)) {
    SectionIndex = 0;
    return SectionStart(1);
  }
  SectionIndex = n;
  for (uint16_t i = 1; i < n; i++)
    if (SectionStart(i) <= CurLine && CurLine < SectionStart((uint16_t)(i + 1))) {
      SectionIndex = i;
      return SectionStart(i);
    }
  return n > 0 ? SectionStart(n) : 1;
}

uint16_t SectionLastLine() {
  uint16_t n = SectionStartCount();
  uint16_t next = 0;  // the start after the current section; 0: none
  if (n > 0 && CurLine < SectionStart(1)) {
    if (n > 1) next = SectionStart(2);
  } else {
    for (uint16_t i = 1; i < n; i++)
      if (SectionStart((uint16_t)(i + 1)) > CurLine) {
        next = SectionStart((uint16_t)(i + 1));
        break;
      }
  }
  if (next == 0 || (uint16_t)(next - 1) > TotalLines) return TotalLines;
  return (uint16_t)(next - 1);
}

void TrimTrailingBlanks(FarPtr text) {
  uint8_t length = PeekB(text);
  while (length > 0 && PeekB(text + length) == ' ') length--;
  PokeB(text, length);
}

uint8_t MaxSectionTitleLen() {
  uint8_t longest = 0;
  uint8_t count = DescByte(DescSectionTitleCount);
  for (uint16_t i = 1; i <= count; i++) {
    FarPtr title = DescAddress(SectionTitleAt(i));
    // A title never holds more than its 40 places.
    if (PeekB(title) > SectionTitleLength) PokeB(title, SectionTitleLength);
    TrimTrailingBlanks(title);
    if (PeekB(title) > longest) longest = PeekB(title);
  }
  return longest;
}

void PadSectionTitles() {
  SectionTitleWidth = MaxSectionTitleLen();
  uint8_t count = DescByte(DescSectionTitleCount);
  for (uint16_t i = 1; i <= count; i++) {
    FarPtr title = DescAddress(SectionTitleAt(i));
    for (uint8_t k = (uint8_t)(PeekB(title) + 1); k <= SectionTitleWidth; k++) PokeB(title + k, ' ');
    PokeB(title, SectionTitleWidth);
  }
}

void JumpToNextSection() {
  if (SectionStartCount() == 0) return;
  StopAutoScroll();
  AutoScrollDown = true;
  SectionFirstLine();
  if (SectionIndex >= SectionStartCount()) return;
  CurLine = SectionStart((uint16_t)(SectionIndex + 1));
  ScrollTop = (uint16_t)(CurLine - 1);
  ExtendMarkedBlock();
  DrawPage();
}

void JumpToPreviousSection() {
  StopAutoScroll();
  AutoScrollDown = true;
  if (SectionStartCount() <= 1) {
    CurLine = 1;
  } else {
    SectionFirstLine();
    if (SectionIndex > 0 && SectionStart(SectionIndex) != CurLine)
      CurLine = SectionStart(SectionIndex);
    else if (SectionIndex > 1)
      CurLine = SectionStart((uint16_t)(SectionIndex - 1));
  }
  ScrollTop = (uint16_t)(CurLine - 1);
  ExtendMarkedBlock();
  DrawPage();
}
