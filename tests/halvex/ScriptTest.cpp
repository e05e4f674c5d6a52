// The script layer on the real Lua 5.1 interpreter: script threads and
// their globals, compiling once, hooks, the values copied between threads,
// the tagged network records, and the binding tables with what scripts can
// do wrong through them.

#include <cmath>
#include <cstring>
#include <set>

#include <functional>
#include <memory>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_ParticleSystem.h"
#include "halvex/Halvex_PointEmitter.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "math/Math_Circle2D.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"
#include "gui/Gui_TextureSource.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_ScriptCollision.h"
#include "halvex/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Viewport.h"
#include "pal/PAL_Window.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_test {

using Halvex::GameObject;
using HalvexTest::ScriptFixture;

using Journal = std::vector<std::string>;

const char kHooks[] = R"(
  function Constructor() Record("Constructor", self:GetName()) end
  function OnStart() Record("OnStart") end
  function OnEnd() Record("OnEnd") end
  function Update(dt) Record("Update", dt) end
  function Destroy() Record("Destroy") end
  function Load() Record("Load") end
  function Save() Record("Save") end
)";

class ScriptTest : public ScriptFixture {};

TEST_F(ScriptTest, HooksFireOnlyWhereTheirConditionsHold) {
  WriteScript("hooks.lua", kHooks);
  // Loaded with its script enabled and started: every hook is live.
  Core::SmartPtr<GameObject> loaded = LoadScripted("hooks.lua", "crate");
  EXPECT_EQ(journal, (Journal{"Constructor crate", "Load"}));
  journal.clear();
  loaded->OnStart();
  loaded->Update(0.5f);
  loaded->OnEnd();
  Core::MemoryFile saved;
  loaded->Save(saved);
  loaded->Destroy();
  loaded->Destroy();
  EXPECT_EQ(journal, (Journal{"OnStart", "Update 0.5", "OnEnd", "Save", "Destroy"}));

  // Run through SetScript and RunScript: not enabled, so only the
  // constructor and Destroy fire.
  journal.clear();
  Core::SmartPtr<GameObject> run = new GameObject();
  run->SetName("plain");
  run->SetScript("hooks.lua");
  run->RunScript();
  run->OnStart();
  run->Update(0.5f);
  run->OnEnd();
  run->Destroy();
  EXPECT_EQ(journal, (Journal{"Constructor plain", "Destroy"}));

  // Without a script nothing fires, whatever the flags.
  journal.clear();
  Core::SmartPtr<GameObject> none = new GameObject();
  none->OnStart();
  none->Update(0.5f);
  none->Destroy();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptTest, NoStateNoScript) {
  Lua::CloseMainState();
  WriteScript("hooks.lua", kHooks);
  Core::SmartPtr<GameObject> loaded = LoadScripted("hooks.lua");
  EXPECT_EQ(loaded->GetLuaScript(), nullptr);
  Core::SmartPtr<GameObject> copy = static_cast<GameObject*>(loaded->Clone());
  EXPECT_EQ(copy->GetLuaScript(), nullptr);
  EXPECT_TRUE(Lua::Scripts.empty());
  EXPECT_TRUE(journal.empty());
}

TEST_F(ScriptTest, AFileIsCompiledOnceAndItsChunkReused) {
  WriteScript("versioned.lua", "version = 1\nfunction Constructor() Record('version', version) end\n");
  Core::SmartPtr<GameObject> first = LoadScripted("versioned.lua");
  WriteScript("versioned.lua", "version = 2\nfunction Constructor() Record('version', version) end\n");
  Core::SmartPtr<GameObject> second = LoadScripted("versioned.lua");
  EXPECT_EQ(journal, (Journal{"version 1", "version 1"}));
  EXPECT_EQ(second->GetSourceScript(), first->GetLuaScript());
  EXPECT_TRUE(second->GetLuaScript()->GetFileName().empty());
  EXPECT_EQ(second->GetLuaScript()->GetChunk(), first->GetLuaScript()->GetChunk());
}

TEST_F(ScriptTest, GlobalsArePrivatePerScriptAndSharedOnesVisibleToAll) {
  ASSERT_EQ(Run("shared = 'everyone'"), "");
  WriteScript("a.lua", "mine = 'a'\nfunction Constructor() Record('a', mine, shared) end\n");
  WriteScript("b.lua", "function Constructor() Record('b', mine, shared) end\n");
  Core::SmartPtr<GameObject> a = LoadScripted("a.lua"), b = LoadScripted("b.lua");
  EXPECT_EQ(journal, (Journal{"a a everyone", "b nil everyone"}));
  lua_getglobal(L, "mine");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST_F(ScriptTest, CopyValuesByKind) {
  Core::SmartPtr<GameObject> object = new GameObject();
  Core::SmartPtr<GameObject> gone = new GameObject();
  SetGlobal("object", object.Get());
  SetGlobal("gone", gone.Get());
  gone.Reset();
  struct Case {
    const char* values;  // Lua expressions pushed on the source thread
    int first;
    int count;
    const char* expected;  // what arrives, through tostring / fields
  };
  const Case cases[] = {
      {"'name', 2, 10, true, 'x'", 1, 0, "10|true|x"},
      {"1, 2, 3, 4", 0, 2, "3|4"},
      {"1, 2", 0, 5, "1|2"},
      {"'name'", 1, 0, ""},
      {"1, 2", 0, 0, ""},
      {"'n', 0, {className = 'Color', R = 1, G = 0, B = 0.5, A = 1}", 1, 0, "Color 1 0 0.5 1"},
      {"'n', 0, {className = 'Point2D', X = 3, Y = 4}, {className = 'Vector2D', X = -1, Y = 2}", 1, 0,
       "Point2D 3 4|Vector2D -1 2"},
      {"'n', 0, {X = 1}, {className = 'Other'}, {className = 7}, print, 5", 1, 0, "5"},
      {"'n', 0, 'a\\0b'", 1, 0, "a\\0b"},
      {"'n', 0, object, gone", 1, 0, "object"},
  };
  lua_State* from = lua_newthread(L);
  lua_State* to = lua_newthread(L);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    lua_settop(from, 0);
    lua_settop(to, 0);
    const std::string chunk = std::string("return ") + c.values;
    ASSERT_EQ(luaL_loadstring(from, chunk.c_str()), 0);
    ASSERT_EQ(lua_pcall(from, 0, LUA_MULTRET, 0), 0);
    const int pushed = Lua::CopyValues(from, to, c.first, c.count);
    EXPECT_EQ(pushed, lua_gettop(to));
    std::string got;
    for (int i = 1; i <= lua_gettop(to); ++i) {
      if (i > 1) got += '|';
      if (lua_istable(to, i)) {
        lua_getfield(to, i, "className");
        got += lua_tostring(to, -1);
        lua_pop(to, 1);
        for (const char* field : {"X", "Y", "R", "G", "B", "A"}) {
          lua_getfield(to, i, field);
          if (lua_isnumber(to, -1)) {
            char text[32];
            std::snprintf(text, sizeof(text), " %g", lua_tonumber(to, -1));
            got += text;
          }
          lua_pop(to, 1);
        }
      } else if (lua_isuserdata(to, i)) {
        got += Lua::ToObject(to, i) == object.Get() ? "object" : "other";
      } else if (lua_type(to, i) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(to, i, &length);
        for (std::size_t k = 0; k < length; ++k) got += text[k] == '\0' ? std::string("\\0") : std::string(1, text[k]);
      } else {
        lua_getglobal(to, "tostring");
        lua_pushvalue(to, i);
        lua_call(to, 1, 1);
        got += lua_tostring(to, -1);
        lua_pop(to, 1);
      }
    }
    EXPECT_EQ(got, c.expected);
  }
  lua_pop(L, 2);
}

TEST_F(ScriptTest, ObjectFunctionCallsIntoAnotherObjectsScript) {
  WriteScript("callee.lua", "function Sum(a, b, c) return a + b + c, 'done', 'extra' end\n");
  WriteScript("caller.lua",
              "function Constructor() end\n"
              "function Ask(other) Record(other:ObjectFunction('Sum', 2, 1, 2, 3)) end\n");
  Core::SmartPtr<GameObject> callee = LoadScripted("callee.lua", "callee");
  Core::SmartPtr<GameObject> caller = LoadScripted("caller.lua", "caller");
  lua_State* thread = caller->GetLuaScript()->GetThread();
  callee->PushToScript(thread);
  caller->GetLuaScript()->CallFunction("Ask", 1);
  EXPECT_EQ(journal, (Journal{"6 done"}));
  // Its own object, a missing function, no count: no results, no error.
  journal.clear();
  ASSERT_EQ(Run("function Probe(o) Record(select('#', o:ObjectFunction('Missing', 1)), "
                "select('#', o:ObjectFunction('Sum'))) end"),
            "");
  lua_getglobal(thread, "Probe");
  callee->PushToScript(thread);
  ASSERT_EQ(lua_pcall(thread, 1, 0, 0), 0);
  EXPECT_EQ(journal, (Journal{"0 0"}));
}

