// The engine on OpenAL's loopback device, whose clock moves only when the
// test renders, with the update pass called directly; and on the null
// output where the update thread itself is under test.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_SoundEngine.h"
#include "tests/common/WaitBoundSupport.h"
#include "tests/sound/LoopbackDeviceSupport.h"
#include "tests/sound/SoundFixtureSupport.h"

using namespace Sound;

namespace {

constexpr std::uint32_t kRate = SoundTest::kLoopbackRate;
// Long enough that the thread never runs a pass on its own during a test.
constexpr std::uint32_t kManualPeriod = 600000;

// Each test gets an engine already initialized on the loopback device. Sound time and engine work
// both advance on the test's own thread: Run renders a step, then calls UpdatePass, which refills
// streams and notices sources that have ended. Between two Run calls the state therefore stands
// still and can be checked exactly.
class SoundEngineTest : public ::testing::Test {
protected:
  // The backend has to be set before Initialize, which opens the device through it. Available is
  // asserted earlier still, because OpenDevice calls a function pointer that is null when this
  // OpenAL has no loopback device. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    SoundTest::UseNullAudio();
    engine_ = std::make_unique<SoundEngine>();
    ASSERT_TRUE(backend_.Available());
    engine_->SetDeviceBackend(&backend_);
    ASSERT_TRUE(engine_->Initialize(-1, kManualPeriod));
  }
  // The engine holds a plain pointer to backend_, so it goes first, while the backend and the
  // folder with the sound files still exist.
  void TearDown() override { engine_.reset(); }

  // Mono 16-bit at the device rate; frame i holds value i.
  std::string WriteMono(const std::string& name, std::uint32_t frames) {
    return folder_.Write(name, SoundTest::MakeMono16(kRate, frames, [](std::uint32_t i) {
      return static_cast<std::int16_t>(i % 30000);
    }));
  }

  ALint SourceInt(SoundSource* source, ALenum what) {
    ALint value = 0;
    alGetSourcei(source->GetALSource(), what, &value);
    return value;
  }

  // Whole steps are rendered, so a count that is no multiple of the step is rounded up: Run(1200)
  // would render 1,500 frames.
  void Run(std::uint32_t frames, std::uint32_t step = 500) { backend_.RenderWithPasses(*engine_, frames, step); }

  SoundTest::TempFolder folder_;
  SoundTest::LoopbackDevice backend_;
  std::unique_ptr<SoundEngine> engine_;
};

// A second Initialize is refused and the engine stays initialized. The default source is counted
// too, which is why later tests expect 2 after creating one.
TEST_F(SoundEngineTest, InitializeOnceWithDefaultSourceAndDistanceModel) {
  EXPECT_FALSE(engine_->Initialize(-1, 30));
  EXPECT_TRUE(engine_->IsInitialized());
  EXPECT_FALSE(engine_->GetVendor().empty());
  EXPECT_FALSE(engine_->GetVersion().empty());
  EXPECT_GT(engine_->GetSpeedOfSound(), 0.0f);
  ASSERT_NE(engine_->GetDefaultSource(), nullptr);
  EXPECT_TRUE(engine_->GetDefaultSource()->IsRelative());
  EXPECT_EQ(engine_->GetSourceCount(), 1u);
  EXPECT_EQ(engine_->GetThreadCount(), 1u);
  EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);

  struct ModelCase {
    std::uint32_t code;
    ALint model;  // what OpenAL holds afterwards
  };
  // The engine keeps the code it was given, while OpenAL gets the model that code maps to: 5 and 9
  // both end as AL_EXPONENT_DISTANCE, yet GetDistanceModel answers 9 after a 9.
  const ModelCase cases[] = {{0, AL_NONE}, {5, AL_EXPONENT_DISTANCE}, {9, AL_EXPONENT_DISTANCE}, {4, AL_LINEAR_DISTANCE_CLAMPED}};
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_TRUE(engine_->SetDistanceModel(c.code));
    EXPECT_EQ(engine_->GetDistanceModel(), c.code);
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), c.model);
  }
}

