#pragma once
// One sound file opened for playing: the WAV reader or the Ogg Vorbis
// decoder behind it, its OpenAL format and the OpenAL buffers that sources
// play. Whole sounds live in one buffer (or an intro and a loop buffer);
// streamed sounds keep the file open and are refilled chunk by chunk.

#include <AL/al.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sound/Sound_Format.h"
#include "sound/Sound_Vorbis.h"
#include "sound/Sound_WavReader.h"

namespace Sound {

class SoundEngine;

class SoundData {
public:
  // The largest sound file opened (a pipe, a device or a folder never is).
  static constexpr std::uint64_t kMaxSoundFileBytes = std::uint64_t{256} << 20;

  SoundData();
  ~SoundData();
  SoundData(const SoundData&) = delete;
  SoundData& operator=(const SoundData&) = delete;

  // Result codes as in Sound_Format.h. Whatever was open is closed first.
  std::int32_t Open(const char* name);
  // The next chunk of GetChunkSize() bytes into the sample block; bytes is
  // the number read (whole frames), 0 at the end.
  std::int32_t Read(std::uint32_t& bytes);
  std::int32_t Rewind();
  std::int32_t Seek(std::uint32_t offset);
  std::int32_t Close();
  // Open, then the whole sound into the sample block; the file is closed.
  std::int32_t LoadWhole(const char* name);

  const std::string& GetName() const { return name_; }
  double GetDuration() const { return duration_; }
  FileKind GetKind() const { return kind_; }
  const FormatBlock& GetFormat() const { return format_; }
  std::uint32_t GetDataSize() const { return dataSize_; }
  std::uint32_t GetDataStart() const { return dataStart_; }
  std::uint32_t GetALFormat() const { return alFormat_; }
  const std::vector<ALuint>& GetBuffers() const { return buffers_; }
  std::uint32_t GetBufferCount() const { return static_cast<std::uint32_t>(buffers_.size()); }
  std::uint32_t GetChunkSize() const { return chunkSize_; }
  float GetLoopFraction() const { return loopFraction_; }
  const std::vector<std::uint8_t>& GetSamples() const { return samples_; }
  bool IsOpen() const { return file_ != nullptr || vorbisInfo_ != nullptr; }
  // Whether a source plays it as a stream (refilled buffers): neither one
  // fixed buffer nor an intro and a loop buffer.
  bool IsStreamed() const {
    return buffers_.size() > 1 && !(buffers_.size() == 2 && loopFraction_ != 0.0f);
  }
  // Sample bytes handed out by Read since the last rewind.
  std::uint64_t GetStreamPosition() const { return streamPosition_; }

private:
  friend class SoundEngine;
  friend class SoundSource;

  std::int32_t OpenWav(const std::string& path);
  std::int32_t OpenOgg(const std::string& path);
  std::size_t DecodeOgg(std::uint8_t* out, std::size_t length);
  void ResetFormat();  // also closes the file

  // OpenAL side; the engine holds its source lock around these.
  bool GenerateBuffers(std::uint32_t count);
  bool FillBuffer(ALuint buffer, const std::uint8_t* bytes, std::size_t size);
  void DeleteBuffers();

  FileKind kind_ = FileKind::Wav;
  FormatBlock format_;
  std::vector<std::uint8_t> samples_;
  std::uint32_t dataSize_ = 0;
  double duration_ = 0.0;
  std::FILE* file_ = nullptr;
  std::unique_ptr<StdioSource> source_;
  WavLayout layout_;
  std::uint32_t dataStart_ = 0;
  OggVorbis_File vorbisFile_{};
  vorbis_info* vorbisInfo_ = nullptr;
  std::string name_;
  std::uint32_t alFormat_ = 0;
  std::vector<ALuint> buffers_;
  std::uint32_t chunkSize_ = 0;
  float loopFraction_ = 0.0f;
  std::uint64_t streamPosition_ = 0;
};

}  // namespace Sound
