// Code page 437, the character set of the PC's text screen, to and from
// UTF-8, so that scenarios and reports can show screens as text.
#pragma once

#include <stdint.h>

#include <string>

// The UTF-8 text of one screen character. 00h shows as a blank, as on the
// screen; 01h..1Fh and 7Fh as their screen glyphs.
std::string Cp437ToUtf8(uint8_t ch);

// A string of CP437 bytes as UTF-8.
std::string Cp437StringToUtf8(const std::string& bytes);

// UTF-8 text as CP437 bytes. False, with the offending character in Bad,
// when the text holds a character that CP437 lacks or is not UTF-8.
bool Utf8ToCp437(const std::string& text, std::string& bytes, std::string& bad);
