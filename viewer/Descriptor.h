// Descriptor: reading and writing the descriptor's strings in place. A
// string of the descriptor is a length byte and a fixed number of
// character places; the viewer copies one into a string of its own to
// show it, and rewrites the section titles where they stand.
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

// The descriptor's string at Offset, of Field character places, into Text
// of capacity Cap: at most Field and at most Cap characters.
void FetchDescStringInto(uint16_t offset, uint8_t field, uint8_t* text, uint8_t cap);
template <int Cap>
inline void FetchDescString(uint16_t offset, String<Cap>& text, uint8_t field) {
  FetchDescStringInto(offset, field, &text.len, Cap);
}

// The far address of the descriptor's byte at Offset.
FarPtr DescAddress(uint16_t offset);