// A setter is called with a value OpenAL takes, then with one it rejects, and the getter must
// still answer the first: after SetGain(0.5) and a refused SetGain(-1) the gain reads 0.5. Storing
// a refused value would leave engine and OpenAL disagreeing.
TEST_F(SoundEngineTest, SettersStoreOnlyWhatOpenALAccepts) {
  std::string path = WriteMono("fixed.wav", 800);
  SoundSource* source = engine_->CreateSource(engine_->LoadBuffer(path.c_str(), 0.0f), 0, 0);
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->SetGain(0.5f));
  EXPECT_FALSE(source->SetGain(-1.0f));
  EXPECT_EQ(source->GetGain(), 0.5f);
  EXPECT_TRUE(source->SetPitch(2.0f));
  EXPECT_FALSE(source->SetPitch(-2.0f));
  EXPECT_EQ(source->GetPitch(), 2.0f);
  EXPECT_TRUE(source->SetReferenceDistance(3.0f));
  EXPECT_FALSE(source->SetReferenceDistance(-3.0f));
  EXPECT_EQ(source->GetReferenceDistance(), 3.0f);
  EXPECT_TRUE(source->SetPosition(1.0f, 2.0f, 3.0f));
  EXPECT_FALSE(source->SetPosition(NAN, 0.0f, 0.0f));
  float x, y, z;
  source->GetPosition(x, y, z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(z, 3.0f);

  EXPECT_TRUE(engine_->SetMasterVolume(0.25f));
  EXPECT_FALSE(engine_->SetMasterVolume(-1.0f));
  EXPECT_EQ(engine_->GetMasterVolume(), 0.25f);
  EXPECT_TRUE(engine_->SetListenerPosition(4.0f, 5.0f, 6.0f));
  EXPECT_FALSE(engine_->SetListenerPosition(INFINITY, 0.0f, 0.0f));
  engine_->GetListenerPosition(x, y, z);
  EXPECT_EQ(y, 5.0f);

  EXPECT_TRUE(source->SetLooping(1));
  EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
}

TEST_F(SoundEngineTest, LoadSoundStreamsAtTheThreshold) {
  SoundTest::WavSpec big{.dataBytes = 300000};
  SoundTest::WavSpec small{.dataBytes = 100000};
  std::string bigPath = folder_.Write("big.wav", SoundTest::MakeWav(big));
  std::string smallPath = folder_.Write("small.wav", SoundTest::MakeWav(small));

  // The 300,000 bytes exceed the threshold of 262,144, so two buffers are refilled in turn from a
  // file that has to stay open. The second file, with 100,000 bytes, is loaded whole into one
  // buffer and closed.
  SoundData* streamed = engine_->LoadSound(bigPath.c_str(), 262144);
  ASSERT_NE(streamed, nullptr);
  EXPECT_EQ(streamed->GetBufferCount(), 2u);
  EXPECT_EQ(streamed->GetChunkSize(), 44100u * 4u / 2u);  // half a second
  EXPECT_TRUE(streamed->IsOpen());
  EXPECT_EQ(engine_->FindBuffer(bigPath.c_str(), 0.0f), nullptr);

  SoundData* fixed = engine_->LoadSound(smallPath.c_str(), 262144);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->GetBufferCount(), 1u);
  EXPECT_FALSE(fixed->IsOpen());
  EXPECT_TRUE(fixed->GetSamples().empty());
  EXPECT_EQ(engine_->FindBuffer(smallPath.c_str(), 0.0f), fixed);
  EXPECT_EQ(engine_->GetSoundDataCount(), 2u);
  EXPECT_EQ(engine_->LoadSound(folder_.Path("missing.wav").c_str(), 262144), nullptr);
}