std::vector<std::uint8_t> Tag(const char* tag) {
  const std::string text(tag);
  std::vector<std::uint8_t> out(4 + text.size(), 0);
  out[0] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) out[4 + i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

void AppendDouble(std::vector<std::uint8_t>& to, double value) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);  // little-endian host
  to.insert(to.end(), bytes, bytes + 8);
}

TEST_F(ScriptTest, NetworkDataRecordsHaveTheirExactBytesAndReadBack) {
  Core::SmartPtr<GameObject> object = new GameObject();
  Core::MemoryFile file;
  object->SetNetworkFile(&file);
  ASSERT_EQ(Run("values = { true, 2.5, 'ab' }\ncolor = CreateColor()\n"
                "color.R, color.G, color.B, color.A = 1, 0.5, 0.25, 1"),
            "");
  lua_settop(L, 0);
  EXPECT_EQ(object->SaveNetworkData(L), 0);  // no arguments: nothing written
  EXPECT_TRUE(file.Bytes().empty());
  lua_pushboolean(L, 1);
  lua_pushnumber(L, 2.5);
  lua_pushstring(L, "ab");
  EXPECT_EQ(object->SaveNetworkData(L), 0);
  std::vector<std::uint8_t> expected = {3, 0, 0, 0};
  Append(expected, Tag("tbool"));
  expected.push_back(1);
  Append(expected, Tag("tnum"));
  AppendDouble(expected, 2.5);
  Append(expected, Tag("string"));
  Append(expected, {2, 0, 0, 0, 'a', 'b'});
  EXPECT_EQ(file.Bytes(), expected);

  const std::size_t colorStart = file.Bytes().size();
  lua_settop(L, 0);
  lua_getglobal(L, "color");
  object->SaveNetworkData(L);
  std::vector<std::uint8_t> color = {1, 0, 0, 0};
  Append(color, Tag("ttable"));
  Append(color, Tag("Color"));
  for (double v : {1.0, 0.5, 0.25, 1.0}) AppendDouble(color, v);
  EXPECT_EQ(std::vector<std::uint8_t>(file.Bytes().begin() + static_cast<std::ptrdiff_t>(colorStart), file.Bytes().end()),
            color);

  // Read back: the three values, then a colour made by CreateColor.
  Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
  object->SetNetworkFile(&in);
  lua_settop(L, 0);
  ASSERT_EQ(object->LoadNetworkData(L), 3);
  EXPECT_TRUE(lua_toboolean(L, 1));
  EXPECT_EQ(lua_tonumber(L, 2), 2.5);
  EXPECT_STREQ(lua_tostring(L, 3), "ab");
  lua_settop(L, 0);
  ASSERT_EQ(object->LoadNetworkData(L), 1);
  lua_getfield(L, 1, "className");
  EXPECT_STREQ(lua_tostring(L, -1), "Color");
  lua_getfield(L, 1, "B");
  EXPECT_EQ(lua_tonumber(L, -1), 0.25);
  lua_settop(L, 0);
  EXPECT_EQ(object->LoadNetworkData(L), 0);  // the stream is used up
  object->SetNetworkFile(nullptr);
  EXPECT_EQ(object->LoadNetworkData(L), 0);
}

TEST_F(ScriptTest, NetworkDataReaderRefusesRecordsThatDoNotHoldTogether) {
  Core::SmartPtr<GameObject> object = new GameObject();
  std::vector<std::uint8_t> good = {2, 0, 0, 0};
  Append(good, Tag("tnum"));
  AppendDouble(good, 7);
  Append(good, Tag("tfun"));
  const std::vector<std::vector<std::uint8_t>> bad = {
      {0xff, 0xff, 0xff, 0xff},                                        // a count past anything the stream holds
      {2, 0, 0, 0, 4, 0, 0, 0, 't', 'n', 'u', 'm', 0, 0},              // a number cut short
      {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 'x', 'x', 'x'},             // a tag longer than the stream
  };
  for (const auto& bytes : bad) {
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    object->SetNetworkFile(&in);
    lua_settop(L, 0);
    EXPECT_EQ(object->LoadNetworkData(L), 0);
    EXPECT_EQ(lua_gettop(L), 0);
  }
  Core::MemoryFile in(good.data(), static_cast<std::uint32_t>(good.size()));
  object->SetNetworkFile(&in);
  lua_settop(L, 0);
  ASSERT_EQ(object->LoadNetworkData(L), 2);  // a function cannot cross: nil in its place
  EXPECT_EQ(lua_tonumber(L, 1), 7);
  EXPECT_TRUE(lua_isnil(L, 2));
  object->SetNetworkFile(nullptr);
}

TEST_F(ScriptTest, ScriptErrorsAreReportedAndTheEngineGoesOn) {
  // A file that does not compile: the box, and the main loop asked to end.
  WriteScript("broken.lua", "function (\n");
  Core::SmartPtr<GameObject> broken = LoadScripted("broken.lua");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Script Error: ", 0), 0u);
  EXPECT_NE(boxes[0].find("broken.lua"), std::string::npos);
  EXPECT_FALSE(PAL::ProcessMessages());
  EXPECT_FALSE(broken->GetLuaScript()->IsReady());
  broken->Update(0.1f);  // takes no calls, no second box
  EXPECT_EQ(boxes.size(), 1u);

  // An error inside a hook is reported; the next hook still runs.
  WriteScript("faulty.lua", "n = 0\nfunction Update(dt) n = n + 1\n if n == 1 then error('first') end Record('update', n) end\n");
  Core::SmartPtr<GameObject> faulty = LoadScripted("faulty.lua");
  faulty->Update(0.1f);
  faulty->Update(0.1f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("first"), std::string::npos);
  EXPECT_EQ(journal, (Journal{"update 2"}));

  // A hook that never ends is stopped by the instruction budget.
  errors.clear();
  Lua::SetInstructionBudget(1'000'000);
  WriteScript("endless.lua", "function Update(dt) while true do end end\n");
  Core::SmartPtr<GameObject> endless = LoadScripted("endless.lua");
  endless->Update(0.1f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("budget"), std::string::npos);

  // Names that are not plain file names in the scripts folder, and
  // precompiled chunks, are refused.
  errors.clear();
  boxes.clear();
  journal.clear();
  std::filesystem::create_directories(folder / "outside");
  std::ofstream(folder / "outside" / "x.lua") << "Record('outside')";
  for (const char* name : {"../outside/x.lua", "/etc/passwd", "a\\b.lua", ".."}) {
    Core::SmartPtr<GameObject> object = new GameObject();
    object->SetScript(name);
    object->RunScript();
    EXPECT_EQ(object->GetLuaScript(), nullptr) << name;
  }
  EXPECT_EQ(errors.size(), 4u);
  WriteScript("compiled.lua", std::string("\x1bLua\x51", 5) + "garbage");
  Core::SmartPtr<GameObject> compiled = LoadScripted("compiled.lua");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Run("assert(loadstring('\\27Lua') == nil)"), "");
  EXPECT_TRUE(journal.empty());
}

TEST_F(ScriptTest, ScriptsReachNeitherFilesNorProcesses) {
  EXPECT_EQ(Run("assert(io == nil and os == nil and require == nil and package == nil and debug == nil)"), "");
  EXPECT_EQ(Run("assert(dofile == nil and loadfile == nil and load == nil)"), "");
  EXPECT_EQ(Run("assert(loadstring('return 1')() == 1)"), "");
}

