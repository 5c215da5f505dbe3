// The program's entry, the same for every deliverable; only the volume
// linked beside it differs.
//
// The run time has started before this (its heap, its screen and keyboard
// services, and the printer text device, which needs no start of its own).
// The modules start in their order, with VideoOutput and ScreenAreas ready
// before anything is written to the screen; the Swapper hooks the exit
// chain, so that every end below releases a swap store still held.
#include "launcher/Launcher.h"
#include "launcher/Swapper.h"
#include "runtime/system.h"
#include "toolkit/KeyInput.h"
#include "toolkit/ScreenAreas.h"
#include "toolkit/VideoOutput.h"
#include "viewer/Viewer.h"

void ProgramMain() {
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();
  InitViewer();
  InitSwapper();
  RunSwappedProc = RunSwappedOut;
  PrepareSwapProc = PrepareSwapStore;
  ReleaseSwapProc = ReleaseSwapStore;
  EmsAllowed = true;
  RunViewer();
  Halt(0);
}
