// A minimal PNG writer: IHDR, PLTE, one IDAT holding a zlib stream of
// stored deflate blocks, IEND.
#include "tests/e2e/png.h"

namespace {

void PutBig32(std::string& out, uint32_t v) {
  out += (char)(v >> 24);
  out += (char)(v >> 16);
  out += (char)(v >> 8);
  out += (char)v;
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, (uint32_t)data.size());
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, Crc32(body));
}

}  // namespace

uint32_t Crc32(const std::string& bytes) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = table[(crc ^ (uint8_t)ch) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (char ch : bytes) {
    a = (a + (uint8_t)ch) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::string EncodePng(int width, int height, const std::vector<Rgb>& palette,
                      const std::vector<uint8_t>& pixels) {
  std::string out = "\x89PNG\r\n\x1a\n";

  std::string ihdr;
  PutBig32(ihdr, (uint32_t)width);
  PutBig32(ihdr, (uint32_t)height);
  ihdr += (char)8;  // bit depth
  ihdr += (char)3;  // indexed colour
  ihdr += (char)0;  // deflate
  ihdr += (char)0;  // adaptive filtering
  ihdr += (char)0;  // no interlace
  PutChunk(out, "IHDR", ihdr);

  std::string plte;
  for (const Rgb& c : palette) {
    plte += (char)c.r;
    plte += (char)c.g;
    plte += (char)c.b;
  }
  PutChunk(out, "PLTE", plte);

  // The raw image: each row behind filter type 0 (none).
  std::string raw;
  raw.reserve((size_t)(width + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw += (char)0;
    raw.append((const char*)&pixels[(size_t)y * width], (size_t)width);
  }

  std::string zlib = "\x78\x01";
  size_t pos = 0;
  do {
    size_t n = raw.size() - pos;
    if (n > 65535) n = 65535;
    bool last = pos + n == raw.size();
    zlib += (char)(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    zlib += (char)(n & 0xFF);
    zlib += (char)(n >> 8);
    zlib += (char)(~n & 0xFF);
    zlib += (char)((~n >> 8) & 0xFF);
    zlib.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  PutBig32(zlib, Adler32(raw));
  PutChunk(out, "IDAT", zlib);

  PutChunk(out, "IEND", "");
  return out;
}
