/*
 * Runs the whole program under a test's control. RunMainLoop puts the script in a global slot and
 * enters Engine::Main; the ScriptedGame built by CreateApplication reads that slot afresh on each
 * pass, before the base BeginFrame. A WorkingFolder changes the process's current directory, so it
 * has to exist before the run and outlive it.
 */
#include "tests/game/MainLoopSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/Engine_Application.h"

namespace GameTest {

namespace {
ScriptedGame::Script gScript;
}  // namespace

ScriptedGame::ScriptedGame(Brenlow::MyLevelFactory* factory, Script script)
    : MyGame(factory, Brenlow::GameSettings(), Brenlow::kStartingLevel), script_(std::move(script)) {
  LockFrameRate(false);
}

void ScriptedGame::BeginFrame() {
  if (script_) script_(*this, ++frame_);
  MyGame::BeginFrame();
}

WorkingFolder::WorkingFolder(const std::string& options) {
  char pattern[] = "/tmp/brenlow_main_XXXXXX";
  if (!::mkdtemp(pattern)) return;
  char cwd[4096];
  // On either failure path_ stays empty, which also turns the destructor into a no-op.
  if (!::getcwd(cwd, sizeof(cwd)) || ::chdir(pattern) != 0) {
    ::rmdir(pattern);
    return;
  }
  previous_ = cwd;
  path_ = pattern;
  std::ofstream("options.txt", std::ios::binary) << options;
}

WorkingFolder::~WorkingFolder() {
  if (path_.empty()) return;
  // The folder is left before it is deleted. If the way back fails, every later relative path
  // would resolve wrongly, so the process stops.
  if (::chdir(previous_.c_str()) != 0) std::abort();
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string WorkingFolder::Read(const char* name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunMainLoop(ScriptedGame::Script script) {
  gScript = std::move(script);
  const int code = Engine::Main("");
  gScript = nullptr;
  return code;
}

}  // namespace GameTest

void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char* commandLine) {
  (void)commandLine;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) Brenlow::MyLevelFactory();
  out = new (__FILE__, __LINE__) GameTest::ScriptedGame(factory.Get(), [](GameTest::ScriptedGame& game, int frame) {
    if (GameTest::gScript) GameTest::gScript(game, frame);
  });
}
