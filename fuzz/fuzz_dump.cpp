// The volume dump and listing over arbitrary volume bytes: both end, never
// read outside the volume, and print no more than the volume's bytes can
// stand for, whatever the descriptor's counts and offsets say and whether
// the blocks hold line ends or not; the volume check ends too.
//
// Input: byte 0 the block count (1..7 by its low bits) and, by bit 3,
// whether the blocks' other bytes are CR or "a"; then the descriptor
// fields listed in Fields, in order; the rest is the start of every block.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/volc/volc.h"
#include "viewer/Manuscript.h"

namespace {

struct Field {
  uint16_t at, size;
};

const Field Fields[] = {
    {DescBlockCount, 1},
    {DescLineCount, 2},
    {BlockLastLineAt(1), 14},
    {DescCompressed, 1},
    {DescPageBreakChar, 1},
    {DescHasMenuPicture, 1},
    {DescMenuPictureLines, 1},
    {DescManuscriptTitle, 31},
    {DescMenuHeaderCount, 1},
    {DescInfoLineCount, 1},
    {DescSectionStartCount, 1},
    {SectionStartAt(1), 8},
    {DescSectionTitleCount, 1},
    {SectionTitleAt(1), 82},
    {LineOffsetAt(1), 128},
};

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t blocks = data[0] % MaxTextBlocks + 1;
  std::vector<uint8_t> volume(DescriptorSize + blocks * TextBlockSize, (data[0] & 8) ? 'a' : LineEnd);
  std::memset(volume.data(), 0, DescriptorSize);
  size_t at = 1;
  for (const Field& f : Fields)
    for (uint16_t i = 0; i < f.size && at < size; i++) volume[f.at + i] = data[at++];
  for (size_t k = 0; k < blocks && at < size; k++)
    std::memcpy(&volume[DescriptorSize + k * TextBlockSize], data + at,
                size - at < TextBlockSize ? size - at : TextBlockSize);
  volc::CodeTable codes;
  for (int i = 0; i < CodeCount; i++) codes[i] = std::string((size_t)(i % CodeLength + 1), (char)('a' + i % 26));

  // A stored byte is printed as at most a code of six characters, each
  // at most five ("{x00}"); a line adds at most its line end and, in the
  // listing, its number, block, offset and kind.
  const size_t most = volume.size() * 6 * 5 + MaxStoredLines * 64 + 100000;
  std::string dump = volc::DumpSource(volume, codes);
  Require(dump.size() <= most);
  std::string listing = volc::DumpListing(volume, codes);
  Require(listing.size() <= most);
  volc::CheckVolume(volume, codes);
  return 0;
}
