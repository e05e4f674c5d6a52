#pragma once
// Texel runs: RGBA texels packed as runs of one repeated texel and stretches
// of texels as they are. The game's pictures are mostly flat colour and
// clear texels (their kept level chains pack to about a twentieth), and a
// run unpacks as fast as memory is written, so the level chains kept for
// the next level load are held this way and unpacked for each upload.
//
// The packed form is a sequence of records, each a 32-bit word in the
// machine's own byte order, then texels: a word with its top bit set is a
// run of (word & 0x7fffffff) copies of the one texel after it; a word
// without is that many texels, as they are. No record counts 0 texels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Renderer {

// Packs `texels` texels of 4 bytes each.
std::vector<std::uint8_t> PackTexelRuns(const std::uint8_t* rgba, std::size_t texels);

// Unpacks into out, which holds exactly `texels` texels. False, with out
// unspecified, when the packed bytes do not make exactly that many.
bool UnpackTexelRuns(const std::vector<std::uint8_t>& packed, std::uint8_t* out, std::size_t texels);

}  // namespace Renderer