// The rows that do more than forward, from one script.
TEST_F(ScriptTest, RowsThatDoMoreThanForward) {
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  Core::SmartPtr<Halvex::Layer> play = new Halvex::Layer(0.0f);
  play->SetName("play");
  level->AddLayer(play.Get());
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  level->AddViewport(viewport.Get());
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  SetGlobal("sprite", sprite.Get());
  SetGlobal("level", level.Get());
  SetGlobal("layer", play.Get());
  SetGlobal("viewport", viewport.Get());
  const std::string error = Run(R"(
    sprite:SetPosition({ X = 3, Y = 4 })
    assert(sprite:GetPositionX() == 3 and sprite:GetPositionY() == 4)
    sprite:SetPosition(5, 6)
    local p = sprite:GetPosition()
    assert(p.className == "Point2D" and p.X == 5 and p.Y == 6)
    sprite:SetPosition(7)
    assert(sprite:GetPositionX() == 5)
    assert(select("#", sprite:GetCollidedTileMap()) == 0)
    assert(select("#", sprite:GetCollidedTileMap(1, 2)) == 0)
    assert(sprite:IsInViewport(0) == false)
    assert(sprite:IsInViewport(viewport) == false)
    assert(select("#", sprite:IsInViewport("no")) == 0)
    assert(level:GetLayer("play") == layer and level:GetLayer(0) == layer and level:GetLayer("0") == layer)
    assert(select("#", level:GetLayer("none")) == 0 and select("#", level:GetLayer(5)) == 0)
    assert(level:GetViewport(0) == viewport)
    sprite:SetDirection(CreateVector())
    local d = CreateVector(); d.X = 0; d.Y = 1
    sprite:SetDirection(d)
    assert(math.abs(sprite:GetRotationAngle() - 90) < 1e-3)
    assert(sprite:GetDirection().className == "Vector2D")
    sprite:SetScaleX(2)
    assert(sprite:GetScale().X == 2 and sprite:GetScaleY() == 1)
    local c = CreateColor(); c.R, c.G, c.B, c.A = 1, 0.5, 0, 1
    sprite:SetModulationColor(c)
    assert(sprite:GetModulationColor().G == 0.5)
    assert(select("#", sprite:GetCenterOfMass()) == 0 and sprite:GetSpeed() == 0)
    assert(select("#", sprite:GetMount(0)) == 0)
  )");
  EXPECT_EQ(error, "");
}

// Mounting an object again, on the same support or another, leaves it in
// one support's list only: gone, it is in no list.
TEST_F(ScriptTest, AnObjectRidesOnOneSupportAtATime) {
  Core::SmartPtr<GameObject> first = new GameObject(), second = new GameObject();
  Core::SmartPtr<GameObject> rider = new GameObject();
  SetGlobal("first", first.Get());
  SetGlobal("second", second.Get());
  SetGlobal("rider", rider.Get());
  ASSERT_EQ(Run("first:Mount(rider); first:Mount(rider); second:Mount(rider)"), "");
  EXPECT_EQ(first->GetMountsCount(), 0u);
  EXPECT_EQ(second->GetMountsCount(), 1u);
  EXPECT_EQ(rider->GetMountSupport(), second.Get());
  rider.Reset();
  EXPECT_EQ(second->GetMountsCount(), 0u);
  first.Reset();
  second.Reset();
}

TEST_F(ScriptTest, CloneRunsTheSourceChunkAndOnlyScriptMadeObjectsCanBeHandedOver) {
  WriteScript("cam.lua", "function Constructor() end\nfunction OnClone(source) Record('OnClone') end\n"
                         "Record('chunk', self:GetName())\n");
  // A camera whose record says its script ran.
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  {
    Core::SmartPtr<GameObject> loaded = LoadScripted("cam.lua", "cam");
    Core::MemoryFile file;
    loaded->Save(file);
    Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
    static_cast<GameObject*>(camera.Get())->GameObject::Load(in);
  }
  journal.clear();
  SetGlobal("camera", camera.Get());
  Core::SmartPtr<GameObject> keeper = LoadScripted("cam.lua", "keeper");
  SetGlobal("keeper", keeper.Get());
  journal.clear();
  ASSERT_EQ(Run("copy = camera:Clone()\nRecord(copy:GetName(), copy == camera)"), "");
  EXPECT_EQ(journal, (Journal{"chunk cam", "cam false"}));
  // Only the copy, which no one owns, can be handed over: not the camera
  // itself, not an object the engine holds, and not twice.
  Core::SmartPtr<GameObject> other = new GameObject();
  SetGlobal("other", other.Get());
  EXPECT_EQ(Run("camera:AddManagedObject(camera, 'self2')\ncamera:AddManagedObject(other, 'o')"), "");
  EXPECT_EQ(camera->GetManagedObjectsCount(), 0u);
  EXPECT_EQ(Run("keeper:AddManagedObject(copy, 'copy')\ncamera:AddManagedObject(copy, 'again')"), "");
  EXPECT_EQ(keeper->GetManagedObjectsCount(), 1u);
  EXPECT_EQ(camera->GetManagedObjectsCount(), 0u);
}

// ---- The tables ----------------------------------------------------------------------------

const std::vector<std::string> kGameObjectNames = {
    "ObjectFunction", "AddManagedObject", "Mount", "GetMount", "UnMount", "GetMountsCount", "IsMounted",
    "GetMountSupport", "GetLayer", "SetName", "GetName", "GetID", "SetLifeTime", "GetLifeTime", "GetAge",
    "ResetAge", "SetVisible", "GetVisible", "Destroy", "IsDestroyed", "SetPosition", "SetPositionX",
    "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY", "SetOldPosition", "SetZOrder", "GetZOrder",
    "SetRotationAngle", "SetOldRotationAngle", "GetRotationAngle", "SetDirection", "SetDirectionX",
    "SetDirectionY", "GetDirection", "GetDirectionX", "GetDirectionY", "SetScale", "SetScaleX", "SetScaleY",
    "GetScale", "GetScaleX", "GetScaleY", "SetCenter", "SetCenterX", "SetCenterY", "GetCenter", "GetCenterX",
    "GetCenterY", "SetModulationColor", "SetModulationR", "SetModulationG", "SetModulationB",
    "GetModulationColor", "GetModulationR", "GetModulationG", "GetModulationB", "SetOpacity", "GetOpacity",
    "AddCollision", "RemoveCollision", "ObjectInCollision", "GetCollisionId", "GetCollisionObject",
    "GetTileMapCollisionObject", "AddPhysicalProperties", "RemovePhysicalProperties", "SetMassProperties",
    "GetMassProperties", "GetCenterOfMass", "SetVelocity", "GetVelocity", "SetAngularVelocity",
    "GetAngularVelocity", "SetSpeed", "GetSpeed", "SetVelocityDirection", "GetVelocityDirection", "AddForce",
    "RemoveForce", "RemoveAllForces", "GetPhysicsId", "GetNetworkKeyboard", "GetNetworkMouse",
    "GetNetworkOwner", "ChangeNetworkOwner", "GetNumberOfCollidedSprites", "GetNumberOfCollidedCircles",
    "GetNumberOfCollidedLineSegments", "GetNumberOfCollidedTileMaps", "GetCollidedSprite", "GetCollidedTileMap",
    "IsCollidedWithSprite", "IsCollidedWithSpriteLineSegment", "IsCollidedWithSpriteCircle",
    "IsCollidedWithLineSegment", "IsCollidedWithCircle", "IsCollidedWithTileMap", "IsMyLineSegmentCollided",
    "IsMyCircleCollided", "GetTileMapNewEntries_UsingBoundingRectangle",
    "GetTileMapStaticEntries_UsingBoundingRectangle", "GetTileMapNewEntries_UsingHotSpot",
    "GetTileMapStaticEntries_UsingHotSpot", "GetCollidedCircleData", "GetCollidedLineSegmentData",
    "GetCollidedTileMapData", "GetCollidedSpriteData", "SetScript", "RunScript"};

const std::vector<std::string> kSpriteOwn = {
    "SaveNetworkData", "LoadNetworkData", "SetFlipHorizontal", "GetFlipHorizontal", "SetFlipVertical",
    "GetFlipVertical", "GetCurrentFrameDelay", "GetFrameDelay", "GetFramesCount", "GetFrameWidth",
    "GetFrameHeight", "SetCurrentFrameIndex", "GetCurrentFrameIndex", "IsEndOfAnimation", "SetLoop", "GetLoop",
    "GoToFirstFrame", "GoToLastFrame", "SetAnimationSpeed", "GetAnimationSpeed", "Play", "Stop", "IsPlaying",
    "Pause", "IsPaused", "GetAnimationsCount", "SetCurrentAnimationIndex", "GetCurrentAnimationIndex",
    "SetCurrentAnimationName", "GetCurrentAnimationName", "IsInViewport", "SetHUDObject", "IsHUDObject",
    "SetCollisionActorIndex", "SetVisibleCollisionData", "GetVisibleCollisionData", "SetCollisionDataColor",
    "GetCollisionDataColor", "SetVisibleBoundingRectangle", "GetVisibleBoundingRectangle",
    "SetBoundingRectangleColor", "GetBoundingRectangleColor", "Clone"};

