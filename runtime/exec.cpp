// Program execute: the path, the command tail, the file control blocks and
// the parameter block are built in the data segment, which stays in memory
// while the child runs.
#include "runtime/exec.h"

#include "runtime/system.h"

uint16_t DosResult;
void (*RtExchangeVectors)();

namespace {

char ExecPath[80];
uint8_t CommandTail[128];
uint8_t Fcb1[16], Fcb2[16];
ExecParamBlock ParamBlock;

}  // namespace

void SwapVectors() {
  if (RtExchangeVectors) RtExchangeVectors();
}

void ParseCommandFcbs(FarPtr tail, FarPtr fcb1, FarPtr fcb2) {
  for (uint8_t i = 0; i < 16; i++) {
    PokeB(fcb1 + i, 0);
    PokeB(fcb2 + i, 0);
  }
  Regs r = NewRegs();
  r.ax = 0x2901;
  r.ds = FarSeg(tail);
  r.si = FarOff(tail);
  r.es = FarSeg(fcb1);
  r.di = FarOff(fcb1);
  Interrupt(0x21, r);
  // DS:SI now points behind the first name.
  r.ax = 0x2901;
  r.es = FarSeg(fcb2);
  r.di = FarOff(fcb2);
  Interrupt(0x21, r);
}

void Exec(StrArg path, StrArg commandLine) {
  uint8_t n = StrLength(path) > 79 ? 79 : StrLength(path);
  for (uint8_t i = 0; i < n; i++) ExecPath[i] = StrChar(path, (uint8_t)(i + 1));
  ExecPath[n] = 0;
  n = StrLength(commandLine) > 126 ? 126 : StrLength(commandLine);
  CommandTail[0] = n;
  for (uint8_t i = 0; i < n; i++) CommandTail[i + 1] = (uint8_t)StrChar(commandLine, (uint8_t)(i + 1));
  CommandTail[n + 1] = 0x0D;
  ParseCommandFcbs(NearToFar(CommandTail + 1), NearToFar(Fcb1), NearToFar(Fcb2));
  ParamBlock.environment = PeekW(MakeFar(PrefixSeg, 0x2C));
  ParamBlock.commandTail = NearToFar(CommandTail);
  ParamBlock.fcb1 = NearToFar(Fcb1);
  ParamBlock.fcb2 = NearToFar(Fcb2);
  DosResult = DosExecute(ExecPath, &ParamBlock);
}
