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
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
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
#include "renderer/Renderer_Texture.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Viewport.h"
#include "pal/PAL_Window.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_test {

using Halvex::GameObject;
using HalvexTest::ScriptFixture;

using Journal = std::vector<std::string>;

// Each hook hands its name to Record, which joins its arguments with spaces into one journal
// entry, so Update(0.5) arrives as "Update 0.5". Comparing the whole journal therefore checks
// which hooks ran, their order and their arguments at once.
const char kHooks[] = R"(
  function Constructor() Record("Constructor", self:GetName()) end
  function OnStart() Record("OnStart") end
  function OnEnd() Record("OnEnd") end
  function Update(dt) Record("Update", dt) end
  function Destroy() Record("Destroy") end
  function Load() Record("Load") end
  function Save() Record("Save") end
)";

// One fixture type for the suite, whichever file a test of it is in.
using ScriptTest = ScriptFixture;

TEST_F(ScriptTest, HooksFireOnlyWhereTheirConditionsHold) {
  WriteScript("hooks.lua", kHooks);
  // Loaded with its script enabled and started: every hook is live.
  Core::SmartPtr<GameObject> loaded = LoadScripted("hooks.lua", "crate");
  // The constructor comes before "Load". The journal is compared as a whole, so a hook firing out
  // of turn here would fail the test as surely as a missing one.
  EXPECT_EQ(journal, (Journal{"Constructor crate", "Load"}));
  journal.clear();
  loaded->OnStart();
  loaded->Update(0.5f);
  loaded->OnEnd();
  Core::MemoryFile saved;
  loaded->Save(saved);
  loaded->Destroy();
  // Destroying twice must leave a single "Destroy" in the journal: the hook runs on the first call
  // and the second adds nothing.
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

// A loaded object's saved fields win over what its script's constructor
// sets: the constructor runs, the saved fields are applied, then "Load".
// Over a camera's own field and a field of the game-object record.
TEST_F(ScriptTest, SavedFieldsWinOverTheRestartedConstructor) {
  // The constructor and the saved record disagree on purpose: the entry written by the Load hook
  // reads "Load 30" if the saved field was applied last before it, and would read "Load 90" if the
  // constructor had won.
  WriteScript("wide.lua", R"(
    function Constructor() self:SetFOV(90) end
    function Load() Record("Load", self:GetFOV()) end
  )");
  WriteScript("deep.lua", R"(
    function Constructor() self:SetZOrder(9) end
    function Load() Record("Load", self:GetZOrder()) end
  )");
  // One row per kind of field. The two function pointers let the loop set and read a field without
  // knowing the object's class; lambdas without captures convert to them.
  struct Case {
    const char* script;
    Core::SmartPtr<GameObject> object;
    void (*setSaved)(GameObject&);
    float (*read)(const GameObject&);
    float saved;
  };
  // Starting value, constructor value and saved value all differ for the camera (45, 90 and 30),
  // so neither a default nor the constructor's value can pass for the saved one.
  Case cases[] = {
      {"wide.lua", new Halvex::Camera(45.0f), [](GameObject& o) { static_cast<Halvex::Camera&>(o).SetFOV(30.0f); },
       [](const GameObject& o) { return static_cast<const Halvex::Camera&>(o).GetFOV(); }, 30.0f},
      {"deep.lua", new GameObject(), [](GameObject& o) { o.SetZOrder(2.0f); },
       [](const GameObject& o) { return o.GetZOrder(); }, 2.0f},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.script);
    GameObject& source = *c.object;
    source.SetScript(c.script);
    source.SetScriptFlags(true, false);
    source.RunScript();
    c.setSaved(source);  // after the constructor, as a game sets it later
    Core::MemoryFile out;
    out.WriteObject(&source);
    // Running the source's script and writing it may have left entries. Cleared here, the journal
    // holds just what reading the object back causes.
    journal.clear();
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    Core::SmartPtr<GameObject> loaded = in.ReadObjectAs<GameObject>();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(c.read(*loaded), c.saved);
    // The cast to int makes the expected text match Lua's way of printing a whole number: 30.0f
    // gives "30", where std::to_string on the float would give "30.000000".
    EXPECT_EQ(journal, (Journal{"Load " + std::to_string(static_cast<int>(c.saved))}));
    // This holds for the camera row alone. The engine camera keeps its own field of view, so it is
    // checked too: a load that updated just the outer object would be caught here.
    if (auto* camera = dynamic_cast<Halvex::Camera*>(loaded.Get())) {
      EXPECT_EQ(camera->GetEngineCamera()->GetFOV(), c.saved);
      camera->ReleaseResources();
    }
    source.ReleaseResources();
  }
  EXPECT_TRUE(errors.empty());
}

