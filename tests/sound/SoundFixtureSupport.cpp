/*
 * Builds small sound files as byte strings and puts them on disk in a temporary folder. For WAV,
 * the little-endian number helpers feed the chunk builder, MakeWav joins the pieces a WavSpec asks
 * for, and MakeMono16 fills such a spec and hands it on. MakeOgg takes another path: samples go
 * through libvorbis as blocks and packets, and libogg packs those into pages that are appended to
 * the result.
 */
#include "tests/sound/SoundFixtureSupport.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace SoundTest {

// The final 1 replaces a value that is already in the environment.
void UseNullAudio() { setenv("ALSOFT_DRIVERS", "null", 1); }

TempFolder::TempFolder() {
  // mkdtemp writes the chosen name over the six X characters, so this must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/halvex_sound_XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string path = Path(name);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string U16(std::uint16_t value) {
  // Low byte first: 0x1234 becomes 34 12. The braces build the string from two characters, so a
  // zero byte is kept.
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string U32(std::uint32_t value) { return U16(static_cast<std::uint16_t>(value)) + U16(static_cast<std::uint16_t>(value >> 16)); }

std::string Chunk(const std::string& id, const std::string& body) {
  // The size field leaves out the pad byte: a 3-byte body under a four-character id says 3 but
  // takes 12 bytes.
  std::string out = id + U32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() & 1) out.push_back('\0');
  return out;
}

std::string MakeWav(const WavSpec& spec) {
  // A negative field means "derive it": 2 channels of 16 bits give 4, and 4 * 44100 gives 176400
  // bytes per second. Zero counts as a given value and is written as it is.
  std::uint16_t align = spec.blockAlign >= 0 ? static_cast<std::uint16_t>(spec.blockAlign)
                                             : static_cast<std::uint16_t>(spec.channels * (spec.bits / 8));
  std::uint32_t rate = spec.bytesPerSecond >= 0 ? static_cast<std::uint32_t>(spec.bytesPerSecond) : align * spec.sampleRate;
  std::string fmt = U16(spec.tag) + U16(spec.channels) + U32(spec.sampleRate) + U32(rate) + U16(align) + U16(spec.bits);
  if (spec.tag == 0xFFFE) {
    // The 22 counts what follows it: 2 + 4 + 16 bytes. The explicit length 16 below keeps the zero
    // bytes that would otherwise end the literal.
    fmt += U16(22) + U16(spec.bits) + U32(spec.channelMask);
    fmt += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  }
  std::string body = spec.wave + spec.before;
  if (spec.withFormat) body += Chunk(spec.fmtTag, fmt);
  body += spec.between;
  if (spec.withData) {
    std::string data(spec.dataBytes, '\0');
    for (std::uint32_t i = 0; i < spec.dataBytes; ++i) {
      // The default ramp wraps at 256: byte 37 is 259, stored as 3.
      data[i] = static_cast<char>(spec.sample ? spec.sample(i) : static_cast<std::uint8_t>(i * 7));
    }
    // The claim changes the size field alone. The bytes written, the padding and the outer RIFF
    // size follow the real data, so a header can promise more or less than the file holds.
    std::uint32_t claimed = spec.claimedData >= 0 ? static_cast<std::uint32_t>(spec.claimedData) : spec.dataBytes;
    body += spec.dataTag + U32(claimed) + data;
    if (data.size() & 1) body.push_back('\0');
  }
  return spec.riff + U32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string MakeMono16(std::uint32_t rate, std::uint32_t frames, const std::function<std::int16_t(std::uint32_t)>& value) {
  WavSpec spec;
  spec.channels = 1;
  spec.sampleRate = rate;
  spec.dataBytes = frames * 2;
  // The callback runs twice per frame, once for each byte, so it must give the same answer both
  // times: bytes 6 and 7 are the low and high half of frame 3.
  spec.sample = [&value](std::uint32_t i) {
    auto v = static_cast<std::uint16_t>(value(i / 2));
    return static_cast<std::uint8_t>(i % 2 == 0 ? v & 0xFF : v >> 8);
  };
  return MakeWav(spec);
}

std::string MakeOgg(int channels, long rate, std::uint32_t frames, const std::function<float(int, std::uint32_t)>& value,
                    int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);  // fixed serial: identical files every run

  std::string out;
  auto drainPages = [&](bool flush) {
    ogg_page page;
    // Pageout waits until a page is full enough, while flush also forces out a partly filled one.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Vorbis wants audio to begin on a fresh page, so the three headers are flushed out first.
  drainPages(true);

  auto encode = [&]() {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        drainPages(false);
      }
    }
  };
  const std::uint32_t step = 1024;
  for (std::uint32_t start = 0; start < frames; start += step) {
    // The last step takes what is left: 2500 frames go in as 1024, 1024 and 452.
    std::uint32_t count = std::min(step, frames - start);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
    for (int c = 0; c < channels; ++c) {
      for (std::uint32_t i = 0; i < count; ++i) buffer[c][i] = value(c, start + i);
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));
    encode();
  }
  // Writing zero frames tells the encoder that the input has ended; the last blocks come out in
  // the encode call after it.
  vorbis_analysis_wrote(&dsp, 0);
  encode();
  drainPages(true);

  // The info is cleared last because the encoder state set up from it still refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace SoundTest
