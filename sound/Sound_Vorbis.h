#pragma once
// The Ogg Vorbis decoder's entry table and the reader built on it: opening a
// stream with its checks and decoding 16-bit samples in OpenAL's channel
// order. vorbisfile is linked directly; the table remains so that its
// availability can be switched off, which is how the "no decoder" answer is
// reached and tested. Nothing here needs OpenAL, so the fuzz target drives
// the same code from memory.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "sound/Sound_Format.h"

namespace Sound {

class ByteSource;

struct VorbisFunctions {
  int (*clear)(OggVorbis_File*) = nullptr;
  long (*read)(OggVorbis_File*, char*, int, int, int, int, int*) = nullptr;
  int (*rawSeek)(OggVorbis_File*, ogg_int64_t) = nullptr;
  long (*bitrate)(OggVorbis_File*, int) = nullptr;
  ogg_int64_t (*pcmTotal)(OggVorbis_File*, int) = nullptr;
  double (*timeTotal)(OggVorbis_File*, int) = nullptr;
  vorbis_info* (*info)(OggVorbis_File*, int) = nullptr;
  vorbis_comment* (*comment)(OggVorbis_File*, int) = nullptr;
  long (*streams)(OggVorbis_File*) = nullptr;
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

// Callbacks that read a ByteSource; they never close it.
ov_callbacks ByteSourceCallbacks();

// What an opened Ogg Vorbis stream plays as.
struct OggLayout {
  FormatBlock format;  // 16-bit PCM of the stream's channel count and rate
  // Decoded bytes; the u32 maximum when the length is unknown or larger.
  std::uint32_t dataSize = 0;
  double duration = 0.0;
};

// Opens the stream read from datasource through callbacks and fills in its
// layout. kResultNoDecoder without the decoder; kResultUnplayable for what
// the decoder refuses, for a channel count or rate the engine does not play,
// and for a chained stream whose streams differ in channel count or rate:
// one sound plays in one format, and appending one stream's samples to
// another's would play them wrongly. On failure the file is cleared and the
// data source is left open to the caller; on success clearing the file
// closes it through the callbacks.
std::int32_t OpenOggStream(void* datasource, const ov_callbacks& callbacks, OggVorbis_File& file,
                           OggLayout& layout);

// Decodes up to `length` bytes of samples in the opened format, in OpenAL's
// channel order. Stops at the end, at a decoder error, and where a chained
// stream would change the format (a stream read without seeking is only
// checked there). Returns the bytes written.
std::size_t DecodeOggSamples(OggVorbis_File& file, const FormatBlock& format, std::uint8_t* out,
                             std::size_t length);

// Decoder channel order of 5.1 (FL, C, FR, RL, RR, LFE) to OpenAL's
// (FL, FR, C, LFE, RL, RR), 16-bit samples. Only whole frames are touched.
void ReorderFiveOne(std::uint8_t* samples, std::size_t bytes);

}  // namespace Sound
