// What scripts change in the records and answers of their owners, on a
// real main state: an emitter's script places its particles (and what it
// answers that cannot place one), a record whose script part does not
// follow never tells a reader to read one, and a replica takes the script
// its sender's full record names even when its base runs one of its own.

#include <cmath>
#include <limits>

#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Text.h"
#include "halvex/script/Internal_ScriptHooks.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace scripted_records_test {

using HalvexTest::ScriptFixture;
using Math::Vector2D;

using ScriptedRecordsTest = ScriptFixture;

TEST_F(ScriptedRecordsTest, AnEmittersScriptPlacesItsParticles) {
  struct Case {
    const char* answer;  // the body of GetPositionAndDirection(t)
    Vector2D position;
    Vector2D direction;
    bool reportsError;
  };
  const Vector2D kUntouched(-7, -7);
  const Case cases[] = {
      {"local p, v = CreatePoint(), CreateVector(); p.X, p.Y, v.X, v.Y = t, 4, 0, 1; return p, v", {0.25f, 4}, {0, 1},
       false},
      // Not a place: the outputs keep what they had.
      {"local p, v = CreatePoint(), CreateVector(); p.X = 0 / 0; return p, v", kUntouched, kUntouched, false},
      {"local p, v = CreatePoint(), CreateVector(); v.Y = 1 / 0; return p, v", kUntouched, kUntouched, false},
      {"error('no place')", kUntouched, kUntouched, true},
      // No tables: the converters' defaults.
      {"return", {0, 0}, {0, 0}, false},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    errors.clear();
    journal.clear();
    const std::string name = "emitter" + std::to_string(file++) + ".lua";
    WriteScript(name, std::string("function Constructor() Record('Constructor') end\n"
                                  "function Update(dt) Record('Update', dt) end\n"
                                  "function GetPositionAndDirection(t) ") +
                          c.answer + " end\n");
    Core::SmartPtr<Halvex::ParticleEmitter> emitter = new Halvex::ParticleEmitter();
    Vector2D position = kUntouched, direction = kUntouched;
    emitter->Emit(0.25f, position, direction);  // no script yet
    EXPECT_EQ(position, kUntouched);
    EXPECT_EQ(emitter->GetScript(), nullptr);
    emitter->SetScript(Core::ToCoreString(name));
    emitter->RunScript();
    ASSERT_NE(emitter->GetScript(), nullptr);
    emitter->Update(0.5f);
    emitter->Emit(0.25f, position, direction);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(direction, c.direction);
    EXPECT_EQ(journal, (std::vector<std::string>{"Constructor", "Update 0.5"}));
    EXPECT_EQ(errors.size(), c.reportsError ? 1u : 0u);
    // The thread is left as it was found.
    EXPECT_EQ(lua_gettop(emitter->GetLuaScript()->GetThread()), 0);
  }
}

// A record saying "started" makes its reader restart the script and read
// the managed objects' records next; one whose script is not running
// wrote none, so it must not say so, or the reader would take the next
// object's bytes for them.
TEST_F(ScriptedRecordsTest, ARecordSaysStartedOnlyWhenItsScriptPartFollows) {
  WriteScript("memo.lua", "function Constructor() memo = proto:Clone(); self:AddManagedObject(memo, 'memo') end\n");
  // A plain game object has no Clone in its table; a camera does.
  Core::SmartPtr<Halvex::Camera> proto = new Halvex::Camera();
  SetGlobal("proto", proto.Get());
  // Flags as a loaded record gives them, but the script never ran here.
  Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
  object->SetScript("memo.lua");
  object->SetScriptFlags(true, true);
  Core::SmartPtr<Halvex::PointEmitter> emitter = new Halvex::PointEmitter(Vector2D(1, 2), 3, 4);
  emitter->SetScript("memo.lua");
  emitter->SetScriptFlags(true, true);
  Core::SmartPtr<Halvex::GameObject> next = new Halvex::GameObject();
  next->SetName("next");
  next->SetPosition(5, 6);

  Core::MemoryFile out;
  out.WriteObject(object.Get());
  out.WriteObject(emitter.Get());
  out.WriteObject(next.Get());
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Halvex::GameObject> readObject = in.ReadObjectAs<Halvex::GameObject>();
  Core::SmartPtr<Halvex::PointEmitter> readEmitter = in.ReadObjectAs<Halvex::PointEmitter>();
  Core::SmartPtr<Halvex::GameObject> readNext = in.ReadObjectAs<Halvex::GameObject>();
  ASSERT_FALSE(in.Failed());
  ASSERT_TRUE(readObject && readEmitter && readNext);
  EXPECT_FALSE(readObject->IsScriptStarted());
  EXPECT_EQ(readObject->GetLuaScript(), nullptr);
  EXPECT_FALSE(readEmitter->IsScriptStarted());
  EXPECT_EQ(readEmitter->GetPosition(), Vector2D(1, 2));
  EXPECT_EQ(readNext->GetName(), "next");
  EXPECT_EQ(readNext->GetPosition(), Vector2D(5, 6));

  // Once the scripts run, the same records carry the managed objects and
  // read back whole, each owner with its managed object again.
  object->RunScript();
  emitter->RunScript();
  Core::MemoryFile scripted;
  scripted.WriteObject(object.Get());
  scripted.WriteObject(emitter.Get());
  scripted.WriteObject(next.Get());
  Core::MemoryFile again(scripted.Bytes().data(), static_cast<std::uint32_t>(scripted.Bytes().size()));
  readObject = again.ReadObjectAs<Halvex::GameObject>();
  readEmitter = again.ReadObjectAs<Halvex::PointEmitter>();
  readNext = again.ReadObjectAs<Halvex::GameObject>();
  ASSERT_FALSE(again.Failed());
  ASSERT_TRUE(readObject && readEmitter && readNext);
  EXPECT_EQ(readObject->GetManagedObjectsCount(), 1u);
  EXPECT_EQ(readEmitter->GetManagedObjectCount(), 1u);
  EXPECT_EQ(readNext->GetPosition(), Vector2D(5, 6));
  EXPECT_TRUE(errors.empty());
}

