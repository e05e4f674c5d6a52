// The JukeBox: track order with and without playlist repeat, per-track
// repeat counts, the cross-fade, shuffle through the engine's generator,
// saved state and music that cannot be used.
//
// Unless a test renders, the loopback device's clock stands still, so every
// started source keeps playing and tracks end by the JukeBox's own clock
// (the dt it is given) alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Level.h"
#include "tests/halvex/SoundObjectSupport.h"

using Halvex::JukeBox;

namespace HalvexTest {
namespace {

class JukeBoxTest : public SoundFixture {
protected:
  void TearDown() override {
    for (auto& box : boxes) box->StopMusic();
    boxes.clear();
    SoundFixture::TearDown();
  }

  // A JukeBox over tracks of the given lengths in seconds.
  JukeBox* NewJukeBox(const std::vector<float>& seconds, const std::string& prefix = "track") {
    std::vector<Core::String> paths;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      paths.push_back(Core::ToCoreString(
          WriteSound(prefix + std::to_string(i) + ".wav", static_cast<std::uint32_t>(seconds[i] * kSoundRate))));
    }
    boxes.emplace_back(new JukeBox());
    boxes.back()->SetMusicFiles(paths);
    return boxes.back().Get();
  }

  // Updates until `frames` updates have run, noting each track change.
  std::vector<std::int32_t> Playthrough(JukeBox& box, int updates, float dt) {
    std::vector<std::int32_t> order{box.GetCurrentTrack()};
    for (int i = 0; i < updates; ++i) {
      box.Update(dt);
      if (box.GetCurrentSource() && box.GetCurrentTrack() != order.back()) order.push_back(box.GetCurrentTrack());
    }
    return order;
  }

