// The PC model: the host back end of the machine seam. A C++ model of the
// BIOS and DOS services that the program calls, over one megabyte of
// modelled memory (BIOS data area at 0040h, screen buffers at B000h and
// B800h). Tests configure it, run the program's code against it and look
// at its screen, ports, keys, clock and call log. The terminal front end
// runs the program on it in a real terminal.
//
// Each group of services lives in a file of its own (model_video.cpp,
// model_keyboard.cpp, model_system.cpp, model_files.cpp, model_ems.cpp,
// model_printer.cpp, model_exec.cpp); ModelReset installs them, one an
// interrupt number.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "machine/machine.h"

enum class ModelAdapter : uint8_t { Mono, Cga, Ega, Mcga, Vga };

struct ModelConfig {
  ModelAdapter adapter = ModelAdapter::Vga;
  bool monoDisplay = false;  // EGA, MCGA or VGA driving a monochrome display
  uint8_t rows = 25;         // 25, 43 (EGA 8x8 font) or 50 (VGA 8x8 font)
  int startMode = -1;        // video mode at start; -1: 7 on mono, else 3
  // Display combination code that INT 10h 1A00h reports (MCGA and VGA);
  // -1 chooses it from adapter and display.
  int displayCode = -1;
  // Answers of the EGA/VGA probes; -1 chooses them from the adapter.
  int answers1A00 = -1, answersEgaInfo = -1, answers1C00 = -1, answers1232 = -1;
  // Bits 4-5 of the equipment word (INT 11h), the initial video mode:
  // 3 monochrome, 2 80x25 colour; -1 chooses them from the adapter.
  int equipmentVideo = -1;
};

// Thrown out of the program's code by the model.
struct ModelExit { int code; };        // INT 21h function 4Ch
struct ModelKeysExhausted {};          // waited for a key that no one will type

// Resets the whole machine: memory, BIOS data area, screen (cleared in
// attribute 07h), cursor, ports, keys, clock, call log, services.
void ModelReset(const ModelConfig& config = ModelConfig());
const ModelConfig& ModelSettings();

// Modelled memory: linear address = segment * 16 + offset.
uint8_t* ModelMemory();
FarPtr ModelAddress(uint16_t seg, uint16_t off);

// The text screen as the display shows it (mode 7 from B000h, else B800h).
uint8_t ModelVideoMode();
uint8_t ModelRows();                 // from the BIOS data area
uint16_t ModelScreenSegment();
uint8_t ModelChar(int column, int row);  // 1-based
uint8_t ModelAttr(int column, int row);
std::string ModelRowText(int row);        // 80 characters, code page 437 bytes
void ModelCursor(int& column, int& row);  // 1-based
uint16_t ModelCursorShape();              // start line << 8 | end line
bool ModelCursorVisible();
bool ModelBlinking();                     // false: bit 7 means bright background
uint32_t ModelBeeps();

// Ports.
uint8_t ModelCgaModeRegister();   // last value written to 3D8h
uint32_t ModelStatusReads();      // reads of 3DAh so far
uint32_t ModelStatusReadsEnabled();  // those made with interrupts enabled
// Retrace waits that let the screen access go at the wrong moment: a
// stretch with interrupts disabled whose last read of 3DAh showed neither
// the vertical retrace nor a horizontal retrace that began after a read
// in that stretch had shown the display active.
uint32_t ModelRetraceMisses();
uint32_t ModelPortWrites(uint16_t port);

// The interrupt flag as DisableInterrupts and EnableInterrupts leave it.
bool ModelInterruptsEnabled();
uint32_t ModelInterruptDisables();  // DisableInterrupts calls so far

// Keys: the BIOS key word, scan code << 8 | character. A key may carry a
// model time before which it is not yet typed (auto-scroll tests).
void ModelPushKey(uint16_t key, uint32_t atMillis = 0);
void ModelPushText(const char* text);
size_t ModelKeysLeft();

// The running program as DOS lays it out: its environment (NAME=value
// strings, then its full path) and its program segment prefix with the
// command tail. ModelPrefixSeg is the PSP's segment.
void ModelSetProgram(const std::string& path, const std::string& tail,
                     const std::vector<std::string>& environment);
uint16_t ModelPrefixSeg();

// Model clock in milliseconds; moves with the BIOS wait (INT 15h 86h) and
// while the program idles for a key that is typed later.
uint32_t ModelMillis();
uint32_t ModelIdleCalls();  // INT 28h

