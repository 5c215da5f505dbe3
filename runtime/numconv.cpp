// Decimal conversion without 64-bit arithmetic.
#include "runtime/numconv.h"

void Val(StrArg text, int32_t& value, uint8_t& errorPos) {
  value = 0;
  uint16_t n = text[0], i = 1;
  bool negative = false;
  if (i <= n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i > n) {
    errorPos = (uint8_t)i;
    return;
  }
  uint32_t v = 0;
  // Up to 2147483647, or 2147483648 with a minus sign.
  uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  for (; i <= n; i++) {
    uint8_t d = (uint8_t)(text[i] - '0');
    if (d > 9 || v > (limit - d) / 10) {
      errorPos = (uint8_t)i;
      return;
    }
    v = v * 10 + d;
  }
  value = negative ? (int32_t)(0u - v) : (int32_t)v;
  errorPos = 0;
}

String<11> IntToStr(int32_t value) {
  char digits[10];
  uint8_t k = 0;
  uint32_t v = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    digits[k++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  String<11> s;
  s.Clear();
  if (value < 0) s.Append('-');
  while (k) s.Append(digits[--k]);
  return s;
}