// A replica is a clone of a local base, so it runs the base's script
// already when the base has one. The sender's full record names the script
// to run all the same: it runs, constructor and all, in the replica's own
// thread (what the base's chunk left there stays), and then reads the
// record's values. A name that is no plain script of the scripts folder is
// refused with one line and the replica keeps the script it had.
TEST_F(ScriptedRecordsTest, AFullRecordRunsItsScriptOnAReplicaThatRunsOneAlready) {
  WriteScript("s.lua",
              "left = 'by s'\n"
              "function Constructor() Record('s Constructor') end\n"
              "function NetworkSave() self:SaveNetworkData(7) end\n"
              "function NetworkLoad() Record('s NetworkLoad', self:LoadNetworkData()) end\n"
              "function Poke() ReceiveNow() end\n");
  WriteScript("t.lua",
              "function Constructor() Record('t Constructor', self:GetName(), left) end\n"
              "function NetworkSave() self:SaveNetworkData(8) end\n"
              "function NetworkLoad() Record('t NetworkLoad', self:LoadNetworkData()) end\n");
  // Its chunk fails: a clone's thread that cannot run again, whose place a
  // new script takes (what the chunk set is not there).
  WriteScript("broken.lua", "left = 'by broken'\nerror('broken')\n");
  struct Case {
    const char* base;    // the receiving side's base runs it ("": none)
    const char* sender;  // the sender runs it ...
    const char* named;   // ... and then names this one in its record
    bool poked;          // the record arrives while the replica's own script runs
    std::vector<std::string> journal;
    const char* kept;  // the replica's script file afterwards
    std::size_t errors;
  };
  const Case cases[] = {
      {"", "t.lua", "t.lua", false, {"t Constructor replica nil", "t NetworkLoad 8"}, "t.lua", 0},
      {"s.lua", "t.lua", "t.lua", false, {"t Constructor replica by s", "t NetworkLoad 8"}, "t.lua", 0},
      {"s.lua", "s.lua", "s.lua", false, {"s Constructor", "s NetworkLoad 7"}, "s.lua", 0},
      {"broken.lua", "t.lua", "t.lua", false, {"t Constructor replica nil", "t NetworkLoad 8"}, "t.lua", 0},
      {"s.lua", "t.lua", "../t.lua", false, {}, "s.lua", 1},
      {"s.lua", "t.lua", "t.lua", true, {}, "s.lua", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " <- " + c.named + (c.poked ? " (poked)" : ""));
    Core::SmartPtr<Halvex::Text> sender = new Halvex::Text();
    sender->SetName("replica");
    sender->SetScript(Core::ToCoreString(c.sender));
    sender->SetScriptFlags(true, false);
    sender->RunScript();
    sender->SetScript(Core::ToCoreString(c.named));
    Core::MemoryFile out;
    sender->NetworkSave(out);

    Core::SmartPtr<Halvex::Text> base = new Halvex::Text();
    if (*c.base) {
      base->SetScript(Core::ToCoreString(c.base));
      base->SetScriptFlags(true, false);
      base->RunScript();
    }
    Core::SmartPtr<Halvex::Text> replica = static_cast<Halvex::Text*>(base->Clone());
    LuaScript* cloned = replica->GetLuaScript();
    ASSERT_EQ(cloned != nullptr, *c.base != 0);
    journal.clear();
    errors.clear();
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    if (c.poked) {
      // The replica's own script is inside a call when the record is read:
      // its thread cannot run a chunk now.
      lua_pushlightuserdata(L, &in);
      lua_pushlightuserdata(L, replica.Get());
      lua_pushcclosure(
          L,
          [](lua_State* state) {
            auto* file = static_cast<Core::MemoryFile*>(lua_touserdata(state, lua_upvalueindex(1)));
            static_cast<Halvex::Text*>(lua_touserdata(state, lua_upvalueindex(2)))->NetworkLoad(*file);
            return 0;
          },
          2);
      lua_setglobal(L, "ReceiveNow");
      ASSERT_TRUE(cloned->CallFunction("Poke", 0));
    } else {
      replica->NetworkLoad(in);
    }
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(errors.size(), c.errors) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(Core::ToStdString(replica->GetScriptFileName()), c.kept);
    ASSERT_TRUE(Halvex::Internal::ScriptReady(replica->GetLuaScript()));
    EXPECT_EQ(lua_gettop(replica->GetLuaScript()->GetThread()), 0);
  }
}

}  // namespace scripted_records_test
}  // namespace
