// Opening and reading sound files: kinds by name, crafted WAV files, Ogg
// Vorbis files encoded here, and the format each is given.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Core_Memory.h"
#include "sound/Sound_SoundData.h"
#include "sound/Sound_WavReader.h"
#include "tests/sound/SoundFixtureSupport.h"

using namespace Sound;
using SoundTest::Chunk;
using SoundTest::MakeWav;
using SoundTest::WavSpec;

namespace {

// A context makes the format lookup meaningful on every OpenAL build.
class SoundFileTest : public ::testing::Test {
protected:
  // The decoder functions are loaded here because Ogg files answer -16 without them. The
  // multichannel formats are an OpenAL extension, so Enum looks their values up by name at run
  // time, with this context current.
  void SetUp() override {
    SoundTest::UseNullAudio();
    LoadVorbisFunctions();
    device_ = alcOpenDevice(nullptr);
    ASSERT_NE(device_, nullptr);
    context_ = alcCreateContext(device_, nullptr);
    ASSERT_NE(context_, nullptr);
    alcMakeContextCurrent(context_);
  }
  // Undoes SetUp in reverse: the context is released before it is destroyed, and the device closes
  // last, because alcCloseDevice fails while a context remains. The null checks matter since gtest
  // calls this after a failed SetUp too.
  void TearDown() override {
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
  }