const std::vector<std::string> kLevelNames = {
    "ObjectFunction", "AddManagedObject", "SetName", "GetName", "AddLayer", "GetLayersCount", "GetLayer",
    "AddViewport", "RemoveViewport", "GetViewportsCount", "GetViewport", "CreateJukeBox", "GetJukeBox",
    "SetClearBackBuffer", "GetClearBackBuffer", "SetClearColor", "GetClearColor", "GetGameObjects",
    "GetGameObjectsByName", "SetScript", "RunScript"};

const std::vector<std::string> kGameNames = {
    "ObjectFunction", "SetTitle", "GetTitle", "SetIcon", "GetIcon", "GetDirectory", "GetExecutableName",
    "GetExecutableNameNoExtension", "GetCurrentLevel", "GetCurrentLevelIndex", "GetLevelsCount", "GoToLevel",
    "GoToNextLevel", "GoToPreviousLevel", "GoToLastLevel", "GoToFirstLevel", "GoToStartingLevel", "RestartLevel",
    "Save", "Load", "GetCollisionEngine", "GetPhysicsEngine", "GetSoundEngine", "GetNetworkEngine",
    "GetSceneGraph", "SetMasterVolume", "GetMasterVolume", "GetResolutionWidth", "GetResolutionHeight",
    "AddCollisionAssets", "GetCollisionAssets", "NetworkStart", "NetworkShutdown", "HostNetworkGame",
    "JoinNetworkGame", "IsNetworkGame", "IsServer", "GetOnlineSessionsCount", "GetOnlineSession",
    "ReplayRecordingStart", "ReplayRecordingStop", "ReplayStart", "ReplayStop", "SetDesiredFrameRate",
    "LockFrameRate", "IsFrameRateLocked", "GetDesiredFrameRate", "GetCurrentFrameRate", "GetKeyboard",
    "GetMouse", "SetVSync", "IsVSync", "ToggleFullScreen", "IsFullScreen", "AutoToggleFullScreen", "Exit",
    "GetReplayFiles", "GetSavedGames", "SetOneWayCollision", "AddManagedObject"};

std::vector<std::string> NamesOf(const Lua::ScriptClass& scriptClass) {
  std::vector<std::string> names;
  for (const auto& record : scriptClass.methods) names.emplace_back(record.name);
  return names;
}

TEST(ScriptTables, NamesAndOrder) {
  using namespace Halvex::ScriptTables;
  ASSERT_EQ(kGameObjectNames.size(), 111u);
  EXPECT_EQ(NamesOf(GameObjectClass()), kGameObjectNames);

  std::vector<std::string> sprite;
  for (const auto& name : kGameObjectNames) {
    if (name != "ChangeNetworkOwner" && name != "AddManagedObject") sprite.push_back(name);
  }
  sprite.push_back("AddManagedObject");
  sprite.insert(sprite.end(), kSpriteOwn.begin(), kSpriteOwn.end());
  ASSERT_EQ(sprite.size(), 153u);
  EXPECT_EQ(NamesOf(SpriteClass()), sprite);

  const std::set<std::string> lessFive = {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                                          "GetCollidedTileMapData", "GetCollidedSpriteData"};
  std::vector<std::string> camera;
  for (const auto& name : kGameObjectNames) {
    if (!lessFive.count(name)) camera.push_back(name);
  }
  for (const char* name : {"SaveNetworkData", "LoadNetworkData", "SetFOV", "GetFOV", "UpdateFromKeyboard",
                           "MakeActiveListener", "IsActiveListener", "Clone"}) {
    camera.emplace_back(name);
  }
  ASSERT_EQ(camera.size(), 114u);
  EXPECT_EQ(NamesOf(CameraClass()), camera);

  EXPECT_EQ(NamesOf(LevelClass()), kLevelNames);
  ASSERT_EQ(kGameNames.size(), 60u);
  EXPECT_EQ(NamesOf(GameClass()), kGameNames);
  EXPECT_EQ(NamesOf(BroadcastClass()), (std::vector<std::string>{"GetNetworkID", "GetHostName", "GetSessionMaxPlayers",
                                                                  "GetSessionPlayersNumber", "IsPasswordProtected"}));
}

