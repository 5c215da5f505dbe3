// The swap store and the swapped-out run. Before a program runs swapped
// out, PrepareSwapStore reserves a place for the memory image from
// SwapStart up to a region end: EMS pages under one handle, or a hidden
// swap file on a drive with enough free space. RunSwappedOut copies the
// image there, shrinks the program to its resident part, runs the child,
// and copies the image back. ReleaseSwapStore gives the store back; the
// exit handler does so too when the program ends while one is held.
#pragma once

#include <stdint.h>

#include "launcher/Launcher.h"
#include "machine/machine.h"
#include "runtime/rtstring.h"

// The program's exit codes when its image cannot be restored after a child.
enum : uint8_t { SwapExitGrow = 255, SwapExitFile = 254, SwapExitEms = 253 };

// The store's state; the run copies what it needs into its resident area.
extern "C" {
extern uint8_t EmsAllowed;       // the store may be EMS
extern int32_t SwapByteCount;    // bytes from SwapStart to the region end
extern uint8_t EmsStoreActive;   // an EMS handle holds the store
extern uint8_t FileStoreActive;  // the swap file holds the store
extern uint16_t EmsHandle;
extern uint16_t EmsFrameSegment;
extern uint16_t SwapFileHandle;
}
// The swap file's name followed by a NUL, for DOS's file functions.
extern String<80> SwapFilePath;

// Puts SwapExitHandler into the program's exit chain.
void InitSwapper();
void SwapExitHandler();

// Reserves a store for the image from SwapStart up to RegionEnd: EMS when
// allowed and present, else the swap file FileName (with a drive letter)
// when its drive has more free space than the image. False when no store
// is ready, also when one is still held.
bool PrepareSwapStore(FarPtr regionEnd, StrArg fileName);
// Gives the store back: the EMS handle released or the swap file deleted.
// Harmless without a store.
void ReleaseSwapStore();

// Copies the image out, runs ProgramPath with Parameters as its command
// tail, copies the image back. Returns ExecOk, ExecSwapFailed (the program
// did not run) or DOS's error code of the execute; ends the program with a
// SwapExit code, a text mode set again, when the image cannot be restored,
// also when it comes back other than stored (its check sums differ: a
// child wrote over the swap file or the EMS pages). While the image is in
// the swap file, the resident part holds the file's name (SwapFileIsLive).
extern "C" uint16_t RunSwappedOut(StrArg programPath, StrArg parameters);

// The linear address of A minus that of B.
int32_t LinearDistance(FarPtr a, FarPtr b);

// Where the swapped image begins.
FarPtr SwapStartAddress();

// The small platform routines of the store.
bool CreateSwapFile();
void DiscardSwapFile();
bool EmsDriverPresent();
uint16_t EmsPageFrameSegment();
uint16_t EmsAllocatePages(uint16_t pages);
void EmsReleaseHandle(uint16_t handle);
char CurrentDriveLetter();
// Free bytes of drive DriveNumber (0 current, 1 A:, ...); -1 for no drive.
int32_t DriveFreeBytes(uint8_t driveNumber);
