// Code page 437, the character set of the PC's text screen, and Unicode:
// the glyph each byte shows as, and the way back. For the host programs
// that show or read screen text: the terminal front end, the volume
// compiler and the end-to-end rig.
#pragma once

#include <stdint.h>

#include <string>

// The Unicode character that Byte shows as; 00h shows as a blank.
uint16_t Cp437Glyph(uint8_t byte);
// The byte 01h..FFh that shows as Unicode character Ch, -1 when none does.
int Cp437FromGlyph(uint32_t ch);

void AppendUtf8(std::string& out, uint32_t ch);
std::string Cp437ToUtf8(uint8_t byte);
std::string Cp437StringToUtf8(const std::string& bytes);
// Reads the UTF-8 character at Text[Pos] into Ch and moves Pos past it;
// false when the bytes there are not UTF-8.
bool NextUtf8(const std::string& text, size_t& pos, uint32_t& ch);
// UTF-8 text as code page 437 bytes. False, with the offending character in
// Bad, when the text holds a character that code page 437 lacks or is not
// UTF-8.
bool Utf8ToCp437(const std::string& text, std::string& bytes, std::string& bad);
