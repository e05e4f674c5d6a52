// The WAV reader on arbitrary bytes: the chunk walk, the format choice and
// reading the samples it says are there.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/Sound_Format.h"
#include "sound/Sound_WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sound::MemorySource source(data, size);
  Sound::WavLayout layout;
  if (Sound::ParseWav(source, layout) != Sound::kResultOk) return 0;
  // The reader promised the data lies inside the input.
  if (static_cast<std::uint64_t>(layout.dataStart) + layout.dataSize > size) __builtin_trap();
  (void)Sound::ALFormatName(Sound::FileKind::Wav, layout.format);
  std::vector<std::uint8_t> samples(layout.dataSize);
  if (Sound::ReadWavSamples(source, layout, samples.data(), samples.size()) != samples.size()) __builtin_trap();
  return 0;
}
