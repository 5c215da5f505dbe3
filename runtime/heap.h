// The program's heap: the seam's heap area, above the stack in the data segment.
// GetMem never returns null: when the memory cannot be had the program
// ends with the heap-overflow stop (exit code 203).
#pragma once

#include <stdint.h>

void HeapInit();
void* GetMem(uint16_t size);
// Gives back a block of GetMem with the size it was asked for.
void FreeMem(void* p, uint16_t size);
// Bytes free in all, for tests.
uint16_t MemAvail();
