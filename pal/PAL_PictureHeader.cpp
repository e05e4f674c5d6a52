/*
 * Finds the pixel size of a PNG, JPEG or BMP picture from its headers, without decoding any
 * pixels. The caller names the format and the matching reader checks the content against it, so
 * nothing is detected here. Readers fetch bytes by absolute offset through ReadAt and keep no
 * position between calls; a memory buffer goes through the same path behind a small adapter.
 * Content without the expected signature gives WrongContent, and trouble found after it gives
 * Damaged. The size is written to the result only on success.
 */
#include <cstring>

#include "pal/Internal_PictureHeader.h"

namespace PAL {

namespace {

// Each byte is widened before its shift, since 0x80 << 24 would not fit the int it otherwise
// promotes to. The bytes 00 00 01 02 give 258.
std::uint32_t BigU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t BigU16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t LittleU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t LittleU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Takes 64-bit values so that a BMP height of 2147483648 rows arrives intact. On failure out keeps
// its old contents.
PictureError Sized(std::uint64_t width, std::uint64_t height, PictureHeader& out) {
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return PictureError::Damaged;
  out.width = static_cast<std::uint32_t>(width);
  out.height = static_cast<std::uint32_t>(height);
  return PictureError::None;
}

// The signature, then the first chunk, which must be a 13-byte IHDR.
PictureError ReadPng(PictureBytes& bytes, PictureHeader& out) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint8_t head[24];
  // Only the signature is read first, so a short file of another kind is reported as wrong content
  // and not as damaged.
  if (!bytes.ReadAt(0, head, sizeof kSignature) || std::memcmp(head, kSignature, sizeof kSignature) != 0) {
    return PictureError::WrongContent;
  }
  // 24 bytes cover the signature (8), chunk length (4), chunk type (4), width (4) and height (4).
  if (!bytes.ReadAt(0, head, sizeof head)) return PictureError::Damaged;
  if (BigU32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return PictureError::Damaged;
  const std::uint32_t width = BigU32(head + 16);
  const std::uint32_t height = BigU32(head + 20);
  // PNG limits both dimensions to 2^31 - 1.
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return PictureError::Damaged;
  return Sized(width, height, out);
}

// Segments are walked by their lengths up to the first start-of-frame,
// which holds the size. A stream that reaches its scan or its end first
// has no size and is refused, as is one with more segments than any
// picture needs before its frame.
PictureError ReadJpeg(PictureBytes& bytes, PictureHeader& out) {
  std::uint8_t marker[4];
  // The third byte already belongs to the next marker, which is why the walk starts at offset 2
  // and reads it again.
  if (!bytes.ReadAt(0, marker, 3) || marker[0] != 0xFF || marker[1] != 0xD8 || marker[2] != 0xFF) {
    return PictureError::WrongContent;
  }
  // Fill bytes and markers without a length use up a pass too, so the bound holds for them as
  // well.
  constexpr int kMostSegments = 1024;
  std::uint64_t at = 2;
  for (int segment = 0; segment < kMostSegments; ++segment) {
    if (!bytes.ReadAt(at, marker, 2) || marker[0] != 0xFF) return PictureError::Damaged;
    const std::uint8_t code = marker[1];
    if (code == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // no length follows
      at += 2;
      continue;
    }
    if (code == 0xD8 || code == 0xD9 || code == 0xDA) return PictureError::Damaged;
    if (!bytes.ReadAt(at + 2, marker + 2, 2)) return PictureError::Damaged;
    const std::uint16_t length = BigU16(marker + 2);
    // The length counts its own two bytes, so no valid segment has less than 2.
    if (length < 2) return PictureError::Damaged;
    // C4, C8 and CC lie inside the start-of-frame range but do not start a frame.
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame) {
      std::uint8_t sizes[5];  // precision, height, width
      // 7 is the two length bytes plus the five read here; at + 4 skips the marker and the length.
      if (length < 7 || !bytes.ReadAt(at + 4, sizes, sizeof sizes)) return PictureError::Damaged;
      return Sized(BigU16(sizes + 3), BigU16(sizes + 1), out);
    }
    // A segment at offset 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
    at += 2u + length;
  }
  return PictureError::Damaged;
}

// The file header, then the size fields of the info header: 16-bit in the
// old 12-byte form, signed 32-bit in every later one (a negative height
// stores the rows top first).
PictureError ReadBmp(PictureBytes& bytes, PictureHeader& out) {
  std::uint8_t head[26];
  if (!bytes.ReadAt(0, head, 2) || head[0] != 'B' || head[1] != 'M') return PictureError::WrongContent;
  // 22 bytes reach the end of the old form's 16-bit sizes; the later forms need the 26 read below.
  if (!bytes.ReadAt(0, head, 22)) return PictureError::Damaged;
  const std::uint32_t infoSize = LittleU32(head + 14);
  if (infoSize == 12) return Sized(LittleU16(head + 18), LittleU16(head + 20), out);
  if (infoSize < 16 || !bytes.ReadAt(0, head, sizeof head)) return PictureError::Damaged;
  const auto width = static_cast<std::int32_t>(LittleU32(head + 18));
  const auto height = static_cast<std::int32_t>(LittleU32(head + 22));
  if (width <= 0) return PictureError::Damaged;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  return Sized(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows), out);
}

// Borrows the buffer, which must outlive the object.
class MemoryBytes final : public PictureBytes {
public:
  MemoryBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size) override {
    // Subtracting avoids an offset + size sum that could wrap. With 10 bytes, offset 8 and size 3,
    // 3 > 2 refuses the read.
    if (offset > size_ || size > size_ - offset) return false;
    std::memcpy(out, data_ + offset, size);
    return true;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace

PictureError ReadPictureHeader(PictureBytes& bytes, PictureFormat format, PictureHeader& out) {
  switch (format) {
    case PictureFormat::Png: return ReadPng(bytes, out);
    case PictureFormat::Jpeg: return ReadJpeg(bytes, out);
    case PictureFormat::Bmp: return ReadBmp(bytes, out);
  }
  return PictureError::WrongContent;
}

PictureError ReadPictureHeader(const std::uint8_t* data, std::size_t size, PictureFormat format,
                               PictureHeader& out) {
  MemoryBytes bytes(data, size);
  return ReadPictureHeader(bytes, format, out);
}

const char* GetPictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Bmp: return "BMP";
  }
  return "picture";
}

const char* DescribePictureError(PictureError error, PictureFormat format) {
  switch (error) {
    case PictureError::None: return "no error";
    case PictureError::CannotOpen: return "the file cannot be opened";
    case PictureError::WrongContent:
      switch (format) {
        case PictureFormat::Png: return "the content is not a PNG picture";
        case PictureFormat::Jpeg: return "the content is not a JPEG picture";
        case PictureFormat::Bmp: return "the content is not a BMP picture";
      }
      // A format outside the enumeration gets the general text at the end.
      break;
    case PictureError::Damaged: return "the picture is damaged";
    case PictureError::TooLarge: return "the picture is larger than the size limit";
  }
  return "the picture cannot be read";
}

}  // namespace PAL