// With the main state closed before anything is loaded, loading and cloning must still give usable
// objects, merely without a script. After the close, the test itself makes no direct Lua call.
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
  // The same file name now holds different text. Had the second load read the file again, it would
  // record "version 2"; the repeated "version 1" shows that the first compiled chunk was used.
  WriteScript("versioned.lua", "version = 2\nfunction Constructor() Record('version', version) end\n");
  Core::SmartPtr<GameObject> second = LoadScripted("versioned.lua");
  EXPECT_EQ(journal, (Journal{"version 1", "version 1"}));
  // The second object has a script of its own, which points back to the first one's as its source,
  // carries no file name and shares the same chunk.
  EXPECT_EQ(second->GetSourceScript(), first->GetLuaScript());
  EXPECT_TRUE(second->GetLuaScript()->GetFileName().empty());
  EXPECT_EQ(second->GetLuaScript()->GetChunk(), first->GetLuaScript()->GetChunk());
}

// A name set on the main state is seen by both scripts, while one set at the top of a.lua stays
// with that script. Loading a.lua first matters: if its global leaked, b.lua would record 'a'
// instead of nil.
TEST_F(ScriptTest, GlobalsArePrivatePerScriptAndSharedOnesVisibleToAll) {
  ASSERT_EQ(Run("shared = 'everyone'"), "");
  WriteScript("a.lua", "mine = 'a'\nfunction Constructor() Record('a', mine, shared) end\n");
  WriteScript("b.lua", "function Constructor() Record('b', mine, shared) end\n");
  Core::SmartPtr<GameObject> a = LoadScripted("a.lua"), b = LoadScripted("b.lua");
  EXPECT_EQ(journal, (Journal{"a a everyone", "b nil everyone"}));
  // The main state must not see the script's global either, so the privacy holds towards the
  // shared globals as well as between two scripts.
  lua_getglobal(L, "mine");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
}

