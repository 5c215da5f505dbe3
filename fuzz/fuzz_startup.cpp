// Start-up over arbitrary command lines and environments: the program's
// own path, PATH of any length the environment holds, and a command tail
// with any length byte, through the viewer's start-up, the help search
// and the launcher's search along PATH. Every search ends, nothing
// crashes, the help file found has a full path, and a program found runs.
//
// Input: byte 0 the tail's length byte (0: as the model writes it); the
// rest is split at 00h into PATH, the program's path, the tail and the
// name a link runs. Drive C: holds C:\BIN\TOOL.COM and, when byte 0 is
// odd, C:\BIN\HELP.DAT.
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <filesystem>

#include "fuzz/fuzz_viewer.h"
#include "launcher/Launcher.h"
#include "machine/host/model_exec.h"
#include "runtime/dos.h"
#include "runtime/params.h"
#include "viewer/InfoHelp.h"
#include "viewer/Viewer.h"

alignas(16) uint8_t VexloFarData[DescriptorSize + TextBlockSize];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string parts[4];
  size_t k = 0;
  for (size_t i = 1; i < size; i++) {
    if (data[i] == 0 && k < 3) k++;
    else parts[k] += (char)data[i];
  }
  std::filesystem::create_directories(FuzzDrive() + "/BIN");
  FuzzWriteFile("BIN/TOOL.COM", data, 1);
  if (data[0] & 1) FuzzWriteFile("BIN/HELP.DAT", data, 1);
  else std::filesystem::remove(FuzzDrive() + "/BIN/HELP.DAT");

  ModelConfig config;
  ModelReset(config);
  ModelSetProgram(parts[1], parts[2], {"PATH=" + parts[0]});
  ModelSetDrive('C', FuzzDrive());
  if (data[0]) PokeB(MakeFar(ModelPrefixSeg(), 0x80), data[0]);
  PrefixSeg = ModelPrefixSeg();
  RtStartup();
  InitVideoOutput();
  InitScreenAreas();
  InitKeyInput();

  uint8_t count = ParamCount();
  FUZZ_CHECK(count <= 64);
  for (uint16_t i = 0; i <= count + 1u; i++) FUZZ_CHECK(ParamStr((uint8_t)i).Length() <= 127);
  FUZZ_CHECK(ParamStr((uint8_t)(count + 1)).Length() == 0);

  std::memcpy(VexloFarData, FuzzVolume().data(), FuzzVolume().size());
  VolumeBlockCount = 1;
  try {
    StartViewer();
  } catch (const ModelKeysExhausted&) {
    // A resume file of the arbitrary name asked its question.
  } catch (const ModelExit&) {
    // A colour argument that is no scheme ends the program at start-up.
    return 0;
  }
  // The help file found is given as a full path.
  if (HelpFileFound)
    FUZZ_CHECK(HelpFilePath.Length() >= 3 && HelpFilePath.At(2) == ':' && HelpFilePath.At(3) == '\\');
  RestoreScreen();

  String<255> name;
  StrAssignChars(&name.len, 255, parts[3].data(), (uint16_t)std::min<size_t>(parts[3].size(), 255));
  ExecuteProgram(name, ""_s, true);
  FUZZ_CHECK(ExecResult == ExecOk || ExecResult == ExecNotFound || ExecResult < 0x100);
  if (ExecResult == ExecOk) FUZZ_CHECK(ModelChildRuns().size() == 1);
  FUZZ_CHECK(ModelOpenHandles() == 0);
  return 0;
}
