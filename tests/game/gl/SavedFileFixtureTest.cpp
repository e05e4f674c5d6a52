// Saved games and replays kept from an earlier build of the game
// (tests/game/data/saves/, gzip-compressed): they must still load, and play
// on exactly as they did when they were recorded. A save is loaded and saved
// again one update later, which must give the bytes that build gave (kept
// as their size and FNV-1a hash); a replay is played through, and the state
// on its last frame must be the one that build wrote down. The stages chosen
// hold every wire and pressure-plate class between them. A change to what a game class saves, or to the
// order it saves it in, shows here before a player's files stop loading.
//
// BRENLOW_RECORD_SAVE_FIXTURES=1 writes the files anew from this build (only
// for a deliberate change of the saved-game format).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <zlib.h>

#include "core/Core_Random.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "gui/Gui_HUD.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/LongWaitSupport.h"
#include "tests/game/GameDriverSupport.h"
#include "tests/game/GameStateSupport.h"

namespace SavedFileFixtureTest {
namespace {

namespace Key = Brenlow::Key;
using GameTest::GameDriver;

constexpr std::uint32_t kSeed = 20240611;

bool AnyShortSoundPlays(Halvex::Game& game) {
  for (const auto& [layer, object] : GameTest::HeldObjectsOf(game)) {
    auto* sound = dynamic_cast<Halvex::Sound*>(object);
    if (sound && !sound->GetLooping() && sound->IsPlaying()) return true;
  }
  return false;
}

// Waits in real time, without running frames, until no short sound plays:
// the mixer plays each out on its own, however long a busy machine makes
// that. One that never ends is ctest's timeout to catch.
void WaitForShortSoundsToEnd(Halvex::Game& game) {
  const HalvexTest::LongWaitNote note("the game's short sounds to play out");
  while (AnyShortSoundPlays(game)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
const std::filesystem::path kFixtures = std::filesystem::path(BRENLOW_TEST_DATA) / "saves";

bool Recording() { return std::getenv("BRENLOW_RECORD_SAVE_FIXTURES") != nullptr; }

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadGzip(const std::filesystem::path& path) {
  std::string bytes;
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return bytes;
  char chunk[1 << 16];
  for (int got; (got = gzread(in, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
  gzclose(in);
  return bytes;
}

void WriteGzip(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  gzFile out = gzopen(path.c_str(), "wb9");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
  gzclose(out);
}

// Size and FNV-1a hash: what a kept save must come back as, without
// keeping a second copy of it.
std::string Fingerprint(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return std::to_string(bytes.size()) + " " + std::to_string(hash) + "\n";
}

// The state as lines, in a form that is kept in a file.
std::string StateText(Brenlow::MyGame& game) {
  const GameTest::GameState state = GameTest::SnapshotOf(game);
  std::ostringstream text;
  text << "level " << state.levelIndex << "\n";
  for (const std::string& line : state.objects) text << line << "\n";
  text << "player " << state.player << "\nmygame " << state.myGame << "\n";
  for (const auto& [name, count] : state.counts) text << "count " << name << " " << count << "\n";
  return text.str();
}

struct Stage {
  std::uint32_t index;
  const char* name;
};

const Stage kStages[] = {{3, "level13"}, {6, "level22"}, {10, "level32"}};

class SavedFileFixtureTest : public ::testing::TestWithParam<Stage> {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::DriverOnStage(GetParam().index);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), GetParam().index);
    Core::SeedRand(kSeed);
  }
  void TearDown() override {
    driver_.reset();
    Halvex::Game::SetDirectoryForTesting(Core::String());
  }

  std::filesystem::path Saves() const { return std::filesystem::path(driver_->Folder()) / "Saves"; }
  std::filesystem::path Fixture(const std::string& suffix) const {
    return kFixtures / (std::string(GetParam().name) + suffix);
  }

  // Walk right, jump, shoot red, take blue and shoot it: balls in flight,
  // the player in the air, stocks spent.
  void Play(int frames) {
    const int base = driver_->FrameNumber();
    for (int t = 1; t <= frames; ++t) {
      driver_->At(base + t, [this, t] {
        GameDriver& d = *driver_;
        (t >= 5 && t <= 40) ? d.Press(Key::kD) : d.Release(Key::kD);
        (t >= 20 && t <= 24) ? d.Press(Key::kSpace) : d.Release(Key::kSpace);
        (t >= 30 && t <= 32) ? d.Press(Key::kDigit2) : d.Release(Key::kDigit2);
        d.PointerAt(t < 35 ? 900 : 300, 500);
        if (t == 15 || t == 36) {
          d.input.buttons |= PAL::kMouseLeft;
        } else {
          d.input.buttons &= ~static_cast<std::uint32_t>(PAL::kMouseLeft);
        }
      });
    }
    driver_->Frames(frames);
  }

  std::unique_ptr<GameDriver> driver_;
};

TEST_P(SavedFileFixtureTest, AKeptSaveLoadsAndSavesAgainToTheSameBytes) {
  Brenlow::MyGame& game = driver_->Game();
  if (Recording()) {
    Play(45);
    ASSERT_TRUE(game.Save(Core::String("kept")));
    driver_->Frame();
    ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
    WriteGzip(Fixture(".sav.gz"), ReadBytes(Saves() / "kept"));
    driver_->Frames(10);
  } else {
    WriteBytes(Saves() / "kept", ReadGzip(Fixture(".sav.gz")));
  }
  Core::SeedRand(kSeed);
  ASSERT_TRUE(game.Load(Core::String("kept")));
  driver_->Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the kept save no longer loads";
  // A sound the kept save had playing starts again with the load, and the
  // mixer plays it out in real time, not in the driver's frames. A saved
  // game keeps the play state the game asked for, not the mixer's, so the
  // bytes no longer depend on that; the save still waits for the short
  // sounds to end, so that a mixer's state leaking into them again shows
  // here. The kept saves are of the former format (without the random
  // generator's state, and with the cursor named by its whole path): the
  // save again is of the current one.
  WaitForShortSoundsToEnd(game);
  ASSERT_TRUE(game.Save(Core::String("again")));
  driver_->Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  const std::string again = ReadBytes(Saves() / "again");
  if (Recording()) {
    WriteBytes(Fixture(".resaved"), Fingerprint(again));
  } else {
    const std::string expected = ReadBytes(Fixture(".resaved"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Fingerprint(again), expected) << "the save written after loading the kept one differs";
  }
}

// The kept saves were made by a build in another folder, and the older
// ones name the cursor's picture by that folder's whole path: a save loads
// whole wherever the game now is, and a save made here names no folder of
// this machine.
TEST_P(SavedFileFixtureTest, ASaveMadeInAnotherFolderFindsEveryPicture) {
  Brenlow::MyGame& game = driver_->Game();
  WriteBytes(Saves() / "elsewhere", ReadGzip(Fixture(".sav.gz")));
  ASSERT_TRUE(game.Load(Core::String("elsewhere")));
  driver_->Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  ASSERT_NE(game.GetHUD(), nullptr);
  ASSERT_TRUE(game.GetHUD()->GetDefaultCursor());
  const Core::String cursor = game.GetHUD()->GetDefaultCursor()->GetPicturePath();
  EXPECT_TRUE(PAL::FileExists(PAL::ResolvePath(Core::ToStdString(cursor)))) << "the cursor's picture: " << cursor;
  for (const Core::SmartPtr<Renderer::ITexture>& texture : Renderer::GetRegisteredTextures()) {
    const std::string name = Core::ToStdString(texture->GetFileName());
    if (name.empty()) continue;  // made in memory, not read from a file
    EXPECT_TRUE(PAL::FileExists(PAL::ResolvePath(name))) << "a picture not found: " << name;
  }

  ASSERT_TRUE(game.Save(Core::String("here")));
  driver_->Frame();
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
  const std::string here = ReadBytes(Saves() / "here");
  ASSERT_FALSE(here.empty());
  for (const std::string& folder : {PAL::GetExecutableFolder(), driver_->Folder()}) {
    EXPECT_EQ(here.find(folder), std::string::npos) << "the save names " << folder;
  }
}

TEST_P(SavedFileFixtureTest, AKeptReplayPlaysToTheSameState) {
  Brenlow::MyGame& game = driver_->Game();
  if (Recording()) {
    ASSERT_TRUE(game.ReplayRecordingStart(Core::String("kept")));
    Play(60);
    game.ReplayRecordingStop();
    driver_->Frame();
    ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone);
    const std::string start = ReadBytes(Saves() / "kept_gameSaved");
    const std::string frames = ReadBytes(Saves() / "kept_replayData");
    ASSERT_FALSE(start.empty());
    ASSERT_FALSE(frames.empty());
    WriteGzip(Fixture(".replay.gz"), start);
    WriteGzip(Fixture(".replaydata.gz"), frames);
  } else {
    WriteBytes(Saves() / "kept_gameSaved", ReadGzip(Fixture(".replay.gz")));
    WriteBytes(Saves() / "kept_replayData", ReadGzip(Fixture(".replaydata.gz")));
  }
  Core::SeedRand(kSeed);
  ASSERT_TRUE(game.ReplayStart(Core::String("kept")));
  std::string last;
  for (int frames = 0; game.IsReplaying() && frames < 400; ++frames) {
    last = StateText(game);
    driver_->Frame();
  }
  ASSERT_FALSE(game.IsReplaying());
  ASSERT_EQ(game.GetLastFileResult(), Halvex::Game::FileResult::kDone) << "the kept replay no longer plays";
  if (Recording()) {
    WriteBytes(Fixture(".replaystate"), last);
  } else {
    const std::string expected = ReadBytes(Fixture(".replaystate"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(last, expected);
  }
}

std::string StageName(const ::testing::TestParamInfo<Stage>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryStage, SavedFileFixtureTest, ::testing::ValuesIn(kStages), StageName);

}  // namespace
}  // namespace SavedFileFixtureTest