TEST_F(ScriptTest, CopyValuesByKind) {
  Core::SmartPtr<GameObject> object = new GameObject();
  Core::SmartPtr<GameObject> gone = new GameObject();
  SetGlobal("object", object.Get());
  SetGlobal("gone", gone.Get());
  // Drops the test's sole reference while the Lua global still holds a value for the object. The
  // last row expects such a value to be left out of the copy.
  gone.Reset();
  struct Case {
    const char* values;  // Lua expressions pushed on the source thread
    int first;
    int count;
    const char* expected;  // what arrives, through tostring / fields
  };
  // With first 1 and count 0, copying starts at the third value: 'name' and 2 are left out and 10,
  // true, 'x' arrive. With first 0, count takes values from the top: 2 of 1, 2, 3, 4 gives 3 and
  // 4, and 5 of two gives both. Tables cross when className is Color, Point2D or Vector2D. The
  // other tables and the function are dropped with no nil in their place, so the 5 behind them
  // arrives alone.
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
  // Both threads stay on the main stack while the loop runs, since Lua may collect a thread that
  // nothing refers to. The pop of two after the loop lets them go.
  lua_State* from = lua_newthread(L);
  lua_State* to = lua_newthread(L);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    lua_settop(from, 0);
    lua_settop(to, 0);
    // Each row becomes a small chunk that returns its expressions, and LUA_MULTRET keeps every
    // result, so the source stack holds exactly the row's values from index 1.
    const std::string chunk = std::string("return ") + c.values;
    ASSERT_EQ(luaL_loadstring(from, chunk.c_str()), 0);
    ASSERT_EQ(lua_pcall(from, 0, LUA_MULTRET, 0), 0);
    const int pushed = Lua::CopyValues(from, to, c.first, c.count);
    // The returned number must match what really lies on the target, since a caller in a C
    // function would pass it on to Lua as its result count.
    EXPECT_EQ(pushed, lua_gettop(to));
    std::string got;
    for (int i = 1; i <= lua_gettop(to); ++i) {
      if (i > 1) got += '|';
      if (lua_istable(to, i)) {
        lua_getfield(to, i, "className");
        got += lua_tostring(to, -1);
        lua_pop(to, 1);
        // The fields are tried in a fixed order and those that are not numbers are skipped, so one
        // loop prints both kinds: a colour gives " 1 0 0.5 1" and a point " 3 4". Each getfield
        // pushes a value, even nil, hence the pop on every pass.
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
        // Lua::ToObject turns the userdata back into a pointer, so the check is that the copy
        // names the very same object and not merely some object.
        got += Lua::ToObject(to, i) == object.Get() ? "object" : "other";
      } else if (lua_type(to, i) == LUA_TSTRING) {
        // The length comes from Lua, because a C string would end at the zero byte in 'a\0b'. That
        // byte is written out as \0 so that the result can be compared as plain text.
        std::size_t length = 0;
        const char* text = lua_tolstring(to, i, &length);
        for (std::size_t k = 0; k < length; ++k) got += text[k] == '\0' ? std::string("\\0") : std::string(1, text[k]);
      } else {
        // Numbers and booleans go through Lua's own tostring, which yields "10" and "true" as the
        // table of cases spells them.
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

// The arguments of ObjectFunction are the function's name, the number of results wanted and then
// the values to pass. Sum gets 1, 2, 3 and returns three values, but two were asked for, so 6 and
// 'done' come back and 'extra' is cut off.
TEST_F(ScriptTest, ObjectFunctionCallsIntoAnotherObjectsScript) {
  WriteScript("callee.lua", "function Sum(a, b, c) return a + b + c, 'done', 'extra' end\n");
  WriteScript("caller.lua",
              "function Constructor() end\n"
              "function Ask(other) Record(other:ObjectFunction('Sum', 2, 1, 2, 3)) end\n");
  Core::SmartPtr<GameObject> callee = LoadScripted("callee.lua", "callee");
  Core::SmartPtr<GameObject> caller = LoadScripted("caller.lua", "caller");
  lua_State* thread = caller->GetLuaScript()->GetThread();
  // The argument has to be on the caller's own thread before CallFunction, whose second argument
  // says how many values to take from there.
  callee->PushToScript(thread);
  caller->GetLuaScript()->CallFunction("Ask", 1);
  EXPECT_EQ(journal, (Journal{"6 done"}));
  // Its own object, a missing function, no count: no results, no error.
  journal.clear();
  // select('#', ...) counts results, which tells no result at all from a single nil. Probe is
  // defined on the main state and then found from the caller's thread through the shared globals.
  ASSERT_EQ(Run("function Probe(o) Record(select('#', o:ObjectFunction('Missing', 1)), "
                "select('#', o:ObjectFunction('Sum'))) end"),
            "");
  lua_getglobal(thread, "Probe");
  callee->PushToScript(thread);
  ASSERT_EQ(lua_pcall(thread, 1, 0, 0), 0);
  EXPECT_EQ(journal, (Journal{"0 0"}));
}

// Builds a tag as the stream holds it: a four-byte length, low byte first, then the text without a
// terminator. "tnum" becomes 4, 0, 0, 0, 't', 'n', 'u', 'm'. Just the low length byte is filled
// in, so the text must stay under 256 characters.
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

// Copies the double's bytes in the host's own order, which matches the stream on a little-endian
// machine.
void AppendDouble(std::vector<std::uint8_t>& to, double value) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);  // little-endian host
  to.insert(to.end(), bytes, bytes + 8);
}

// A record is a four-byte count followed by the values, each a tag and then its payload: one byte
// for a boolean, eight for a number, a length and the characters for a string. A colour adds its
// class name as a second tag, then four doubles.
TEST_F(ScriptTest, NetworkDataRecordsHaveTheirExactBytesAndReadBack) {
  Core::SmartPtr<GameObject> object = new GameObject();
  Core::MemoryFile file;
  object->SetNetworkFile(&file);
  ASSERT_EQ(Run("values = { true, 2.5, 'ab' }\ncolor = CreateColor()\n"
                "color.R, color.G, color.B, color.A = 1, 0.5, 0.25, 1"),
            "");
  // SaveNetworkData takes whatever is on the stack as its arguments, so the stack is emptied
  // before each call to keep leftovers out of the record.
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

  // The second record is appended behind the first, whose size is 4 + 10 + 16 + 16 = 46 bytes. The
  // comparison below starts at that offset.
  const std::size_t colorStart = file.Bytes().size();
  lua_settop(L, 0);
  lua_getglobal(L, "color");
  object->SaveNetworkData(L);
  std::vector<std::uint8_t> color = {1, 0, 0, 0};
  Append(color, Tag("ttable"));
  Append(color, Tag("Color"));
  // The order is R, G, B, A. The values are exact in binary, so comparing bytes is fair.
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
  // Clearing the stack puts the next record's value at index 1. Each load reads one record and
  // leaves the file at the start of the next.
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

// A damaged record must yield no results and leave the stack empty, even where an earlier part of
// it could be read. The well-formed record at the end shows that the reader still works after the
// refusals.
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
    // Checked apart from the return value: a reader that pushed some values before giving up could
    // return 0 and still leave them behind.
    EXPECT_EQ(lua_gettop(L), 0);
  }
  Core::MemoryFile in(good.data(), static_cast<std::uint32_t>(good.size()));
  object->SetNetworkFile(&in);
  lua_settop(L, 0);
  ASSERT_EQ(object->LoadNetworkData(L), 2);  // a function cannot cross: nil in its place
  EXPECT_EQ(lua_tonumber(L, 1), 7);
  EXPECT_TRUE(lua_isnil(L, 2));
  // The object was given the address of a local file that is destroyed before it, so the pointer
  // is taken back first.
  object->SetNetworkFile(nullptr);
}

