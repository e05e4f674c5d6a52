#include "sound/Sound_Vorbis.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

namespace Sound {

namespace {

std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  return std::fread(out, size, count, static_cast<std::FILE*>(source));
}

// The full 64-bit offset: vorbisfile seeks to the end of large streams.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<std::FILE*>(source), static_cast<off_t>(offset), whence);
}

int CloseCallback(void* source) { return std::fclose(static_cast<std::FILE*>(source)); }

long TellCallback(void* source) { return static_cast<long>(ftello(static_cast<std::FILE*>(source))); }

}  // namespace

VorbisFunctions& GetVorbisFunctions() {
  static VorbisFunctions table;
  return table;
}

void LoadVorbisFunctions() {
  VorbisFunctions& table = GetVorbisFunctions();
  if (table.available.load()) return;
  table.clear = &ov_clear;
  table.read = &ov_read;
  table.rawSeek = &ov_raw_seek;
  table.bitrate = &ov_bitrate;
  table.pcmTotal = &ov_pcm_total;
  table.timeTotal = &ov_time_total;
  table.info = &ov_info;
  table.comment = &ov_comment;
  table.openCallbacks = &ov_open_callbacks;
  table.callbacks = ov_callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  table.available.store(table.clear && table.read && table.rawSeek && table.pcmTotal && table.info &&
                        table.comment && table.openCallbacks);
}

void ClearVorbisFunctions() {
  VorbisFunctions& table = GetVorbisFunctions();
  table.available.store(false);
  table.clear = nullptr;
  table.read = nullptr;
  table.rawSeek = nullptr;
  table.bitrate = nullptr;
  table.pcmTotal = nullptr;
  table.timeTotal = nullptr;
  table.info = nullptr;
  table.comment = nullptr;
  table.openCallbacks = nullptr;
  table.callbacks = ov_callbacks{};
}

void ReorderFiveOne(std::uint8_t* samples, std::size_t bytes) {
  constexpr std::size_t kFrame = 12;  // six 16-bit samples
  // Source slot of each OpenAL channel.
  static const int kFrom[6] = {0, 2, 1, 5, 3, 4};
  for (std::size_t offset = 0; offset + kFrame <= bytes; offset += kFrame) {
    std::uint8_t frame[kFrame];
    std::memcpy(frame, samples + offset, kFrame);
    for (int channel = 0; channel < 6; ++channel) {
      std::memcpy(samples + offset + channel * 2, frame + kFrom[channel] * 2, 2);
    }
  }
}

}  // namespace Sound