// DOS drives and files (INT 21h). A drive is a host directory: DOS names
// are 8.3, upper case, and match host names of any case (host names that
// are no DOS name stay invisible); files are created with upper-case names.
// After ModelReset no drive exists and C: is the current drive. The
// terminal front end maps C: to the directory it was started in:
//   ModelReset(config);
//   ModelSetDrive('C', current working directory of the host);
// so that the program's files (resume file, HELP.DAT, sent text) are the
// user's. Hidden, system and read-only bits live in the model only (the
// host keeps none), as do the volume label and the free space: writes use
// the free space up, and a write beyond it is short (fewer bytes, no
// error), as DOS reports a full disk.
// A drive starts with 100 MB free and the volume label "C_DRIVE" (its
// letter), as DOSBox gives a mounted directory; its media descriptor
// (INT 21h 1Bh, 1Ch) is F8h for a fixed disk, else F0h (a floppy).
void ModelSetDrive(char letter, const std::string& hostDir, bool fixedDisk = true);
void ModelSetCurrentDrive(char letter);
// Changes the current directory of the drive that DosPath names
// ("C:\DOCS", "SUB"); false when it does not exist.
bool ModelSetCurrentDir(const std::string& dosPath);
std::string ModelCurrentDir(char letter);  // "C:\DOCS"
void ModelSetFreeSpace(char letter, uint64_t bytes);
uint64_t ModelFreeSpace(char letter);
// A drive that is not ready: every call on it fails with DOS error 83
// (fail on INT 24h, what the run time's critical-error handler answers).
void ModelSetDriveNotReady(char letter, bool notReady);
void ModelSetVolumeLabel(char letter, const std::string& label);  // empty: none
// Names with the characters that DOSBox refuses ("+,;<=>[]| and the
// quote; create and open answer error 3, as DOSBox does after reset) are
// taken when Accept is set, for tests of files with such names.
void ModelAcceptAllNameChars(bool accept);
// Every write to a file fails with DosError from now on; 0 ends it.
void ModelFailWrites(uint16_t dosError);
// The DOS attributes of a file (20h archive when none were set), -1 when
// it does not exist.
int ModelFileAttributes(const std::string& dosPath);
// The host path of the file that DosPath names on the modelled drives,
// empty when there is no such file (or it is a directory or a device).
std::string ModelHostPath(const std::string& dosPath);
// The date that INT 21h 2Ah reports; the host's date until it is set.
void ModelSetDate(uint16_t year, uint8_t month, uint8_t day);
// Handles open beyond the five standard ones.
size_t ModelOpenHandles();

// The program's memory block (INT 21h 4Ah on the PSP's segment): all
// memory up to A000h at reset; a resize beyond that fails with error 8.
// RefuseResize makes every resize fail with DosError (0: they succeed).
// DOS's memory control blocks lie in the model's memory as DOS keeps
// them (INT 21h 52h points at the first): the environment's from
// ModelFirstBlockSeg, the program's in front of its prefix, and the free
// rest up to A000h, or a child's while one runs. A test may write blocks
// of its own after the program's (another program's resident part).
uint16_t ModelProgramBlockParas();
void ModelSetProgramBlockParas(uint16_t paras);
const uint16_t ModelFirstBlockSeg = 0x007F;
void ModelRefuseResize(uint16_t dosError);

// The printer on LPT1 (INT 17h). After ModelReset it is not ready (status
// 00h, as DOSBox answers). SetPrinterStatus sets the status byte; the
// printer takes bytes when status AND B8h is 90h. SetPrinterFile makes it
// ready and appends every byte it takes to that host file (null or empty:
// not ready again); the terminal front end passes the environment
// variable VEXLO_PRINTER:
//   ModelSetPrinterFile(getenv("VEXLO_PRINTER"));
void ModelSetPrinterStatus(uint8_t status);
void ModelSetPrinterFile(const char* path);
const std::vector<uint8_t>& ModelPrinterBytes();  // every byte taken since reset

// Hooks of the terminal front end. Without them, a wait for a key that is
// not queued throws ModelKeysExhausted.
struct ModelHooks {
  // The program waits for a key (idle or a key read on an empty queue):
  // show the screen, wait up to Millis for input and push what was typed.
  void (*waitForKey)(uint32_t millis) = nullptr;
  // The BIOS wait of Micros microseconds.
  void (*delay)(uint32_t micros) = nullptr;
};
void ModelSetHooks(const ModelHooks& hooks);

// Every interrupt call, with the registers it came in with.
struct ModelCall {
  uint8_t intNo;
  uint16_t ax, bx, cx, dx;
};
const std::vector<ModelCall>& ModelCalls();
void ModelClearCalls();
// Calls of one interrupt with AH = Function (or any function when -1).
size_t ModelCallCount(uint8_t intNo, int function = -1);

// A service handles one interrupt number; a test may put its own in place
// of the model's. An interrupt without a service returns its registers
// unchanged, as a BIOS without that function does.
typedef void (*ModelService)(Regs& r);
void ModelSetService(uint8_t intNo, ModelService service);

// Inside the model: the services of this file group.
void ModelVideoReset();
void ModelVideoService(Regs& r);
void ModelKeyboardReset();
void ModelKeyboardService(Regs& r);
void ModelSystemReset();
void ModelEquipmentService(Regs& r);
void ModelWaitService(Regs& r);
void ModelIdleService(Regs& r);
void ModelDosService(Regs& r);
void ModelFilesReset();
void ModelWriteMemoryBlocks();
void ModelDosFileService(Regs& r);
void ModelPrinterReset();
void ModelPrinterService(Regs& r);
uint8_t ModelPortIn(uint16_t port);
void ModelPortOut(uint16_t port, uint8_t value);
void ModelAdvanceClock(uint32_t millis);
void ModelSetInterruptFlag(bool enabled);
void ModelRetraceWaitEnded();