  SoundTest::TempFolder folder_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
};

std::uint32_t Enum(const char* name) { return static_cast<std::uint32_t>(alGetEnumValue(name)); }

struct NameCase {
  const char* name;
  bool create;
  std::int32_t expected;
};

TEST_F(SoundFileTest, KindComesFromTheLastThreeLettersOfTheName) {
  // Every created file gets these same valid WAV bytes, so song.mp3 answers -2 for its name and
  // not for its contents.
  std::string wav = MakeWav(WavSpec{.dataBytes = 400});
  const NameCase cases[] = {
      {"Boom.wav", true, 0},      {"BOOM.WAV", true, 0},   {"ab", false, -1},
      {"song.mp3", true, -2},     {"absent.wav", false, -1}, {"", false, -1},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Names under three letters are passed without the folder. Behind it, "ab" would end in "/ab"
    // and have its three letters, so the short name would no longer be what is tested.
    std::string path = c.create ? folder_.Write(c.name, wav) : (std::string(c.name).size() < 3 ? c.name : folder_.Path(c.name));
    SoundData data;
    EXPECT_EQ(data.Open(path.c_str()), c.expected);
    EXPECT_EQ(data.IsOpen(), c.expected == 0);
    EXPECT_EQ(data.GetName(), c.expected == 0 ? path : std::string());
  }
}

TEST_F(SoundFileTest, EnginePathsWithBackslashesAreResolved) {
  folder_.Write("Boom.wav", MakeWav(WavSpec{.dataBytes = 400}));
  std::string enginePath = folder_.Path("Boom.wav");
  // Where '/' separates folders, a backslash is an ordinary character of a name, so the file opens
  // only if the path is translated first.
  for (char& c : enginePath) if (c == '/') c = '\\';
  SoundData data;
  EXPECT_EQ(data.Open(enginePath.c_str()), 0);
}

struct WavCase {
  const char* what;
  WavSpec spec;
  std::int32_t expected;
  const char* format;  // OpenAL format name when expected is 0
};

// Tag 0xFFFE marks the extensible format, where a mask with one bit for each speaker tells the
// layout. Two channels with mask 3 are front left and right, with 48 (16 + 32) the rear pair. In
// each accepted case below the mask has as many bits as there are channels: 1599 = 1024 + 512 + 63
// has eight.
WavSpec Extensible(std::uint16_t channels, std::uint32_t mask, std::uint16_t bits) {
  return WavSpec{.tag = 0xFFFE, .channels = channels, .bits = bits, .channelMask = mask, .dataBytes = 840};
}

TEST_F(SoundFileTest, CraftedWavFilesGetTheirCodeAndFormat) {
  // Chunks are padded to an even length, so a sixth byte follows these five. A walk that did not
  // skip it would look for the next tag one byte early.
  const std::string oddList = Chunk("LIST", std::string(5, 'x'));
  // Adding this size to a position in 32 bits would wrap. The chunk's contents start at byte 44,
  // and 44 + 0xFFFFFFF0 comes out as 28, back inside the fmt chunk, so the walk would go backwards
  // and not see the end.
  const std::string hugeSkip = "JUNK" + SoundTest::U32(0xFFFFFFF0u) + "abcd";
  const WavCase cases[] = {
      {"stereo 16", WavSpec{.dataBytes = 400}, 0, "AL_FORMAT_STEREO16"},
      {"mono 8", WavSpec{.channels = 1, .bits = 8, .dataBytes = 401}, 0, "AL_FORMAT_MONO8"},
      {"stereo 8", WavSpec{.bits = 8, .dataBytes = 400}, 0, "AL_FORMAT_STEREO8"},
      {"quad 16", WavSpec{.channels = 4, .dataBytes = 400}, 0, "AL_FORMAT_QUAD16"},
      {"quad 8", WavSpec{.channels = 4, .bits = 8, .dataBytes = 400}, -2, nullptr},
      {"lower-case tags", WavSpec{.dataBytes = 400, .riff = "riff", .wave = "wave", .fmtTag = "FMT ", .dataTag = "DATA"}, 0, "AL_FORMAT_STEREO16"},
      {"odd chunk before data", WavSpec{.dataBytes = 400, .between = oddList}, 0, "AL_FORMAT_STEREO16"},
      {"ext mono centre 8", Extensible(1, 4, 8), 0, "AL_FORMAT_MONO8"},
      {"ext stereo", Extensible(2, 3, 16), 0, "AL_FORMAT_STEREO16"},
      {"ext rear", Extensible(2, 48, 16), 0, "AL_FORMAT_REAR16"},
      {"ext rear 8 bits", Extensible(2, 48, 8), -2, nullptr},
      {"ext quad", Extensible(4, 51, 16), 0, "AL_FORMAT_QUAD16"},
      {"ext 5.1", Extensible(6, 63, 16), 0, "AL_FORMAT_51CHN16"},
      {"ext 6.1", Extensible(7, 319, 16), 0, "AL_FORMAT_61CHN16"},
      {"ext 7.1", Extensible(8, 1599, 16), 0, "AL_FORMAT_71CHN16"},
      {"ext unknown mask", Extensible(2, 7, 16), -2, nullptr},
      {"24-bit", WavSpec{.bits = 24, .dataBytes = 600}, -2, nullptr},
      {"float tag", WavSpec{.tag = 3, .bits = 32, .dataBytes = 400}, -2, nullptr},
      {"zero channels", WavSpec{.channels = 0, .blockAlign = 4, .dataBytes = 400}, -2, nullptr},
      {"zero block alignment", WavSpec{.blockAlign = 0, .dataBytes = 400}, -2, nullptr},
      {"block alignment disagrees", WavSpec{.blockAlign = 3, .dataBytes = 400}, -2, nullptr},
      {"data larger than file", WavSpec{.dataBytes = 400, .claimedData = 0xFFFFFF00}, -2, nullptr},
      {"data one byte too long", WavSpec{.dataBytes = 400, .claimedData = 402}, -2, nullptr},
      {"no data chunk", WavSpec{.withData = false}, -2, nullptr},
      {"no fmt chunk", WavSpec{.dataBytes = 400, .withFormat = false}, -2, nullptr},
      {"fmt too large to count", WavSpec{.dataBytes = 400, .withFormat = false, .before = Chunk("fmt ", std::string(46, '\1'))}, -2, nullptr},
      {"huge chunk skipped past the end", WavSpec{.dataBytes = 400, .withData = false, .between = hugeSkip}, -2, nullptr},
      {"not RIFF", WavSpec{.dataBytes = 400, .riff = "RIFX"}, -2, nullptr},
      {"not WAVE", WavSpec{.dataBytes = 400, .wave = "AVI "}, -2, nullptr},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder_.Write("case.wav", MakeWav(c.spec));
    SoundData data;
    ASSERT_EQ(data.Open(path.c_str()), c.expected);
    EXPECT_EQ(data.IsOpen(), c.expected == 0);
    if (c.expected == 0) {
      EXPECT_EQ(data.GetALFormat(), Enum(c.format));
      EXPECT_EQ(data.GetDataSize(), c.spec.dataBytes);
      EXPECT_EQ(data.GetKind(), FileKind::Wav);
    } else {
      // A refused file leaves nothing behind: values parsed before the failure must not be taken
      // for the format of a sound.
      EXPECT_EQ(data.GetALFormat(), 0u);
      EXPECT_EQ(data.GetFormat().channels, 0);  // the block is reset
    }
  }
}

// The whole file is 12 + 24 + 8 + 400 = 444 bytes. Even the last cut, which loses a single byte of
// sound, is refused: a data chunk that claims more than the file holds is not shortened to fit.
TEST_F(SoundFileTest, TruncatedWavFilesAreRefused) {
  std::string whole = MakeWav(WavSpec{.dataBytes = 400});
  // Cut inside the header, inside "fmt " and just before the data's end.
  for (std::size_t length : {std::size_t{5}, std::size_t{11}, std::size_t{30}, whole.size() - 1}) {
    SCOPED_TRACE(length);
    std::string path = folder_.Write("cut.wav", whole.substr(0, length));
    SoundData data;
    EXPECT_EQ(data.Open(path.c_str()), -2);
    EXPECT_FALSE(data.IsOpen());
  }
}

TEST_F(SoundFileTest, ChunkWalkRecordsDataPlacementAndDuration) {
  std::string bytes = MakeWav(WavSpec{.channels = 1, .sampleRate = 8000, .dataBytes = 4000,
                                      .between = Chunk("LIST", std::string(3, 'x'))});
  MemorySource source(bytes.data(), bytes.size());
  WavLayout layout;
  ASSERT_EQ(ParseWav(source, layout), 0);
  EXPECT_EQ(layout.dataStart, 12u + 24u + 12u + 8u);  // header, fmt, padded LIST, data header
  // The source is left on the first data byte, so reading can start without a seek.
  EXPECT_EQ(source.Tell(), layout.dataStart);
  EXPECT_DOUBLE_EQ(layout.duration, 0.25);

  // A zero byte rate would divide by zero; the duration is then 0.
  bytes = MakeWav(WavSpec{.bytesPerSecond = 0, .dataBytes = 400});
  // The layout still holds 0.25 from the first parse, so the 0 below shows that the duration is
  // written anew and not left alone.
  MemorySource zeroRate(bytes.data(), bytes.size());
  ASSERT_EQ(ParseWav(zeroRate, layout), 0);
  EXPECT_EQ(layout.duration, 0.0);
}

// Counts what is allocated while a bad file is loaded.
struct LargestAllocation : Core::TrackingHook {
  std::size_t largest = 0;
  // Keeps the largest single request, not a sum; releases do not lower it.
  void OnAllocate(void*, bool, std::size_t size, const char*, int) override {
    if (size > largest) largest = size;
  }
  void OnRelease(void*, bool) override {}
};

TEST_F(SoundFileTest, OversizedDataClaimAllocatesNothingFromIt) {
  std::string path = folder_.Write("liar.wav", MakeWav(WavSpec{.dataBytes = 64, .claimedData = 0x7FFFFFF0}));
  LargestAllocation hook;
  // The file claims nearly 2 GiB but holds 64 bytes, so the claim has to be checked before a
  // buffer of that size is requested. The limit of 1 MiB leaves room for ordinary allocations. The
  // hook is global and points at a local object, so it is taken out right after the load.
  Core::SetTrackingHook(&hook);
  SoundData data;
  std::int32_t result = data.LoadWhole(path.c_str());
  Core::SetTrackingHook(nullptr);
  EXPECT_EQ(result, -2);
  EXPECT_TRUE(data.GetSamples().empty());
  EXPECT_LT(hook.largest, std::size_t{1} << 20);
}

TEST_F(SoundFileTest, WholeWavIsReadAndTheFileClosed) {
  WavSpec spec{.channels = 1, .bits = 8, .dataBytes = 333};
  std::string path = folder_.Write("whole.wav", MakeWav(spec));
  SoundData data;
  ASSERT_EQ(data.LoadWhole(path.c_str()), 0);
  EXPECT_FALSE(data.IsOpen());
  ASSERT_EQ(data.GetSamples().size(), 333u);
  // The sample bytes follow i * 7 cut to 8 bits: byte 37 is 259 - 256 = 3.
  for (std::uint32_t i = 0; i < 333; ++i) ASSERT_EQ(data.GetSamples()[i], static_cast<std::uint8_t>(i * 7));
  std::uint32_t bytes = 99;
  // LoadWhole has closed the file, and without an open file both calls answer -13.
  EXPECT_EQ(data.Read(bytes), -13);
  EXPECT_EQ(data.Rewind(), -13);
}

// ---- Ogg Vorbis -------------------------------------------------------------

TEST_F(SoundFileTest, OggFilesGetTheFormatOfTheirChannelCount) {
  struct OggCase {
    int channels;
    std::int32_t expected;
    const char* format;
  };
  const OggCase cases[] = {{1, 0, "AL_FORMAT_MONO16"}, {2, 0, "AL_FORMAT_STEREO16"}, {4, 0, "AL_FORMAT_QUAD16"},
                           {6, 0, "AL_FORMAT_51CHN16"}, {3, -2, nullptr},            {8, -2, nullptr}};
  for (const OggCase& c : cases) {
    SCOPED_TRACE(c.channels);
    std::string path = folder_.Write("tone.ogg", SoundTest::MakeOgg(c.channels, 8000, 4000, [](int, std::uint32_t i) {
      return 0.3f * std::sin(static_cast<float>(i) * 0.1f);
    }));
    SoundData data;
    ASSERT_EQ(data.Open(path.c_str()), c.expected);
    if (c.expected != 0) {
      EXPECT_FALSE(data.IsOpen());
      continue;
    }
    EXPECT_EQ(data.GetKind(), FileKind::Ogg);
    EXPECT_EQ(data.GetALFormat(), Enum(c.format));
    EXPECT_EQ(data.GetFormat().blockAlign, 2 * c.channels);
    // This is the size of the decoded 16-bit samples, not of the file: six channels give 4,000 * 2
    // * 6 = 48,000 bytes.
    EXPECT_EQ(data.GetDataSize(), 4000u * 2u * static_cast<std::uint32_t>(c.channels));
    EXPECT_NEAR(data.GetDuration(), 0.5, 1e-9);
  }
}

TEST_F(SoundFileTest, OggWithoutDecoderAnswersMinus16) {
  std::string path = folder_.Write("x.Ogg", SoundTest::MakeOgg(1, 8000, 800, [](int, std::uint32_t) { return 0.0f; }));
  // The decoder functions are shared by the whole program, so they are loaded again before the
  // test ends. The same SoundData then opens the file, which shows that a failed Open leaves it
  // usable.
  ClearVorbisFunctions();
  SoundData data;
  EXPECT_EQ(data.Open(path.c_str()), -16);
  LoadVorbisFunctions();
  EXPECT_EQ(data.Open(path.c_str()), 0);
}

TEST_F(SoundFileTest, BrokenOggFilesAnswerMinus2) {
  std::string good = SoundTest::MakeOgg(2, 8000, 8000, [](int, std::uint32_t i) { return 0.2f * std::sin(i * 0.05f); });
  // The last case is a valid WAV: the name picks the decoder, so the contents do not save it. Cuts
  // within the Vorbis headers are refused, unlike the cut in the audio in the next test.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", std::string()},
      {"garbage", std::string(4096, 'z')},
      {"headers cut", good.substr(0, 60)},
      {"codebook cut", good.substr(0, good.size() / 8)},
      {"wav inside", MakeWav(WavSpec{.dataBytes = 400})},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string path = folder_.Write("bad.ogg", bytes);
    SoundData data;
    EXPECT_EQ(data.Open(path.c_str()), -2);
    EXPECT_FALSE(data.IsOpen());
  }
}