TEST_F(ScriptTest, ScriptErrorsAreReportedAndTheEngineGoesOn) {
  // A file that does not compile: the box, and the main loop asked to end.
  WriteScript("broken.lua", "function (\n");
  Core::SmartPtr<GameObject> broken = LoadScripted("broken.lua");
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 can match at the very start alone, so this tests that the message begins
  // with the text.
  EXPECT_EQ(boxes[0].rfind("Script Error: ", 0), 0u);
  EXPECT_NE(boxes[0].find("broken.lua"), std::string::npos);
  EXPECT_FALSE(PAL::ProcessMessages());
  EXPECT_FALSE(broken->GetLuaScript()->IsReady());
  broken->Update(0.1f);  // takes no calls, no second box
  EXPECT_EQ(boxes.size(), 1u);

  // An error inside a hook is reported; the next hook still runs.
  WriteScript("faulty.lua", "n = 0\nfunction Update(dt) n = n + 1\n if n == 1 then error('first') end Record('update', n) end\n");
  // The script raises n before it fails, so the second Update finds n at 2, passes the test and
  // records "update 2". This also shows that the script's globals survive the failed call.
  Core::SmartPtr<GameObject> faulty = LoadScripted("faulty.lua");
  faulty->Update(0.1f);
  faulty->Update(0.1f);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("first"), std::string::npos);
  EXPECT_EQ(journal, (Journal{"update 2"}));

  // A hook that never ends is stopped by the instruction budget.
  errors.clear();
  // Set before the hook runs, so that the endless loop ends in an error naming the budget and
  // Update returns to the test.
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
  // A real script is put where the first name points, so that a missing file cannot explain its
  // refusal. If it ran, "outside" would appear in the journal.
  std::ofstream(folder / "outside" / "x.lua") << "Record('outside')";
  // A path through the parent folder, an absolute path, a backslash and a bare "..": each gives
  // one reported error and leaves the object without a script.
  for (const char* name : {"../outside/x.lua", "/etc/passwd", "a\\b.lua", ".."}) {
    Core::SmartPtr<GameObject> object = new GameObject();
    object->SetScript(name);
    object->RunScript();
    EXPECT_EQ(object->GetLuaScript(), nullptr) << name;
  }
  EXPECT_EQ(errors.size(), 4u);
  // The escape byte followed by "Lua" is the signature that opens a precompiled Lua chunk. This
  // file is turned away at load with a box, and loadstring below returns nil for the same opening,
  // written there as the decimal escape \27.
  WriteScript("compiled.lua", std::string("\x1bLua\x51", 5) + "garbage");
  Core::SmartPtr<GameObject> compiled = LoadScripted("compiled.lua");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Run("assert(loadstring('\\27Lua') == nil)"), "");
  EXPECT_TRUE(journal.empty());
}

// Run returns the error text, or an empty string on success, so a failed assert shows up in the
// comparison. loadstring stays available for source text, while the functions that read a chunk
// from a file are gone.
TEST_F(ScriptTest, ScriptsReachNeitherFilesNorProcesses) {
  EXPECT_EQ(Run("assert(io == nil and os == nil and require == nil and package == nil and debug == nil)"), "");
  EXPECT_EQ(Run("assert(dofile == nil and loadfile == nil and load == nil)"), "");
  EXPECT_EQ(Run("assert(loadstring('return 1')() == 1)"), "");
}

