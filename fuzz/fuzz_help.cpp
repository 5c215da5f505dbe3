// The help screen over arbitrary HELP.DAT contents on 25, 43 and 50 rows:
// nothing crashes, nothing is written outside the screen page, one key
// ends it and the file is closed again.
//
// Input: byte 0 chooses the rows; the rest is HELP.DAT.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_viewer.h"
#include "viewer/InfoHelp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint8_t Rows[3] = {25, 43, 50};
  FuzzStartViewer(Rows[data[0] % 3]);
  FuzzWriteFile("HELP.DAT", data + 1, size - 1);
  LocateHelpFile();
  FUZZ_CHECK(HelpFileFound);
  uint8_t* page = ModelAddress(ModelScreenSegment(), 0);
  const unsigned pageBytes = ModelRows() * 160u;
  std::memset(page + pageBytes, 0xA5, 4096);
  ModelPushKey(KeyWordOf(ScanEsc, KeyEsc));
  ShowHelp();
  for (unsigned i = 0; i < 4096; i++) FUZZ_CHECK(page[pageBytes + i] == 0xA5);
  FUZZ_CHECK(ModelKeysLeft() == 0);
  FUZZ_CHECK(ModelOpenHandles() == 0);
  return 0;
}
