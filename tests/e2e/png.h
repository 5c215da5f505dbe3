// A minimal PNG writer for the rig's screen pictures: 8-bit indexed colour,
// the image data in stored (uncompressed) deflate blocks.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Rgb {
  uint8_t r, g, b;
};

// The PNG file of a Width x Height picture whose pixels are indices into
// Palette (at most 256 colours), row after row from the top.
std::string EncodePng(int width, int height, const std::vector<Rgb>& palette,
                      const std::vector<uint8_t>& pixels);

// The CRC-32 of PNG chunks and the Adler-32 of zlib streams.
uint32_t Crc32(const std::string& bytes);
uint32_t Adler32(const std::string& bytes);
