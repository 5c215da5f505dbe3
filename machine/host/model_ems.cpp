// The PC model's expanded memory manager: pages of 16 KB under handles,
// mapped into the four physical pages of the frame at E000h by copying
// (the frame's content goes back to its page before another is mapped),
// and one saved mapping per handle.
#include <string.h>

#include <map>

#include "machine/host/model_exec.h"
#include "machine/host/pcmodel.h"

namespace {

const uint32_t PageSize = 16384;

struct Mapping {
  int handle = -1;
  uint16_t page = 0;
};

ModelEmsConfig Config;
bool Present;
std::map<uint16_t, std::vector<std::vector<uint8_t>>> Handles;
Mapping Mapped[4];
std::map<uint16_t, std::vector<Mapping>> SavedMaps;
uint16_t NextHandle;
int FailMapAfter;

uint8_t* Frame(int physical) { return ModelAddress(Config.frameSegment, 0) + physical * PageSize; }

uint16_t UsedPages() {
  uint16_t n = 0;
  for (auto& h : Handles) n = (uint16_t)(n + h.second.size());
  return n;
}

// Writes the frame's content back to the pages mapped there.
void Unmap(int physical) {
  Mapping& m = Mapped[physical];
  if (m.handle >= 0 && Handles.count((uint16_t)m.handle))
    memcpy(Handles[(uint16_t)m.handle][m.page].data(), Frame(physical), PageSize);
  m = Mapping();
}

void MapInto(int physical, const Mapping& m) {
  Unmap(physical);
  if (m.handle >= 0 && Handles.count((uint16_t)m.handle))
    memcpy(Frame(physical), Handles[(uint16_t)m.handle][m.page].data(), PageSize);
  Mapped[physical] = m;
}

void Status(Regs& r, uint8_t status) { SetHi(r.ax, status); }

}  // namespace

void ModelEmsReset() {
  Config = ModelEmsConfig();
  Present = false;
  Handles.clear();
  SavedMaps.clear();
  for (Mapping& m : Mapped) m = Mapping();
  NextHandle = 1;
  FailMapAfter = -1;
}

void ModelSetEms(const ModelEmsConfig& config) {
  ModelEmsReset();
  Config = config;
  Present = config.present;
}

void ModelEmsFailMapAfter(int count) { FailMapAfter = count; }
uint16_t ModelEmsFreePages() { return (uint16_t)(Config.pages - UsedPages()); }
size_t ModelEmsHandlesOpen() { return Handles.size(); }

std::vector<uint8_t> ModelEmsPage(uint16_t handle, uint16_t page) {
  for (int p = 0; p < 4; p++)
    if (Mapped[p].handle == handle && Mapped[p].page == page) MapInto(p, Mapped[p]);
  return Handles.at(handle).at(page);
}

bool ModelEmsDevicePresent() { return Present; }

void ModelEmsService(Regs& r) {
  if (!Present) return;  // no manager: the vector answers nothing
  uint16_t handle = r.dx;
  bool known = Handles.count(handle) != 0;
  switch (Hi(r.ax)) {
    case 0x40:
      return Status(r, 0);
    case 0x41:
      if (Config.frameSegment == 0) return Status(r, 0x80);
      r.bx = Config.frameSegment;
      return Status(r, 0);
    case 0x42:
      r.bx = ModelEmsFreePages();
      r.dx = Config.pages;
      return Status(r, 0);
    case 0x43:
      if (r.bx == 0) return Status(r, 0x89);
      if (r.bx > ModelEmsFreePages()) return Status(r, 0x88);
      Handles[NextHandle].assign(r.bx, std::vector<uint8_t>(PageSize, 0));
      r.dx = NextHandle++;
      return Status(r, 0);
    case 0x44: {
      uint8_t physical = Lo(r.ax);
      if (!known) return Status(r, 0x83);
      if (physical > 3) return Status(r, 0x8B);
      if (r.bx >= Handles[handle].size() && r.bx != 0xFFFF) return Status(r, 0x8A);
      if (FailMapAfter == 0) {
        FailMapAfter = -1;
        return Status(r, 0x8A);
      }
      if (FailMapAfter > 0) FailMapAfter--;
      if (r.bx == 0xFFFF)
        Unmap(physical);
      else
        MapInto(physical, Mapping{handle, r.bx});
      return Status(r, 0);
    }
    case 0x45:
      if (!known) return Status(r, 0x83);
      for (Mapping& m : Mapped)
        if (m.handle == handle) m = Mapping();
      Handles.erase(handle);
      SavedMaps.erase(handle);
      return Status(r, 0);
    case 0x47:
      if (!known) return Status(r, 0x83);
      if (SavedMaps.count(handle)) return Status(r, 0x8D);
      SavedMaps[handle].assign(Mapped, Mapped + 4);
      return Status(r, 0);
    case 0x48:
      if (!known) return Status(r, 0x83);
      if (!SavedMaps.count(handle)) return Status(r, 0x8E);
      for (int p = 0; p < 4; p++) MapInto(p, SavedMaps[handle][p]);
      SavedMaps.erase(handle);
      return Status(r, 0);
    default:
      return Status(r, 0x84);
  }
}