TEST_F(SoundFileTest, OggCutMidStreamDecodesWhatIsThere) {
  // Ten seconds, so that whole audio pages remain before the cut.
  std::string good = SoundTest::MakeOgg(1, 8000, 80000, [](int, std::uint32_t i) {
    return 0.2f * std::sin(i * 0.05f) + 0.1f * std::sin(i * 1.3f + static_cast<float>(i % 7));
  });
  std::string path = folder_.Write("cut.ogg", good.substr(0, good.size() * 2 / 3));
  SoundData data;
  // The whole sound would be 160,000 bytes. The cut falls after the headers, so the missing end
  // shortens the result and is no error; what remains must still be whole 16-bit samples.
  std::int32_t result = data.LoadWhole(path.c_str());
  ASSERT_EQ(result, 0);
  EXPECT_GT(data.GetDataSize(), 0u);
  EXPECT_LT(data.GetDataSize(), 80000u * 2u);
  EXPECT_EQ(data.GetDataSize() % 2, 0u);
}

// Two streams back to back (a chained Ogg), each a tenth of a second.
std::string ChainedOgg(int firstChannels, long firstRate, int secondChannels, long secondRate) {
  auto tone = [](int, std::uint32_t i) { return 0.2f * std::sin(static_cast<float>(i) * 0.05f); };
  return SoundTest::MakeOgg(firstChannels, firstRate, static_cast<std::uint32_t>(firstRate / 10), tone, 1) +
         SoundTest::MakeOgg(secondChannels, secondRate, static_cast<std::uint32_t>(secondRate / 10), tone, 2);
}

