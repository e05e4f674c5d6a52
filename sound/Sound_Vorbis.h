#pragma once
// The Ogg Vorbis decoder's entry table. vorbisfile is linked directly; the
// table remains so that its availability can be switched off, which is how
// the "no decoder" answer is reached and tested.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Sound {

struct VorbisFunctions {
  int (*clear)(OggVorbis_File*) = nullptr;
  long (*read)(OggVorbis_File*, char*, int, int, int, int, int*) = nullptr;
  int (*rawSeek)(OggVorbis_File*, ogg_int64_t) = nullptr;
  long (*bitrate)(OggVorbis_File*, int) = nullptr;
  ogg_int64_t (*pcmTotal)(OggVorbis_File*, int) = nullptr;
  double (*timeTotal)(OggVorbis_File*, int) = nullptr;
  vorbis_info* (*info)(OggVorbis_File*, int) = nullptr;
  vorbis_comment* (*comment)(OggVorbis_File*, int) = nullptr;
  int (*openCallbacks)(void*, OggVorbis_File*, const char*, long, ov_callbacks) = nullptr;
  // stdio wrappers; the data source is a FILE*.
  ov_callbacks callbacks{};
  std::atomic<bool> available{false};
};

// The process-wide table.
VorbisFunctions& GetVorbisFunctions();
// Fills the table once; does nothing while it is available.
void LoadVorbisFunctions();
// Empties the table; Ogg Vorbis files then answer kResultNoDecoder.
void ClearVorbisFunctions();

// Decoder channel order of 5.1 (FL, C, FR, RL, RR, LFE) to OpenAL's
// (FL, FR, C, LFE, RL, RR), 16-bit samples. Only whole frames are touched.
void ReorderFiveOne(std::uint8_t* samples, std::size_t bytes);

}  // namespace Sound