// The tables of the engine classes, name by name.
TEST(ScriptTables, NamesAndOrderOfTheEngineClasses) {
  using namespace Halvex::ScriptTables;
  const std::set<std::string> lessFive = {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                                          "GetCollidedTileMapData", "GetCollidedSpriteData"};
  const auto derived = [&](std::vector<std::string> own) {
    std::vector<std::string> names;
    for (const auto& name : kGameObjectNames) {
      if (!lessFive.count(name)) names.push_back(name);
    }
    names.push_back("SaveNetworkData");
    names.push_back("LoadNetworkData");
    names.insert(names.end(), own.begin(), own.end());
    return names;
  };
  struct Expected {
    const Lua::ScriptClass& scriptClass;
    std::vector<std::string> names;
    std::size_t count;
  };
  const Expected tables[] = {
      {LayerClass(),
       {"SetName", "GetName", "SetZOrder", "GetZOrder", "SetScale", "GetScale", "SetRotation", "GetRotation",
        "GetIndex", "GetLayerCollision", "AddGameObject", "AddNetworkGameObject", "RemoveGameObject",
        "AddCollisionData", "ReadInformation_StaticCollision", "SetCollisionProperties", "GetCollisionId",
        "GetGameObjects", "GetGameObjectsCount", "SetVisibleCollisionData", "GetVisibleCollisionData",
        "SetCollisionDataColor", "GetCollisionDataColor", "SetVisibleLayerPartition", "GetVisibleLayerPartition",
        "SetLayerPartitionColor", "GetLayerPartitionColor"},
       27},
      {ViewportClass(),
       {"GetWidth", "GetHeight", "Set", "Get", "SetWidth", "SetHeight", "SetPosition", "SetPositionX",
        "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY", "SetClearColor", "GetClearColor",
        "SetCamera", "GetCamera", "SetName", "GetName", "SetBackground", "GetBackground"},
       20},
      {TextClass(), derived({"SetText", "GetText", "SetHUDObject", "IsHUDObject", "Clone"}), 113},
      {SoundClass(),
       derived({"GetFileName", "Play", "Stop", "Pause", "Rewind", "IsPlaying", "SetVolume", "GetVolume", "SetPitch",
                "GetPitch", "SetIntensity", "GetIntensity", "SetLooping", "GetLooping", "Clone"}),
       123},
      {SpriteAnimationClass(),
       {"SetName", "GetName", "GetFrameWidth", "GetFrameHeight", "GetFramesCount", "GetFrameDelay",
        "SetLoopStartingFrame", "GetLoopStartingFrame", "SetLoopEndingFrame", "GetLoopEndingFrame"},
       10},
      {JukeBoxClass(),
       {"PlayMusic", "SetCurrentPlaylist", "StopMusic", "PauseMusic", "RewindMusic", "IsPlaying", "SetMusicVolume",
        "GetMusicVolume", "SetRepeat", "GetRepeat", "SetShuffle", "GetShuffle", "SetFadeTime", "GetFadeTime",
        "GetCurrentTrack", "NextTrack", "PreviousTrack"},
       17},
      {ParticleSystemClass(),
       derived({"SetSrcBlendFactor", "GetSrcBlendFactor", "SetDstBlendFactor", "GetDstBlendFactor", "IsInViewport",
                "SetHUDObject", "IsHUDObject", "SetUseLocalCoordinates", "GetUseLocalCoordinates", "SetEmitter",
                "GetEmitter", "SetGravity", "GetGravity", "SetEmissionRate", "GetEmissionRate",
                "SetRecycleParticles", "GetRecycleParticles", "SetDestroyIfNotRecycling",
                "GetDestroyIfNotRecycling", "SetParticleStartingColor", "GetParticleStartingColor",
                "SetParticleEndingColor", "GetParticleEndingColor", "SetParticleLifeTime", "GetParticleLifeTime",
                "SetParticleRotationSpeed", "GetParticleRotationSpeed", "SetParticleSpeed", "GetParticleSpeed",
                "SetParticleStartingScale", "GetParticleStartingScale", "SetParticleEndingScale",
                "GetParticleEndingScale", "SetParticleDirection", "GetParticleDirection", "Reset", "Clone",
                "WarmUp"}),
       146},
      {HvxPlayerClass(), {"GetName", "IsLocal", "IsHost", "GetID", "GetPingTime"}, 5},
      {HvxGroupClass(), {"GetName", "GetID", "GetOwner", "AddPlayer", "RemovePlayer", "QueryPlayer", "GetSize"}, 7},
      {HvxNetClass(),
       {"AddBaseNetObject", "RemoveNetObjectsControlledBy", "CreateGroup", "DestroyGroup", "SendTextMessage",
        "SendTextMessageToPlayer", "SendDataMessage", "SendDataMessageToPlayer", "QueryPlayer", "QueryGroup",
        "GetSessionPlayers", "GetSessionPlayersNumber", "GetLocalPlayer", "GetBroadcastTimeOut"},
       14},
      {LineSegment2DClass(),
       {"GetPointA", "GetPointB", "SetPointA", "SetPointB", "ClassifyToLineSegment", "Perpendicular", "Parallel",
        "Alligned", "AngleBetween", "ClassifyToCircle", "Tangent", "ClassifyToRay", "ClassifyToLine"},
       13},
      {Circle2DClass(),
       {"GetCenter", "SetCenter", "GetRadius", "SetRadius", "ClassifyToCircle", "ClassifyToLineSegment"},
       6},
      {Ray2DClass(),
       {"GetOrigin", "SetOrigin", "GetDirection", "SetDirection", "ClassifyToRay", "Perpendicular", "Parallel",
        "AngleBetween", "ClassifyToCircle", "Tangent", "ClassifyToLineSegment", "ClassifyToLine"},
       12},
      {Line2DClass(),
       {"GetPoint", "SetPoint", "GetDirection", "SetDirection", "ClassifyToLine", "Perpendicular", "Parallel",
        "AngleBetween", "ClassifyToCircle", "Tangent", "ClassifyToRay", "ClassifyToLineSegment"},
       12},
      {DynamicObjectClass(),
       {"SetZCollision", "SetPosition", "SetOldPosition", "SetOrientation", "SetOldOrientation", "SetUpdateOnIdle",
        "AddCollisionData", "SetBoundingRectangle", "SetCollisionType", "SetCanCollid", "SetCollisionActor",
        "SetCurrentCollisionFrame", "SetCollisionThickness", "SetBoundingRectangleCheckingTileMap",
        "GetCurrentHotSpot", "GetBoundingRectangle", "GetBoundingRectangleCheckingTileMap", "GetCanCollid",
        "GetCircles", "GetLineSegments", "GetHotSpots", "GetCurrentBoundingRectangle", "GetCurrentCircles",
        "GetCurrentLineSegments", "GetCurrentHotSpots"},
       25},
      {CollisionEngineClass(),
       {"SetMaximumInterpolationValue", "GetMaximumInterpolationValue", "ObjectInCollision", "SetObjectZCollision",
        "GetObjectZCollision", "SetDynamicObjectCanCollid", "GetDynamicObjectCanCollid",
        "SetDynamicObjectCollisionType", "GetDynamicObjectCollisionType", "SetDynamicObjectUpdateOnIdle",
        "GetDynamicObjectUpdateOnIdle", "SetDynamicObjectCollisionThickness", "GetDynamicObjectCollisionThickness",
        "SetDynamicObjectBoundingRectangleCheckingTileMap", "GetDynamicObjectBoundingRectangleCheckingTileMap",
        "GetStaticLineSegments", "GetStaticCircles", "GetStaticLineSegmentsNumber", "GetStaticCirclesNumber",
        "GetDynamicObjectLineSegments", "GetDynamicObjectCircles", "GetDynamicObjectHotSpots",
        "GetCurrentDynamicObjectLineSegments", "GetCurrentDynamicObjectCircles", "GetCurrentDynamicObjectHotSpots",
        "SetObjectBoundingRectangle", "GetObjectBoundingRectangle", "GetCurrentObjectBoundingRectangle"},
       28},
      {CollisionLayerClass(), {"GetLineSegments", "GetCircles", "GetLineSegmentsNumber", "GetCirclesNumber"}, 4},
      {DynamicCollisionCircleClass(), {"SetUserId", "GetUserId"}, 2},
      {DynamicCollisionLineSegmentClass(), {"SetUserId", "GetUserId"}, 2},
      {DynamicCollisionHotSpotClass(),
       {"GetHotSpotNoFlip", "GetHotSpotHVFlip", "GetHotSpotHFlip", "GetHotSpotVFlip", "SetHotSpotNoFlip",
        "SetHotSpotHVFlip", "SetHotSpotHFlip", "SetHotSpotVFlip"},
       8},
      {StaticCollisionCircleClass(),
       {"SetZCollision", "SetCircle", "GetCircle", "GetId", "SetUserId", "GetUserId", "GetZ_Collision"},
       7},
      {StaticCollisionLineSegmentClass(),
       {"SetZCollision", "SetLineSegment", "GetLineSegment", "GetId", "SetUserId", "GetUserId", "GetZ_Collision"},
       7},
      {KeyboardClass(),
       {"IsPressed", "IsTriggered", "IsDown", "IsUp", "AnyKey", "GetPressed", "GetTriggered", "GetKeyAsChar"},
       8},
      {MouseClass(),
       {"GetPosition", "GetPositionX", "GetPositionY", "IsInWindow", "IsMoved", "IsPressed", "IsTriggered", "IsDown",
        "IsUp", "IsCursorVisible"},
       10},
      {PhysicsEngineClass(),
       {"AddRigidBody", "CloneRigidBody", "RemoveRigidBody", "AddJoint", "RemoveJoint", "AddContact", "RemoveContact",
        "GetRigidBody", "GetRigidBodyList", "SetMassProperties", "GetMassProperties", "SetRigidBodyOrientation",
        "GetRigidBodyOrientation", "SetRigidBodyVelocity", "GetRigidBodyVelocity", "SetRigidBodyAngularVelocity",
        "GetRigidBodyAngularVelocity", "GetRigidBodyCenterOfMass", "AddRigidBodyForce", "RemoveRigidBodyForce",
        "RemoveAllRigidBodyForces", "Update", "PostCollisionUpdate", "SetContactListUpdate",
        "SetContactListUpdateData", "GetContactListUpdateData", "Reset", "GetPlusInfinity", "GetMinusInfinity",
        "GetSimulationStep", "GetSimulationInverseStep", "SetMaximumSimulationStep", "GetMaximumSimulationStep",
        "SetAccuracy", "GetAccuracy", "SetScale", "GetScale", "GetEpsilon", "GetStaticBody"},
       39},
      {RigidBodyClass(),
       {"SetMassProperties", "GetMassProperties", "SetVelocity", "GetVelocity", "SetAngularVelocity",
        "GetAngularVelocity", "SetPosition", "GetPosition", "SetOrientation", "GetOrientation", "GetMatrix",
        "GetRotationMatrix", "GetInverseMatrix", "GetCenterOfMass", "SetData", "GetData", "AddForce", "RemoveForce",
        "RemoveAllForces"},
       19},
      {MassPropertiesClass(),
       {"SetMass", "GetMass", "GetInverseMass", "SetInertia", "GetInertia", "GetInverseInertia", "SetCenterOfMass",
        "GetCenterOfMass"},
       8},
      {JointClass(), {"SetActive", "IsActive", "IsLimit", "GetBody1", "GetBody2"}, 5},
      {ForceClass(),
       {"Initialize", "Evaluate", "Update", "SetPosition", "GetPosition", "GetVector", "GetBody", "GetTime",
        "SetTimeToLive", "GetTimeToLive", "GetEvaluatedForce", "GetEvaluatedTorque"},
       12},
      {ControlClass(),
       {"SetPosition", "SetPositionX", "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY", "SetWidth",
        "GetWidth", "SetHeight", "GetHeight", "SetControlSize", "GetControlSize", "SetSkin", "GetSkin", "SetText",
        "GetText", "SetVisible", "GetVisible", "SetFont", "GetFont", "SetModulationColor", "GetModulationColor",
        "SetTextModulationColor", "GetTextModulationColor", "SetOpacity", "GetOpacity", "SetEnabled", "GetEnabled",
        "SetName", "GetName", "SetTabStop", "GetTabStop", "SetTabIndex", "GetTabIndex", "Destroy", "GetRectangle",
        "GetClientRectangle", "GetFocused", "SetUserData", "GetUserData", "AddControl", "GetControl", "GetParent",
        "GetControlsCount", "UpdatePosition"},
       45},
      {FormClass(),
       {"Close", "SetPosition", "SetOpacity", "SetVisible", "SetModal", "GetModal", "SetShowOnlyControls",
        "GetShowOnlyControls", "SetPicture", "GetPicture", "SetInactiveModulationColor", "GetInactiveModulationColor",
        "SetCloseButtonVisible", "GetCloseButtonVisible", "SetCaptionHeight", "GetCaptionHeight",
        "SetBottomBorderHeight", "GetBottomBorderHeight", "SetLeftBorderWidth", "GetLeftBorderWidth",
        "SetRightBorderWidth", "GetRightBorderWidth", "SetPositionX", "SetPositionY", "GetPosition", "GetPositionX",
        "GetPositionY", "SetWidth", "GetWidth", "SetHeight", "GetHeight", "SetControlSize", "GetControlSize",
        "SetSkin", "GetSkin", "SetText", "GetText", "GetVisible", "SetFont", "GetFont", "SetModulationColor",
        "GetModulationColor", "SetTextModulationColor", "GetTextModulationColor", "GetOpacity", "SetEnabled",
        "GetEnabled", "SetName", "GetName", "SetTabStop", "GetTabStop", "SetTabIndex", "GetTabIndex", "Destroy",
        "GetRectangle", "GetClientRectangle", "GetFocused", "SetUserData", "GetUserData", "AddControl", "GetControl",
        "GetParent", "GetControlsCount"},
       63},
      {ButtonClass(),
       {"SetModulationColor", "SetPosition", "SetOpacity", "SetVisible", "SetEnabled", "UpdatePosition",
        "SetPositionX", "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY", "SetWidth", "GetWidth",
        "SetHeight", "GetHeight", "SetControlSize", "GetControlSize", "SetSkin", "GetSkin", "SetText", "GetText",
        "GetVisible", "SetFont", "GetFont", "GetModulationColor", "SetTextModulationColor", "GetTextModulationColor",
        "GetOpacity", "GetEnabled", "SetName", "GetName", "SetTabStop", "GetTabStop", "SetTabIndex", "GetTabIndex",
        "Destroy", "GetRectangle", "GetClientRectangle", "GetFocused", "SetUserData", "GetUserData", "AddControl",
        "GetControl", "GetParent", "GetControlsCount"},
       45},
      {RadioButtonClass(),
       {"UpdatePosition", "SetModulationColor", "SetPosition", "SetOpacity", "SetVisible", "SetEnabled",
        "SetChecked", "GetChecked", "SetPositionX", "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY",
        "SetWidth", "GetWidth", "SetHeight", "GetHeight", "SetControlSize", "GetControlSize", "SetSkin", "GetSkin",
        "SetText", "GetText", "GetVisible", "SetFont", "GetFont", "GetModulationColor", "SetTextModulationColor",
        "GetTextModulationColor", "GetOpacity", "GetEnabled", "SetName", "GetName", "SetTabStop", "GetTabStop",
        "SetTabIndex", "GetTabIndex", "Destroy", "GetRectangle", "GetClientRectangle", "GetFocused", "SetUserData",
        "GetUserData", "AddControl", "GetControl", "GetParent", "GetControlsCount"},
       47},
      {NRectangleClass(),
       {"LuaZeroize", "SetPosition", "GetPosition", "SetSize", "GetSize", "SetLeft", "SetBottom", "SetWidth",
        "SetHeight", "GetLeft", "GetBottom", "GetWidth", "GetHeight", "GetRight", "GetTop", "IsInside", "IsValid",
        "Translate", "Intersect"},
       19},
      {HUDClass(), {"ShowCursor", "IsCursorVisible", "AddForm", "GetForm", "IsLoading"}, 5},
  };
  for (const Expected& expected : tables) {
    SCOPED_TRACE(expected.scriptClass.name);
    EXPECT_EQ(expected.names.size(), expected.count);
    EXPECT_EQ(NamesOf(expected.scriptClass), expected.names);
  }
  const char* emitters[] = {"ParticleEmitter", "PointEmitter",     "LineEmitter",           "CircleEmitter",
                            "DiskEmitter",     "RectangleEmitter", "FilledRectangleEmitter"};
  for (int i = 0; i < kEmitterClassCount; ++i) {
    EXPECT_STREQ(EmitterClass(i).name, emitters[i]);
    EXPECT_EQ(NamesOf(EmitterClass(i)), (std::vector<std::string>{"ObjectFunction", "GetPositionAndDirection", "Clone",
                                                                   "SetScript", "RunScript", "AddManagedObject"}));
  }
  // Properties: the rectangle's fields, the variants of the dynamic shapes.
  std::vector<std::string> fields;
  for (const auto& property : HvxRectClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"top", "left", "right", "bottom"}));
  fields.clear();
  for (const auto& property : DynamicCollisionLineSegmentClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"lineSegmentNoFlip", "lineSegmentHVFlip", "lineSegmentHFlip",
                                              "lineSegmentVFlip"}));
  fields.clear();
  for (const auto& property : DynamicCollisionCircleClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"circleNoFlip", "circleHVFlip", "circleHFlip", "circleVFlip"}));
  EXPECT_STREQ(StaticCollisionCircleClass().properties.at(0).name, "circle");
  EXPECT_STREQ(StaticCollisionLineSegmentClass().properties.at(0).name, "lineSegment");
}

