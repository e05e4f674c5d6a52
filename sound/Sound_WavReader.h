#pragma once
// The RIFF/WAVE reader. It works on a bounded byte source, so the same code
// reads files on disk and memory buffers (the fuzz target) and never needs
// OpenAL.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/Sound_Format.h"

namespace Sound {

// Random-access bytes of known size. Seeking beyond the size fails.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(void* out, std::size_t count) = 0;
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual std::uint64_t Tell() const = 0;
  virtual std::uint64_t Size() const = 0;
};

class MemorySource final : public ByteSource {
public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  std::size_t Read(void* out, std::size_t count) override;
  bool Seek(std::uint64_t offset) override;
  std::uint64_t Tell() const override { return position_; }
  std::uint64_t Size() const override { return size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// A stdio file, not owned. The size is taken once at construction.
class StdioSource final : public ByteSource {
public:
  explicit StdioSource(std::FILE* file);
  std::size_t Read(void* out, std::size_t count) override;
  bool Seek(std::uint64_t offset) override;
  std::uint64_t Tell() const override;
  std::uint64_t Size() const override { return size_; }

private:
  std::FILE* file_;
  std::uint64_t size_ = 0;
};

// What the chunk walk found.
struct WavLayout {
  FormatBlock format;
  std::uint32_t dataSize = 0;
  std::uint32_t dataStart = 0;
  double duration = 0.0;
};

// Walks the chunks. kResultOk leaves the source at the first sample byte;
// kResultUnplayable for anything that is not a complete RIFF/WAVE with a
// format and a data chunk lying wholly inside the source.
std::int32_t ParseWav(ByteSource& source, WavLayout& layout);

// Reads up to `count` bytes of sample data from the current position,
// stopping at the end of the data chunk. Returns the bytes read.
std::size_t ReadWavSamples(ByteSource& source, const WavLayout& layout, std::uint8_t* out, std::size_t count);

}  // namespace Sound
