// Length-prefixed strings of fixed capacity: a length byte followed by up
// to Cap characters (Cap at most 255). Every text value of the program is
// one. Results longer than the capacity are cut at the capacity.
//
// The template only fixes the capacity; all work is done by the plain
// functions below, which see a string as its length byte's address, so the
// DOS code segment holds one copy of each operation.
#pragma once

#include <stdint.h>

// Any length-prefixed string, read only: the address of its length byte.
typedef const uint8_t* StrArg;

// The operations, on the length byte's address and the capacity.
void StrAssign(uint8_t* dst, uint8_t cap, StrArg src);
void StrAssignChars(uint8_t* dst, uint8_t cap, const char* chars, uint16_t count);
void StrAppend(uint8_t* dst, uint8_t cap, StrArg src);
void StrAppendChar(uint8_t* dst, uint8_t cap, char c);
// Inserts C before position Pos (1-based; Pos = length + 1 appends).
void StrInsertChar(uint8_t* dst, uint8_t cap, uint8_t pos, char c);
// Deletes Count characters from position Pos (1-based); nothing past the end.
void StrDelete(uint8_t* dst, uint8_t pos, uint8_t count);
bool StrEqual(StrArg a, StrArg b);

template <int Cap>
struct String {
  static_assert(Cap >= 1 && Cap <= 255, "string capacity is 1..255");
  uint8_t len;
  char text[Cap];

  operator StrArg() const { return &len; }
  uint8_t Length() const { return len; }
  // Character at Pos, 1-based as the length byte is position 0.
  char At(uint8_t pos) const { return text[pos - 1]; }
  void SetAt(uint8_t pos, char c) { text[pos - 1] = c; }
  void Clear() { len = 0; }
  void Assign(StrArg s) { StrAssign(&len, Cap, s); }
  void Append(StrArg s) { StrAppend(&len, Cap, s); }
  void Append(char c) { StrAppendChar(&len, Cap, c); }
  void Insert(uint8_t pos, char c) { StrInsertChar(&len, Cap, pos, c); }
  void Delete(uint8_t pos, uint8_t count) { StrDelete(&len, pos, count); }
  void Truncate(uint8_t n) {
    if (len > n) len = n;
  }
};

// String literals as length-prefixed constants: "Press any key"_s.
template <unsigned N>
struct StrLiteral {
  uint8_t data[N];
  constexpr StrLiteral(const char (&s)[N]) : data{} {
    data[0] = (uint8_t)(N - 1);
    for (unsigned i = 0; i + 1 < N; i++) data[i + 1] = (uint8_t)s[i];
  }
};

template <StrLiteral L>
constexpr StrArg operator""_s() {
  return L.data;
}

inline uint8_t StrLength(StrArg s) { return s[0]; }

// C with a..z made A..Z, every other byte as it is: how DOS names, the
// environment's variables and the viewer's keys and searches are compared.
// One copy serves the whole program.
__attribute__((noinline)) inline uint8_t Upcase(uint8_t c) { return c >= 'a' && c <= 'z' ? (uint8_t)(c - 0x20) : c; }
inline char StrChar(StrArg s, uint8_t pos) { return (char)s[pos]; }