// The methods that take arguments, called with none: no results and no
// change to the object.
TEST_F(ScriptTest, EveryMethodGivenTooFewArgumentsDoesNothing) {
  const std::set<std::string> takesNone = {
      "GetMountsCount", "IsMounted", "GetMountSupport", "GetLayer", "GetName", "GetID", "GetLifeTime", "GetAge",
      "ResetAge", "GetVisible", "Destroy", "IsDestroyed", "GetPosition", "GetPositionX", "GetPositionY",
      "GetZOrder", "GetRotationAngle", "GetDirection", "GetDirectionX", "GetDirectionY", "GetScale", "GetScaleX",
      "GetScaleY", "GetCenter", "GetCenterX", "GetCenterY", "GetModulationColor", "GetModulationR",
      "GetModulationG", "GetModulationB", "GetOpacity", "RemoveCollision", "ObjectInCollision", "GetCollisionId",
      "GetCollisionObject", "GetTileMapCollisionObject", "RemovePhysicalProperties", "GetMassProperties",
      "GetCenterOfMass", "GetVelocity", "GetAngularVelocity", "GetSpeed", "GetVelocityDirection",
      "RemoveAllForces", "GetPhysicsId", "GetNetworkKeyboard", "GetNetworkMouse", "GetNetworkOwner", "RunScript",
      "SaveNetworkData", "LoadNetworkData", "GetFlipHorizontal", "GetFlipVertical", "GetCurrentFrameDelay",
      "GetCurrentFrameIndex", "IsEndOfAnimation", "GetLoop", "GoToFirstFrame", "GoToLastFrame",
      "GetAnimationSpeed", "Play", "Stop", "IsPlaying", "Pause", "IsPaused", "GetAnimationsCount",
      "GetCurrentAnimationIndex", "GetCurrentAnimationName", "IsHUDObject", "GetVisibleCollisionData",
      "GetCollisionDataColor", "GetVisibleBoundingRectangle", "GetBoundingRectangleColor", "Clone", "GetFOV",
      "UpdateFromKeyboard", "MakeActiveListener", "IsActiveListener", "GetLayersCount", "GetViewportsCount",
      "GetJukeBox", "GetClearBackBuffer", "GetClearColor", "GetGameObjects", "GetCollidedTileMap"};
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  Core::SmartPtr<GameObject> object = new GameObject();
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  for (GameObject* o : {static_cast<GameObject*>(sprite.Get()), static_cast<GameObject*>(camera.Get()), object.Get()}) {
    o->SetName("before");
    o->SetPosition(1, 2);
    o->SetScale(3, 4);
    o->SetLifeTime(5);
  }
  level->SetName("before");
  struct Target {
    Core::Object* object;
    const Lua::ScriptClass& scriptClass;
  };
  const Target targets[] = {{object.Get(), Halvex::ScriptTables::GameObjectClass()},
                            {sprite.Get(), Halvex::ScriptTables::SpriteClass()},
                            {camera.Get(), Halvex::ScriptTables::CameraClass()},
                            {level.Get(), Halvex::ScriptTables::LevelClass()}};
  int called = 0;
  for (const Target& target : targets) {
    for (const auto& record : target.scriptClass.methods) {
      if (takesNone.count(record.name)) continue;
      SCOPED_TRACE(std::string(target.scriptClass.name) + ":" + record.name);
      lua_settop(L, 0);
      target.object->PushToScript(L);
      lua_getfield(L, 1, record.name);
      lua_insert(L, 1);
      ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
      EXPECT_EQ(lua_gettop(L), 0);
      ++called;
    }
  }
  EXPECT_GT(called, 150);
  for (GameObject* o : {static_cast<GameObject*>(sprite.Get()), static_cast<GameObject*>(camera.Get()), object.Get()}) {
    EXPECT_EQ(o->GetName(), "before");
    EXPECT_EQ(o->GetPositionX(), 1);
    EXPECT_EQ(o->GetScaleY(), 4);
    EXPECT_EQ(o->GetLifeTime(), 5);
    EXPECT_FALSE(o->IsDestroyRequested());
  }
  EXPECT_EQ(level->GetName(), "before");
}

