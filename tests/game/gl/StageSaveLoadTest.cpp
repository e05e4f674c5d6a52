// A saved game in the middle of every stage: the same scripted play (walk,
// jump, shoot two colours, reclaim) once straight through and once with a
// save, other play, and a load of that save on the way, must end in the
// same state; and the state right after the load is the one that was saved.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Core_Random.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Game.h"
#include "pal/PAL_InputSource.h"
#include "renderer/Renderer_Texture.h"
#include "tests/game/GameDriverSupport.h"
#include "tests/game/GameStateSupport.h"

namespace {

namespace Key = Brenlow::Key;
using GameTest::GameDriver;
using GameTest::GameState;

// Play frames are counted from the first update on the stage. The save is
// asked for before play frame kSaveAt + 1, so it holds the state after play
// frame kSaveAt; the other run then plays kDetour frames of other input
// before it loads.
constexpr int kSaveAt = 85;
constexpr int kDetour = 20;
constexpr int kPlayFrames = 160;
constexpr std::uint32_t kSeed = 20240601;

// What the keyboard and the mouse hold in one play frame.
struct Held {
  bool left = false, right = false, jump = false, shoot = false, reclaim = false;
  int digit = 0;  // 1, 2 or 3 held, or none
  int x = 900, y = 500;
};

bool Within(int t, int from, int to) { return t >= from && t <= to; }

// The loaded pictures by file name. No reference is kept: a picture let go
// and loaded again is another object.
std::map<std::string, const Renderer::ITexture*> LoadedPictures() {
  std::map<std::string, const Renderer::ITexture*> all;
  for (const Core::SmartPtr<Renderer::ITexture>& texture : Renderer::GetRegisteredTextures()) {
    all[Core::ToStdString(texture->GetFileName())] = texture.Get();
  }
  return all;
}

// Walk right, jump, shoot red, pick blue and shoot it, walk back left and
// jump (the save falls in that jump with a ball in flight), then walk right
// again, shoot blue, pick red, jump, shoot red and reclaim. Nothing is held
// for a few frames around the save: a load, like a level switch, makes the
// keyboard wait until every key is up, which a key held through it would
// tell apart from playing straight on.
Held Script(int t) {
  Held h;
  h.right = Within(t, 5, 55) || Within(t, 95, 130);
  h.left = Within(t, 60, 83);
  h.jump = Within(t, 25, 29) || Within(t, 78, 81) || Within(t, 115, 118);
  h.shoot = t == 40 || t == 70 || t == 100 || t == 125;
  h.digit = Within(t, 45, 47) ? 2 : Within(t, 110, 111) ? 1 : 0;
  h.reclaim = t == 140;
  if (t >= 60) h.x = 200;
  if (t >= 95) h.x = 880;
  return h;
}

// The other run's play between the save and the load.
Held Detour(int step) {
  Held h;
  h.left = true;
  h.jump = step == 3;
  h.shoot = step == 6;
  h.digit = step == 2 ? 3 : 0;
  h.x = 150;
  h.y = 650;
  return h;
}

void Apply(GameDriver& driver, const Held& h) {
  auto key = [&driver](int k, bool down) { down ? driver.Press(k) : driver.Release(k); };
  key(Key::kA, h.left);
  key(Key::kD, h.right);
  key(Key::kSpace, h.jump);
  key(Key::kR, h.reclaim);
  key(Key::kDigit1, h.digit == 1);
  key(Key::kDigit2, h.digit == 2);
  key(Key::kDigit3, h.digit == 3);
  driver.PointerAt(h.x, h.y);
  if (h.shoot) {
    driver.input.buttons |= PAL::kMouseLeft;
  } else {
    driver.input.buttons &= ~static_cast<std::uint32_t>(PAL::kMouseLeft);
  }
}

// Takes a snapshot right where the game has carried out a save or a load,
// before the rest of that update runs.
class AfterFileRequest : public Halvex::FrameProbe {
public:
  explicit AfterFileRequest(Brenlow::MyGame& game) : game_(game) {}
  void OnStage(Halvex::FrameStage stage) override {
    if (stage != Halvex::FrameStage::kClearFileRequest || !armed) return;
    armed = false;
    taken.push_back(GameTest::SnapshotOf(game_));
    pictures.push_back(LoadedPictures());
  }
  bool armed = false;
  std::vector<GameState> taken;
  std::vector<std::map<std::string, const Renderer::ITexture*>> pictures;

private:
  Brenlow::MyGame& game_;
};

class StageSaveLoadTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    Halvex::Game::SetFrameProbe(nullptr);
    driver_.reset();
    Halvex::Game::SetDirectoryForTesting(Core::String());
  }

  // A game whose folder is the driver's temporary one, with the real
  // resources linked in and an empty saves folder, on the stage of the
  // test; returns the frame number just before play frame 1.
  int StartOnStage() {
    Halvex::Game::SetFrameProbe(nullptr);
    driver_.reset();
    Halvex::Game::SetDirectoryForTesting(Core::String());
    driver_ = GameTest::DriverOnStage(GetParam());
    EXPECT_EQ(driver_->Game().GetCurrentLevelIndex(), GetParam());
    return driver_->FrameNumber();
  }

  // Runs play frames from..to of the script, shifted by shift frames.
  void Play(int base, int from, int to, int shift = 0) {
    for (int t = from; t <= to; ++t) {
      driver_->At(base + t + shift, [this, t] { Apply(*driver_, Script(t)); });
    }
  }

  std::unique_ptr<GameDriver> driver_;
};

