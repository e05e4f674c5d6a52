#pragma once
// The level chains textures upload for picture files, kept for the whole
// process. Every game that starts, restarts or switches levels asks again
// for the same few dozen pictures; decoding and scaling them each time was
// most of what building a level cost. A kept chain is handed out only for a
// file of exactly the bytes it was made from (the file is read on every
// request and compared whole), so a file changed on disk, even within the
// same second and at the same size, is decoded again. Kept chains are held
// packed (texel runs, a small part of their size for the game's pictures)
// and unpacked for each request: the chain handed out is the caller's own,
// freed with its last holder, typically once its texture is uploaded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "pal/PAL_Picture.h"
#include "renderer/Renderer_AlphaCells.h"

namespace Renderer {

// A picture's texture levels: level 0 first, each width x height x 4 bytes
// of a surface's bottom-first rows with the transparent-pixel colours
// applied (ScalePicture, then ConvertPictureToSurface).
struct PictureLevels {
  std::uint32_t width = 0;  // the decoded picture's own size
  std::uint32_t height = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::vector<std::size_t> offsets;  // of each level in bytes
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t byteCount = 0;
  // Where the levels' texels are not clear, shared with the textures made
  // from them.
  std::shared_ptr<const AlphaCells> alphaCells;

  const std::uint8_t* GetLevel(std::size_t level) const { return bytes.get() + offsets[level]; }
};

// The levels of the picture file name names (through the path resolver) for
// a texture with these limits (see ComputeLevelSizes). Null when the name is
// no picture name (error None) or the file cannot be decoded (error says
// why); failures are not kept, so such a file is tried afresh each time.
std::shared_ptr<const PictureLevels> GetPictureLevels(std::string_view name, bool mipmaps, bool nonPowerOfTwo,
                                                      std::uint32_t maxSize, PAL::PictureError* error = nullptr);

// The kept chains hold at most this many bytes of packed levels (texel
// runs); past it the one asked for least recently goes first. The game's
// pictures take a small part of it: even whole, they took well under half.
inline constexpr std::size_t kPictureLevelsKeptBytes = std::size_t{128} << 20;

struct PictureLevelsCounts {
  std::uint64_t made = 0;    // chains decoded and scaled
  std::uint64_t reused = 0;  // requests answered with a kept chain
  std::size_t kept = 0;      // chains kept now
  std::size_t keptBytes = 0;       // held for them, packed
  std::size_t keptLevelBytes = 0;  // of the levels they unpack to
};
PictureLevelsCounts GetPictureLevelsCounts();
// Forgets every kept chain (those handed out stay valid).
void ForgetPictureLevels();

}  // namespace Renderer