TEST_F(SoundFileTest, ChainedOggPlaysOnlyWhenEveryStreamHasOneFormat) {
  struct ChainCase {
    const char* what;
    int channels[2];
    long rates[2];
    std::int32_t expected;
  };
  const ChainCase cases[] = {
      {"same format", {1, 1}, {8000, 8000}, 0},
      {"mono then stereo", {1, 2}, {8000, 8000}, -2},
      {"stereo then mono", {2, 1}, {8000, 8000}, -2},
      {"another rate", {1, 1}, {8000, 16000}, -2},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = folder_.Write("chain.ogg", ChainedOgg(c.channels[0], c.rates[0], c.channels[1], c.rates[1]));
    SoundData data;
    // One SoundData has one format for its samples, so a chain whose streams differ is refused as
    // a whole, and nothing of the first stream is kept.
    ASSERT_EQ(data.LoadWhole(path.c_str()), c.expected);
    if (c.expected != 0) {
      EXPECT_FALSE(data.IsOpen());
      EXPECT_TRUE(data.GetSamples().empty());
      continue;
    }
    // Both streams, one after the other, in the one format.
    EXPECT_EQ(data.GetFormat().channels, 1u);
    EXPECT_EQ(data.GetDataSize(), 2u * 800u * 2u);
  }
}

