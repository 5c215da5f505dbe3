// The manuscript store: block selection and line decoding of the volume
// linked into the program, read in place through DescPtr and BlockPtr.
#include "viewer/Manuscript.h"

#include "viewer/ViewerState.h"

FarPtr DescPtr;
FarPtr BlockPtr;

bool IsAttrRun;
bool IsPlainRun;
bool IsRunLine;
bool IsRawLine;
uint16_t RunAttr;
uint8_t RunChar;
uint16_t RunCount;
uint8_t RunBytes;

// Programs without a volume of their own (the unit tests, the fuzzers, the
// benchmarks) get these; a deliverable's generated volume source replaces
// them.
__attribute__((weak)) uint8_t CodeTable[CodeCount][CodeLength + 1];
__attribute__((weak)) uint8_t VolumeBlockCount = 1;

void AttachVolume(FarPtr descriptor) {
  DescPtr = descriptor;
  BlockPtr = TextBlockAddress(1);
}

FarPtr TextBlockAddress(uint8_t block) {
  // Each block starts a segment of its own: 64,512 bytes are 4,032 paragraphs.
  return FarAdvanceParas(DescPtr, (uint16_t)(DescriptorParagraphs + (block - 1) * TextBlockParagraphs));
}

uint16_t LineStart(uint16_t line) {
  // Lines beyond the line table have no offset; they read as empty lines.
  if (line > MaxStoredLines) return 0;
  return (uint16_t)(DescWord(LineOffsetAt(line)) + 1);
}

uint16_t SelectTextBlock(uint16_t line) {
  // The first block whose last line Line does not exceed, else the last.
  uint8_t block = 1;
  while (block < VolumeBlockCount && line > DescWord(BlockLastLineAt(block))) block++;
  BlockPtr = TextBlockAddress(block);
  return line;
}

void ClearRunFlags() {
  IsAttrRun = false;
  IsPlainRun = false;
  IsRunLine = false;
}

void ClassifyLine(uint16_t pos) {
  uint8_t b = BlockByte(pos);
  IsAttrRun = b == AttrRunMark;
  IsPlainRun = b == PlainRunMark;
  IsRunLine = IsAttrRun || IsPlainRun;
}

bool IsEscapePair(uint16_t pos) { return BlockByte(pos) == 0 && BlockByte((uint16_t)(pos + 1)) == 0; }

uint8_t ReadEscapedByte(uint16_t& pos) {
  uint8_t d = BlockByte((uint16_t)(pos + 2));
  if (d == LineEnd) {
    // A line end in the escape's last place still ends the line: the two
    // zero bytes stand for 00h and the reader stops on the CR.
    pos += 2;
    RunBytes += 2;
    return 0;
  }
  pos += 3;
  RunBytes += 3;
  switch (d) {
    case '1': return 0x09;
    case '2': return 0x0A;
    case '3': return 0x0D;
    case '4': return 0x1A;
    case '5': return 0x1B;
    default: return 0x00;
  }
}

// One field of a run: an escape or one raw byte. A CR is never taken as a
// value: the field keeps Previous and Pos stays on the CR.
static uint8_t ReadRunField(uint16_t& pos, uint8_t previous) {
  if (IsEscapePair(pos)) return ReadEscapedByte(pos);
  uint8_t b = BlockByte(pos);
  if (b == LineEnd) return previous;
  pos++;
  RunBytes++;
  return b;
}

void ReadRun(uint16_t& pos) {
  RunBytes = 0;
  if (BlockByte(pos) == LineEnd) return;
  if (IsAttrRun)
    RunAttr = ReadRunField(pos, (uint8_t)RunAttr);
  else
    RunAttr = NormalAttr;
  RunChar = ReadRunField(pos, RunChar);
  RunCount = ReadRunField(pos, (uint8_t)RunCount);
}

uint8_t VisibleChar(uint8_t character) { return character < 0x20 ? (uint8_t)' ' : character; }

void FetchLine(uint16_t line, String<255>& text, bool keepControls) {
  text.len = 0;
  if (line > TotalLines) return;
  SelectTextBlock(line);
  uint16_t pos = LineStart(line);
  // The kind first, then the raw mark: a line that begins with the raw
  // mark (01h) is no run line, so a raw line is always fetched as
  // characters. DrawLine takes the raw mark first and classifies the byte
  // after it; the two differ only for a raw line whose first character is
  // 1Bh or 00h, which the compiler refuses.
  ClassifyLine(pos);
  // The text is built in place; whatever would pass the 255th character
  // is dropped, so the scan ends as soon as the text is full.
  uint8_t* out = (uint8_t*)text.text;
  uint16_t n = 0;
  if (IsRunLine) {
    pos++;
    while (n < 255 && BlockByte(pos) != LineEnd) {
      ReadRun(pos);
      uint8_t c = VisibleChar(RunChar);
      for (uint16_t i = (uint8_t)RunCount; i > 0 && n < 255; i--) out[n++] = c;
    }
    text.len = (uint8_t)n;
    return;
  }
  bool compressed = DescByte(DescCompressed) != 0;
  IsRawLine = compressed && BlockByte(pos) == RawLineMark;
  if (IsRawLine) pos++;
  bool codes = compressed && !IsRawLine;
  while (n < 255) {
    uint8_t b = BlockByte(pos);
    if (b == LineEnd) break;
    if (b == TabByte) {
      for (uint8_t i = 0; i < TabWidth && n < 255; i++) out[n++] = ' ';
    } else if (codes && IsCodeByte(b)) {
      const uint8_t* entry = CodeTable[b - FirstCode];
      for (uint8_t i = 1; i <= entry[0] && n < 255; i++) out[n++] = entry[i];
    } else if (keepControls || !IsControlByte(b)) {
      out[n++] = b;
    }
    pos++;
  }
  text.len = (uint8_t)n;
}
