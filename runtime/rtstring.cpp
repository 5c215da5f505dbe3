// The fixed-capacity string operations behind String<Cap>.
#include "runtime/rtstring.h"

void StrAssignChars(uint8_t* dst, uint8_t cap, const char* chars, uint16_t count) {
  if (count > cap) count = cap;
  uint8_t* d = dst + 1;
  for (uint16_t i = 0; i < count; i++) d[i] = (uint8_t)chars[i];
  dst[0] = (uint8_t)count;
}

void StrAssign(uint8_t* dst, uint8_t cap, StrArg src) {
  if (dst == src) return;
  StrAssignChars(dst, cap, (const char*)src + 1, src[0]);
}

void StrAppend(uint8_t* dst, uint8_t cap, StrArg src) {
  uint8_t n = src[0];
  for (uint16_t i = 1; i <= n && dst[0] < cap; i++) dst[++dst[0]] = src[i];
}

void StrAppendChar(uint8_t* dst, uint8_t cap, char c) {
  if (dst[0] < cap) dst[++dst[0]] = (uint8_t)c;
}

void StrInsertChar(uint8_t* dst, uint8_t cap, uint8_t pos, char c) {
  uint8_t len = dst[0];
  if (pos < 1) pos = 1;
  if (pos > len + 1) pos = (uint8_t)(len + 1);
  if (pos > cap) return;
  if (len == cap) len--;  // the last character falls off
  for (uint8_t i = len; i >= pos; i--) dst[i + 1] = dst[i];
  dst[pos] = (uint8_t)c;
  dst[0] = (uint8_t)(len + 1);
}

void StrDelete(uint8_t* dst, uint8_t pos, uint8_t count) {
  uint8_t len = dst[0];
  if (pos < 1 || pos > len || count == 0) return;
  if (count > len - pos + 1) count = (uint8_t)(len - pos + 1);
  for (uint16_t i = pos; i + count <= len; i++) dst[i] = dst[i + count];
  dst[0] = (uint8_t)(len - count);
}

bool StrEqual(StrArg a, StrArg b) {
  for (uint16_t i = 0; i <= a[0]; i++)
    if (a[i] != b[i]) return false;
  return true;
}
