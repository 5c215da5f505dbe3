// Start-up, exit chain and the run time's stops.
#include "runtime/system.h"

#include "machine/machine.h"
#include "runtime/heap.h"
#include "runtime/numconv.h"
#include "runtime/screen.h"

uint16_t PrefixSeg;
uint8_t ExitCode;
volatile uint8_t BreakPending;
void (*RtRestoreVectors)();

namespace {

const uint8_t MaxExitProcs = 8;
ExitProc ExitChain[MaxExitProcs];
uint8_t ExitProcCount;

}  // namespace

void AddExitProc(ExitProc proc) {
  if (ExitProcCount < MaxExitProcs) ExitChain[ExitProcCount++] = proc;
}

void Halt(uint8_t code) {
  ExitCode = code;
  // Each procedure leaves the chain before it runs, so a stop inside one
  // cannot run it twice.
  while (ExitProcCount > 0) ExitChain[--ExitProcCount]();
  if (RtRestoreVectors) RtRestoreVectors();
  for (;;) {
    Regs r = NewRegs();
    r.ax = (uint16_t)(0x4C00 | ExitCode);
    Interrupt(0x21, r);
  }
}

void RunError(uint8_t code) {
  BreakPending = 0;
  ScreenGiveBack();
  WriteText("Runtime error "_s);
  WriteText(IntToStr(code));
  WriteLine();
  Halt(code);
}

void BreakCheck() {
  if (!BreakPending) return;
  BreakPending = 0;
  ScreenGiveBack();
  WriteText("^C"_s);
  WriteLine();
  Halt(255);
}

void RtStartup() {
  ExitProcCount = 0;
  BreakPending = 0;
  HeapInit();
  ScreenInit();
}