TEST_F(SoundEngineTest, LoadBufferSplitsIntroAndLoopOnWholeFrames) {
  std::string path = folder_.Write("split.wav", SoundTest::MakeWav(SoundTest::WavSpec{.dataBytes = 100003}));
  SoundData* data = engine_->LoadBuffer(path.c_str(), 0.25f);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetBufferCount(), 2u);
  ALint intro = 0, loop = 0;
  // A quarter of 100,003 bytes is 25,000.75, cut to 25,000, which is 6,250 whole frames of 4
  // bytes. A split inside a frame would start the loop on the wrong channel or in the middle of a
  // sample.
  alGetBufferi(data->GetBuffers()[0], AL_SIZE, &intro);
  alGetBufferi(data->GetBuffers()[1], AL_SIZE, &loop);
  EXPECT_EQ(intro, 25000);
  // The rest is 75,003 bytes; OpenAL takes whole frames only.
  EXPECT_EQ(loop, 75000);
  EXPECT_EQ(engine_->FindBuffer(path.c_str(), 0.25f), data);

  // The fraction is clamped to 1 before the data is recorded, so the record is found under 1.0 and
  // not under the 1.5 asked for.
  SoundData* clamped = engine_->LoadBuffer(path.c_str(), 1.5f);
  ASSERT_NE(clamped, nullptr);
  EXPECT_EQ(clamped->GetLoopFraction(), 1.0f);
  EXPECT_EQ(engine_->FindBuffer(path.c_str(), 1.0f), clamped);
  EXPECT_EQ(engine_->FindBuffer(path.c_str(), 1.5f), nullptr);

  SoundData* negative = engine_->LoadBuffer(path.c_str(), -0.5f);
  ASSERT_NE(negative, nullptr);
  EXPECT_EQ(negative->GetBufferCount(), 1u);
}

TEST_F(SoundEngineTest, FixedSourceEndsAndStaysListed) {
  std::string path = WriteMono("blip.wav", 2000);
  SoundSource* source = engine_->CreateSource(engine_->LoadBuffer(path.c_str(), 0.0f), 1, 0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetKind(), SourceKind::Fixed);
  ASSERT_TRUE(engine_->PlaySource(source));
  Run(1000);
  EXPECT_TRUE(engine_->IsSourcePlaying(source));
  // Already playing: refused and not restarted.
  ALint offset = SourceInt(source, AL_SAMPLE_OFFSET);
  // No frames are rendered between the two readings, so the offset cannot move by itself. A
  // restart would put it back to 0 and fail the check.
  EXPECT_FALSE(engine_->PlaySource(source));
  EXPECT_GE(SourceInt(source, AL_SAMPLE_OFFSET), offset);

  // Pausing separates two answers: IsSourcePlaying turns false, while the playing mark stays 1
  // because the sound has not ended. The mark drops to 0 at the end of the sound or on StopSource.
  EXPECT_TRUE(engine_->PauseSource(source));
  EXPECT_FALSE(engine_->IsSourcePlaying(source));
  EXPECT_TRUE(source->IsActive());
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 1);
  ASSERT_TRUE(engine_->PlaySource(source));

  // About 1,000 of the 2,000 frames remain, so this runs past the end. The source loses its mark
  // but stays in the engine's list until DestroySource; a second call with the same pointer
  // answers false.
  Run(2000);
  EXPECT_FALSE(engine_->IsSourcePlaying(source));
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 0);
  EXPECT_EQ(engine_->GetSourceCount(), 2u);
  EXPECT_TRUE(engine_->DestroySource(source));
  EXPECT_FALSE(engine_->DestroySource(source));
  EXPECT_EQ(engine_->GetSourceCount(), 1u);
}

