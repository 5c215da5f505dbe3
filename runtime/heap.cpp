// A first-fit heap over the seam's heap area, with a free list kept in
// address order so that neighbouring free blocks merge. Sizes are rounded
// up to whole units, the alignment of the records kept there (a pointer's
// size); a free block holds its size and the offset of the next one.
#include "runtime/heap.h"

#include "machine/machine.h"
#include "runtime/system.h"

namespace {

const uint16_t Unit = sizeof(void*);

const uint16_t End = 0xFFFF;

struct FreeBlock {
  uint16_t size;
  uint16_t next;  // offset of the next free block, End for none
};

uint16_t FirstFree;

FreeBlock* At(uint16_t off) { return (FreeBlock*)(HeapArea() + off); }

// Sizes in whole units; 32 bits wide, so that a request near 64 KB does
// not wrap round to a small one.
uint32_t Round(uint16_t size) { return (size + (Unit - 1u)) & ~(Unit - 1u); }

}  // namespace

void HeapInit() {
  FirstFree = 0;
  At(0)->size = (uint16_t)(HeapAreaSize() & ~(Unit - 1u));
  At(0)->next = End;
}

void* GetMem(uint16_t request) {
  uint32_t need = Round(request ? request : 1);
  uint16_t* link = &FirstFree;
  while (*link != End) {
    FreeBlock* b = At(*link);
    if (b->size >= need) {
      uint16_t size = (uint16_t)need;
      uint16_t off = *link;
      if (b->size - size >= (int)sizeof(FreeBlock)) {
        uint16_t rest = (uint16_t)(off + size);
        At(rest)->size = (uint16_t)(b->size - size);
        At(rest)->next = b->next;
        *link = rest;
      } else {
        *link = b->next;
      }
      return HeapArea() + off;
    }
    link = &b->next;
  }
  RunError(203);
}

void FreeMem(void* p, uint16_t size) {
  size = (uint16_t)Round(size ? size : 1);
  uint16_t off = (uint16_t)((uint8_t*)p - HeapArea());
  uint16_t prev = End, next = FirstFree;
  while (next != End && next < off) {
    prev = next;
    next = At(next)->next;
  }
  At(off)->size = size;
  At(off)->next = next;
  if (next != End && off + size == next) {
    At(off)->size = (uint16_t)(size + At(next)->size);
    At(off)->next = At(next)->next;
  }
  if (prev == End) {
    FirstFree = off;
  } else {
    At(prev)->next = off;
    if (prev + At(prev)->size == off) {
      At(prev)->size = (uint16_t)(At(prev)->size + At(off)->size);
      At(prev)->next = At(off)->next;
    }
  }
}

uint16_t MemAvail() {
  uint16_t total = 0;
  for (uint16_t b = FirstFree; b != End; b = At(b)->next) total = (uint16_t)(total + At(b)->size);
  return total;
}
