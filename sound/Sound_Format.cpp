/*
 * Finds the OpenAL format that plays a sound, and tells WAV from Ogg by the ending of the file
 * name. A format block is first checked for sample width, channel count and frame size, then
 * mapped to a format name by file kind and format type. The lookup turns that name into the number
 * the running OpenAL gives it, and a refusal travels as a null name that ends up as 0.
 */
#include "sound/Sound_Format.h"

#include <AL/al.h>

#include <cctype>
#include <cstring>

namespace Sound {

namespace {

// Needs a length of at least 3, or tail would point before the name; KindFromName checks that
// first. The ending must be given in upper case, since just the name's letters are converted.
bool EndsWithIgnoringCase(const char* name, std::size_t length, const char* ending) {
  const char* tail = name + length - 3;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(tail[i])) != ending[i]) return false;
  }
  return true;
}

// ALFormatName lets through 8 and 16 bits alone, so whatever is not 8 here is 16.
const char* PcmName(std::uint16_t channels, std::uint16_t bits) {
  switch (channels) {
    case 1: return bits == 8 ? "AL_FORMAT_MONO8" : "AL_FORMAT_MONO16";
    case 2: return bits == 8 ? "AL_FORMAT_STEREO8" : "AL_FORMAT_STEREO16";
    case 4: return bits == 16 ? "AL_FORMAT_QUAD16" : nullptr;
    default: return nullptr;
  }
}

// Channel count and speaker mask must both match: two channels are stereo with mask 3 but a rear
// pair with 48, and four need 51, the sum of the two.
const char* ExtensibleName(std::uint16_t channels, std::uint32_t mask, std::uint16_t bits) {
  struct Layout {
    std::uint16_t channels;
    std::uint32_t mask;
    const char* name8;
    const char* name16;
  };
  static const Layout kLayouts[] = {
      {1, 4, "AL_FORMAT_MONO8", "AL_FORMAT_MONO16"},
      {2, 3, "AL_FORMAT_STEREO8", "AL_FORMAT_STEREO16"},
      {2, 48, nullptr, "AL_FORMAT_REAR16"},
      {4, 51, nullptr, "AL_FORMAT_QUAD16"},
      {6, 63, nullptr, "AL_FORMAT_51CHN16"},
      {7, 319, nullptr, "AL_FORMAT_61CHN16"},
      {8, 1599, nullptr, "AL_FORMAT_71CHN16"},
  };
  for (const Layout& layout : kLayouts) {
    if (layout.channels == channels && layout.mask == mask) return bits == 8 ? layout.name8 : layout.name16;
  }
  return nullptr;
}

}  // namespace

const char* ALFormatName(FileKind kind, const FormatBlock& format) {
  // Only 8- and 16-bit samples exist in OpenAL's base formats; anything
  // wider would be played as noise, so it is refused rather than relabelled.
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
  if (format.channels == 0) return nullptr;
  // Stereo at 16 bits must have frames of 2 * (16 / 8) = 4 bytes.
  if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) return nullptr;

  if (kind == FileKind::Ogg) {
    if (format.bitsPerSample != 16) return nullptr;
    switch (format.channels) {
      case 1: return "AL_FORMAT_MONO16";
      case 2: return "AL_FORMAT_STEREO16";
      case 4: return "AL_FORMAT_QUAD16";
      case 6: return "AL_FORMAT_51CHN16";
      default: return nullptr;
    }
  }
  if (format.formatType == 1) return PcmName(format.channels, format.bitsPerSample);
  if (format.formatType == 2) return ExtensibleName(format.channels, format.channelMask, format.bitsPerSample);
  return nullptr;
}

std::uint32_t LookupALFormat(FileKind kind, const FormatBlock& format) {
  const char* name = ALFormatName(kind, format);
  if (!name) return 0;
  ALenum value = alGetEnumValue(name);
  // A name this OpenAL does not know gives no positive value and ends as 0, like a block that fits
  // nothing.
  return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
}

std::int32_t KindFromName(const char* name, FileKind& kind) {
  std::size_t length = name ? std::strlen(name) : 0;
  // A null name counts as length 0 and is refused here too. The caller's kind is written on
  // success alone.
  if (length < 3) return kResultCannotOpen;
  if (EndsWithIgnoringCase(name, length, "WAV")) {
    kind = FileKind::Wav;
    return kResultOk;
  }
  if (EndsWithIgnoringCase(name, length, "OGG")) {
    kind = FileKind::Ogg;
    return kResultOk;
  }
  return kResultUnplayable;
}

}  // namespace Sound
