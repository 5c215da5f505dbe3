// The PC model's printer on LPT1 (INT 17h): a status byte, every byte
// printed kept for the tests, and for terminal users a host file that the
// bytes are appended to.
#include <stdio.h>

#include "machine/host/pcmodel.h"

namespace {

const uint8_t ReadyStatus = 0x90;  // not busy, selected
const uint8_t TimeOut = 0x01;

uint8_t Status;
std::vector<uint8_t> Printed;
std::string PrinterFile;

bool Ready() { return (Status & 0xB8) == ReadyStatus; }

}  // namespace

void ModelPrinterReset() {
  Status = 0x00;  // no printer answers, as DOSBox reports it
  Printed.clear();
  PrinterFile.clear();
}

void ModelSetPrinterStatus(uint8_t status) { Status = status; }

void ModelSetPrinterFile(const char* path) {
  PrinterFile = path ? path : "";
  Status = PrinterFile.empty() ? 0x00 : ReadyStatus;
}

const std::vector<uint8_t>& ModelPrinterBytes() { return Printed; }

void ModelPrinterService(Regs& r) {
  if (r.dx != 0) {
    SetHi(r.ax, TimeOut);  // only LPT1 is modelled
    return;
  }
  switch (Hi(r.ax)) {
    case 0x00: {  // print the character AL
      if (!Ready()) {
        SetHi(r.ax, (uint8_t)(Status | TimeOut));
        return;
      }
      uint8_t c = Lo(r.ax);
      if (!PrinterFile.empty()) {
        FILE* f = fopen(PrinterFile.c_str(), "ab");
        bool written = f && fputc(c, f) != EOF;
        if (f && fclose(f) != 0) written = false;
        if (!written) {
          SetHi(r.ax, (uint8_t)(Status | 0x08 | TimeOut));  // I/O error
          return;
        }
      }
      Printed.push_back(c);
      SetHi(r.ax, Status);
      break;
    }
    case 0x01:  // initialise
    case 0x02:  // status
      SetHi(r.ax, Status);
      break;
    default:
      break;
  }
}
