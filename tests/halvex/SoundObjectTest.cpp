// Sound objects: shared and streamed data, playing and restarting, the
// source given back after the sound ends, placement against the listener
// camera, saved state, and names that cannot be used.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core_File.h"
#include "halvex/Halvex_Sound.h"
#include "tests/halvex/SoundObjectSupport.h"

using SoundObject = Halvex::Sound;

namespace HalvexTest {
namespace {

// The largest sample magnitude of rendered output.
float Peak(const std::vector<float>& samples) {
  // Starting from zero means an empty buffer reads as silence, and taking magnitudes lets the
  // negative half of the wave count as much as the positive.
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// A sound's saved record with a name of the test's choosing.
class RecordWriter : public SoundObject {
public:
  // The fields go out one by one in the order Load reads them, after the game object part, so a
  // change to the saved layout has to be repeated here. The playing byte must stay last, because
  // SavedPlayingFlag picks it up from the end of the record.
  void Write(Core::File& file, const Core::String& name, std::uint8_t playing) {
    SaveGameObjectPart(file);
    file << name;
    Core::WriteU32(file, 0);      // mode
    Core::WriteF32(file, 0.0f);   // loop fraction
    Core::WriteU8(file, 0);       // force fixed
    Core::WriteF32(file, 0.5f);   // volume
    Core::WriteF32(file, 1.5f);   // pitch
    Core::WriteF32(file, 10.0f);  // intensity
    Core::WriteU8(file, 0);       // looping
    Core::WriteU8(file, playing);
  }
};

class SoundObjectTest : public SoundFixture {
protected:
  // Keep hands the sound to the fixture, which releases it in TearDown while the engine still
  // exists. Tests therefore use the plain pointer and never delete it.
  SoundObject* NewSound(const std::string& path, std::uint32_t mode = 0, std::uint8_t forceFixed = 0) {
    return Keep(new SoundObject(Core::ToCoreString(path), mode, 10.0f, 0, 0.0f, forceFixed));
  }
  // Needs a sound that has a source, so call it only after Play. The position is in sample frames,
  // and -1 is left standing if OpenAL refuses the query, which keeps a failure apart from a true
  // offset of 0.
  ALint Offset(SoundObject* s) {
    ALint offset = -1;
    alGetSourcei(s->GetSource()->GetALSource(), AL_SAMPLE_OFFSET, &offset);
    return offset;
  }
};

TEST_F(SoundObjectTest, ShortSoundsShareDataAndLongOnesStreamTheirOwn) {
  struct Case {
    const char* name;
    std::uint32_t frames;  // 2 bytes each
    std::uint8_t forceFixed;
    bool streamed;
  };
  // At 2 bytes a frame, half the threshold in frames is exactly the threshold in bytes, and that
  // size is already expected to stream. One frame fewer is 2 bytes below and stays shared. The
  // last row has the streaming size but sets forceFixed, which keeps it shared too.
  const Case cases[] = {
      {"short.wav", 1000, 0, false},
      {"just_below.wav", SoundObject::kStreamThreshold / 2 - 1, 0, false},
      {"at_threshold.wav", SoundObject::kStreamThreshold / 2, 0, true},
      {"long_fixed.wav", SoundObject::kStreamThreshold / 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteSound(c.name, c.frames);
    SoundObject* a = NewSound(path, 0, c.forceFixed);
    SoundObject* b = NewSound(path, 0, c.forceFixed);
    ASSERT_NE(a->GetSoundData(), nullptr);
    ASSERT_NE(b->GetSoundData(), nullptr);
    EXPECT_EQ(a->GetSoundData()->IsStreamed(), c.streamed);
    // Comparing the pointers is the test for sharing: two sounds made from one path hold the same
    // data object when it is fixed and two different ones when it is streamed.
    EXPECT_EQ(a->GetSoundData() == b->GetSoundData(), !c.streamed);
    EXPECT_EQ(a->GetFileName(), Core::ToCoreString(path));
    // Each streamed sound plays its own stream, so both can sound at once.
    EXPECT_TRUE(a->Play());
    EXPECT_TRUE(b->Play());
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    a->Stop();
    b->Stop();
  }
}

TEST_F(SoundObjectTest, PlayWithoutRestartLeavesAPlayingSoundAlone) {
  // 16000 frames last two seconds at 8000 a second, so the sound is still going after the 1000
  // frames rendered below.
  SoundObject* s = NewSound(WriteSound("theme.wav", 16000));
  EXPECT_EQ(s->GetSource(), nullptr);
  ASSERT_TRUE(s->Play(false));
  ASSERT_NE(s->GetSource(), nullptr);
  Run(1000);
  const ALint played = Offset(s);
  EXPECT_GT(played, 0);
  EXPECT_FALSE(s->Play(false));
  // Exact equality is sound here because the loopback clock stands still between renders; only a
  // restart could have moved the offset. For the same reason the restart further down must read
  // exactly 0.
  EXPECT_EQ(Offset(s), played);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_TRUE(s->Play(true));
  EXPECT_EQ(Offset(s), 0);
  EXPECT_TRUE(s->IsPlaying());
}

TEST_F(SoundObjectTest, FinishedSourceGoesAtTheNextUpdateAndPlayMakesANewOne) {
  SoundObject* s = NewSound(WriteSound("blip.wav", 400));
  // The count before Play is the baseline, so the test does not depend on how many sources the
  // engine holds when idle.
  const std::size_t idle = sound->GetSourceCount();
  ASSERT_TRUE(s->Play());
  EXPECT_EQ(sound->GetSourceCount(), idle + 1);
  s->InternalUpdate(0.01f);
  EXPECT_NE(s->GetSource(), nullptr);  // still sounding
  // 1000 frames outlast the 400 of the sound, and the service passes made along the way let the
  // engine notice that it ended.
  Run(1000);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_NE(s->GetSource(), nullptr);  // the engine only clears its mark
  s->InternalUpdate(0.01f);
  EXPECT_EQ(s->GetSource(), nullptr);
  EXPECT_EQ(sound->GetSourceCount(), idle);
  EXPECT_NE(s->GetSoundData(), nullptr);  // the data stays for the next play
  EXPECT_TRUE(s->Play());
  EXPECT_NE(s->GetSource(), nullptr);
  // A stopped sound gives its source back the same way.
  EXPECT_TRUE(s->Stop());
  s->InternalUpdate(0.01f);
  EXPECT_EQ(s->GetSource(), nullptr);
}

TEST_F(SoundObjectTest, VolumeAndPitchIgnoreValuesOutOfRange) {
  SoundObject* s = NewSound(WriteSound("levels.wav", 4000));
  s->SetVolume(0.25f);
  // Each refused value must leave the earlier one in place: volume stays 0.25 after -0.5, and
  // pitch stays 1.5 after both 0 and -1.
  s->SetVolume(-0.5f);
  s->SetPitch(1.5f);
  s->SetPitch(0.0f);
  s->SetPitch(-1.0f);
  EXPECT_EQ(s->GetVolume(), 0.25f);
  EXPECT_EQ(s->GetPitch(), 1.5f);
  // Levels set before there is a source are kept by the object and reach the source when Play
  // makes it. Changes made afterwards go through to the live source at once, with no update
  // between.
  ASSERT_TRUE(s->Play());
  EXPECT_EQ(s->GetSource()->GetGain(), 0.25f);
  EXPECT_EQ(s->GetSource()->GetPitch(), 1.5f);
  s->SetVolume(0.75f);
  EXPECT_EQ(s->GetSource()->GetGain(), 0.75f);
  s->SetLooping(true);
  EXPECT_EQ(s->GetSource()->GetLooping(), 1);
}

TEST_F(SoundObjectTest, PositioningModesFollowTheListenerCamera) {
  const std::string path = WriteSound("place.wav", 16000);
  // The three layers have different depths, so the z read back tells which layer it was taken
  // from.
  Halvex::Layer* own = NewLayer(7.0f);
  Halvex::Layer* near = NewLayer(3.0f);
  Halvex::Layer* far = NewLayer(-2.0f);
  auto* camera = Keep(new Halvex::Camera(45.0f));
  camera->SetLayer(near);
  camera->MakeActiveListener();

  struct Case {
    std::uint32_t mode;
    bool relative;
    bool placed;
    float z;  // with the listener camera in the "near" layer
  };
  // Mode 0 is relative and stays at the origin. Mode 1 takes x and y from the object and z from
  // the listener camera's layer, here 3. Mode 2 uses the object's own layer, here 7. Mode 5 shows
  // what other values do: neither relative nor placed.
  const Case cases[] = {{0, true, false, 0.0f}, {1, false, true, 3.0f}, {2, false, true, 7.0f}, {5, false, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SoundObject* s = NewSound(path, c.mode);
    s->SetLayer(own);
    s->SetPosition(10.0f, 20.0f);
    s->SetIntensity(4.0f);
    ASSERT_TRUE(s->Play());
    s->InternalUpdate(0.01f);
    EXPECT_EQ(s->GetSource()->IsRelative(), c.relative);
    EXPECT_EQ(s->GetSource()->GetReferenceDistance(), 4.0f);
    float x, y, z;
    s->GetSource()->GetPosition(x, y, z);
    EXPECT_EQ(x, c.placed ? 10.0f : 0.0f);
    EXPECT_EQ(y, c.placed ? 20.0f : 0.0f);
    EXPECT_EQ(z, c.placed ? c.z : 0.0f);
    s->Stop();
  }

  // Mode 1 takes the depth of wherever the listener camera is now; a camera
  // in no layer, and no listener at all, give depth 0.
  SoundObject* follower = NewSound(path, 1);
  ASSERT_TRUE(follower->Play());
  float x, y, z;
  // The camera changes layer while the sound plays, so the depth has to be looked up again at the
  // update and not only when Play is called.
  camera->SetLayer(far);
  follower->InternalUpdate(0.01f);
  follower->GetSource()->GetPosition(x, y, z);
  EXPECT_EQ(z, -2.0f);
  camera->SetLayer(nullptr);
  follower->InternalUpdate(0.01f);
  follower->GetSource()->GetPosition(x, y, z);
  EXPECT_EQ(z, 0.0f);
  camera->SetLayer(far);
  camera->ReleaseResources();  // the listener lets go
  follower->InternalUpdate(0.01f);
  follower->GetSource()->GetPosition(x, y, z);
  EXPECT_EQ(z, 0.0f);
}

// Distance model 2 with the reference distance at the intensity: a placed
// sound falls off with its distance from the listener, a relative one does
// not.
TEST_F(SoundObjectTest, PlacedSoundsFallOffWithDistanceFromTheListener) {
  const std::string path = WriteSound("hum.wav", 80000);
  std::vector<float> levels;
  // Plays one sound alone and records its peak with the listener at the given x. Stopping it and
  // updating once more gives the source back, so the next measurement hears nothing of this one.
  auto levelAt = [&](std::uint32_t mode, float listenerX) {
    SoundObject* s = NewSound(path, mode);
    s->SetIntensity(10.0f);
    ASSERT_TRUE(s->Play());
    s->InternalUpdate(0.01f);
    sound->SetListenerPosition(listenerX, 0.0f, 0.0f);
    device.Render(800);  // let the mixer's gain ramps settle
    levels.push_back(Peak(device.Render(800)));
    s->Stop();
    s->InternalUpdate(0.01f);
  };
  levelAt(2, 10.0f);
  levelAt(2, 100.0f);
  levelAt(0, 10.0f);
  levelAt(0, 100.0f);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_GT(levels[0], 0.1f);
  // At distance 10, equal to the intensity, the gain is full; at 100 it is 10 / 100 = 0.1. The
  // margin allows for the mixer.
  EXPECT_NEAR(levels[1] / levels[0], 0.1f, 0.03f);
  EXPECT_NEAR(levels[3] / levels[2], 1.0f, 0.01f);
}

TEST_F(SoundObjectTest, DestroyStopsAndCloneLoadsItsOwn) {
  const std::string shortPath = WriteSound("clone_short.wav", 1000);
  // As many frames as the threshold has bytes makes twice the threshold in data, so this file
  // streams while the short one is shared.
  const std::string longPath = WriteSound("clone_long.wav", SoundObject::kStreamThreshold);
  for (const std::string& path : {shortPath, longPath}) {
    SCOPED_TRACE(path);
    SoundObject* s = NewSound(path, 2);
    s->SetName("boom");
    s->SetPosition(3.0f, 4.0f);
    s->SetVolume(0.5f);
    s->SetPitch(2.0f);
    ASSERT_TRUE(s->Play());
    // The copy is taken while the original plays, yet starts with no source: settings are carried
    // over, playback is not.
    auto* copy = Keep(static_cast<SoundObject*>(s->Clone()));
    EXPECT_EQ(copy->GetName(), "boom");
    EXPECT_EQ(copy->GetPositionX(), 3.0f);
    EXPECT_EQ(copy->GetMode(), 2u);
    EXPECT_EQ(copy->GetSource(), nullptr);
    EXPECT_EQ(copy->GetVolume(), 0.5f);
    EXPECT_EQ(copy->GetPitch(), 2.0f);
    EXPECT_EQ(copy->GetSoundData() == s->GetSoundData(), path == shortPath);
    s->Destroy();
    EXPECT_FALSE(s->IsPlaying());
  }
}

TEST_F(SoundObjectTest, SavedSoundPlaysAgainAfterLoadingOnlyWhenItWasPlaying) {
  const std::string path = WriteSound("saved.wav", 16000);
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    SoundObject* s = NewSound(path, 1);
    s->SetVolume(0.5f);
    s->SetPitch(1.25f);
    s->SetLooping(true);
    if (playing) {
      ASSERT_TRUE(s->Play());
    }
    Core::MemoryFile file;
    // Saving has to come before Stop, since stopping would clear the play state that the record is
    // meant to carry.
    s->Save(file);
    s->Stop();

    auto* loaded = Keep(new SoundObject());
    loaded->Load(file);
    ASSERT_FALSE(file.Failed());
    // The full path is rebuilt from the current game directory and the plain file name, with
    // backslashes, so it differs in form from the path the sound was made with.
    EXPECT_EQ(loaded->GetFileName(), Halvex::Game::GetDirectory() + "\\Resources\\Sounds\\saved.wav");
    EXPECT_NE(loaded->GetSoundData(), nullptr);
    EXPECT_EQ(loaded->GetMode(), 1u);
    EXPECT_TRUE(loaded->GetLooping());
    EXPECT_EQ(loaded->GetVolume(), 0.5f);
    EXPECT_EQ(loaded->GetPitch(), 1.25f);
    EXPECT_EQ(loaded->IsPlaying(), playing);
    loaded->Stop();
  }
}

std::vector<std::uint8_t> SoundRecord(SoundObject& s) {
  Core::MemoryFile file;
  s.Save(file);
  return file.Bytes();
}

// The record's playing byte: its last, for a sound without a script.
std::uint8_t SavedPlayingFlag(SoundObject& s) { return SoundRecord(s).back(); }

TEST_F(SoundObjectTest, OneFrameSavesTheSameBytesWhateverTheDeviceDidMeanwhile) {
  // 400 frames at 8000 a second: 50 ms, three frames of the game.
  SoundObject* s = NewSound(WriteSound("blip.wav", 400));
  ASSERT_TRUE(s->Play());
  const std::vector<std::uint8_t> first = SoundRecord(*s);
  Run(1000);  // the device plays it out; the game has not moved on
  ASSERT_FALSE(s->IsPlaying());
  EXPECT_EQ(SoundRecord(*s), first) << "the device's passing state reached the saved record";
  // No InternalUpdate has run, so no game time has passed and the request still stands, although
  // IsPlaying is already false.
  EXPECT_EQ(SavedPlayingFlag(*s), 1);
}

TEST_F(SoundObjectTest, TheSavedPlayStateIsWhatTheGameAskedFor) {
  const std::string path = WriteSound("blip.wav", 400);
  struct Case {
    const char* what;
    bool looping;
    float pitch;
    std::vector<float> frames;  // the game's frame times after Play
    void (*then)(SoundObject&);
    std::uint8_t saved;
  };
  // The sound lasts 400 / 8000 = 0.05 s. Frames adding up to 0.04 leave it playing and 0.06 ends
  // it; at pitch 2 it lasts 0.025 s, so 0.03 is enough. Looping never runs out. The device renders
  // nothing in this test, so the results come from game time alone.
  const Case cases[] = {
      {"not yet through its length", false, 1.0f, {0.02f, 0.02f}, nullptr, 1},
      {"through its length", false, 1.0f, {0.02f, 0.02f, 0.02f}, nullptr, 0},
      {"through it at twice the pitch", false, 2.0f, {0.02f, 0.01f}, nullptr, 0},
      {"looping, long past its length", true, 1.0f, {0.5f, 0.5f}, nullptr, 1},
      {"stopped", true, 1.0f, {0.01f}, [](SoundObject& o) { o.Stop(); }, 0},
      {"paused", false, 1.0f, {0.01f}, [](SoundObject& o) { o.Pause(); }, 0},
      {"rewound", false, 1.0f, {0.01f}, [](SoundObject& o) { o.Rewind(); }, 0},
      {"played again from the start", false, 1.0f, {0.02f, 0.02f}, [](SoundObject& o) { o.Play(true); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundObject* s = NewSound(path);
    s->SetLooping(c.looping);
    s->SetPitch(c.pitch);
    ASSERT_TRUE(s->Play());
    for (float dt : c.frames) s->InternalUpdate(dt);
    if (c.then) c.then(*s);
    EXPECT_EQ(SavedPlayingFlag(*s), c.saved);
    EXPECT_EQ(s->IsPlayRequested(), c.saved != 0);
  }
  // A played-again sound counts its length from the new start.
  SoundObject* again = NewSound(path);
  ASSERT_TRUE(again->Play());
  // Without a fresh count, 0.04 + 0.04 = 0.08 would pass the 0.05 s length and drop the request.
  again->InternalUpdate(0.04f);
  ASSERT_TRUE(again->Play(true));
  again->InternalUpdate(0.04f);
  EXPECT_TRUE(again->IsPlayRequested());
}

TEST_F(SoundObjectTest, UnusableNamesLeaveASilentSoundAndSaySoOnce) {
  WriteSound("present.wav", 1000);
  const char* names[] = {"../present.wav", "Sounds/present.wav", "x\\present.wav", "..", "", "absent.wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string said;
    // The output of both rounds is gathered in one string, so a second load of the same name must
    // add no second message.
    for (int round = 0; round < 2; ++round) {
      Core::MemoryFile file;
      // The record asks for playback, so Load also meets the case of a sound that should start but
      // has no data.
      RecordWriter().Write(file, name, 1);
      testing::internal::CaptureStderr();
      auto* loaded = Keep(new SoundObject());
      loaded->Load(file);
      said += testing::internal::GetCapturedStderr();
      // A bad name is not a bad record: the file must still read through without an error.
      EXPECT_FALSE(file.Failed());
      EXPECT_EQ(loaded->GetSoundData(), nullptr);
      EXPECT_FALSE(loaded->Play());
      EXPECT_FALSE(loaded->IsPlaying());
      loaded->InternalUpdate(0.01f);
    }
    EXPECT_NE(said.find("Halvex::Sound"), std::string::npos) << said;
    // First and last match at the same place means exactly one message. The check before it is
    // needed, since with no match at all both searches would give npos and agree.
    EXPECT_EQ(said.find("Halvex::Sound"), said.rfind("Halvex::Sound")) << said;
    EXPECT_EQ(said.find('\\'), std::string::npos) << "a path half in the engine's form: " << said;
  }
  // A plain name that exists loads.
  Core::MemoryFile file;
  RecordWriter().Write(file, "present.wav", 0);
  auto* loaded = Keep(new SoundObject());
  loaded->Load(file);
  EXPECT_NE(loaded->GetSoundData(), nullptr);
}

}  // namespace
}  // namespace HalvexTest