// A stream's buffers and file position serve one source; fixed and
// intro/loop data are shared freely.
TEST_F(SoundEngineTest, StreamedDataPlaysThroughOneSourceAtATime) {
  std::string path = WriteMono("one_stream.wav", 10000);
  SoundData* stream = engine_->LoadStreamed(path.c_str(), 0.5f, 2);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->IsStreamed());
  SoundSource* first = engine_->CreateSource(stream, 1, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(engine_->PlaySource(first));
  Run(1000);
  // Creating a source fills its buffers from the file. If the refused CreateSource did that here,
  // it would move the position under the first source, which would then go on with the wrong part
  // of the sound.
  const std::uint64_t position = stream->GetStreamPosition();
  EXPECT_EQ(engine_->CreateSource(stream, 1, 0), nullptr);
  EXPECT_EQ(stream->GetStreamPosition(), position);
  EXPECT_EQ(engine_->GetSourceCount(), 2u);  // the default source and the first
  ASSERT_TRUE(engine_->DestroySource(first));
  EXPECT_NE(engine_->CreateSource(stream, 1, 0), nullptr);

  for (float fraction : {0.0f, 0.5f}) {
    SCOPED_TRACE(fraction);
    SoundData* fixed = engine_->LoadBuffer(path.c_str(), fraction);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->IsStreamed());
    EXPECT_NE(engine_->CreateSource(fixed, 1, 0), nullptr);
    EXPECT_NE(engine_->CreateSource(fixed, 1, 0), nullptr);
  }
}

TEST_F(SoundEngineTest, StreamEndsThenReplaysFromTheStart) {
  // 2.5 chunks of half a second each.
  std::string path = WriteMono("stream.wav", 10000);
  SoundData* data = engine_->LoadStreamed(path.c_str(), 0.5f, 2);
  ASSERT_NE(data, nullptr);
  // Half a second is 4,000 frames of 2 bytes, so a chunk is 8,000 bytes, and the file's 20,000
  // bytes make two full chunks and one of 4,000. Both buffers are filled when the source is
  // created, before it plays.
  EXPECT_EQ(data->GetChunkSize(), 8000u);
  SoundSource* source = engine_->CreateSource(data, 1, 0);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetKind(), SourceKind::Streamed);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
  ASSERT_TRUE(engine_->PlaySource(source));

  std::uint32_t rendered = 0;
  // The mark falls in a pass after the end, so the count may exceed the file's 10,000 frames by a
  // step or two; the check allows 11,000. The limit of 20,000 ends the loop if the mark stays up.
  while (engine_->GetSourcePlayingMark(source) && rendered < 20000) {
    Run(500);
    rendered += 500;
  }
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 0);
  EXPECT_GE(rendered, 10000u);
  EXPECT_LE(rendered, 11000u);
  // Ready again from the beginning: both buffers refilled from the start.
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_EQ(data->GetStreamPosition(), 16000u);

  ASSERT_TRUE(engine_->PlaySource(source));
  // After 4,000 frames the first buffer is used up, and the next pass refills it with the last
  // 4,000 bytes: 16,000 + 4,000 = 20,000.
  Run(4500);
  EXPECT_TRUE(engine_->IsSourcePlaying(source));
  EXPECT_EQ(data->GetStreamPosition(), 20000u);  // third chunk read, 2,000 frames of it
  EXPECT_TRUE(engine_->StopSource(source));
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 0);
  EXPECT_EQ(data->GetStreamPosition(), 16000u);  // rewound and refilled
}

TEST_F(SoundEngineTest, LoopingStreamWrapsWithoutStopping) {
  std::string path = WriteMono("loop.wav", 10000);
  SoundData* data = engine_->LoadStreamed(path.c_str(), 0.5f, 2);
  ASSERT_NE(data, nullptr);
  SoundSource* source = engine_->CreateSource(data, 1, 1);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(engine_->PlaySource(source));
  int wraps = 0;
  std::uint64_t last = data->GetStreamPosition();
  // The read position falls only when the file starts over, so each drop counts as one wrap. A
  // step of 500 frames is far shorter than a chunk of 4,000, so no wrap slips by between two
  // readings. Checking the source at each step catches a stop that a later pass might cover up.
  for (int step = 0; step < 70; ++step) {  // 35,000 frames: three and a half rounds
    Run(500);
    ASSERT_TRUE(engine_->IsSourcePlaying(source)) << "step " << step;
    if (data->GetStreamPosition() < last) ++wraps;
    last = data->GetStreamPosition();
  }
  EXPECT_GE(wraps, 3);
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 1);
}