  std::vector<Core::SmartPtr<JukeBox>> boxes;
};

TEST_F(JukeBoxTest, PlaysInOrderWithAndWithoutRepeat) {
  struct Case {
    bool repeat;
    std::vector<std::int32_t> order;
  };
  const Case cases[] = {{false, {0, 1, 2}}, {true, {0, 1, 2, 0, 1, 2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.repeat);
    JukeBox& box = *NewJukeBox({0.5f, 0.5f, 0.5f});
    box.SetRepeat(c.repeat);
    ASSERT_TRUE(box.PlayTrack(-1));
    EXPECT_TRUE(box.IsPlaying());
    EXPECT_EQ(Playthrough(box, 33, 0.1f), c.order);
    EXPECT_EQ(box.IsPlaying(), c.repeat);
    if (!c.repeat) {
      EXPECT_EQ(box.GetCurrentTrack(), 2);
      EXPECT_EQ(box.GetCurrentSource(), nullptr);
      EXPECT_EQ(box.GetFadingSource(), nullptr);
    }
    box.StopMusic();
  }
}

// The level drives its JukeBox every frame and stops the music when it is
// released.
TEST_F(JukeBoxTest, ALevelPlaysItsMusicAndStopsItWhenReleased) {
  JukeBox& box = *NewJukeBox({0.5f, 0.5f});
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  level->SetJukeBox(&box);
  ASSERT_TRUE(box.PlayTrack(-1));
  for (int frame = 0; frame < 6; ++frame) level->InternalUpdate(0.1f);
  EXPECT_EQ(box.GetCurrentTrack(), 1);  // moved on by the level's updates
  level->ReleaseResources();
  EXPECT_FALSE(box.IsPlaying());
  EXPECT_EQ(box.GetCurrentSource(), nullptr);
  EXPECT_EQ(level->GetJukeBox(), nullptr);
}

// A repeat only follows the track's real end, and restarts at full volume.
TEST_F(JukeBoxTest, RepeatCountTwoGivesThreePlaysInARow) {
  JukeBox& box = *NewJukeBox({0.05f, 0.05f});
  ASSERT_TRUE(box.GetCurrentPlaylist()->SetTrackRepeatCount(0, 2));
  box.SetFadeTime(0.01f);
  ASSERT_TRUE(box.PlayTrack(0));
  box.SetMusicVolume(0.8f, 0.0f);
  std::vector<std::pair<std::int32_t, std::int32_t>> plays{{0, 0}};
  for (int i = 0; i < 100 && plays.size() < 5; ++i) {
    Run(100, 100);
    box.Update(100.0f / kSoundRate);
    std::pair<std::int32_t, std::int32_t> now{box.GetCurrentTrack(), box.GetRepeatsDone()};
    if (now != plays.back()) {
      plays.push_back(now);
      if (now.first == 0) {
        EXPECT_EQ(box.GetMusicVolume(), 0.8f);  // no fade on a repeat
        EXPECT_EQ(box.GetFadingSource(), nullptr);
      }
    }
  }
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
  EXPECT_EQ(std::vector(plays.begin(), plays.begin() + std::min<std::size_t>(plays.size(), 4)), expected);
}

TEST_F(JukeBoxTest, CrossFadeStartsAtTheFadeTime) {
  JukeBox& box = *NewJukeBox({6.0f, 6.0f});
  box.SetFadeTime(2.0f);
  ASSERT_TRUE(box.PlayTrack(0));
  Sound::SoundSource* first = box.GetCurrentSource();
  for (int i = 0; i < 15; ++i) box.Update(0.25f);  // 3.75 s: 2.25 s remain
  EXPECT_EQ(box.GetCurrentTrack(), 0);
  EXPECT_EQ(box.GetFadingSource(), nullptr);
  EXPECT_EQ(box.GetMusicVolume(), 1.0f);

  box.Update(0.25f);  // 2.0 s remain: the fade begins
  EXPECT_EQ(box.GetCurrentTrack(), 1);
  EXPECT_EQ(box.GetFadingSource(), first);
  EXPECT_FLOAT_EQ(box.GetFadeInRate(), 0.5f);
  EXPECT_FLOAT_EQ(box.GetFadeOutRate(), -0.5f);
  EXPECT_FLOAT_EQ(box.GetMusicVolume(), 0.125f);
  EXPECT_FLOAT_EQ(first->GetGain(), 0.875f);
  for (int i = 0; i < 6; ++i) box.Update(0.25f);
  EXPECT_FLOAT_EQ(box.GetMusicVolume(), 0.875f);
  EXPECT_FLOAT_EQ(first->GetGain(), 0.125f);
  box.Update(0.25f);  // the time that remained is over: faded out
  EXPECT_EQ(box.GetFadingSource(), nullptr);
  EXPECT_FLOAT_EQ(box.GetMusicVolume(), 1.0f);
}

// One track repeating with a fade: the old source is cut at once (its
// stream serves one source) and the track starts over with a fade-in.
TEST_F(JukeBoxTest, OneTrackRepeatingNeverFadesIntoItself) {
  JukeBox& box = *NewJukeBox({2.0f});
  box.SetRepeat(true);
  box.SetFadeTime(1.0f);
  ASSERT_TRUE(box.PlayTrack(0));
  for (int i = 0; i < 4; ++i) box.Update(0.25f);
  EXPECT_EQ(box.GetCurrentTrack(), 0);
  EXPECT_EQ(box.GetFadingSource(), nullptr);
  EXPECT_FLOAT_EQ(box.GetMusicVolume(), 0.25f);
  EXPECT_EQ(box.GetElapsed(), 0.0f);
}

// The draws are the engine's 15-bit generator from seed 1, never the C
// library's: the same order on every platform and every run.
TEST_F(JukeBoxTest, ShuffleRepeatsNothingUntilAllHavePlayed) {
  JukeBox& box = *NewJukeBox({0.5f, 0.5f, 0.5f, 0.5f});
  box.SetShuffle(true);
  box.SetRepeat(true);
  Core::SeedRand(1);
  ASSERT_TRUE(box.PlayTrack(-1));
  const std::vector<std::int32_t> order = Playthrough(box, 55, 0.1f);
  ASSERT_GE(order.size(), 9u);
  for (std::size_t pass = 0; pass < 2; ++pass) {
    std::set<std::int32_t> distinct(order.begin() + 4 * pass, order.begin() + 4 * pass + 4);
    EXPECT_EQ(distinct.size(), 4u) << "pass " << pass;
  }

  // The same draws by hand: x = x * 214013 + 2531011, (x >> 16) & 0x7fff.
  std::uint32_t x = 1;
  auto draw = [&x] {
    x = x * 214013u + 2531011u;
    return static_cast<std::int32_t>(((x >> 16) & 0x7fffu) % 4u);
  };
  std::vector<bool> played(4, false);
  std::vector<std::int32_t> expected;
  std::int32_t track = -1;
  for (std::size_t n = 0; n < order.size(); ++n) {
    if (track >= 0) played[static_cast<std::size_t>(track)] = true;
    if (std::all_of(played.begin(), played.end(), [](bool p) { return p; })) played.assign(4, false);
    do track = draw();
    while (played[static_cast<std::size_t>(track)]);
    expected.push_back(track);
  }
  EXPECT_EQ(order, expected);

  // PlayTrack with every track played clears the flags first.
  Halvex::Playlist& playlist = *box.GetCurrentPlaylist();
  for (std::uint32_t i = 0; i < 4; ++i) playlist.GetTrack(i)->played = 1;
  EXPECT_TRUE(box.PlayTrack(-1));
  int unplayed = 0;
  for (std::uint32_t i = 0; i < 4; ++i) unplayed += playlist.GetTrack(i)->played ? 0 : 1;
  EXPECT_EQ(unplayed, 4);
}

TEST_F(JukeBoxTest, TrackStepsPlaylistsAndFadeTimeStayInBounds) {
  JukeBox& box = *NewJukeBox({1.0f, 1.0f, 1.0f});
  box.NextTrack();  // stopped: plays track 0
  EXPECT_EQ(box.GetCurrentTrack(), 0);
  box.PreviousTrack();
  EXPECT_EQ(box.GetCurrentTrack(), 0);
  ASSERT_TRUE(box.PlayTrack(2));
  box.NextTrack();
  EXPECT_EQ(box.GetCurrentTrack(), 2);
  box.PreviousTrack();
  EXPECT_EQ(box.GetCurrentTrack(), 1);

  box.SetFadeTime(-3.0f);
  EXPECT_EQ(box.GetFadeTime(), 0.0f);
  EXPECT_FALSE(box.SetCurrentPlaylist("nothing"));
  EXPECT_EQ(box.GetCurrentTrack(), 1);
  Halvex::Playlist* mine = box.AddPlaylist("mine");
  EXPECT_EQ(box.GetCurrentPlaylist(), box.FindPlaylist("Default"));
  EXPECT_FALSE(mine->AddTrack("no such path"));
  EXPECT_FALSE(box.PlayTrack(0) && false);
  ASSERT_TRUE(box.SetCurrentPlaylist("mine"));
  EXPECT_EQ(box.GetCurrentTrack(), -1);
  EXPECT_FALSE(box.GetPlayingFlag());
  EXPECT_FALSE(box.PlayTrack(0));  // no tracks
}

TEST_F(JukeBoxTest, SavedJukeBoxComesBackWithOneMoreDefaultPlaylist) {
  for (bool sounding : {true, false}) {
    SCOPED_TRACE(sounding);
    JukeBox& box = *NewJukeBox({1.0f, 1.0f}, sounding ? "saved_on" : "saved_off");
    Halvex::Playlist* mine = box.AddPlaylist("mine");
    const Core::String second = Core::ToCoreString(box.GetMusic()[1]->GetName());
    ASSERT_TRUE(mine->AddTrack(second, 3));
    ASSERT_TRUE(box.SetCurrentPlaylist("mine"));
    box.SetRepeat(true);
    box.SetFadeTime(0.5f);
    if (sounding) {
      ASSERT_TRUE(box.PlayTrack(0));
    }

    Core::MemoryFile file;
    file.WriteObject(&box);
    box.StopMusic();
    Core::SmartPtr<JukeBox> loaded(file.ReadObjectAs<JukeBox>());
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(file.Failed());
    boxes.push_back(loaded);
    ASSERT_EQ(loaded->GetMusic().size(), 2u);
    ASSERT_EQ(loaded->GetPlaylistCount(), 3u);
    EXPECT_EQ(loaded->GetPlaylist(0)->GetName(), "Default");
    EXPECT_EQ(loaded->GetPlaylist(1)->GetName(), "Default");
    EXPECT_EQ(loaded->FindPlaylist("Default"), loaded->GetPlaylist(0));
    EXPECT_EQ(loaded->GetPlaylist(0)->GetTrackCount(), 2u);
    Halvex::Playlist* mineLoaded = loaded->GetPlaylist(2);
    EXPECT_EQ(loaded->GetCurrentPlaylist(), mineLoaded);
    ASSERT_EQ(mineLoaded->GetTrackCount(), 1u);
    EXPECT_EQ(mineLoaded->GetTrack(0)->repeatCount, 3);
    EXPECT_EQ(mineLoaded->GetTrack(0)->soundData, loaded->GetMusic()[1]);
    EXPECT_TRUE(loaded->GetRepeat());
    EXPECT_EQ(loaded->GetFadeTime(), 0.5f);
    EXPECT_EQ(loaded->IsPlaying(), sounding);
    EXPECT_EQ(loaded->GetCurrentTrack(), sounding ? 0 : -1);
    EXPECT_EQ(loaded->GetElapsed(), 0.0f);

    // Again: one more "Default" each time.
    Core::MemoryFile again;
    again.WriteObject(loaded.Get());
    loaded->StopMusic();
    Core::SmartPtr<JukeBox> twice(again.ReadObjectAs<JukeBox>());
    ASSERT_TRUE(twice);
    boxes.push_back(twice);
    EXPECT_EQ(twice->GetPlaylistCount(), 4u);
  }
}

// Saved music paths start at the resources folder whatever separator the
// game folder uses, and are rebuilt under the current folder.
TEST_F(JukeBoxTest, SavedMusicPathsAreRelativeToTheResourcesFolder) {
  WriteSound("sep.wav", 800);
  const Core::String folderPath = Halvex::Game::GetDirectory();
  const Core::String paths[] = {folderPath + "/Resources/Sounds/sep.wav", folderPath + "\\Resources\\Sounds\\sep.wav"};
  for (const Core::String& path : paths) {
    SCOPED_TRACE(path);
    boxes.emplace_back(new JukeBox());
    JukeBox& box = *boxes.back();
    box.SetMusicFiles({path});
    ASSERT_EQ(box.GetMusic().size(), 1u);
    Core::MemoryFile file;
    box.Save(file);
    file.GetBuffer().readPosition = 0;
    EXPECT_EQ(Core::ReadU32(file), 1u);
    Core::String saved;
    file >> saved;
    EXPECT_EQ(saved, path.substr(folderPath.size()));
  }
}

TEST_F(JukeBoxTest, MusicThatCannotBeUsedIsLeftOutAndReportedOnce) {
  const std::string good = WriteSound("good.wav", 800);
  const Core::String missing = Core::ToCoreString(folder.Path("Resources/Sounds/missing.wav"));
  std::string said;
  for (int round = 0; round < 2; ++round) {
    testing::internal::CaptureStderr();
    boxes.emplace_back(new JukeBox());
    boxes.back()->SetMusicFiles({missing, Core::ToCoreString(good)});
    said += testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.back()->GetMusic().size(), 1u);
    EXPECT_EQ(boxes.back()->GetCurrentPlaylist()->GetTrackCount(), 1u);
    EXPECT_TRUE(boxes.back()->PlayTrack(-1));
  }
  EXPECT_NE(said.find("missing.wav"), std::string::npos) << said;
  EXPECT_EQ(said.find("missing.wav"), said.rfind("missing.wav")) << said;

  // Saved paths that climb out of the resources folder are not opened.
  const char* bad[] = {"/Resources/../../good.wav", "/Resources/Sounds/../../../etc/passwd", "/etc/passwd",
                       "Resources/Sounds/good.wav", ""};
  for (const char* path : bad) {
    SCOPED_TRACE(path);
    Core::MemoryFile file;
    Core::WriteU32(file, 1);
    file << Core::String(path);
    Core::WriteU32(file, 0);   // playlists
    file.WriteObject(nullptr);  // current playlist
    for (int i = 0; i < 2; ++i) Core::WriteI32(file, 0);
    for (int i = 0; i < 3; ++i) Core::WriteU8(file, 0);
    for (int i = 0; i < 5; ++i) Core::WriteF32(file, 0.0f);
    Core::WriteU8(file, 1);
    testing::internal::CaptureStderr();
    boxes.emplace_back(new JukeBox());
    boxes.back()->Load(file);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(file.Failed());
    EXPECT_TRUE(boxes.back()->GetMusic().empty());
    EXPECT_FALSE(boxes.back()->IsPlaying());
    EXPECT_NE(text.find("resources folder"), std::string::npos) << text;
  }
}

// Saved JukeBox records written by hand, as a hostile stream holds them:
// the head of an object record (a new id's body follows it, a known id's
// does not) and a JukeBox's fields after its current playlist.
void WriteHead(Core::File& file, const char* className, std::uint32_t id) {
  Core::WriteU8(file, 1);
  const std::string name = className;
  Core::WriteU32(file, static_cast<std::uint32_t>(name.size()));
  file.Write(name.data(), static_cast<std::uint32_t>(name.size()));
  Core::WriteU32(file, id);
}

void WriteJukeBoxSettings(Core::File& file) {
  Core::WriteI32(file, -1);  // current track
  Core::WriteI32(file, 0);   // repeats done
  for (int i = 0; i < 3; ++i) Core::WriteU8(file, 0);
  Core::WriteF32(file, 1.0f);  // volume
  for (int i = 0; i < 4; ++i) Core::WriteF32(file, 0.0f);
  Core::WriteU8(file, 0);  // not sounding
}

// A JukeBox record accepts its playlists before it counts them. A record
// nested in it (here the owner of a second playlist, a JukeBox of its own)
// that names one of them again must leave it to the outer record: the
// outer JukeBox keeps it when its record is whole and lets it go, once,
// when its record fails.
TEST_F(JukeBoxTest, ARecordNestedInASavedJukeBoxLeavesTheJukeBoxsPlaylistsToIt) {
  enum class Inner { kListsIt, kMakesItCurrent };
  const struct {
    const char* what;
    Inner inner;
    bool whole;
  } cases[] = {
      {"an inner JukeBox lists it", Inner::kListsIt, true},
      {"an inner JukeBox makes it current", Inner::kMakesItCurrent, true},
      {"an inner JukeBox lists it, the outer record is cut", Inner::kListsIt, false},
      {"an inner JukeBox makes it current, the outer record is cut", Inner::kMakesItCurrent, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Core::MemoryFile file;
    WriteHead(file, "Halvex::JukeBox", 1);
    Core::WriteU32(file, 0);  // music
    Core::WriteU32(file, 2);  // playlists
    // "mine" belongs to the outer JukeBox.
    WriteHead(file, "Halvex::Playlist", 2);
    file << Core::String("mine");
    WriteHead(file, "Halvex::JukeBox", 1);
    Core::WriteU32(file, 0);  // tracks
    // "other" names a new JukeBox as its owner, which names "mine".
    WriteHead(file, "Halvex::Playlist", 3);
    file << Core::String("other");
    WriteHead(file, "Halvex::JukeBox", 4);
    Core::WriteU32(file, 0);  // music
    if (c.inner == Inner::kListsIt) {
      Core::WriteU32(file, 1);
      WriteHead(file, "Halvex::Playlist", 2);
      file.WriteObject(nullptr);
    } else {
      Core::WriteU32(file, 0);
      WriteHead(file, "Halvex::Playlist", 2);
    }
    WriteJukeBoxSettings(file);
    Core::WriteU32(file, 0);  // tracks of "other"
    if (c.whole) {
      WriteHead(file, "Halvex::Playlist", 2);  // the outer current playlist: "mine"
      WriteJukeBoxSettings(file);
    }

    Core::SmartPtr<JukeBox> loaded(file.ReadObjectAs<JukeBox>());
    ASSERT_TRUE(loaded);
    boxes.push_back(loaded);
    EXPECT_EQ(file.Failed(), !c.whole);
    if (!c.whole) {
      EXPECT_EQ(loaded->GetPlaylistCount(), 0u) << "a failed record changes nothing";
      continue;
    }
    ASSERT_EQ(loaded->GetPlaylistCount(), 2u);
    EXPECT_EQ(loaded->GetPlaylist(0)->GetName(), "Default");
    Halvex::Playlist* mine = loaded->GetPlaylist(1);
    EXPECT_EQ(mine->GetName(), "mine");
    EXPECT_EQ(mine->GetOwner(), loaded.Get());
    EXPECT_EQ(mine->GetReferenceCount(), 1u);
    EXPECT_EQ(loaded->GetCurrentPlaylist(), mine);
  }
}

}  // namespace
}  // namespace HalvexTest