// The same over the tables of the engine classes: every method that needs
// an argument, called with none, answers nothing and raises no error.
TEST_F(ScriptTest, EveryEngineClassMethodGivenTooFewArgumentsDoesNothing) {
  using namespace Halvex::ScriptTables;
  const std::set<std::string> takesNone = {
      // game-object classes
      "GetMountsCount", "IsMounted", "GetMountSupport", "GetLayer", "GetName", "GetID", "GetLifeTime", "GetAge",
      "ResetAge", "GetVisible", "Destroy", "IsDestroyed", "GetPosition", "GetPositionX", "GetPositionY", "GetZOrder",
      "GetRotationAngle", "GetDirection", "GetDirectionX", "GetDirectionY", "GetScale", "GetScaleX", "GetScaleY",
      "GetCenter", "GetCenterX", "GetCenterY", "GetModulationColor", "GetModulationR", "GetModulationG",
      "GetModulationB", "GetOpacity", "RemoveCollision", "ObjectInCollision", "GetCollisionId", "GetCollisionObject",
      "GetTileMapCollisionObject", "RemovePhysicalProperties", "GetMassProperties", "GetCenterOfMass", "GetVelocity",
      "GetAngularVelocity", "GetSpeed", "GetVelocityDirection", "RemoveAllForces", "GetPhysicsId",
      "GetNetworkKeyboard", "GetNetworkMouse", "GetNetworkOwner", "RunScript", "SaveNetworkData", "LoadNetworkData",
      "Clone", "GetCollidedTileMap", "GetText", "IsHUDObject", "GetFileName", "Play", "Stop", "Pause", "Rewind",
      "IsPlaying", "GetVolume", "GetPitch", "GetIntensity", "GetLooping", "GetSrcBlendFactor", "GetDstBlendFactor",
      "GetUseLocalCoordinates", "GetEmitter", "GetGravity", "GetEmissionRate", "GetRecycleParticles",
      "GetDestroyIfNotRecycling", "GetParticleStartingColor", "GetParticleEndingColor", "GetParticleLifeTime",
      "GetParticleRotationSpeed", "GetParticleSpeed", "GetParticleStartingScale", "GetParticleEndingScale",
      "GetParticleDirection", "Reset",
      // layer, viewport, animation, JukeBox, players, groups, network
      "GetRotation", "GetIndex", "GetLayerCollision", "GetGameObjects", "GetGameObjectsCount",
      "GetVisibleCollisionData", "GetCollisionDataColor", "GetVisibleLayerPartition", "GetLayerPartitionColor",
      "GetWidth", "GetHeight", "Get", "GetClearColor", "GetCamera", "GetBackground", "GetFrameWidth",
      "GetFrameHeight", "GetFramesCount", "GetLoopStartingFrame", "GetLoopEndingFrame", "PlayMusic", "StopMusic",
      "PauseMusic", "RewindMusic", "GetMusicVolume", "GetRepeat", "GetShuffle", "GetFadeTime", "GetCurrentTrack",
      "NextTrack", "PreviousTrack", "IsLocal", "IsHost", "GetPingTime", "GetOwner", "GetSize", "GetSessionPlayers",
      "GetSessionPlayersNumber", "GetLocalPlayer", "GetBroadcastTimeOut",
      // shapes and collision classes
      "GetPointA", "GetPointB", "GetRadius", "GetOrigin", "GetPoint", "GetBoundingRectangle",
      "GetBoundingRectangleCheckingTileMap", "GetCircles", "GetLineSegments", "GetHotSpots",
      "GetCurrentBoundingRectangle", "GetCurrentCircles", "GetCurrentLineSegments", "GetCurrentHotSpots",
      "GetMaximumInterpolationValue", "GetLineSegmentsNumber", "GetCirclesNumber", "GetUserId", "GetHotSpotNoFlip",
      "GetHotSpotHVFlip", "GetHotSpotHFlip", "GetHotSpotVFlip", "GetCircle", "GetLineSegment", "GetId",
      "GetZ_Collision",
      // input and physics
      "AnyKey", "GetPressed", "GetTriggered", "IsInWindow", "IsMoved", "IsCursorVisible", "CloneRigidBody",
      "GetRigidBodyList", "GetRigidBodyOrientation", "GetRigidBodyAngularVelocity", "AddRigidBodyForce",
      "SetContactListUpdate", "SetContactListUpdateData", "GetContactListUpdateData", "GetPlusInfinity",
      "GetMinusInfinity", "GetSimulationStep", "GetSimulationInverseStep", "GetMaximumSimulationStep", "GetAccuracy",
      "GetEpsilon", "GetStaticBody", "GetOrientation", "GetMatrix", "GetRotationMatrix", "GetInverseMatrix",
      "SetData", "GetData", "GetMass", "GetInverseMass", "GetInertia", "GetInverseInertia", "IsActive", "IsLimit",
      "GetBody1", "GetBody2", "GetVector", "GetBody", "GetTime", "GetTimeToLive", "GetEvaluatedForce",
      "GetEvaluatedTorque",
      // GUI
      "GetSkin", "GetFont", "GetTextModulationColor", "GetEnabled", "GetTabStop", "GetTabIndex", "GetRectangle",
      "GetClientRectangle", "GetFocused", "GetUserData", "GetParent", "GetControlsCount", "UpdatePosition", "Close",
      "GetModal", "GetShowOnlyControls", "GetPicture", "GetInactiveModulationColor", "GetCloseButtonVisible",
      "GetCaptionHeight", "GetBottomBorderHeight", "GetLeftBorderWidth", "GetRightBorderWidth", "GetControlSize",
      "GetChecked", "LuaZeroize", "GetSize", "GetLeft", "GetBottom", "GetRight", "GetTop", "IsValid",
      "IsCursorVisible", "IsLoading"};
  Halvex::Layer& layer = MakeLayer();
  layer.SetName("before");
  layer.AddCollisionData(Math::Vector2D(0, 0), Math::Vector2D(10, 0), 0, 7);
  layer.AddCollisionData(Math::Vector2D(0, 0), 5.0f, 0, 8);
  HalvexTest::BoxActor box;
  std::unique_ptr<Collision2D::DynamicObject> dynamic(HalvexTest::NewBoxObject(box));
  Collision2D::CollisionLayer* collisionLayer = collision->GetLayer(layer.GetCollisionId());
  ASSERT_NE(collisionLayer, nullptr);
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  Core::SmartPtr<Halvex::Text> text = new Halvex::Text();
  Core::SmartPtr<Halvex::Sound> sound = new Halvex::Sound();
  Core::SmartPtr<Halvex::JukeBox> jukeBox = new Halvex::JukeBox();
  Core::SmartPtr<Halvex::SpriteAnimation> animation =
      new Halvex::SpriteAnimation(Core::SmartPtr<Renderer::ITexture>(), 1, 1, {0.5f});
  Core::SmartPtr<Halvex::ParticleSystem> particles = new Halvex::ParticleSystem();
  Core::SmartPtr<Halvex::PointEmitter> emitter = new Halvex::PointEmitter();
  Core::SmartPtr<Halvex::HvxPlayer> player = new Halvex::HvxPlayer();
  Core::SmartPtr<Halvex::HvxGroup> group = new Halvex::HvxGroup("team", player.Get());
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  Core::SmartPtr<Physics2D::RigidBody> body = new Physics2D::RigidBody();
  Core::SmartPtr<Physics2D::Force> force = new Physics2D::GravityForce();
  // Pictures of known sizes, no files read.
  struct FakePictures {
    FakePictures() { GUI::SetTextureLoader(&GuiTest::FakeTextureLoader); }
    ~FakePictures() { GUI::SetTextureLoader(nullptr); }
  } pictures;
  GUI::HUD hud;
  Core::SmartPtr<GUI::Form> form = new GUI::Form();
  Core::SmartPtr<GUI::Control> control = new GUI::Control();
  Core::SmartPtr<GUI::Button> button = new GUI::Button();
  Core::SmartPtr<GUI::RadioButton> radio = new GUI::RadioButton();
  for (GUI::Control* c : {static_cast<GUI::Control*>(form.Get()), control.Get(), static_cast<GUI::Control*>(button.Get()),
                          static_cast<GUI::Control*>(radio.Get())}) {
    c->SetName("before");
    c->SetPosition(Math::Vector2D(5, 6));
  }
  viewport->SetName("before");
  text->SetName("before");
  particles->SetName("before");
  struct Target {
    std::function<void()> push;
    const Lua::ScriptClass& scriptClass;
  };
  const auto object = [this](Core::Object* o) { return [this, o] { o->PushToScript(L); }; };
  const auto slots = [this](Collision2D::ScriptSlots* o) { return [this, o] { PushCollisionObject(L, o); }; };
  const Target targets[] = {
      {object(&layer), LayerClass()},
      {object(viewport.Get()), ViewportClass()},
      {object(text.Get()), TextClass()},
      {object(sound.Get()), SoundClass()},
      {object(animation.Get()), SpriteAnimationClass()},
      {object(jukeBox.Get()), JukeBoxClass()},
      {object(particles.Get()), ParticleSystemClass()},
      {object(emitter.Get()), EmitterClass(1)},
      {[this, &player] { PushEngineObject(L, player.Get()); }, HvxPlayerClass()},
      {[this, &group] { PushEngineObject(L, group.Get()); }, HvxGroupClass()},
      {[this] { PushNetworkToken(L); }, HvxNetClass()},
      {[this] { Lua::PushValueCopy(L, Math::LineSegment2D({0, 0}, {1, 1}), "LineSegment2D"); }, LineSegment2DClass()},
      {[this] { Lua::PushValueCopy(L, Math::Circle2D({0, 0}, 1), "Circle2D"); }, Circle2DClass()},
      {[this] { Lua::PushValueCopy(L, Math::Ray2D({0, 0}, {1, 0}), "Ray2D"); }, Ray2DClass()},
      {[this] { Lua::PushValueCopy(L, Math::Line2D({0, 0}, {1, 0}), "Line2D"); }, Line2DClass()},
      {slots(dynamic.get()), DynamicObjectClass()},
      {slots(collision.get()), CollisionEngineClass()},
      {slots(collisionLayer), CollisionLayerClass()},
      {slots(box.frame.lineSegments.at(0).get()), DynamicCollisionLineSegmentClass()},
      {slots(collisionLayer->GetStaticLineSegment(1)), StaticCollisionLineSegmentClass()},
      {slots(collisionLayer->GetStaticCircle(1)), StaticCollisionCircleClass()},
      {[this, &keyboard] { PushEngineObject(L, keyboard.Get()); }, KeyboardClass()},
      {[this, &mouse] { PushEngineObject(L, mouse.Get()); }, MouseClass()},
      {[this] { PushEngineObject(L, physics.Get()); }, PhysicsEngineClass()},
      {[this, &body] { PushEngineObject(L, body.Get()); }, RigidBodyClass()},
      {[this] { Lua::PushValueCopy(L, Physics2D::MassProperties(1, 1, {}), "MassProperties"); },
       MassPropertiesClass()},
      {[this, &force] { PushEngineObject(L, force.Get()); }, ForceClass()},
      {[this, &form] { PushEngineObject(L, form.Get()); }, FormClass()},
      {[this, &control] { PushEngineObject(L, control.Get()); }, ControlClass()},
      {[this, &button] { PushEngineObject(L, button.Get()); }, ButtonClass()},
      {[this, &radio] { PushEngineObject(L, radio.Get()); }, RadioButtonClass()},
      {[this] { Lua::PushValueCopy(L, GUI::NRectangle(1, 2, 3, 4), "NRectangle"); }, NRectangleClass()},
      {[this] { PushHUDToken(L); }, HUDClass()},
  };
  int called = 0;
  for (const Target& target : targets) {
    for (const auto& record : target.scriptClass.methods) {
      const std::string name = record.name;
      // Ray2D's SetDirection reads its argument even from an empty stack.
      if (takesNone.count(name) || (std::string(target.scriptClass.name) == "Ray2D" && name == "SetDirection")) {
        continue;
      }
      SCOPED_TRACE(std::string(target.scriptClass.name) + ":" + name);
      lua_settop(L, 0);
      target.push();
      ASSERT_EQ(lua_type(L, 1), LUA_TUSERDATA);
      lua_getfield(L, 1, record.name);
      ASSERT_TRUE(lua_isfunction(L, -1));
      lua_insert(L, 1);
      ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
      EXPECT_EQ(lua_gettop(L), 0);
      ++called;
    }
  }
  EXPECT_GT(called, 200);
  EXPECT_EQ(layer.GetName(), "before");
  EXPECT_EQ(viewport->GetName(), "before");
  EXPECT_EQ(text->GetName(), "before");
  EXPECT_EQ(particles->GetName(), "before");
  EXPECT_EQ(layer.GetGameObjectsCount(), 0u);
  EXPECT_EQ(collisionLayer->GetStaticLineSegment(1)->GetUserId(), 7u);
  for (GUI::Control* c : {static_cast<GUI::Control*>(form.Get()), control.Get(), static_cast<GUI::Control*>(button.Get()),
                          static_cast<GUI::Control*>(radio.Get())}) {
    EXPECT_EQ(c->GetName(), "before");
    EXPECT_EQ(c->GetPosition(), Math::Vector2D(5, 6));
    EXPECT_EQ(c->GetControlsCount(), c == form.Get() ? 1u : 0u);  // a form's close button
  }
  EXPECT_TRUE(hud.GetForms().empty());
  EXPECT_EQ(hud.GetPendingDestroyCount(), 0u);
}

