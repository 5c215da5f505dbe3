// Parameters from the command tail at PSP:80h, the environment from the
// segment at PSP:2Ch (NAME=value strings, an empty one, a word count, then
// the program's full path).
#include "runtime/params.h"

#include "machine/machine.h"
#include "runtime/system.h"

namespace {

enum : uint8_t { TailPlaces = 127 };  // PSP:81h..FFh

FarPtr Tail() { return MakeFar(PrefixSeg, 0x80); }

FarPtr Environment() { return MakeFar(PeekW(MakeFar(PrefixSeg, 0x2C)), 0); }

bool Blank(uint8_t c) { return c == ' ' || c == '\t'; }

// Finds argument Index of the tail: its offset and length. The tail's
// 127 places bound the scan whatever its length byte claims.
bool FindArgument(uint8_t index, uint8_t& start, uint8_t& length) {
  FarPtr tail = Tail();
  uint8_t n = PeekB(tail), i = 1, count = 0;
  if (n > TailPlaces) n = TailPlaces;
  for (;;) {
    while (i <= n && Blank(PeekB(tail + i))) i++;
    if (i > n || PeekB(tail + i) == 0x0D) return false;
    start = i;
    while (i <= n && !Blank(PeekB(tail + i)) && PeekB(tail + i) != 0x0D) i++;
    length = (uint8_t)(i - start);
    if (++count == index) return true;
  }
}

}  // namespace

uint8_t ParamCount() {
  uint8_t count = 0, start, length;
  while (FindArgument((uint8_t)(count + 1), start, length)) count++;
  return count;
}

String<127> ParamStr(uint8_t index) {
  String<127> s;
  s.Clear();
  if (index == 0) {
    FarPtr e = Environment();
    uint16_t i = 0;
    while (PeekB(e + i) != 0) {
      while (PeekB(e + i) != 0) i++;
      i++;
    }
    i += 3;  // the empty string's zero, then the count word
    for (; PeekB(e + i) != 0 && s.Length() < 127; i++) s.Append((char)PeekB(e + i));
    return s;
  }
  uint8_t start, length;
  if (FindArgument(index, start, length))
    for (uint8_t k = 0; k < length; k++) s.Append((char)PeekB(Tail() + start + k));
  return s;
}

String<255> GetEnv(StrArg name) {
  String<255> value;
  value.Clear();
  FarPtr e = Environment();
  uint16_t i = 0;
  while (PeekB(e + i) != 0) {
    uint16_t k = 0;
    while (k < name[0] && Upcase(PeekB(e + i + k)) == Upcase(name[k + 1])) k++;
    if (k == name[0] && PeekB(e + i + k) == '=') {
      for (uint16_t j = (uint16_t)(i + k + 1); PeekB(e + j) != 0 && value.Length() < 255; j++)
        value.Append((char)PeekB(e + j));
      return value;
    }
    while (PeekB(e + i) != 0) i++;
    i++;
  }
  return value;
}
