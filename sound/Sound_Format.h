#pragma once
// The sample format of an opened sound and the choice of the OpenAL format
// that plays it. Pure data and pure functions: nothing here talks to OpenAL
// except LookupALFormat.

#include <cstdint>

namespace Sound {

enum class FileKind : std::uint32_t { Wav = 0, Ogg = 1 };

// Result codes of opening, reading and loading sound files.
enum ResultCode : std::int32_t {
  kResultOk = 0,
  kResultCannotOpen = -1,
  kResultUnplayable = -2,
  kResultNothingOpen = -13,
  kResultNoDecoder = -16,
};

// The format block of a WAV file (also filled in for decoded Ogg Vorbis).
struct FormatBlock {
  std::uint32_t formatType = 1;  // 1 plain PCM, 2 extensible
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
  std::uint16_t validBits = 0;
  std::uint32_t channelMask = 0;
  std::uint8_t subFormat[16] = {};

  void Reset() { *this = FormatBlock{}; }
};

// The OpenAL format name ("AL_FORMAT_STEREO16", ...) that plays this block,
// or null when none fits. Blocks whose frame size does not agree with the
// channel count and sample width are refused: their data would either be
// cut wrongly or rejected by OpenAL.
const char* ALFormatName(FileKind kind, const FormatBlock& format);

// ALFormatName resolved through alGetEnumValue; 0 when nothing fits.
std::uint32_t LookupALFormat(FileKind kind, const FormatBlock& format);

// Kind from the last three letters of a file name ("WAV" / "OGG", any case).
// kResultCannotOpen for names shorter than three characters,
// kResultUnplayable for other endings.
std::int32_t KindFromName(const char* name, FileKind& kind);

}  // namespace Sound
