#pragma once
// Case tables below name only the WavSpec fields that differ; GCC warns about
// the omitted ones even though they have default member initializers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Small sound files written by the tests themselves: crafted WAV files and
// Ogg Vorbis files encoded on the spot, in a private temporary folder.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SoundTest {

// Sets OpenAL's null output before anything opens a device.
void UseNullAudio();

// A fresh folder under /tmp, removed with its files on destruction.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const;

private:
  std::string folder_;
};

struct WavSpec {
  std::uint16_t tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t sampleRate = 44100;
  std::uint16_t bits = 16;
  int blockAlign = -1;          // -1: channels * bits / 8
  int bytesPerSecond = -1;      // -1: blockAlign * rate
  std::uint32_t channelMask = 0;
  std::uint32_t dataBytes = 0;  // real sample bytes written
  std::int64_t claimedData = -1;  // data chunk size field; -1: dataBytes
  bool withFormat = true;
  bool withData = true;
  std::string before;           // raw chunks placed before "fmt "
  std::string between;          // raw chunks between "fmt " and "data"
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  std::string fmtTag = "fmt ";
  std::string dataTag = "data";
  // Sample byte i; default: a little ramp.
  std::function<std::uint8_t(std::uint32_t)> sample;
};

std::string MakeWav(const WavSpec& spec);
// A raw chunk: four-character id, u32 size, body, pad byte when odd.
std::string Chunk(const std::string& id, const std::string& body);
std::string U16(std::uint16_t value);
std::string U32(std::uint32_t value);

// Mono 16-bit WAV of `frames` frames whose sample at frame i is value(i).
std::string MakeMono16(std::uint32_t rate, std::uint32_t frames, const std::function<std::int16_t(std::uint32_t)>& value);

// Ogg Vorbis of `frames` frames; channel c of frame i is value(c, i) in [-1, 1].
// Streams chained into one file need serial numbers of their own.
std::string MakeOgg(int channels, long rate, std::uint32_t frames, const std::function<float(int, std::uint32_t)>& value,
                    int serial = 1234);

}  // namespace SoundTest