TEST_F(SoundEngineTest, IntroPlaysOnceThenTheLoopRepeats) {
  // 2,000 frames of intro, 6,000 of loop.
  std::string path = WriteMono("music.wav", 8000);
  SoundData* data = engine_->LoadBuffer(path.c_str(), 0.25f);
  ASSERT_NE(data, nullptr);
  SoundSource* source = engine_->CreateSource(data, 1, 1);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetKind(), SourceKind::IntroLoop);
  ASSERT_TRUE(engine_->PlaySource(source));
  // OpenAL's looping flag repeats the whole queue, not one buffer, so the intro has to be unqueued
  // before the flag is set, or it would return on each round. At 2,500 frames the 2,000 of intro
  // are over and the loop buffer alone remains.
  Run(2500);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
  EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
  Run(30000);
  EXPECT_TRUE(engine_->IsSourcePlaying(source));
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 1);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);  // the intro never comes back
}

TEST_F(SoundEngineTest, IntroLoopWithoutLoopingEndsAndLosesItsMark) {
  std::string path = WriteMono("sting.wav", 8000);
  SoundSource* source = engine_->CreateSource(engine_->LoadBuffer(path.c_str(), 0.25f), 1, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(engine_->PlaySource(source));
  // Intro and loop last 2,000 + 6,000 = 8,000 frames, so this runs past the end.
  Run(9000);
  EXPECT_FALSE(engine_->IsSourcePlaying(source));
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 0);
}

