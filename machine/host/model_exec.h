// The PC model's expanded memory (INT 67h, the "EMMXXXX0" device) and
// program execute (INT 21h 4B00h with the file control block parse 29h and
// the create-new 5Bh beside it). A child program is a function of the
// test or the front end; it sees what DOS would give it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "machine/machine.h"

// EMS: after ModelReset there is none (the device does not open).
struct ModelEmsConfig {
  bool present = true;          // "EMMXXXX0" opens
  uint16_t pages = 256;         // 16 KB pages in all
  uint16_t frameSegment = 0xE000;  // 0: function 41h fails (no page frame)
};
void ModelSetEms(const ModelEmsConfig& config);
// Fault injection: the map call (44h) that comes after Count more
// successful ones fails with status 8Ah; -1 (the default) never.
void ModelEmsFailMapAfter(int count);
uint16_t ModelEmsFreePages();
size_t ModelEmsHandlesOpen();
// The bytes of logical page Page of Handle (the frame's content for a
// mapped page is written back first).
std::vector<uint8_t> ModelEmsPage(uint16_t handle, uint16_t page);

// What a child program was given.
struct ModelChildRun {
  std::string path;      // as DOS got it
  std::string tail;      // the command tail's characters, without the count and CR
  uint8_t tailCount;     // the count byte
  std::string fcb1, fcb2;  // the 11 name characters of each file control block
  uint16_t environment;  // the environment segment of the parameter block
  uint16_t freeParas;    // the largest block free for it, in paragraphs
};
// A child: called when the program executes a file that the model's DOS
// finds; returns 0 for a run, or the DOS error the execute fails with
// (8 when it needs more memory than it got, 11 bad format, ...).
typedef uint16_t (*ModelChild)(const ModelChildRun& run);
// None (the default): every existing file runs and ends at once.
void ModelSetChild(ModelChild child);
const std::vector<ModelChildRun>& ModelChildRuns();
// The byte that a child leaves in all the memory it was given.
enum : uint8_t { ModelChildFill = 0xE5 };

// Inside the model.
void ModelEmsReset();
void ModelEmsService(Regs& r);
void ModelExecReset();
// INT 21h functions of this file group; false for any other function.
bool ModelExecDosService(Regs& r);
