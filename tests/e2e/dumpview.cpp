// vexlo_dumpview: shows a screen dump of the end-to-end rig.
//
//   vexlo_dumpview FILE.DMP [--attrs] [--png OUT.png] [--font FILE]
//
// Prints the screen as text (CP437 shown as UTF-8), with --attrs also the
// attributes in hexadecimal, and with --png draws it in the VGA colours.
// The font is the 8x16 set the build took from DOSBox's VGA BIOS.
#include <stdio.h>

#include <string>

#include "tests/e2e/rig.h"
#include "tests/e2e/screendump.h"

#ifndef VEXLO_E2E_FONT
#define VEXLO_E2E_FONT ""
#endif

int main(int argc, char** argv) {
  std::string file, png, font = VEXLO_E2E_FONT;
  bool attrs = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--attrs") {
      attrs = true;
    } else if (a == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else if (a == "--font" && i + 1 < argc) {
      font = argv[++i];
    } else if (a[0] != '-' && file.empty()) {
      file = a;
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    fprintf(stderr, "usage: vexlo_dumpview FILE.DMP [--attrs] [--png OUT.png] [--font FILE]\n");
    return 2;
  }
  ScreenDump dump;
  std::string error;
  if (!ReadScreenDump(file, dump, error)) {
    fprintf(stderr, "vexlo_dumpview: %s\n", error.c_str());
    return 1;
  }
  fputs(DumpAsText(dump, attrs).c_str(), stdout);
  if (!png.empty()) {
    std::string glyphs;
    if (!ReadFont(font, glyphs, error)) {
      fprintf(stderr, "vexlo_dumpview: %s\n", error.c_str());
      return 1;
    }
    if (!WriteWholeFile(png, DumpAsPng(dump, glyphs))) {
      fprintf(stderr, "vexlo_dumpview: cannot write %s\n", png.c_str());
      return 1;
    }
  }
  return 0;
}
