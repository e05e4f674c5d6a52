/*
 * Makes the input files of the drawing tests: font metrics with known values, their .fbf bytes,
 * PNG pictures and a temporary folder to hold them. The Put helpers append little-endian fields to
 * a byte vector, and FbfBytes() calls them in file order. A test usually writes that vector with
 * WriteBytes() beside a PNG of the same base name.
 */
#include "tests/engine/LeavesTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace LeavesTest {

namespace {

// Least significant byte first on any machine: 0x12345678 is appended as 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }

// Stores the bit pattern, not a converted number: 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
void PutF32(std::vector<std::uint8_t>& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  PutU32(out, bits);
}

}  // namespace

Engine::FontMetrics SampleMetrics() {
  Engine::FontMetrics metrics;
  const std::int32_t header[8] = {1, 18, 3, 25, 5, 2, 30, 8};
  std::memcpy(metrics.header, header, sizeof(header));
  for (std::uint32_t k = 0; k < Engine::kGlyphCount; ++k) {
    Engine::Glyph& glyph = metrics.glyphs[k];
    // Characters start at the space, so 'A' (65) is glyph 33, with g1 = 43 and g8 = 0.
    glyph.character = 32 + k;
    glyph.g1 = 10 + static_cast<std::int32_t>(k);
    glyph.g2 = 12;
    glyph.g3 = 20;
    glyph.g4 = 4;
    glyph.g5 = 5;
    glyph.g6 = 0.0f;
    glyph.g7 = 0;
    glyph.g8 = static_cast<std::int32_t>(k % 3);
  }
  return metrics;
}

std::vector<std::uint8_t> FbfBytes(const Engine::FontMetrics& metrics, std::uint32_t nameUnits) {
  std::vector<std::uint8_t> out;
  PutU32(out, nameUnits);
  // The name runs A to Z and starts over; the zero byte completes a little-endian UTF-16 unit.
  for (std::uint32_t i = 0; i < nameUnits; ++i) {
    out.push_back(static_cast<std::uint8_t>('A' + i % 26));
    out.push_back(0);
  }
  for (std::int32_t word : metrics.header) PutI32(out, word);
  for (const Engine::Glyph& glyph : metrics.glyphs) {
    // The character takes two bytes, so its upper 16 bits are dropped. A glyph fills 34 bytes in
    // all.
    out.push_back(static_cast<std::uint8_t>(glyph.character));
    out.push_back(static_cast<std::uint8_t>(glyph.character >> 8));
    for (std::int32_t field : {glyph.g1, glyph.g2, glyph.g3, glyph.g4, glyph.g5}) PutI32(out, field);
    PutF32(out, glyph.g6);
    PutI32(out, glyph.g7);
    PutI32(out, glyph.g8);
  }
  return out;
}

TempFolder::TempFolder() {
  // The process id keeps parallel test processes apart, the counter keeps folders within one
  // process apart.
  static std::atomic<int> serial{0};
  path_ = (std::filesystem::temp_directory_path() /
           ("hvx_leaves_" + std::to_string(getpid()) + "_" + std::to_string(serial++)))
              .string();
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The overload with an error code does not throw for a file system error, which would end the
  // program if it left a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened is passed over without a report; an empty vector gives an empty
// file.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool WritePng(const std::string& path, int width, int height,
              const std::function<std::uint32_t(int x, int y)>& texel) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the pitch, which may be larger than 4 * width.
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgba = texel(x, y);
      // Red is the top byte: 0x11223344 is stored as 11 22 33 44.
      row[4 * x + 0] = static_cast<std::uint8_t>(rgba >> 24);
      row[4 * x + 1] = static_cast<std::uint8_t>(rgba >> 16);
      row[4 * x + 2] = static_cast<std::uint8_t>(rgba >> 8);
      row[4 * x + 3] = static_cast<std::uint8_t>(rgba);
    }
  }
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgba) {
  return WritePng(path, width, height, [rgba](int, int) { return rgba; });
}

}  // namespace LeavesTest
