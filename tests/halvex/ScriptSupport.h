#pragma once
// Script tests: a main state made for the test (the game makes none), the
// three value constructors defined in Lua, a temporary game folder whose
// Resources/Scripts the tests write their own files into, and captured
// message boxes and script error reports. A shared Record(...) appends
// its arguments, joined by spaces, to the fixture's journal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "pal/PAL_System.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/halvex/ScriptRecordSupport.h"

namespace HalvexTest {

class ScriptFixture : public EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("halvex_script_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Resources" / "Scripts");
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(folder.string()));
    PAL::SetMessageBoxHandler([this](std::string_view caption, std::string_view text, int icon,
                                     const std::vector<std::uint32_t>& buttons) -> std::uint32_t {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      (void)icon;
      return buttons.empty() ? PAL::kButtonOK : buttons.front();
    });
    Lua::SetErrorSink([this](std::string_view message) { errors.emplace_back(message); });
    L = Lua::OpenMainState();
    ASSERT_NE(L, nullptr);
    Run(R"(
      function CreatePoint() return { className = "Point2D", X = 0, Y = 0 } end
      function CreateVector() return { className = "Vector2D", X = 0, Y = 0 } end
      function CreateColor() return { className = "Color", R = 0, G = 0, B = 0, A = 0 } end
    )");
    InstallRecord(L, &journal);
  }

  void TearDown() override {
    Lua::CloseMainState();
    Lua::SetErrorSink(nullptr);
    Lua::SetInstructionBudget(200'000'000);
    PAL::SetMessageBoxHandler(nullptr);
    Halvex::Game::SetDirectoryForTesting(Core::String());
    std::filesystem::remove_all(folder);
    EngineFixture::TearDown();
  }

  void WriteScript(const std::string& name, const std::string& text) {
    std::ofstream(folder / "Resources" / "Scripts" / name, std::ios::binary) << text;
  }

  // Runs Lua text on the main state; the error message, or "" on success.
  std::string Run(const std::string& text) {
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadbuffer(L, text.data(), text.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    }
    lua_settop(L, top);
    return error;
  }

  void SetGlobal(const char* name, Core::Object* object) {
    object->PushToScript(L);
    lua_setglobal(L, name);
  }

  // An object whose record says its script was enabled and started, read
  // back the way a saved game gives it: its script runs with the
  // "Constructor" hook and the "Load" hook, and its hooks are live.
  Core::SmartPtr<Halvex::GameObject> LoadScripted(const std::string& file, const std::string& name = "loaded") {
    Core::SmartPtr<Halvex::GameObject> source = new Halvex::GameObject();
    source->SetName(Core::ToCoreString(name));
    source->SetScript(Core::ToCoreString(file));
    Core::MemoryFile out;
    source->Save(out);
    std::vector<std::uint8_t> bytes = out.Bytes();
    // The record ends: enabled (u8), file name (u32 length, bytes),
    // copied (u8), started (u8).
    bytes[bytes.size() - (1 + 4 + file.size() + 2)] = 1;
    bytes[bytes.size() - 1] = 1;
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
    object->Load(in);
    return object;
  }

  std::filesystem::path folder;
  lua_State* L = nullptr;
  std::vector<std::string> journal;
  std::vector<std::string> boxes;
  std::vector<std::string> errors;
};

}  // namespace HalvexTest