TEST_F(SoundEngineTest, StopAllEmptiesSourcesAndData) {
  std::string path = WriteMono("a.wav", 4000);
  SoundData* data = engine_->LoadBuffer(path.c_str(), 0.0f);
  ASSERT_NE(engine_->CreateSource(data, 0, 1), nullptr);
  ASSERT_NE(engine_->LoadStreamed(path.c_str(), 0.1f, 3), nullptr);
  // The default source goes too, so the count is 0 and not 1, and data must not be used after this
  // call. The engine itself stays initialized, which is why the same path can be loaded and played
  // again below.
  engine_->StopAll();
  EXPECT_EQ(engine_->GetSourceCount(), 0u);
  EXPECT_EQ(engine_->GetSoundDataCount(), 0u);
  EXPECT_EQ(engine_->GetBufferRecordCount(), 0u);
  EXPECT_EQ(engine_->GetDefaultSource(), nullptr);
  EXPECT_EQ(engine_->FindBuffer(path.c_str(), 0.0f), nullptr);

  SoundSource* again = engine_->CreateSource(engine_->LoadBuffer(path.c_str(), 0.0f), 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(engine_->PlaySource(again));
}

TEST_F(SoundEngineTest, OggStreamsThroughTheEngine) {
  std::string path = folder_.Write("music.ogg", SoundTest::MakeOgg(2, kRate, 16000, [](int c, std::uint32_t i) {
    return 0.3f * std::sin(static_cast<float>(i) * (c ? 0.02f : 0.03f));
  }));
  // 16,000 frames of two 16-bit channels make the 64,000 bytes, above the threshold of 32,000, so
  // the sound is streamed.
  SoundData* data = engine_->LoadSound(path.c_str(), 32000);  // 64,000 decoded bytes
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetChunkSize(), kRate * 4 / 2);
  SoundSource* source = engine_->CreateSource(data, 1, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(engine_->PlaySource(source));
  std::uint32_t rendered = 0;
  while (engine_->GetSourcePlayingMark(source) && rendered < 40000) {
    Run(500);
    rendered += 500;
  }
  EXPECT_EQ(engine_->GetSourcePlayingMark(source), 0);
  EXPECT_GE(rendered, 16000u);
  EXPECT_LE(rendered, 17000u);
}

// ---- Start-up and shutdown without the loopback device ----------------------

class FailingBackend : public DeviceBackend {
public:
  ALCdevice* OpenDevice(const char*) override { return nullptr; }
};

TEST(SoundEngineLifecycle, DevicesAreListedAndAnyIndexOpensSomething) {
  SoundTest::UseNullAudio();
  // Both -1 and an index past the end of the list must still open a device. The names can be read
  // before Initialize.
  for (std::int32_t index : {-1, 0, 99}) {
    SCOPED_TRACE(index);
    SoundEngine engine;
    ASSERT_FALSE(engine.GetDeviceNames().empty());
    EXPECT_LT(engine.GetDefaultDevice(), engine.GetDeviceNames().size());
    EXPECT_TRUE(engine.Initialize(index, 30));
    engine.Shutdown();
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_EQ(engine.GetThreadCount(), 0u);
  }
}

TEST(SoundEngineLifecycle, FailedInitializeLeavesNothingRunning) {
  SoundTest::UseNullAudio();
  FailingBackend backend;
  SoundEngine engine;
  engine.SetDeviceBackend(&backend);
  EXPECT_FALSE(engine.Initialize(-1, 30));
  EXPECT_FALSE(engine.IsInitialized());
  EXPECT_EQ(engine.GetThreadCount(), 0u);
  SoundData data;
  EXPECT_EQ(engine.CreateSource(&data, 1, 0), nullptr);
  EXPECT_FALSE(engine.PlaySource(nullptr));
}

// The running thread services streams while the main thread makes calls
// that OpenAL rejects or accepts; neither may see the other's errors.
TEST(SoundEngineLifecycle, ThreadAndCallerDoNotSeeEachOthersErrors) {
  SoundTest::UseNullAudio();
  SoundTest::TempFolder folder;
  std::string path = folder.Write("tone.wav", SoundTest::MakeMono16(22050, 22050, [](std::uint32_t i) {
    return static_cast<std::int16_t>((i * 37) % 20000);
  }));
  SoundEngine engine;
  ASSERT_TRUE(engine.Initialize(-1, 1));
  std::vector<SoundSource*> sources;
  for (int i = 0; i < 4; ++i) {
    // A chunk of 0.01 seconds is about 220 frames, so four looping streams keep the thread
    // refilling, with OpenAL calls that run beside those of the test.
    SoundData* data = engine.LoadStreamed(path.c_str(), 0.01f, 2);
    ASSERT_NE(data, nullptr);
    SoundSource* source = engine.CreateSource(data, 1, 1);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine.PlaySource(source));
    sources.push_back(source);
  }
  // The calls go on until the thread has run passes beside them: on a loaded
  // machine it may not be scheduled during the first few thousand. The
  // bound, counted in the time this process could run, only stops a thread
  // that never runs.
  const std::uint64_t firstPass = engine.GetPassCount();
  HalvexTest::WaitBound bound(8000);
  // At least 4,000 rounds run, and they go on until the count has risen by two. One counted pass
  // may have overlapped the reading of firstPass; with two, a whole pass lies within the loop.
  for (int i = 0; i < 4000 || (engine.GetPassCount() <= firstPass + 1 && !bound.Over()); ++i) {
    SoundSource* source = sources[static_cast<std::size_t>(i) % sources.size()];
    // OpenAL keeps one error flag per context, shared by both threads. If the thread cleared it
    // between the call and its check, the bad pitch would seem accepted; if the error stayed
    // behind, the valid gain on the next line would seem refused.
    ASSERT_FALSE(source->SetPitch(-1.0f)) << i;
    ASSERT_TRUE(source->SetGain(0.5f)) << i;
    if (i % 500 == 0) PAL::ThreadManager::Sleep(2);
  }
  EXPECT_GT(engine.GetPassCount(), firstPass);
  engine.Shutdown();
  EXPECT_EQ(engine.GetThreadCount(), 0u);
  // Nothing runs a pass any more once Shutdown has returned.
  std::uint64_t passes = engine.GetPassCount();
  // With a period of 1, a thread still alive would raise the count within this time.
  PAL::ThreadManager::Sleep(20);
  EXPECT_EQ(engine.GetPassCount(), passes);
}

}  // namespace
