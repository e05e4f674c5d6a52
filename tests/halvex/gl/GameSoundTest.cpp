// The game's sound on a machine with a sound device and on one without:
// what the sounds and music of its levels come to, and what the player
// reads on stderr. OpenAL picks its backend once a process, so the machine
// without a device is a process of its own: this test started again alone,
// with ALSOFT_DRIVERS naming no backend there is.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <AL/alc.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Sound.h"
#include "sound/Sound_SoundEngine.h"
#include "tests/common/SpawnSupport.h"
#include "tests/halvex/gl/GlGameSupport.h"
#include "tests/sound/SoundFixtureSupport.h"

namespace {
namespace game_sound_test {

// Set in the process started without a device.
constexpr const char* kWithoutDevice = "HALVEX_TEST_WITHOUT_SOUND_DEVICE";
constexpr const char* kNoBackend = "halvex-no-such-backend";
constexpr const char* kNoSoundLine = "Halvex::Game: no sound device could be opened, so the game plays without sound";

// Two short effects, one long enough to stream, a name with no file and a
// file that is no sound.
const char* const kEffects[] = {"Menu_Click04.wav", "Jump.wav"};
constexpr const char* kLong = "Theme.wav";
constexpr const char* kMissing = "Absent.wav";
constexpr const char* kBroken = "Broken.wav";

class OneLevel : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 1; }
  Halvex::Level* CreateLevel(std::uint32_t) override { return new Halvex::Level(); }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<const char*> SoundNames() {
  std::vector<const char*> names(std::begin(kEffects), std::end(kEffects));
  names.insert(names.end(), {kLong, kMissing, kBroken});
  return names;
}

// The lines of stderr that name one of the test's sound files, or speak of
// sound or music outside what they quote (a path may hold any word); those
// of other parts (a picture the test's folder does not hold) are not this
// test's business.
std::vector<std::string> SoundLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string said;
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      if (!quoted) said.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    bool aboutSound = said.find("sound") != std::string::npos || said.find("music") != std::string::npos;
    for (const char* name : SoundNames()) aboutSound = aboutSound || line.find(name) != std::string::npos;
    if (aboutSound) lines.push_back(line);
  }
  return lines;
}

// A started game and what its level loaded: the sounds in the order of
// SoundNames, and a JukeBox over the long sound and the missing one.
struct Started {
  Core::SmartPtr<OneLevel> factory;
  Core::SmartPtr<HalvexTest::SmallGame> game;
  std::vector<Core::SmartPtr<Halvex::Sound>> sounds;
  Core::SmartPtr<Halvex::JukeBox> music;
  ~Started() {
    // The sounds and the music go before the engine that holds their data.
    for (auto& sound : sounds) sound->ReleaseResources();
    sounds.clear();
    music.Reset();
    if (game) game->Shutdown();
  }
};

class GameSoundTest : public HalvexTest::GameFolderTest {
protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (Stopped()) return;
    std::filesystem::create_directories(root_ + "/Resources/Sounds");
    auto square = [](std::uint32_t i) { return static_cast<std::int16_t>(i % 32 < 16 ? 9000 : -9000); };
    for (const char* name : kEffects) Write(name, SoundTest::MakeMono16(22050, 2000, square));
    Write(kLong, SoundTest::MakeMono16(22050, Halvex::Sound::kStreamThreshold / 2 + 100, square));
    Write(kBroken, std::string("RIFF\x10\0\0\0WAVE", 12) + "not a sound");
  }

  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(root_ + "/Resources/Sounds/" + name, std::ios::binary) << bytes;
  }

  // A sound named as the level builders name theirs: the game's folder,
  // then the engine's separators.
  static Core::String SoundPath(const char* name) {
    return Halvex::Game::GetDirectory() + "\\Resources\\Sounds\\" + name;
  }

  // The game starts its sound, and a level loads its sounds as the level
  // builders make them, and its music.
  static void StartAndLoad(Started& started) {
    started.factory = new OneLevel();
    started.game = new HalvexTest::SmallGame(started.factory.Get());
    for (const char* name : SoundNames()) {
      const bool loops = std::string_view(name) == kLong;
      started.sounds.emplace_back(new Halvex::Sound(SoundPath(name), 0, 10.0f, loops ? 1 : 0, 0.0f, 0));
    }
    started.music = new Halvex::JukeBox();
    started.music->SetMusicFiles({SoundPath(kLong), SoundPath(kMissing)});
  }

  // The process without a device: the same start, twice, as a test process
  // starts one game after another.
  static void StartWithoutADevice() {
    // No device opens at all, so whatever stays silent here is the
    // device's doing, not a file's.
    ALCdevice* any = alcOpenDevice(nullptr);
    if (any) alcCloseDevice(any);
    ASSERT_EQ(any, nullptr) << "ALSOFT_DRIVERS=" << kNoBackend << " still opened a device";
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      Started started;
      StartAndLoad(started);
      EXPECT_FALSE(started.game->GetSoundEngine()->IsInitialized());
      for (auto& sound : started.sounds) {
        EXPECT_EQ(sound->GetSoundData(), nullptr);
        EXPECT_FALSE(sound->Play());
      }
      EXPECT_TRUE(started.music->GetMusic().empty());
    }
  }
};

TEST_F(GameSoundTest, WithoutADeviceOneLineSaysSoAndNoSoundFileIsBlamed) {
  if (Stopped()) return;
  if (std::getenv(kWithoutDevice)) {
    StartWithoutADevice();
    return;
  }

  // With a device, the files that are fine load silently, and each that
  // cannot be read has its own line, its path in this system's form.
  testing::internal::CaptureStderr();
  {
    Started started;
    StartAndLoad(started);
    EXPECT_TRUE(started.game->GetSoundEngine()->IsInitialized()) << "the null device did not open";
    const std::vector<const char*> names = SoundNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = names[i];
      const bool readable = name != kMissing && name != kBroken;
      EXPECT_EQ(started.sounds[i]->GetSoundData() != nullptr, readable) << names[i];
    }
    EXPECT_EQ(started.music->GetMusic().size(), 1u);
  }
  const std::string sounds = root_ + "/Resources/Sounds/";
  EXPECT_EQ(SoundLines(testing::internal::GetCapturedStderr()),
            (std::vector<std::string>{
                "Halvex::Sound \"" + sounds + kMissing + "\": cannot be loaded; the sound stays silent",
                "Halvex::Sound \"" + sounds + kBroken + "\": cannot be loaded; the sound stays silent",
                "Halvex::JukeBox music \"" + sounds + kMissing + "\": cannot be loaded; it is left out of every playlist",
            }));

  // Without one, the same files say nothing: one line names the cause.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  HalvexTest::SpawnRequest request;
  request.program = std::filesystem::read_symlink("/proc/self/exe").string();
  request.arguments = {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  // The child runs the one test, whatever this run was asked to repeat,
  // shuffle or write results to.
  request.dropPrefixes = {"GTEST_"};
  request.environment = {std::string(kWithoutDevice) + "=1", std::string("ALSOFT_DRIVERS=") + kNoBackend};
  request.outputFile = root_ + "/without_device.out";
  request.errorFile = root_ + "/without_device.err";
  const pid_t pid = HalvexTest::Spawn(request);
  ASSERT_GT(pid, 0);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) continue;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << ReadFile(request.outputFile) << ReadFile(request.errorFile);
  EXPECT_EQ(SoundLines(ReadFile(request.errorFile)), std::vector<std::string>{kNoSoundLine});
}

}  // namespace game_sound_test
}  // namespace
