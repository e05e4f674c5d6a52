/*
 * Opens Ogg Vorbis streams and decodes them to 16-bit samples through one process-wide table of
 * vorbisfile functions. LoadVorbisFunctions has to fill the table first, or OpenOggStream answers
 * that there is no decoder. The format OpenOggStream settles on is then passed to
 * DecodeOggSamples, which holds each section of the stream to it and puts 5.1 sound into OpenAL's
 * channel order. Input comes through callbacks, either over a FILE or over a ByteSource, and the
 * close callback decides who owns the input.
 */
#include "sound/Sound_Vorbis.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "sound/Sound_WavReader.h"

namespace Sound {

namespace {

std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  return std::fread(out, size, count, static_cast<std::FILE*>(source));
}

// The full 64-bit offset: vorbisfile seeks to the end of large streams.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<std::FILE*>(source), static_cast<off_t>(offset), whence);
}

// vorbisfile calls this when the stream is cleared, so a FILE opened through these callbacks must
// not be closed a second time.
int CloseCallback(void* source) { return std::fclose(static_cast<std::FILE*>(source)); }

long TellCallback(void* source) { return static_cast<long>(ftello(static_cast<std::FILE*>(source))); }

std::size_t SourceReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  // A zero size would divide by zero below.
  if (size == 0 || count == 0) return 0;
  // Keeps size times count from wrapping round to a small number.
  if (count > std::numeric_limits<std::size_t>::max() / size) count = std::numeric_limits<std::size_t>::max() / size;
  return static_cast<ByteSource*>(source)->Read(out, size * count) / size;
}

// Turns the three seek origins into one absolute position. With a source of 1000 bytes, -100 from
// the end gives 900, while -1001 gives -1 and is refused.
int SourceSeekCallback(void* datasource, ogg_int64_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(datasource);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<std::int64_t>(source->Tell());
  } else if (whence == SEEK_END) {
    base = static_cast<std::int64_t>(source->Size());
  } else if (whence != SEEK_SET) {
    return -1;
  }
  // Sizes and offsets stay far below the overflow bound for real sources;
  // anything else is a failed seek.
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0) return -1;
  return source->Seek(static_cast<std::uint64_t>(base + offset)) ? 0 : -1;
}

long SourceTellCallback(void* source) { return static_cast<long>(static_cast<ByteSource*>(source)->Tell()); }

// Rates beyond any real device would only serve to size huge decode chunks
// from a forged header.
constexpr long kHighestRate = 768000;

// These limits also keep the layout's fields in range: 8 channels give 16 bytes a frame, and at
// the highest rate 12,288,000 bytes a second.
bool Playable(const vorbis_info* info) {
  return info && info->channels > 0 && info->channels <= 8 && info->rate > 0 && info->rate <= kHighestRate;
}

// Sample width needs no check, since the decoder is always asked for 16 bits.
bool SameFormat(const vorbis_info* info, const FormatBlock& format) {
  return info && info->channels == format.channels && info->rate == static_cast<long>(format.sampleRate);
}

}  // namespace

ov_callbacks ByteSourceCallbacks() {
  return ov_callbacks{&SourceReadCallback, &SourceSeekCallback, nullptr, &SourceTellCallback};
}

std::int32_t OpenOggStream(void* datasource, const ov_callbacks& callbacks, OggVorbis_File& file,
                           OggLayout& layout) {
  layout = OggLayout{};
  VorbisFunctions& vorbis = GetVorbisFunctions();
  if (!vorbis.available.load()) return kResultNoDecoder;
  file = OggVorbis_File{};
  if (vorbis.openCallbacks(datasource, &file, nullptr, 0, callbacks) != 0) {
    file = OggVorbis_File{};  // a failed open leaves the data source alone
    return kResultUnplayable;
  }
  // The index -1 asks for the stream being read now, which is the first one after opening.
  const vorbis_info* info = vorbis.info(&file, -1);
  bool playable = Playable(info);
  if (playable) {
    layout.format.formatType = 1;
    layout.format.channels = static_cast<std::uint16_t>(info->channels);
    layout.format.sampleRate = static_cast<std::uint32_t>(info->rate);
    layout.format.bitsPerSample = 16;
    // Stereo at 44100 Hz gives 4 bytes a frame and 176400 bytes a second.
    layout.format.blockAlign = static_cast<std::uint16_t>(2 * layout.format.channels);
    layout.format.bytesPerSecond = layout.format.blockAlign * layout.format.sampleRate;
    const long streams = vorbis.streams ? vorbis.streams(&file) : 1;
    for (long i = 0; i < streams && playable; ++i) {
      // Each stream of a chain is compared with the first, and the loop ends at the first that
      // differs.
      playable = SameFormat(vorbis.info(&file, static_cast<int>(i)), layout.format);
    }
  }
  if (!playable) {
    // Refused: the data source stays the caller's.
    file.callbacks.close_func = nullptr;
    vorbis.clear(&file);
    file = OggVorbis_File{};
    layout = OggLayout{};
    return kResultUnplayable;
  }
  layout.duration = vorbis.timeTotal ? vorbis.timeTotal(&file, -1) : 0.0;
  // vorbisfile answers with a negative code when it cannot seek to find the length.
  if (layout.duration < 0.0) layout.duration = 0.0;
  // An unknown or oversized length counts as "very long": it only decides
  // streaming, and the whole-sound loader never allocates from it.
  const ogg_int64_t frames = vorbis.pcmTotal(&file, -1);
  std::uint64_t bytes = std::numeric_limits<std::uint32_t>::max();
  // Comparing by division avoids overflow: at 4 bytes a frame, up to 1073741823 frames are
  // multiplied out, and more keep the maximum. A negative count, meaning unknown, keeps it too.
  if (frames >= 0 && static_cast<std::uint64_t>(frames) <= bytes / layout.format.blockAlign) {
    bytes = static_cast<std::uint64_t>(frames) * layout.format.blockAlign;
  }
  layout.dataSize = static_cast<std::uint32_t>(bytes);
  // Puts reading back at the start. A stream that cannot seek refuses this and stays where opening
  // left it, so the result is not tested.
  vorbis.rawSeek(&file, 0);
  return kResultOk;
}