// The rows that do more than forward, from one script.
TEST_F(ScriptTest, RowsThatDoMoreThanForward) {
  // The level gets one layer and one viewport, so index 0 finds something and index 5 does not.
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
  // Positions are accepted as a table or as two numbers, while a lone number changes nothing: X
  // stays 5 after SetPosition(7). A layer is found by name, by index or by an index written as a
  // string. Direction (0, 1) must read back as 90 degrees, within a small tolerance for rounding.
  // Where select("#", ...) is 0, the call returned nothing rather than nil.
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
  // The chunk stops at its first failed assert, whose message then appears here, so later lines of
  // the script go unchecked until that one passes.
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
  // After two mounts on first, the rider must not be listed there twice, or moving to second would
  // leave an entry behind. The counts of 0 and 1 show that the move took it out completely.
  ASSERT_EQ(Run("first:Mount(rider); first:Mount(rider); second:Mount(rider)"), "");
  EXPECT_EQ(first->GetMountsCount(), 0u);
  EXPECT_EQ(second->GetMountsCount(), 1u);
  EXPECT_EQ(rider->GetMountSupport(), second.Get());
  // The Lua global does not keep the rider alive. Releasing the last reference destroys it, and it
  // has to take itself out of its support's list, which would otherwise hold a dangling pointer.
  rider.Reset();
  EXPECT_EQ(second->GetMountsCount(), 0u);
  first.Reset();
  second.Reset();
}

TEST_F(ScriptTest, CloneRunsTheSourceChunkAndOnlyScriptMadeObjectsCanBeHandedOver) {
  // The last line of the file stands outside any function, so it records whenever the chunk itself
  // runs and shows that self is already set by then.
  WriteScript("cam.lua", "function Constructor() end\nfunction OnClone(source) Record('OnClone') end\n"
                         "Record('chunk', self:GetName())\n");
  // A camera whose record says its script ran.
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  {
    Core::SmartPtr<GameObject> loaded = LoadScripted("cam.lua", "cam");
    Core::MemoryFile file;
    loaded->Save(file);
    Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
    // The qualified name bypasses virtual dispatch, so just the game-object part is read, which is
    // the part that carries the script. A camera's own Load might expect fields this record does
    // not hold.
    static_cast<GameObject*>(camera.Get())->GameObject::Load(in);
  }
  journal.clear();
  SetGlobal("camera", camera.Get());
  Core::SmartPtr<GameObject> keeper = LoadScripted("cam.lua", "keeper");
  SetGlobal("keeper", keeper.Get());
  // Loading the keeper ran the same chunk and recorded its name. Cleared again, the journal shows
  // the effects of the clone alone.
  journal.clear();
  // The copy already has the name "cam" when its chunk runs, so the name is copied before the
  // script starts. The comparison with the camera gives false, as the copy is a separate object.
  ASSERT_EQ(Run("copy = camera:Clone()\nRecord(copy:GetName(), copy == camera)"), "");
  // The camera's copy runs the chunk and then hears "OnClone", finding the
  // script's own function.
  EXPECT_EQ(journal, (Journal{"chunk cam", "OnClone", "cam false"}));
  // Only the copy, which no one owns, can be handed over: not the camera
  // itself, not an object the engine holds, and not twice.
  Core::SmartPtr<GameObject> other = new GameObject();
  SetGlobal("other", other.Get());
  // The refusals raise no Lua error: Run comes back empty, and the unchanged count is the sign
  // that nothing was added.
  EXPECT_EQ(Run("camera:AddManagedObject(camera, 'self2')\ncamera:AddManagedObject(other, 'o')"), "");
  EXPECT_EQ(camera->GetManagedObjectsCount(), 0u);
  // The first call gives the copy an owner, so the second is refused for the same reason as the
  // engine's objects. The keeper ends with one managed object and the camera with none.
  EXPECT_EQ(Run("keeper:AddManagedObject(copy, 'copy')\ncamera:AddManagedObject(copy, 'again')"), "");
  EXPECT_EQ(keeper->GetManagedObjectsCount(), 1u);
  EXPECT_EQ(camera->GetManagedObjectsCount(), 0u);
}


}  // namespace script_test
}  // namespace
