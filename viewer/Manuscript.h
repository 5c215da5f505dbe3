// The manuscript store: the layout of the compiled-in volume (descriptor,
// text blocks, line kinds, run encoding, control and code bytes) and the
// routines that reach a line and decode it in place. The volume compiler
// writes the same layout from these constants.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

// Sizes of the volume. The descriptor and every text block occupy whole
// paragraphs, so each starts a segment of its own on DOS.
enum : uint16_t {
  DescriptorSize = 36960,
  TextBlockSize = 64512,  // FC00h, the last block too
  DescriptorParagraphs = DescriptorSize / 16,
  TextBlockParagraphs = TextBlockSize / 16,
};

// Capacities of the descriptor.
enum : uint16_t {
  MaxTextBlocks = 7,
  MaxStoredLines = 16800,  // manuscript and menu picture together
  MaxSectionStarts = 140,
  MaxSectionTitles = 56,
  MaxMenuHeaders = 3,
  MaxInfoLines = 10,
  ManuscriptTitleLength = 30,
  MenuHeaderLength = 40,
  SectionTitleLength = 40,
  InfoLineLength = 58,
};

// Byte offsets of the descriptor's fields. Strings are a length byte and
// their character places; words are little-endian.
enum : uint16_t {
  DescBlockCount = 0,
  DescLeftMargin = 1,
  DescSchemeNumber = 2,
  DescCustomScheme = 3,  // bar, normal, bold, italic, underline
  DescMenuWindowAttr = 8,
  DescMenuSelectAttr = 9,
  DescManuscriptTitle = 10,
  DescMenuHeaderCount = 41,
  DescMenuHeader = 42,
  DescMenuStyle = 165,
  DescSectionTitleCount = 166,
  DescSectionTitle = 167,
  DescBlockLastLine = 2463,
  DescLineCount = 2477,
  DescLineOffset = 2479,
  DescSectionStartCount = 36079,
  DescSectionStart = 36080,
  DescCompressed = 36360,
  DescInfoLineCount = 36361,
  DescInfoLine = 36362,
  DescPageBreakChar = 36953,
  DescHasMenuPicture = 36954,
  DescMenuPictureLines = 36955,
};

// Offsets of the entries of the descriptor's tables, counted from 1.
inline uint16_t MenuHeaderAt(uint16_t k) { return (uint16_t)(1 + 41 * k); }
inline uint16_t SectionTitleAt(uint16_t i) { return (uint16_t)(126 + 41 * i); }
inline uint16_t BlockLastLineAt(uint16_t k) { return (uint16_t)(2461 + 2 * k); }
inline uint16_t LineOffsetAt(uint16_t line) { return (uint16_t)(2477 + 2 * line); }
inline uint16_t SectionStartAt(uint16_t k) { return (uint16_t)(36078 + 2 * k); }
inline uint16_t InfoLineAt(uint16_t k) { return (uint16_t)(36303 + 59 * k); }

// Bytes of the stored lines.
enum : uint8_t {
  PlainRunMark = 0x00,  // first byte of a plain-run line
  RawLineMark = 0x01,   // first byte of a raw line, in a compressed volume
  AttrRunMark = 0x1B,   // first byte of an attribute-run line
  UnderlineOn = 0x03,
  UnderlineOff = 0x04,
  BoldOff = 0x05,
  BoldOn = 0x06,
  TabByte = 0x09,
  FormFeed = 0x0C,
  LineEnd = 0x0D,       // CR, the end of every stored line
  ItalicOn = 0x10,
  ItalicOff = 0x11,
  FirstCode = 0x7F,     // the code bytes 7Fh..FEh of a compressed text line
  LastCode = 0xFE,
  TabWidth = 8,
};

// The code table: entry 0 for code 7Fh through entry 127 for code FEh, each
// a length byte and up to six characters. It is the same in every
// deliverable of a build; the volume compiler writes its definition.
enum : uint8_t { CodeCount = 128, CodeLength = 6 };
extern uint8_t CodeTable[CodeCount][CodeLength + 1];

// The number of text blocks of the volume linked into this deliverable.
// It comes with the volume's generated source and fixes the comparisons of
// SelectTextBlock; the descriptor's own BlockCount byte is not consulted.
// The viewer never changes it.
extern uint8_t VolumeBlockCount;

// The line prefixes: the mark of a screen-only line (shown without it,
// never printed or sent) and the start of a link line.
inline constexpr char ScreenOnlyMark[] = "-C-";
inline constexpr char LinkStart[] = "[X";
// The Length characters at Text open with the screen-only mark, or with a
// link's start: the tests on a text line as FetchLine gives it (a run line
// has neither prefix, so callers that may meet one test IsRunLine first)
// and as the volume compiler stores it. TextOpensWith is kept out of line,
// so that the DOS code holds it once.
__attribute__((noinline)) inline bool TextOpensWith(const char* text, size_t length, const char* mark) {
  for (size_t i = 0; mark[i]; i++)
    if (i >= length || text[i] != mark[i]) return false;
  return true;
}
inline bool IsScreenOnlyText(const char* text, size_t length) {
  return TextOpensWith(text, length, ScreenOnlyMark);
}
inline bool IsLinkText(const char* text, size_t length) {
  return TextOpensWith(text, length, LinkStart);
}

// Membership of the sets ControlBytes and CodeBytes.
inline bool IsControlByte(uint8_t b) { return (b >= UnderlineOn && b <= BoldOn) || b == ItalicOn || b == ItalicOff; }
inline bool IsCodeByte(uint8_t b) { return b >= FirstCode && b <= LastCode; }

// The volume: the descriptor and the current text block.
extern FarPtr DescPtr;
extern FarPtr BlockPtr;

// Decoding state: what the last line classified and the last run read were.
extern bool IsAttrRun;
extern bool IsPlainRun;
extern bool IsRunLine;
extern bool IsRawLine;
extern uint16_t RunAttr;   // low byte used
extern uint8_t RunChar;
extern uint16_t RunCount;  // low byte used
extern uint8_t RunBytes;   // stored bytes of the run last read

inline uint8_t DescByte(uint16_t offset) { return PeekB(DescPtr + offset); }
inline uint16_t DescWord(uint16_t offset) { return PeekW(DescPtr + offset); }

// Points the store at a volume whose descriptor starts a paragraph at
// Descriptor, with text block 1 current.
void AttachVolume(FarPtr descriptor);
// The first byte of text block Block (1..VolumeBlockCount).
FarPtr TextBlockAddress(uint8_t block);

// The byte at Pos (from 1) of the current block. Positions outside the
// block read as a line end, so no reader ever leaves its block.
inline uint8_t BlockByte(uint16_t pos) {
  return (uint16_t)(pos - 1) < TextBlockSize ? PeekB(BlockPtr + (uint16_t)(pos - 1)) : (uint8_t)LineEnd;
}
// Pos of line Line's first byte in its block; SelectTextBlock comes first.
uint16_t LineStart(uint16_t line);

uint16_t SelectTextBlock(uint16_t line);
void ClearRunFlags();
void ClassifyLine(uint16_t pos);
bool IsEscapePair(uint16_t pos);
uint8_t ReadEscapedByte(uint16_t& pos);
void ReadRun(uint16_t& pos);
uint8_t VisibleChar(uint8_t character);
void FetchLine(uint16_t line, String<255>& text, bool keepControls);
