// LNCHTEST.EXE: the launcher on its own in DOS, for the swap scenarios and
// the memory figures. Arguments: [-S] [-E] PROGRAM [PARAMETERS...]; -S asks
// for a plain execute, -E forbids EMS. It binds the swap routines as the
// viewer's entry does, runs PROGRAM, and writes LNCH.TXT in the current
// directory:
//
//   RESULT=n        ExecResult
//   INTACT=1        a pattern in the data segment came back whole (else 0)
//
// and RESIDENT.TXT with the bytes kept in memory during a swapped run (the
// prefix up to SwapStart), for the memory figures.
//
// Its exit code is ExecResult.
#include "launcher/Launcher.h"
#include "launcher/Swapper.h"
#include "runtime/files.h"
#include "runtime/numconv.h"
#include "runtime/params.h"
#include "runtime/system.h"

namespace {

uint8_t Pattern[16384] = {1};

void Fill() {
  for (uint16_t i = 0; i < sizeof Pattern; i++) Pattern[i] = (uint8_t)(i * 7 + 3);
}

bool Intact() {
  for (uint16_t i = 0; i < sizeof Pattern; i++)
    if (Pattern[i] != (uint8_t)(i * 7 + 3)) return false;
  return true;
}

void Report(TextFile& t, StrArg name, uint32_t value) {
  WriteText(t, name);
  WriteText(t, IntToStr((int32_t)value));
  WriteLine(t);
}

}  // namespace

void ProgramMain() {
  InitSwapper();
  RunSwappedProc = RunSwappedOut;
  PrepareSwapProc = PrepareSwapStore;
  ReleaseSwapProc = ReleaseSwapStore;
  EmsAllowed = 1;
  bool noSwap = false;
  uint8_t arg = 1;
  for (; arg <= ParamCount(); arg++) {
    String<127> a = ParamStr(arg);
    if (a.Length() != 2 || a.At(1) != '-') break;
    if (a.At(2) == 'S' || a.At(2) == 's') noSwap = true;
    if (a.At(2) == 'E' || a.At(2) == 'e') EmsAllowed = 0;
  }
  String<255> name, params;
  name.Assign(ParamStr(arg));
  params.Clear();
  for (arg++; arg <= ParamCount(); arg++) {
    if (params.Length() > 0) params.Append(' ');
    params.Append(ParamStr(arg));
  }
  Fill();
  ExecuteProgram(name, params, noSwap);
  uint32_t resident = (uint32_t)LinearDistance(SwapStartAddress(), MakeFar(PrefixSeg, 0));
  TextFile t;
  Assign(t, "LNCH.TXT"_s);
  Rewrite(t);
  Report(t, "RESULT="_s, ExecResult);
  Report(t, "INTACT="_s, Intact() ? 1 : 0);
  Close(t);
  Assign(t, "RESIDENT.TXT"_s);
  Rewrite(t);
  Report(t, ""_s, resident);
  Close(t);
  Halt((uint8_t)ExecResult);
}
