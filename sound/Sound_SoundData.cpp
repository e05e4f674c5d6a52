/*
 * Opens a WAV or Ogg Vorbis file, hands out its samples in whole frames and puts them into OpenAL
 * buffers. Open picks the reader by file kind and fills in the format, sizes and OpenAL format
 * that the later calls rely on. From there a sound is either read whole and its file closed, or
 * kept open and read chunk by chunk. The buffer methods share OpenAL's error state with other
 * threads, so their callers hold the source lock.
 */
#include "sound/Sound_SoundData.h"

#include <algorithm>
#include <limits>

#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"

namespace Sound {

SoundData::SoundData() {
  // A table that was never filled must not keep stale entries around.
  if (!GetVorbisFunctions().available.load()) ClearVorbisFunctions();
}

SoundData::~SoundData() {
  DeleteBuffers();
  name_.clear();
  Close();
}

void SoundData::ResetFormat() {
  Close();
  format_.Reset();
}

// Can be called again at no cost. Format, sizes, samples and buffers stay as they are, which lets
// LoadWhole close the file and still leave a playable sound.
std::int32_t SoundData::Close() {
  if (vorbisInfo_) {
    VorbisFunctions& vorbis = GetVorbisFunctions();
    if (vorbis.clear) vorbis.clear(&vorbisFile_);  // closes the file through the callbacks
    vorbisInfo_ = nullptr;
    vorbisFile_ = OggVorbis_File{};
  }
  // The reader was made over file_, so it goes before the file is closed.
  source_.reset();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  return kResultOk;
}

std::int32_t SoundData::Open(const char* name) {
  Close();
  format_.Reset();
  name_.clear();
  alFormat_ = 0;
  dataSize_ = 0;
  dataStart_ = 0;
  duration_ = 0.0;
  streamPosition_ = 0;

  FileKind kind;
  std::int32_t result = KindFromName(name, kind);
  if (result != kResultOk) return result;
  kind_ = kind;
  std::string path = PAL::ResolvePath(name);
  result = kind == FileKind::Wav ? OpenWav(path) : OpenOgg(path);
  // Set on success alone, so the name stays empty after a failed open.
  if (result == kResultOk) name_ = name;
  return result;
}

std::int32_t SoundData::OpenWav(const std::string& path) {
  file_ = PAL::OpenOutsideFileStream(path, kMaxSoundFileBytes);
  if (!file_) return kResultCannotOpen;
  source_ = std::make_unique<StdioSource>(file_);
  std::int32_t result = ParseWav(*source_, layout_);
  if (result != kResultOk) {
    ResetFormat();
    return result;
  }
  format_ = layout_.format;
  dataSize_ = layout_.dataSize;
  dataStart_ = layout_.dataStart;
  duration_ = layout_.duration;
  alFormat_ = LookupALFormat(FileKind::Wav, format_);
  if (alFormat_ == 0) {
    ResetFormat();
    return kResultUnplayable;
  }
  return kResultOk;
}

std::int32_t SoundData::OpenOgg(const std::string& path) {
  VorbisFunctions& vorbis = GetVorbisFunctions();
  if (!vorbis.available.load()) return kResultNoDecoder;
  std::FILE* file = PAL::OpenOutsideFileStream(path, kMaxSoundFileBytes);
  if (!file) return kResultCannotOpen;
  OggLayout layout;
  const std::int32_t result = OpenOggStream(file, vorbis.callbacks, vorbisFile_, layout);
  if (result != kResultOk) {
    std::fclose(file);  // a refused stream leaves the file to us
    return result;
  }
  // The decoder owns the file from here on. file_ stays null, and a non-null vorbisInfo_ is what
  // tells IsOpen and Close that a stream is open.
  vorbisInfo_ = vorbis.info(&vorbisFile_, -1);
  format_ = layout.format;
  duration_ = layout.duration;
  dataSize_ = layout.dataSize;
  dataStart_ = 0;
  alFormat_ = LookupALFormat(FileKind::Ogg, format_);
  if (alFormat_ == 0) {
    ResetFormat();
    return kResultUnplayable;
  }
  return kResultOk;
}

std::size_t SoundData::DecodeOgg(std::uint8_t* out, std::size_t length) {
  return DecodeOggSamples(vorbisFile_, format_, out, length);
}

// The chunk size has to be set first, as LoadStreamed does; while it is 0 nothing is read. bytes
// is 0 on failure as well as at the end, so the result code tells them apart.
std::int32_t SoundData::Read(std::uint32_t& bytes) {
  bytes = 0;
  if (!IsOpen()) return kResultNothingOpen;
  samples_.resize(chunkSize_);
  std::size_t got = 0;
  if (kind_ == FileKind::Wav) {
    got = ReadWavSamples(*source_, layout_, samples_.data(), chunkSize_);
  } else {
    if (!GetVorbisFunctions().available.load()) return kResultNoDecoder;
    got = DecodeOgg(samples_.data(), chunkSize_);
  }
  // A trailing partial frame cannot be played; OpenAL refuses it.
  if (format_.blockAlign) got -= got % format_.blockAlign;
  bytes = static_cast<std::uint32_t>(got);
  streamPosition_ += got;
  return kResultOk;
}

std::int32_t SoundData::Rewind() { return Seek(0); }

// For WAV the offset counts bytes from the start of the sample data, for Ogg it is a raw position
// in the compressed file. Offset 0 is the start in both, which is what Rewind uses.
std::int32_t SoundData::Seek(std::uint32_t offset) {
  if (!IsOpen()) return kResultNothingOpen;
  streamPosition_ = 0;
  if (kind_ == FileKind::Wav) {
    std::clearerr(file_);
    std::uint64_t target = static_cast<std::uint64_t>(dataStart_) + offset;
    if (!source_->Seek(target)) return kResultUnplayable;
    return kResultOk;
  }
  VorbisFunctions& vorbis = GetVorbisFunctions();
  if (!vorbis.available.load()) return kResultNoDecoder;
  return vorbis.rawSeek(&vorbisFile_, offset) == 0 ? kResultOk : kResultUnplayable;
}

std::int32_t SoundData::LoadWhole(const char* name) {
  std::int32_t result = Open(name);
  if (result != kResultOk) return result;
  if (kind_ == FileKind::Wav) {
    // The reader has already checked that dataSize bytes lie in the file.
    samples_.assign(dataSize_, 0);
    // A short read refuses the whole sound instead of leaving silence at its end.
    if (ReadWavSamples(*source_, layout_, samples_.data(), dataSize_) != dataSize_) {
      samples_.clear();
      samples_.shrink_to_fit();
      ResetFormat();
      return kResultUnplayable;
    }
    Close();
    return kResultOk;
  }
  // Decode a second at a time: the stream's claimed length is not trusted.
  std::vector<std::uint8_t> whole;
  std::vector<std::uint8_t> chunk(format_.bytesPerSecond);
  for (;;) {
    std::size_t got = DecodeOgg(chunk.data(), chunk.size());
    whole.insert(whole.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    // A chunk that was not filled is taken as the end of the stream.
    if (got < chunk.size()) break;
    // Another full chunk must still fit a 32-bit size, as dataSize_ holds the total. At 176400
    // bytes a second decoding gives up once more than 4294790895 bytes are there.
    if (whole.size() > std::numeric_limits<std::uint32_t>::max() - chunk.size()) {
      ResetFormat();
      return kResultUnplayable;
    }
  }
  samples_ = std::move(whole);
  // The length really decoded replaces the one the stream claimed.
  dataSize_ = static_cast<std::uint32_t>(samples_.size());
  Close();
  return kResultOk;
}

bool SoundData::GenerateBuffers(std::uint32_t count) {
  DeleteBuffers();
  std::vector<ALuint> names(count, 0);
  alGetError();
  alGenBuffers(static_cast<ALsizei>(count), names.data());
  if (alGetError() != AL_NO_ERROR) return false;
  // Names are kept once OpenAL has made them all, so a failure leaves buffers_ empty and nothing
  // to delete later.
  buffers_ = std::move(names);
  return true;
}

bool SoundData::FillBuffer(ALuint buffer, const std::uint8_t* bytes, std::size_t size) {
  // Whole frames only: 10 bytes with frames of 4 go out as 8. If nothing is left, the buffer is
  // filled with no data and size 0.
  if (format_.blockAlign) size -= size % format_.blockAlign;
  alGetError();
  alBufferData(buffer, static_cast<ALenum>(alFormat_), size ? bytes : nullptr, static_cast<ALsizei>(size),
               static_cast<ALsizei>(format_.sampleRate));
  return alGetError() == AL_NO_ERROR;
}

// OpenAL refuses to delete a buffer still attached to a source, so sources have to let go first.
// The last alGetError drops an error here so that it does not surface in a later check.
void SoundData::DeleteBuffers() {
  if (buffers_.empty()) return;
  alGetError();
  alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  alGetError();
  buffers_.clear();
}

}  // namespace Sound