TEST_F(ScriptTest, BadArgumentsGiveScriptErrorsOrNothingButNeverReachTheEngine) {
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  Core::SmartPtr<GameObject> object = new GameObject(), a = new GameObject(), b = new GameObject();
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  Core::SmartPtr<GameObject> dead = new GameObject();
  SetGlobal("sprite", sprite.Get());
  SetGlobal("object", object.Get());
  SetGlobal("level", level.Get());
  SetGlobal("a", a.Get());
  SetGlobal("b", b.Get());
  SetGlobal("dead", dead.Get());
  dead.Reset();
  struct Case {
    const char* code;
    bool raises;
  };
  const Case cases[] = {
      {"object.GetName(nil)", true},
      {"object.GetName(42)", true},
      {"object.GetName(level)", true},
      {"sprite.SetLoop(object, true)", true},  // a sprite method on a plain object
      {"dead:GetName()", true},
      {"object:SetLifeTime('many')", true},
      {"object:SetName({})", true},
      {"object:SetPosition({ X = 'a', Y = 1 })", true},
      {"object:Mount(level)", false},
      {"object:Mount(nil)", false},
      {"object:SetModulationColor(5)", false},
      {"object:SetLifeTime(0/0)", false},
      {"object:SetScale(1e308 * 10, -1e308 * 10)", false},
      {"assert(select('#', object:GetMount(1e300)) == 0)", false},
      {"assert(select('#', object:GetMount(-1)) == 0)", false},
      {"assert(select('#', object:GetMount(0/0)) == 0)", false},
      {"sprite:SetCurrentFrameIndex(-1e20, true)", false},
      {"sprite:SetCurrentAnimationIndex(1e20)", false},
      {"assert(select('#', sprite:GetFramesCount(4e9)) == 0)", false},
      {"sprite:SetAnimationSpeed(-5)", false},
      {"level:GetLayer(0/0)", false},
      {"level:AddLayer(object)", false},
      {"a:Mount(b); b:Mount(a)", true},  // a loop of mounts
      {"a:Mount(a)", false},
      {"object:ObjectFunction()", false},
      {"object:ObjectFunction({})", false},
      {"getmetatable(object).__index = nil", true},
      {"setmetatable(object, {})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_EQ(!error.empty(), c.raises) << error;
  }
  EXPECT_EQ(a->GetMountsCount(), 1u);
  EXPECT_EQ(b->GetMountsCount(), 0u);
  EXPECT_EQ(Run("assert(object:GetName() == '')"), "");
  EXPECT_NE(Run("dead:GetName()").find("live engine object"), std::string::npos);
}

}  // namespace script_test
}  // namespace
