// Descriptor: the descriptor's strings, read in place.
#include "viewer/Descriptor.h"

#include "viewer/Manuscript.h"

FarPtr DescAddress(uint16_t offset) { return DescPtr + offset; }

void FetchDescStringInto(uint16_t offset, uint8_t field, uint8_t* text, uint8_t cap) {
  FarPtr p = DescAddress(offset);
  uint8_t length = PeekB(p);
  if (length > field) length = field;
  if (length > cap) length = cap;
  for (uint16_t i = 1; i <= length; i++) text[i] = PeekB(p + i);
  text[0] = length;
}
