// Program execute of the run time: DOS's load-and-execute with the command
// tail and the two file control blocks that DOS programs expect, and the
// exchange of the interrupt vectors that the run time took over with the
// ones in force before it started, so that a child runs with the system's
// own handlers.
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/dos.h"
#include "runtime/rtstring.h"

// Exchanges the run time's interrupt vectors with the saved ones; a second
// call exchanges them back.
void SwapVectors();
// Set by the DOS start-up: the exchange itself (none on the host).
extern void (*RtExchangeVectors)();

// Runs the program Path (at most 79 characters are passed) with
// CommandLine as its command tail (at most 126 characters, no blank put in
// front), two file control blocks parsed from the tail and the program's
// own environment; DosResult receives 0 or DOS's error code of the
// execute. Afterwards the stack and the registers that compiled
// code relies on are as before the call.
void Exec(StrArg path, StrArg commandLine);

// DOS's execute parameter block (function 4B00h): the environment segment
// and far pointers to the command tail and the two file control blocks.
struct __attribute__((packed)) ExecParamBlock {
  uint16_t environment;
  FarPtr commandTail;
  FarPtr fcb1;
  FarPtr fcb2;
};

// Fills Fcb1 and Fcb2 from the text at Tail (DOS function 29h, leading
// separators skipped), the second from where the first parse stopped.
void ParseCommandFcbs(FarPtr tail, FarPtr fcb1, FarPtr fcb2);
