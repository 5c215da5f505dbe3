// The program launcher: runs the program that a manuscript link names.
// It finds the program (as named, along PATH, with ".com" and then ".exe"
// added), chooses a free swap-file name in the root of a suitable drive,
// erasing swap files that earlier runs left behind, and runs the program
// swapped out through the three procedure variables, or directly with the
// viewer resident. The outcome is left in ExecResult.
#pragma once

#include <stdint.h>

#include "machine/machine.h"
#include "runtime/rtstring.h"

// ExecResult's values beside DOS's own error codes of the execute.
enum : uint16_t { ExecOk = 0, ExecSwapFailed = 1, ExecNotFound = 2, ExecNoMemory = 8 };

// The result of the last ExecuteProgram.
extern uint16_t ExecResult;

typedef bool (*PrepareSwapRoutine)(FarPtr regionEnd, StrArg fileName);
typedef uint16_t (*RunSwappedRoutine)(StrArg programPath, StrArg parameters);
typedef void (*ReleaseSwapRoutine)();

// Bound once by the program's entry to the Swapper's routines.
extern PrepareSwapRoutine PrepareSwapProc;
extern RunSwappedRoutine RunSwappedProc;
extern ReleaseSwapRoutine ReleaseSwapProc;

// "qvswap1.$$$"; the naming search raises its digit, never lowers it.
extern String<11> SwapFileName;

// Runs ProgName (upper-cased by the caller) with Params as its command
// tail; NoSwap asks for a plain execute. Only a .COM or .EXE program runs
// (a batch file through COMSPEC /C); any other file gives DOS's error 11.
void ExecuteProgram(StrArg progName, StrArg params, bool noSwap);

// The default drive's media descriptor is F8h (a fixed disk).
bool CurrentDriveIsFixedDisk();

// The swap file of FileTime (a packed DOS date and time) was left behind
// by an earlier run, by its date alone; the naming search erases such a
// file only when no live program names it (SwapFileIsLive).
bool SwapFileIsStale(uint32_t fileTime);

// A swapped-out program keeps its swap file's name (at most 15 characters
// and a NUL) in its resident part while the image is in the file; that
// part lies within the first ResidentScanBytes of the program's memory
// block. Path is live when a program's block of the memory control block
// chain holds it so.
enum : uint16_t { LiveNameSize = 16, ResidentScanBytes = 4096 };
bool SwapFileIsLive(StrArg path);