std::size_t DecodeOggSamples(OggVorbis_File& file, const FormatBlock& format, std::uint8_t* out,
                             std::size_t length) {
  VorbisFunctions& vorbis = GetVorbisFunctions();
  if (!vorbis.read) return 0;
  std::size_t done = 0;
  int checkedSection = -1;
  while (done < length) {
    // The decoder takes its length as an int, so larger requests are split over several reads.
    const std::size_t want = std::min<std::size_t>(length - done, std::numeric_limits<int>::max());
    int section = 0;
    // The last arguments ask for little-endian, two-byte, signed samples. The call may return far
    // less than wanted, hence the loop.
    const long got =
        vorbis.read(&file, reinterpret_cast<char*>(out + done), static_cast<int>(want), 0, 2, 1, &section);
    if (got <= 0) break;
    // One read never crosses into the next stream of a chain, so bytes of a
    // stream in another format are dropped whole.
    if (section != checkedSection) {
      // Leaving before done is raised keeps these bytes out of the returned count, although they
      // are already in the buffer.
      if (!SameFormat(vorbis.info(&file, section), format)) break;
      checkedSection = section;
    }
    done += static_cast<std::size_t>(got);
  }
  // Done once after the loop, since a second pass over the same frames would scramble them. The
  // decoder returns whole frames, so done is a multiple of 12 here.
  if (format.channels == 6) ReorderFiveOne(out, done);
  return done;
}

VorbisFunctions& GetVorbisFunctions() {
  // Built on the first call, with null pointers and the decoder marked unavailable.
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
  table.streams = &ov_streams;
  table.openCallbacks = &ov_open_callbacks;
  table.callbacks = ov_callbacks{&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  // Stored last, so a thread that sees the flag set also sees the filled pointers. Bitrate and
  // total time are not required; OpenOggStream tests for the latter before calling it.
  table.available.store(table.clear && table.read && table.rawSeek && table.pcmTotal && table.info &&
                        table.comment && table.openCallbacks && table.streams);
}

void ClearVorbisFunctions() {
  VorbisFunctions& table = GetVorbisFunctions();
  // The flag falls before the pointers do, so a later open is turned away before it can reach a
  // null entry.
  table.available.store(false);
  table.clear = nullptr;
  table.read = nullptr;
  table.rawSeek = nullptr;
  table.bitrate = nullptr;
  table.pcmTotal = nullptr;
  table.timeTotal = nullptr;
  table.info = nullptr;
  table.comment = nullptr;
  table.streams = nullptr;
  table.openCallbacks = nullptr;
  table.callbacks = ov_callbacks{};
}

void ReorderFiveOne(std::uint8_t* samples, std::size_t bytes) {
  constexpr std::size_t kFrame = 12;  // six 16-bit samples
  // Source slot of each OpenAL channel.
  static const int kFrom[6] = {0, 2, 1, 5, 3, 4};
  // Given 30 bytes, two frames are reordered and the last 6 bytes stay as they are.
  for (std::size_t offset = 0; offset + kFrame <= bytes; offset += kFrame) {
    std::uint8_t frame[kFrame];
    // The copy is needed because writing the second channel in place would destroy the centre
    // sample before the third channel reads it.
    std::memcpy(frame, samples + offset, kFrame);
    for (int channel = 0; channel < 6; ++channel) {
      std::memcpy(samples + offset + channel * 2, frame + kFrom[channel] * 2, 2);
    }
  }
}

}  // namespace Sound
