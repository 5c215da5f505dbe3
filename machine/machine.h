// The machine seam: everything the program knows of the PC passes through
// here. Interrupts with a register block, byte ports, far memory and its
// address arithmetic, the interrupt flag, where the program's image ends
// and its heap lies, and DOS's execute. The DOS back end is a few lines of
// inline assembly per operation; the host back end hands each call to the
// PC model.
#pragma once

#include <stdint.h>

#if defined(VEXLO_DOS)
// A far address: segment in the high word, offset in the low word.
typedef uint32_t FarPtr;
// A segment register value.
typedef uint16_t SegReg;
#else
// On the host a far address is a real pointer into the model's memory or
// into the program's own data; a segment register holds the base pointer
// that the offset registers are relative to.
typedef uint8_t* FarPtr;
typedef uint8_t* SegReg;
#endif

// The register block of one interrupt call, in and out.
struct Regs {
  uint16_t ax, bx, cx, dx, si, di;
  SegReg ds, es;
  uint16_t flags;  // out: the flags after the call (bit 0 carry, bit 6 zero)
};

enum : uint16_t { CarryFlag = 0x0001, ZeroFlag = 0x0040 };

inline uint8_t Lo(uint16_t w) { return (uint8_t)w; }
inline uint8_t Hi(uint16_t w) { return (uint8_t)(w >> 8); }
inline uint16_t Word(uint8_t hi, uint8_t lo) { return (uint16_t)((hi << 8) | lo); }
inline void SetLo(uint16_t& w, uint8_t v) { w = (uint16_t)((w & 0xFF00) | v); }
inline void SetHi(uint16_t& w, uint8_t v) { w = (uint16_t)((w & 0x00FF) | (v << 8)); }

// A register block with every register 0 and DS/ES set to the program's
// data segment, so that near buffers can be passed by offset.
Regs NewRegs();

// INT n with the registers of R; R receives the registers and flags after it.
void Interrupt(uint8_t n, Regs& r);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

// Far memory. MakeFar builds the address of a real-mode segment:offset
// (the screen buffer, the EMS page frame). NearToFar gives the far address
// of the program's own data. Offsets are added with + as long as they stay
// within the segment.
FarPtr MakeFar(uint16_t seg, uint16_t off);
FarPtr NearToFar(const void* p);
// The near address of a far address into the program's own data.
void* FarToNear(FarPtr p);

// The far data linked into the program: the volume of the manuscript.
FarPtr FarDataStart();

// The segment and offset parts of a far address, for the register block.
SegReg FarSeg(FarPtr p);
uint16_t FarOff(FarPtr p);
// The far address that a segment register and an offset of a call's
// register block name (ES:BX, DS:SI).
FarPtr RegsToFar(SegReg seg, uint16_t off);

// A far address Bytes further on; the segment moves, so the result may lie
// more than 64 KB past P.
FarPtr FarAdvance(FarPtr p, uint32_t bytes);
// A far address Paras paragraphs (16 bytes each) further on.
FarPtr FarAdvanceParas(FarPtr p, uint16_t paras);
// The linear address of P: segment times 16 plus offset.
uint32_t FarLinear(FarPtr p);

// The far address of a place in the program's code (a routine, a label).
FarPtr CodeAddress(const void* p);
// The end of the program's image: the top of its heap, where its DOS
// memory block ends.
FarPtr ImageEnd();
// The heap's area in the data segment and its size in bytes.
uint8_t* HeapArea();
uint16_t HeapAreaSize();

// DOS's load-and-execute (INT 21h, 4B00h) of the zero-terminated Path with
// the parameter block at Block, both in the program's data. DOS may return
// with any stack and registers; afterwards they are as before the call.
// Returns 0 or DOS's error code.
extern "C" uint16_t DosExecute(const char* path, void* block);

#if defined(VEXLO_DOS)
#include "dos/far.h"
#else
inline uint8_t PeekB(FarPtr p) { return *p; }
inline uint16_t PeekW(FarPtr p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline void PokeB(FarPtr p, uint8_t v) { *p = v; }
inline void PokeW(FarPtr p, uint16_t v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
inline FarPtr RegsToFar(SegReg seg, uint16_t off) { return seg + off; }
inline FarPtr FarAdvance(FarPtr p, uint32_t bytes) { return p + bytes; }
inline FarPtr FarAdvanceParas(FarPtr p, uint16_t paras) { return p + (uint32_t)paras * 16; }
#endif

// Copies Count bytes from Src to Dst, lowest address first.
void FarCopy(FarPtr dst, FarPtr src, uint16_t count);

// The number of the Count bytes at P that come before the first byte B
// that Marks picks; Count when there is none. Marks[B] = 1 picks B;
// Marks[B] = 2 picks B when the first byte C behind it whose class
// Marks[256 + C] is not 2 is of class 1 and lies within the Count bytes.
// Marks is 512 bytes of the program's data at an address that is a
// multiple of 256, and the Count bytes lie within P's segment.
uint16_t FarScan(FarPtr p, uint16_t count, const uint8_t* marks);
