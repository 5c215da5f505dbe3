// The resume read over arbitrary file contents, then the history keys and
// the save: nothing crashes, and the view never leaves the text.
//
// Input: byte 0 chooses the answer to the question (Y, N or Esc); the rest
// is the resume file.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint16_t Answers[3] = {'y', 'N', KeyWordOf(ScanEsc, KeyEsc)};
  FuzzStartViewer(25);
  FuzzWriteFile("VEXLO1.!!!", data + 1, size - 1);
  ModelPushKey(Answers[data[0] % 3]);
  try {
    ReadResumeFile();
    FuzzCheckView();
    for (int i = 0; i < 12; i++) {
      GoBackKey();
      FuzzCheckView();
    }
    GoToBookmark();
    FuzzCheckView();
    SetBookmark();
    SaveResumeFile(data[0] & 1);
    FuzzCheckView();
  } catch (const ModelKeysExhausted&) {
    // Only the question reads a key; a record that asks none leaves it.
  }
  return 0;
}
