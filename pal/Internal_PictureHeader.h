#pragma once
// Header readers of the picture formats, over any source of bytes that can
// be read at an offset (a file or memory). They read a few bytes at known
// places and never the picture data.

#include <cstddef>
#include <cstdint>

#include "pal/PAL_Picture.h"

namespace PAL {

class PictureBytes {
public:
  virtual ~PictureBytes() = default;
  // Exactly size bytes at offset, or false.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t size) = 0;
};

PictureError ReadPictureHeader(PictureBytes& bytes, PictureFormat format, PictureHeader& out);

}  // namespace PAL
