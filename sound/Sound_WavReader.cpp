/*
 * Finds the format and the sample data in a RIFF/WAVE stream, then hands out the sample bytes
 * without running past the data chunk. ParseWav walks the chunks through a ByteSource, backed by
 * memory or a stdio file, and fills a WavLayout with what it finds. ReadWavSamples must get that
 * same source and layout afterwards, because it works out the remaining bytes from the source's
 * current position and keeps no state of its own.
 */
#include "sound/Sound_WavReader.h"

#include <sys/types.h>

#include <cctype>
#include <cstring>
#include <limits>

namespace Sound {

std::size_t MemorySource::Read(void* out, std::size_t count) {
  // position_ never exceeds size_, since Seek refuses larger offsets and Read adds at most what is
  // left, so this unsigned subtraction cannot wrap.
  std::size_t left = size_ - position_;
  if (count > left) count = left;
  if (count) std::memcpy(out, data_ + position_, count);
  position_ += count;
  return count;
}

bool MemorySource::Seek(std::uint64_t offset) {
  if (offset > size_) return false;
  position_ = static_cast<std::size_t>(offset);
  return true;
}

StdioSource::StdioSource(std::FILE* file) : file_(file) {
  // Measures the length by seeking to the end, then puts the position back where the caller had
  // it. If the measuring fails, size_ stays 0 and Seek accepts offset 0 only.
  off_t here = ftello(file_);
  if (here >= 0 && fseeko(file_, 0, SEEK_END) == 0) {
    off_t end = ftello(file_);
    if (end >= 0) size_ = static_cast<std::uint64_t>(end);
    fseeko(file_, here, SEEK_SET);
  }
}

std::size_t StdioSource::Read(void* out, std::size_t count) { return std::fread(out, 1, count, file_); }

bool StdioSource::Seek(std::uint64_t offset) {
  if (offset > size_) return false;
  std::clearerr(file_);
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t StdioSource::Tell() const {
  off_t here = ftello(file_);
  return here < 0 ? 0 : static_cast<std::uint64_t>(here);
}

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool TagIs(const std::uint8_t* p, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    if (std::toupper(p[i]) != std::toupper(static_cast<unsigned char>(tag[i]))) return false;
  }
  return true;
}

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kLargestFormatChunk = 44;

void TakeFormat(const std::uint8_t* chunk, FormatBlock& format) {
  std::uint16_t tag = U16(chunk);
  if (tag != kTagPcm && tag != kTagExtensible) return;  // found, but nothing we can play
  format.formatType = tag == kTagPcm ? 1 : 2;
  format.formatTag = tag;
  format.channels = U16(chunk + 2);
  format.sampleRate = U32(chunk + 4);
  format.bytesPerSecond = U32(chunk + 8);
  format.blockAlign = U16(chunk + 12);
  format.bitsPerSample = U16(chunk + 14);
  format.extraSize = U16(chunk + 16);
  if (tag == kTagExtensible) {
    format.validBits = U16(chunk + 18);
    format.channelMask = U32(chunk + 20);
    std::memcpy(format.subFormat, chunk + 24, sizeof(format.subFormat));
  }
}

}  // namespace

std::int32_t ParseWav(ByteSource& source, WavLayout& layout) {
  layout = WavLayout{};
  std::uint8_t header[12];
  if (source.Read(header, 12) != 12 || !TagIs(header, "RIFF") || !TagIs(header + 8, "WAVE")) {
    return kResultUnplayable;
  }

  bool haveFormat = false;
  bool haveData = false;
  std::uint64_t dataStart = 0;
  for (;;) {
    std::uint8_t chunkHeader[8];
    if (source.Read(chunkHeader, 8) != 8) break;
    std::uint32_t size = U32(chunkHeader + 4);
    std::uint64_t bodyStart = source.Tell();

    if (TagIs(chunkHeader, "fmt ") && size <= kLargestFormatChunk) {
      // Zero-filled, so fields beyond a short chunk read as 0.
      std::uint8_t body[kLargestFormatChunk] = {};
      if (source.Read(body, size) != size) return kResultUnplayable;
      // Reset comes first because TakeFormat writes nothing for a tag it does not accept; values
      // from an earlier format chunk would otherwise linger.
      layout.format.Reset();
      TakeFormat(body, layout.format);
      haveFormat = true;
    } else if (TagIs(chunkHeader, "data")) {
      layout.dataSize = size;
      dataStart = bodyStart;
      haveData = true;
    }
    // Every skip is an absolute 64-bit offset that must stay inside the
    // source, so a huge chunk size cannot wrap backwards or spin.
    std::uint64_t next = bodyStart + size + (size & 1u);
    // Chunk bodies are padded to even length: a 5-byte body at offset 44 puts the next header at
    // 50. A failed seek ends the walk but keeps what was found, so a final odd-sized data chunk
    // without its pad byte is still accepted.
    if (!source.Seek(next)) break;
  }

  if (!haveFormat || !haveData) return kResultUnplayable;
  // A data chunk claiming more bytes than the file holds would make the
  // loader allocate from a size nobody can supply.
  if (dataStart > std::numeric_limits<std::uint32_t>::max() || dataStart + layout.dataSize > source.Size()) {
    return kResultUnplayable;
  }
  layout.dataStart = static_cast<std::uint32_t>(dataStart);
  // A byte rate of 0 gives a duration of 0 instead of a division by zero; 88200 bytes at 44100 per
  // second give 2.0.
  layout.duration = layout.format.bytesPerSecond == 0
                        ? 0.0
                        : static_cast<double>(layout.dataSize) / static_cast<double>(layout.format.bytesPerSecond);
  if (!source.Seek(dataStart)) return kResultUnplayable;
  return kResultOk;
}

std::size_t ReadWavSamples(ByteSource& source, const WavLayout& layout, std::uint8_t* out, std::size_t count) {
  // The sum is widened to 64 bits so it cannot wrap. With data at 44, 100 bytes long, and the
  // source at 140, the end is 144 and a request for 10 bytes is cut to 4.
  std::uint64_t end = static_cast<std::uint64_t>(layout.dataStart) + layout.dataSize;
  std::uint64_t here = source.Tell();
  if (here >= end) return 0;
  std::uint64_t left = end - here;
  if (count > left) count = static_cast<std::size_t>(left);
  return source.Read(out, count);
}

}  // namespace Sound
