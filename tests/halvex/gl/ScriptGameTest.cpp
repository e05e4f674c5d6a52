// The game's script table on a real game under Xvfb: the rows that do more
// than forward, and every method given too few arguments.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptTables.h"

namespace {
namespace script_game_test {

// Three levels with one plain layer each. Only the name "second" resolves, to index 1, which gives
// the script's GoToLevel a valid target below the count of 3.
class Factory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 3; }
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    (void)index;
    auto* level = new Halvex::Level();
    level->AddLayer(new Halvex::Layer(0.0f));
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String& name, std::uint32_t& index) override {
    if (name != "second") return false;
    index = 1;
    return true;
  }
};

class ScriptedGame : public Halvex::Game {
public:
  explicit ScriptedGame(Halvex::LevelFactory* factory) : Game(factory, Settings(), 2) {}
  // Static because its result is an argument to the base constructor, which runs before the
  // object's own members exist.
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 160;
    settings.height = 120;
    return settings;
  }
};

class ScriptGameTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The skip leaves SetUp here, yet TearDown still runs, with game null and L still nullptr.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    factory = new Factory();
    game = new ScriptedGame(factory.Get());
    L = Lua::OpenMainState();
    game->PushToScript(L);
    lua_setglobal(L, "game");
  }
  void TearDown() override {
    // The state closes first, while the game its global "game" refers to still exists.
    Lua::CloseMainState();
    if (game) game->Shutdown();
    game.Reset();
  }
  // Returns "" when the chunk ran through, or else the message of the syntax error, runtime error
  // or failed assert. The message is copied before the stack is cleared, since Lua may free the
  // string once it is popped.
  std::string Run(const std::string& text) {
    if (luaL_dostring(L, text.c_str()) == 0) return "";
    std::string error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }

  Core::SmartPtr<Factory> factory;
  Core::SmartPtr<ScriptedGame> game;
  lua_State* L = nullptr;
};

TEST_F(ScriptGameTest, RowsThatDoMoreThanForward) {
  // select("#", ...) counts returned values, so 0 means nothing came back, where a single nil
  // would count as 1.
  EXPECT_EQ(Run(R"(
    assert(game:GetLevelsCount() == 3)
    assert(game:GetOnlineSessionsCount() == 0)
    assert(select("#", game:GetOnlineSession(0)) == 0)
    assert(select("#", game:GetOnlineSession(-1)) == 0)
    assert(select("#", game:GetSoundEngine()) == 0 and select("#", game:GetSceneGraph()) == 0)
    game:SetMasterVolume(12)
    assert(game:GetMasterVolume() == 10)
    game:GoToLevel("second")
    assert(type(game:GetSavedGames()) == "table" and type(game:GetReplayFiles()) == "table")
    assert(game:GetDirectory() ~= "")
    assert(select("#", game:ObjectFunction("Anything", 1)) == 0)
  )"),
            "");
  // The test runs no frame, so the switch asked for by name is still waiting.
  EXPECT_TRUE(game->IsLevelSwitchPending());
  // Refused names reach no file.
  EXPECT_EQ(Run("game:Save('../escape')\ngame:Load('/etc/passwd')"), "");
  // 0/0 is NaN in Lua, and here the call must raise an error, whereas the refused names above
  // raise none.
  EXPECT_NE(Run("game:SetDesiredFrameRate(0/0)"), "");
}

TEST_F(ScriptGameTest, EveryMethodGivenTooFewArgumentsDoesNothing) {
  const std::set<std::string> needsArguments = {
      "ObjectFunction", "SetTitle", "SetIcon", "GoToLevel", "Save", "Load", "SetMasterVolume",
      "AddCollisionAssets", "NetworkStart", "HostNetworkGame", "JoinNetworkGame", "GetOnlineSession",
      "ReplayRecordingStart", "ReplayStart", "SetDesiredFrameRate", "LockFrameRate", "SetVSync",
      "ToggleFullScreen", "SetOneWayCollision", "AddManagedObject"};
  // Read beforehand so the checks after the loop can tell that no call changed them.
  const double volume = game->GetMasterVolume();
  const bool locked = game->IsFrameRateLocked();
  int called = 0;
  for (const auto& record : Halvex::ScriptTables::GameClass().methods) {
    if (!needsArguments.count(record.name)) continue;
    SCOPED_TRACE(record.name);
    lua_settop(L, 0);
    game->PushToScript(L);
    lua_getfield(L, 1, record.name);
    // The stack goes from game, method to method, game, the order lua_pcall expects. The one
    // argument is the object itself, so the method gets none of its own.
    lua_insert(L, 1);
    ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
    // LUA_MULTRET keeps every result, so an empty stack proves that the method returned nothing.
    EXPECT_EQ(lua_gettop(L), 0);
    ++called;
  }
  // A listed name that the table lacks would be passed over silently in the loop; the count of 20
  // catches it.
  EXPECT_EQ(called, static_cast<int>(needsArguments.size()));
  EXPECT_EQ(game->GetMasterVolume(), volume);
  EXPECT_EQ(game->IsFrameRateLocked(), locked);
  EXPECT_FALSE(game->IsLevelSwitchPending());
  EXPECT_FALSE(game->IsNetworkGame());
}

}  // namespace script_game_test
}  // namespace