TEST_P(StageSaveLoadTest, LoadingAMidStageSaveAndPlayingOnEndsAsPlayingThrough) {
  // Straight through.
  int base = StartOnStage();
  Play(base, 1, kPlayFrames);
  // The generator is no part of a saved game: both runs draw the same
  // values from the saved frame on.
  driver_->At(base + kSaveAt + 1, [] { Core::SeedRand(kSeed); });
  driver_->Frames(kSaveAt);
  const GameState atSave = GameTest::SnapshotOf(driver_->Game());
  driver_->Frames(kPlayFrames - kSaveAt);
  const GameState straight = GameTest::SnapshotOf(driver_->Game());
  ASSERT_EQ(straight.levelIndex, GetParam()) << "the script left the stage";
  ASSERT_FALSE(straight.player.empty());

  // Saved, played on elsewhere, loaded, and the rest of the script.
  base = StartOnStage();
  Brenlow::MyGame& game = driver_->Game();
  AfterFileRequest probe(game);
  Halvex::Game::SetFrameProbe(&probe);
  Play(base, 1, kSaveAt);
  driver_->At(base + kSaveAt + 1, [&] {
    Core::SeedRand(kSeed);
    ASSERT_TRUE(game.Save(Core::String("midstage")));
    probe.armed = true;
  });
  for (int step = 0; step < kDetour; ++step) {
    // The last detour frame holds what the saved frame held, so the input's
    // edges on the first frame after the load are those of the saved run.
    const Held h = step + 1 == kDetour ? Script(kSaveAt) : Detour(step);
    driver_->At(base + kSaveAt + 1 + step, [this, h] { Apply(*driver_, h); });
  }
  std::map<std::string, const Renderer::ITexture*> picturesBeforeLoad;
  driver_->At(base + kSaveAt + 1 + kDetour, [&] {
    picturesBeforeLoad = LoadedPictures();
    Core::SeedRand(kSeed);
    ASSERT_TRUE(game.Load(Core::String("midstage")));
    probe.armed = true;
  });
  Play(base, kSaveAt + 1, kPlayFrames, kDetour);

  driver_->Frames(kSaveAt + 1);
  EXPECT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  driver_->Frames(kDetour - 1);
  EXPECT_NE(GameTest::SnapshotOf(game).objects, atSave.objects) << "the detour changed nothing to load over";
  driver_->Frame();
  EXPECT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  ASSERT_EQ(probe.taken.size(), 2u);
  GameTest::ExpectSameState(atSave, probe.taken[0], "right after the save");
  GameTest::ExpectSameState(atSave, probe.taken[1], "right after the load");
  // The load of a save of the same stage finds the stage's pictures loaded
  // instead of decoding them again.
  ASSERT_EQ(probe.pictures.size(), 2u);
  int found = 0;
  for (const auto& [name, texture] : probe.pictures[1]) {
    const auto before = picturesBeforeLoad.find(name);
    if (before == picturesBeforeLoad.end()) continue;
    EXPECT_EQ(texture, before->second) << name << " was loaded again";
    ++found;
  }
  EXPECT_GT(found, 0);
  driver_->Frames(kPlayFrames - kSaveAt - 1);
  GameTest::ExpectSameState(straight, GameTest::SnapshotOf(game), "at the end of the script");
}

std::string StageName(const ::testing::TestParamInfo<std::uint32_t>& info) {
  static const char* const kNames[] = {"menu",  "level11", "level12", "level13", "win1",
                                       "level21", "level22", "level23", "win2", "level31", "level32"};
  return info.param < std::size(kNames) ? kNames[info.param] : std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageSaveLoadTest, ::testing::Values(1u, 2u, 3u, 5u, 6u, 7u, 9u, 10u),
                         StageName);

}  // namespace
