// FillStrings: strings of one repeated character.
#include "toolkit/FillStrings.h"

String<255> CharString(char character, uint8_t times) {
  String<255> s;
  s.len = times;
  for (uint16_t i = 0; i < times; i++) s.text[i] = character;
  return s;
}
