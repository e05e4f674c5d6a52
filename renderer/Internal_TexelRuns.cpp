#include "renderer/Internal_TexelRuns.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

namespace {

constexpr std::uint32_t kRunBit = 0x80000000u;
constexpr std::size_t kMaxCount = kRunBit - 1;
// A run shorter than this costs more as a run (word and texel) than inside
// a stretch of texels as they are.
constexpr std::size_t kShortestRun = 3;

std::uint32_t TexelAt(const std::uint8_t* rgba, std::size_t i) {
  std::uint32_t texel;
  std::memcpy(&texel, rgba + i * 4, 4);
  return texel;
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &word, 4);
}

void PutStretch(std::vector<std::uint8_t>& out, const std::uint8_t* rgba, std::size_t first, std::size_t end) {
  while (first < end) {
    const std::size_t count = std::min(end - first, kMaxCount);
    PutWord(out, static_cast<std::uint32_t>(count));
    out.insert(out.end(), rgba + first * 4, rgba + (first + count) * 4);
    first += count;
  }
}

// Writes count copies of one texel; a block of copies is written whole at a
// time, so a long run costs about what copying its bytes would.
void FillTexel(std::uint8_t* out, std::size_t count, const std::uint8_t* texel) {
  constexpr std::size_t kBlockTexels = 16;
  if (count >= kBlockTexels) {
    std::uint8_t block[kBlockTexels * 4];
    for (std::size_t i = 0; i < kBlockTexels; ++i) std::memcpy(block + i * 4, texel, 4);
    for (; count >= kBlockTexels; count -= kBlockTexels, out += sizeof(block)) std::memcpy(out, block, sizeof(block));
  }
  for (; count > 0; --count, out += 4) std::memcpy(out, texel, 4);
}

}  // namespace

std::vector<std::uint8_t> PackTexelRuns(const std::uint8_t* rgba, std::size_t texels) {
  std::vector<std::uint8_t> out;
  std::size_t stretch = 0;  // where the texels not yet written began
  std::size_t i = 0;
  while (i < texels) {
    const std::uint32_t texel = TexelAt(rgba, i);
    std::size_t end = i + 1;
    while (end < texels && end - i < kMaxCount && TexelAt(rgba, end) == texel) ++end;
    if (end - i >= kShortestRun) {
      PutStretch(out, rgba, stretch, i);
      PutWord(out, kRunBit | static_cast<std::uint32_t>(end - i));
      PutWord(out, texel);
      stretch = end;
    }
    i = end;
  }
  PutStretch(out, rgba, stretch, texels);
  out.shrink_to_fit();
  return out;
}

bool UnpackTexelRuns(const std::vector<std::uint8_t>& packed, std::uint8_t* out, std::size_t texels) {
  const std::uint8_t* in = packed.data();
  std::size_t left = packed.size();
  std::size_t written = 0;
  while (left > 0) {
    if (left < 4) return false;
    std::uint32_t word;
    std::memcpy(&word, in, 4);
    in += 4;
    left -= 4;
    const std::size_t count = word & ~kRunBit;
    if (count == 0 || count > texels - written) return false;
    const std::size_t bytes = (word & kRunBit) ? 4 : count * 4;
    if (left < bytes) return false;
    if (word & kRunBit) {
      FillTexel(out + written * 4, count, in);
    } else {
      std::memcpy(out + written * 4, in, bytes);
    }
    in += bytes;
    left -= bytes;
    written += count;
  }
  return written == texels;
}

}  // namespace Renderer