TEST(OggReader, ReadWithoutSeekingStopsWhereTheChainChangesFormat) {
  LoadVorbisFunctions();
  const std::string bytes = ChainedOgg(1, 8000, 2, 8000);
  MemorySource source(bytes.data(), bytes.size());
  ov_callbacks callbacks = ByteSourceCallbacks();
  // Unable to look ahead to the stereo stream, opening succeeds, and the change of format has to
  // be caught while decoding.
  callbacks.seek_func = nullptr;  // the decoder then sees only the first stream's headers
  OggVorbis_File file{};
  OggLayout layout;
  ASSERT_EQ(OpenOggStream(&source, callbacks, file, layout), 0);
  EXPECT_EQ(layout.format.channels, 1u);
  // The buffer holds far more than the 1,600 + 3,200 = 4,800 bytes of both streams, so a full
  // buffer cannot be what stops the decoding.
  std::vector<std::uint8_t> pcm(64 * 1024);
  const std::size_t got = DecodeOggSamples(file, layout.format, pcm.data(), pcm.size());
  GetVorbisFunctions().clear(&file);
  // The mono stream and nothing of the stereo one.
  EXPECT_EQ(got, 800u * 2u);
}

TEST_F(SoundFileTest, FiveOneOggComesOutInOpenALChannelOrder) {
  // Each encoded channel carries its own steady level (decoder order FL, C,
  // FR, RL, RR, LFE); a slow wobble keeps the encoder honest.
  const float levels[6] = {0.10f, 0.20f, 0.30f, 0.40f, 0.50f, 0.60f};
  std::string path = folder_.Write("surround.ogg", SoundTest::MakeOgg(6, 44100, 44100, [&](int c, std::uint32_t) {
    return levels[c];
  }));
  SoundData data;
  ASSERT_EQ(data.LoadWhole(path.c_str()), 0);
  const std::vector<std::uint8_t>& pcm = data.GetSamples();
  ASSERT_EQ(pcm.size() % 12, 0u);
  std::size_t frames = pcm.size() / 12;
  ASSERT_GT(frames, 20000u);
  double sums[6] = {};
  std::size_t counted = 0;
  // Averaging the middle half leaves out the start and the end, where lossy coding holds a steady
  // level least well.
  for (std::size_t f = frames / 4; f < frames * 3 / 4; ++f, ++counted) {
    for (int c = 0; c < 6; ++c) {
      auto raw = static_cast<std::int16_t>(pcm[f * 12 + c * 2] | (pcm[f * 12 + c * 2 + 1] << 8));
      sums[c] += raw / 32768.0;
    }
  }
  // OpenAL order: FL, FR, C, LFE, RL, RR.
  const float expected[6] = {0.10f, 0.30f, 0.20f, 0.60f, 0.40f, 0.50f};
  // Neighbouring levels lie 0.10 apart, so with a tolerance of 0.04 no channel can pass for
  // another.
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(sums[c] / counted, expected[c], 0.04) << "channel " << c;
}

TEST(SoundReorder, OnlyWholeFramesAreReordered) {
  // One frame of six 16-bit samples plus 5 stray bytes. Each byte holds its own index, so the
  // table below shows where it came from: the last sample, bytes 10 and 11, moves to bytes 6 and
  // 7. The stray bytes must stay where they are.
  std::vector<std::uint8_t> bytes(12 + 5);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  ReorderFiveOne(bytes.data(), bytes.size());
  const std::uint8_t frame[12] = {0, 1, 4, 5, 2, 3, 10, 11, 6, 7, 8, 9};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], frame[i]);
  for (std::size_t i = 12; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i);
}

}  // namespace
