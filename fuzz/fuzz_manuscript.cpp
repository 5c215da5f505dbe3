// The line decoder over arbitrary volume bytes: FetchLine never reads
// outside the volume and never crashes, whatever the descriptor and the
// blocks hold. The volume is allocated at its exact size, so the address
// sanitizer sees any read past it.
//
// Input: byte 0 the block count (1..7 by its low bits); bytes 1..2
// LineCount, 3..16 BlockLastLine[1..7], 17 Compressed, 18 NormalAttr, then
// 2 x 64 bytes LineOffset[1..64]; the rest is the start of every block.
// The descriptor's other bytes are 0, the blocks' other bytes CR.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <vector>

#include "viewer/Manuscript.h"
#include "viewer/ViewerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t blocks = (uint8_t)(data[0] % MaxTextBlocks + 1);
  // Blocks not given by the input are line ends, so that lines end soon.
  std::vector<uint8_t> volume(DescriptorSize + (size_t)blocks * TextBlockSize, LineEnd);
  std::memset(volume.data(), 0, DescriptorSize);
  size_t at = 1;
  auto take = [&](uint8_t* dst, size_t n) {
    for (size_t i = 0; i < n && at < size; i++) dst[i] = data[at++];
  };
  take(&volume[DescLineCount], 2);
  take(&volume[BlockLastLineAt(1)], 14);
  take(&volume[DescCompressed], 1);
  uint8_t normal = 0x07;
  take(&normal, 1);
  take(&volume[LineOffsetAt(1)], 128);
  for (uint8_t k = 0; k < blocks && at < size; k++)
    std::memcpy(&volume[DescriptorSize + (size_t)k * TextBlockSize], data + at,
                size - at < TextBlockSize ? size - at : TextBlockSize);

  for (int i = 0; i < CodeCount; i++) {
    CodeTable[i][0] = (uint8_t)(i % CodeLength + 1);
    for (int j = 1; j <= CodeLength; j++) CodeTable[i][j] = (uint8_t)('a' + (i + j) % 26);
  }
  VolumeBlockCount = blocks;
  AttachVolume(volume.data());
  TotalLines = DescWord(DescLineCount);
  NormalAttr = normal;
  ClearRunFlags();

  String<255> text;
  auto fetch = [&](uint16_t line) {
    FetchLine(line, text, true);
    FetchLine(line, text, false);
  };
  for (uint16_t line = 0; line <= 80; line++) fetch(line);
  for (uint16_t k = 1; k <= MaxTextBlocks; k++) {
    uint16_t last = DescWord(BlockLastLineAt(k));
    fetch(last);
    fetch((uint16_t)(last + 1));
  }
  for (uint16_t line : {(uint16_t)TotalLines, (uint16_t)MaxStoredLines, (uint16_t)(MaxStoredLines + 1),
                        (uint16_t)65535})
    fetch(line);
  return 0;
}
