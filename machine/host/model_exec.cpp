// The PC model's program execute: the parameter block read as DOS reads
// it, the child called with what it would get, the memory above the
// program's block overwritten as a child's use would leave it. Beside it
// the file control block parse (29h), the create-new call (5Bh) and the
// EMS manager's device.
#include <ctype.h>
#include <string.h>

#include "machine/host/model_exec.h"
#include "machine/host/pcmodel.h"
#include "runtime/rtstring.h"

bool ModelEmsDevicePresent();

namespace {

// The parameter block as the program lays it out: an environment segment
// and three far pointers.
struct __attribute__((packed)) HostExecBlock {
  uint16_t environment;
  uint8_t* commandTail;
  uint8_t* fcb1;
  uint8_t* fcb2;
};

const uint16_t MemoryTop = 0xA000;

ModelChild Child;
std::vector<ModelChildRun> Runs;

void Fail(Regs& r, uint16_t error) {
  r.flags |= CarryFlag;
  r.ax = error;
}

bool IsSeparator(uint8_t c) { return c != 0 && strchr(" \t:.;,=+", c) != nullptr; }
bool IsTerminator(uint8_t c) {
  return c <= ' ' || strchr("/\\\"[]<>|:.;,=+", c) != nullptr;
}
// Function 29h: one name from DS:SI into the unopened FCB at ES:DI.
void ParseName(Regs& r) {
  const uint8_t* s = r.ds + r.si;
  uint8_t* fcb = r.es + r.di;
  size_t i = 0;
  if (Lo(r.ax) & 1)
    while (IsSeparator(s[i])) i++;
  while (s[i] == ' ' || s[i] == '\t') i++;
  fcb[0] = 0;
  if (isalpha(s[i]) && s[i + 1] == ':') {
    fcb[0] = (uint8_t)(Upcase(s[i]) - 'A' + 1);
    i += 2;
  }
  memset(fcb + 1, ' ', 11);
  bool wild = false;
  auto field = [&](int at, int width) {
    int n = 0;
    while (!IsTerminator(s[i])) {
      if (s[i] == '*') {
        while (n < width) fcb[at + n++] = '?';
        wild = true;
      } else if (n < width) {
        if (s[i] == '?') wild = true;
        fcb[at + n++] = Upcase(s[i]);
      }
      i++;
    }
  };
  field(1, 8);
  if (s[i] == '.') {
    i++;
    field(9, 3);
  }
  r.si = (uint16_t)(r.si + i);
  SetLo(r.ax, wild ? 1 : 0);
}

void Execute(Regs& r) {
  if (Lo(r.ax) != 0) return Fail(r, 1);
  std::string path((const char*)(r.ds + r.dx));
  const HostExecBlock* block = (const HostExecBlock*)(r.es + r.bx);
  int attr = ModelFileAttributes(path);
  if (attr < 0) return Fail(r, 2);
  if (attr & 0x18) return Fail(r, 5);
  uint16_t blockEnd = (uint16_t)(ModelPrefixSeg() + ModelProgramBlockParas());
  ModelChildRun run;
  run.path = path;
  run.tailCount = block->commandTail[0];
  run.tail.assign((const char*)block->commandTail + 1, run.tailCount);
  run.fcb1.assign((const char*)block->fcb1 + 1, 11);
  run.fcb2.assign((const char*)block->fcb2 + 1, 11);
  run.environment = block->environment;
  // One paragraph for the child's memory control block.
  run.freeParas = blockEnd + 1 < MemoryTop ? (uint16_t)(MemoryTop - blockEnd - 1) : 0;
  Runs.push_back(run);
  // The child's block follows the program's, with its own header.
  uint8_t* mem = ModelMemory();
  uint8_t* header = mem + blockEnd * 16;
  if (blockEnd + 1 < MemoryTop) {
    uint16_t owner = (uint16_t)(blockEnd + 1);
    header[0] = 'Z';
    memcpy(header + 1, &owner, 2);
    memcpy(header + 3, &run.freeParas, 2);
  }
  uint16_t error = Child ? Child(run) : 0;
  ModelWriteMemoryBlocks();
  if (error) return Fail(r, error);
  if (blockEnd + 1 < MemoryTop)
    memset(mem + blockEnd * 16 + 16, ModelChildFill, (size_t)(MemoryTop - blockEnd - 1) * 16);
  r.flags &= (uint16_t)~CarryFlag;
}

}  // namespace

void ModelExecReset() {
  Child = nullptr;
  Runs.clear();
}

void ModelSetChild(ModelChild child) { Child = child; }
const std::vector<ModelChildRun>& ModelChildRuns() { return Runs; }

bool ModelExecDosService(Regs& r) {
  switch (Hi(r.ax)) {
    case 0x29:
      ParseName(r);
      return true;
    case 0x4B:
      Execute(r);
      return true;
    case 0x3D:
      // The EMS manager's device opens as NUL does.
      if (!ModelEmsDevicePresent() || strcmp((const char*)(r.ds + r.dx), "EMMXXXX0") != 0) return false;
      {
        static const char nul[] = "NUL";
        Regs d = r;
        d.ds = (uint8_t*)nul;
        d.dx = 0;
        ModelDosFileService(d);
        r.ax = d.ax;
        r.flags = d.flags;
      }
      return true;
    case 0x5B:
      // Create new: an existing file is not touched.
      if (ModelFileAttributes((const char*)(r.ds + r.dx)) >= 0) {
        Fail(r, 80);
        return true;
      }
      SetHi(r.ax, 0x3C);
      ModelDosFileService(r);
      return true;
    default:
      return false;
  }
}
