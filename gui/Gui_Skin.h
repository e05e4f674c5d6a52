#pragma once
// The .gui skin file and the nine-slice arithmetic of skinned images.
//
// A .gui file is a u32 frame count and that many 32-byte records of eight
// little-endian floats, nothing else. It comes from outside, so it is read
// field by field from a bounded stream: a count beyond what the file holds
// or beyond kMaxSkinFrames, or a short record, fails the whole load and
// nothing is allocated from the count.

#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "gui/Gui_Rectangle.h"

namespace Core {
class File;
}

namespace GUI {

// One frame of a skin picture, in pixels of the picture (y up from its
// bottom row); the inner lines cut it into nine parts.
struct SkinRecord {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float innerLeft = 0.0f;    // width of the left border
  float innerRight = 0.0f;   // the right border is width - innerRight
  float innerBottom = 0.0f;  // height of the bottom border
  float innerTop = 0.0f;     // the top border is height - innerTop

  bool operator==(const SkinRecord&) const = default;
};

constexpr std::uint32_t kSkinRecordSize = 32;
// Far more than any skin needs (the largest default skin has ten frames).
constexpr std::uint32_t kMaxSkinFrames = 4096;
// The largest skin file opened: a count and kMaxSkinFrames records.
constexpr std::uint64_t kMaxSkinFileBytes = 4 + std::uint64_t{kMaxSkinFrames} * kSkinRecordSize;

// Reads a count and its records. On success frames holds them (non-finite
// values replaced by 0); on failure frames is left as it was and false is
// returned.
bool ReadSkinFrames(Core::File& file, std::vector<SkinRecord>& frames);
// The records of one frame without a count (object streams carry them so).
SkinRecord ReadSkinRecord(Core::File& file);
void WriteSkinRecord(Core::File& file, const SkinRecord& record);
void WriteSkinFrames(Core::File& file, const std::vector<SkinRecord>& frames);

// Opens "<basePath>.gui" and reads it; false when the file is missing or
// malformed (frames untouched).
bool LoadSkinFile(const Core::String& basePath, std::vector<SkinRecord>& frames);

// Border sizes of a frame (innerLeft, width - innerRight, height - innerTop,
// innerBottom), unclamped.
struct SkinBorders {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

// The nine parts in the order top-left, top-middle, top-right, middle-left,
// centre, middle-right, bottom-left, bottom-middle, bottom-right.
constexpr unsigned kSkinPartCount = 9;
constexpr unsigned kCentrePart = 4;

SkinBorders BordersOf(const SkinRecord& record);
// Part sizes for an image of W x H (each column clamped to [0, W], each row
// to [0, H]) and texture coordinates for a picture of textureWidth x
// textureHeight (a size below 1 counts as 1, so a missing picture never
// divides by zero).
void ApplySkinFrame(const SkinRecord& record, float width, float height, float textureWidth, float textureHeight,
                    TRectangle parts[kSkinPartCount], SkinBorders& borders);
// Bottom-left corners of the parts for an image at position.
void LayoutSkinParts(const Math::Vector2D& position, float width, float height, const SkinBorders& borders,
                     TRectangle parts[kSkinPartCount]);

}  // namespace GUI
