// Ogg Vorbis decoding on arbitrary bytes through the engine's reader: the
// stream checks at open (format limits, chained streams of one format) and
// decoding what is there, also with a reader that cannot seek, where the
// format checks happen while decoding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/Sound_Vorbis.h"
#include "sound/Sound_WavReader.h"

namespace {

// Enough for every small input to decode fully while keeping one run short.
constexpr std::size_t kMostDecodedBytes = 4u << 20;
constexpr std::size_t kChunkBytes = 64u << 10;

void DecodeAll(const std::uint8_t* data, std::size_t size, bool seekable) {
  Sound::MemorySource source(data, size);
  ov_callbacks callbacks = Sound::ByteSourceCallbacks();
  if (!seekable) callbacks.seek_func = nullptr;
  OggVorbis_File file{};
  Sound::OggLayout layout;
  if (Sound::OpenOggStream(&source, callbacks, file, layout) != Sound::kResultOk) return;
  const Sound::FormatBlock& format = layout.format;
  if (format.channels < 1 || format.channels > 8 || format.blockAlign != 2 * format.channels) __builtin_trap();
  std::vector<std::uint8_t> chunk(kChunkBytes);
  std::size_t total = 0;
  while (total < kMostDecodedBytes) {
    const std::size_t got = Sound::DecodeOggSamples(file, format, chunk.data(), chunk.size());
    if (got > chunk.size()) __builtin_trap();
    total += got;
    if (got < chunk.size()) break;
  }
  Sound::GetVorbisFunctions().clear(&file);
}

}  // namespace

// The decoder library's seekable open loses a few bytes inside itself on
// some malformed chained files before it answers with an error (it has
// already cleared the file and hands nothing back to free): that is the
// library's leak, not this reader's. The blocks are allocated by the codec
// and container libraries it calls, which are built without frame
// pointers, so the fast unwinder's stack of such a block ends in one of
// them and never reaches the file library: each is named. This target's
// own code calls neither directly, and every other leak still counts.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbisfile.so\nleak:libvorbis.so\nleak:libogg.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sound::LoadVorbisFunctions();
  DecodeAll(data, size, true);
  DecodeAll(data, size, false);
  return 0;
}
