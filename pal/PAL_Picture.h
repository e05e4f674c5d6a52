#pragma once
// Picture decoding: PNG, BMP and JPEG files or bytes into R G B A bytes,
// rows top first; pictures without alpha come out opaque. The caller names
// the format (from the file's extension) and only that decoder runs:
// content of any other kind is refused. Width and height are read from the
// header first, and a picture over the limits is refused before anything is
// decoded or allocated for it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PAL {

enum class PictureFormat { Png, Jpeg, Bmp };

enum class PictureError {
  None,
  CannotOpen,    // the file does not open
  WrongContent,  // not a picture of the named format
  Damaged,       // the header or the data cannot be read
  TooLarge,      // over the side or the pixel limit
};

// A short text for error lines ("not a PNG picture", ...).
const char* DescribePictureError(PictureError error, PictureFormat format);
const char* GetPictureFormatName(PictureFormat format);

struct PictureLimits {
  std::uint32_t maxSide = 16384;
  std::uint64_t maxPixels = std::uint64_t{64} << 20;
};

struct PictureHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4 bytes
};

// Width and height from the header alone, without decoding: WrongContent
// when the bytes do not begin as the format does, Damaged when its header
// is cut short or names a side of 0.
PictureError ReadPictureHeader(const std::uint8_t* data, std::size_t size, PictureFormat format,
                               PictureHeader& out);

// The largest picture file read: more than a BMP at the pixel limit needs.
inline constexpr std::uint64_t kMaxPictureFileBytes = (std::uint64_t{256} << 20) + (std::uint64_t{1} << 20);

// The header is read and checked against the limits, then the format's own
// decoder runs. On failure out is left as it was. A file that is not a
// regular file or is over kMaxPictureFileBytes does not open.
PictureError DecodePictureFile(const std::string& path, PictureFormat format, const PictureLimits& limits,
                               DecodedPicture& out);
// The same for a file's whole content read already (with ReadOutsideFile
// and kMaxPictureFileBytes): an empty file is judged by its missing header.
PictureError DecodePictureFileBytes(const std::vector<std::uint8_t>& bytes, PictureFormat format,
                                    const PictureLimits& limits, DecodedPicture& out);
PictureError DecodePictureMemory(const std::uint8_t* data, std::size_t size, PictureFormat format,
                                 const PictureLimits& limits, DecodedPicture& out);

// How many times a decoder has been started in this process; tests read it
// to show that a refused picture never reached one.
std::uint64_t GetPictureDecoderRuns();

}  // namespace PAL
