// The whole program from a cold start on the engine's own main loop: the
// intro runs its course, the menu arrives after update 271 with its items,
// and Escape on the main page writes options.txt and ends the loop with
// exit code 0. Input comes from a fake source at the platform layer,
// changed at chosen frames by the application itself.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/Engine_Application.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_MyGame.h"
#include "input/Input_KeyCodes.h"
#include "tests/input/FakeInputSource.h"

namespace {

// The game with the frame-rate lock off and a hook at the start of every
// pass of the main loop, given the number of the frame about to run.
class ScriptedGame : public Brenlow::MyGame {
public:
  ScriptedGame(Brenlow::MyLevelFactory* factory, std::function<void(ScriptedGame&, int)> script)
      : MyGame(factory, Brenlow::GameSettings(), Brenlow::kStartingLevel), script_(std::move(script)) {
    LockFrameRate(false);
  }
  void BeginFrame() override {
    script_(*this, ++frame_);
    MyGame::BeginFrame();
  }
  int Frames() const { return frame_; }

private:
  std::function<void(ScriptedGame&, int)> script_;
  int frame_ = 0;
};

std::function<void(ScriptedGame&, int)> gScript;
int gFramesRun = 0;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ColdStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    char pattern[] = "/tmp/brenlow_coldstart_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    previous_ = cwd;
    ASSERT_EQ(::chdir(folder_.c_str()), 0);
    std::ofstream("options.txt", std::ios::binary) << "blheader\n2\n0\n0\n7\n0\n";
    input_.clientX = 0;
    input_.clientY = 0;
    input_.clientWidth = 1024;
    input_.clientHeight = 768;
  }
  void TearDown() override {
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "chdir back";
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  InputTest::FakeInputSource input_;
  std::string folder_, previous_;
};

TEST_F(ColdStartTest, IntroThenMenuThenEscapeWritesTheOptionsAndEndsTheLoop) {
  int menuFrame = 0;
  std::string items;
  constexpr int kEscapeFrame = 300;
  constexpr int kGiveUpFrame = 400;
  gScript = [&](ScriptedGame& game, int frame) {
    gFramesRun = frame;
    // A menu that never takes the Escape must not hold the run forever.
    if (frame == kGiveUpFrame) Engine::Application::Quit();
    // What the frame before this one left.
    if (frame > 1 && !menuFrame && game.GetCurrentLevelIndex() == 0) menuFrame = frame - 1;
    if (frame == kEscapeFrame - 1) {
      for (const char* name : Brenlow::kMenuItemTexts) {
        const Halvex::Text* text = Brenlow::FindObject<Halvex::Text>(name);
        items += std::string(text ? text->GetText().c_str() : "<none>") + "|";
      }
    }
    // Read at the first frame; from here on only the menu's Exit writes it.
    if (frame == 10) std::remove("options.txt");
    std::uint8_t vk = 0;
    Input::VirtualKeyOfEngineCode(Brenlow::Menu::kKeyEscape, vk);
    input_.down[vk] = frame == kEscapeFrame ? 0x80 : 0;
  };
  const int code = Engine::Main("");
  EXPECT_EQ(code, 0);
  // Frame 1 builds the intro; frame u + 1 is update u. Update 271 asks for
  // the menu, which the next frame builds.
  EXPECT_EQ(menuFrame, 273);
  EXPECT_EQ(items, "Play|Levels|Options|Credits|Exit|");
  // The loop ended at the pump after the frame that took the Escape.
  EXPECT_EQ(gFramesRun, kEscapeFrame);
  EXPECT_EQ(ReadAll(folder_ + "/options.txt"), "blheader\n2\n0\n0\n7\n0\n");
}

}  // namespace

void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char* commandLine) {
  (void)commandLine;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) Brenlow::MyLevelFactory();
  out = new (__FILE__, __LINE__) ScriptedGame(factory.Get(), [](ScriptedGame& game, int frame) {
    if (gScript) gScript(game, frame);
  });
}
