// What scripts change in the records and answers of their owners, on a
// real main state: an emitter's script places its particles (and what it
// answers that cannot place one), a record whose script part does not
// follow never tells a reader to read one, a replica takes the script
// its sender's full record names even when its base runs one of its own
// (and a refused one leaves nothing the later syncs go by), and a record
// naming no running script sets the replica's script flags for the next
// sync to go by, and a sync naming the running script runs its chunk no
// more.

#include <cmath>
#include <functional>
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
// thread (what the base's chunk left there stays, but none of its hooks:
// a hook the sender's script lacks is not the base's there), and then
// reads the record's values. A name that is no plain script of the scripts folder
// (or one this side lacks) is refused with one line, and so is a record
// arriving while the replica's script is inside a call: the replica keeps
// the script, flags and file it had, and its "Update" goes on. Its thread
// does not run the sender's script, so the next sync naming a script of
// the folder starts that one, without its constructor, and only that one
// reads the sender's values; a sync naming a refused name again runs no
// hook and reports nothing more.
TEST_F(ScriptedRecordsTest, AFullRecordRunsItsScriptOnAReplicaThatRunsOneAlready) {
  WriteScript("s.lua",
              "left = 'by s'\n"
              "function Constructor() Record('s Constructor') end\n"
              "function Update(dt) Record('s Update', dt) end\n"
              "function NetworkSave() self:SaveNetworkData(7) end\n"
              "function NetworkLoad() Record('s NetworkLoad', self:LoadNetworkData()) end\n"
              "function NetworkSyncReceive() Record('s NetworkSyncReceive', self:LoadNetworkData()) end\n"
              "function Poke() ReceiveNow() end\n");
  WriteScript("t.lua",
              "function Constructor() Record('t Constructor', self:GetName(), left) end\n"
              "function Update(dt) Record('t Update', dt) end\n"
              "function NetworkSave() self:SaveNetworkData(8) end\n"
              "function NetworkLoad() Record('t NetworkLoad', self:LoadNetworkData()) end\n"
              "function NetworkSyncSend() self:SaveNetworkData(9) end\n"
              "function NetworkSyncReceive() Record('t NetworkSyncReceive', self:LoadNetworkData()) end\n");
  // No "Update", "NetworkLoad" or "NetworkSyncReceive" of its own: where it
  // replaces s.lua, none of s.lua's runs in their place.
  WriteScript("u.lua",
              "function Constructor() Record('u Constructor', self:GetName(), left) end\n"
              "function NetworkSyncSend() self:SaveNetworkData(5) end\n");
  // Its chunk fails: a clone's thread that cannot run again, whose place a
  // new script takes (what the chunk set is not there).
  WriteScript("broken.lua", "left = 'by broken'\nerror('broken')\n");
  using Lines = std::vector<std::string>;
  // A sync after the full record, from a sender running the full record's
  // script that names this script, and one frame after it.
  struct Sync {
    const char* named;
    Lines journal;     // the sync's hooks, then "Update"
    const char* file;  // the replica's script file afterwards
    bool started;
  };
  struct Case {
    const char* base;    // the receiving side's base runs it ("": none)
    const char* sender;  // the sender runs it ...
    const char* named;   // ... and then names this one in its record
    bool poked;          // the record arrives while the replica's own script runs
    Lines journal;
    const char* kept;  // the replica's script file afterwards
    bool copied;       // the record's (the sender's was not) or, when refused, the clone's
    bool started;
    Lines update;  // what "Update" does after the full record
    std::size_t errors;
    std::vector<Sync> syncs;
  };
  const Lines kTookT{"t NetworkSyncReceive 9", "t Update 0.5"};
  const Case cases[] = {
      {"", "t.lua", "t.lua", false, {"t Constructor replica nil", "t NetworkLoad 8"}, "t.lua", false, true,
       {"t Update 0.5"}, 0, {}},
      {"s.lua", "t.lua", "t.lua", false, {"t Constructor replica by s", "t NetworkLoad 8"}, "t.lua", false, true,
       {"t Update 0.5"}, 0, {}},
      {"s.lua", "s.lua", "s.lua", false, {"s Constructor", "s NetworkLoad 7"}, "s.lua", false, true,
       {"s Update 0.5"}, 0, {}},
      {"broken.lua", "t.lua", "t.lua", false, {"t Constructor replica nil", "t NetworkLoad 8"}, "t.lua", false, true,
       {"t Update 0.5"}, 0, {}},
      {"s.lua", "u.lua", "u.lua", false, {"u Constructor replica by s"}, "u.lua", false, true, {}, 0,
       {{"u.lua", {}, "u.lua", true}}},
      // Refused: a name off the folder, a script this side lacks, a busy
      // thread. The base's script goes on until a sync starts t.lua.
      {"s.lua", "t.lua", "../t.lua", false, {}, "s.lua", true, true, {"s Update 0.5"}, 1,
       {{"t.lua", kTookT, "t.lua", true}, {"../t.lua", {"t Update 0.5"}, "t.lua", true}}},
      {"s.lua", "t.lua", "missing.lua", false, {}, "s.lua", true, true, {"s Update 0.5"}, 1,
       {{"t.lua", kTookT, "t.lua", true}, {"missing.lua", {"t Update 0.5"}, "t.lua", true}}},
      // The cause passes: once t.lua runs, its syncs are its own.
      {"s.lua", "t.lua", "t.lua", true, {}, "s.lua", true, true, {"s Update 0.5"}, 1,
       {{"t.lua", kTookT, "t.lua", true}, {"t.lua", kTookT, "t.lua", true}}},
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
    EXPECT_TRUE(replica->IsScriptEnabled());
    EXPECT_EQ(replica->IsScriptStarted(), c.started);
    EXPECT_EQ(replica->IsScriptCopied(), c.copied);
    ASSERT_TRUE(Halvex::Internal::ScriptReady(replica->GetLuaScript()));
    EXPECT_EQ(lua_gettop(replica->GetLuaScript()->GetThread()), 0);
    journal.clear();
    replica->Update(0.5f);
    EXPECT_EQ(journal, c.update);

    Core::SmartPtr<Halvex::Text> syncer = new Halvex::Text();
    syncer->SetName("replica");
    syncer->SetScript(Core::ToCoreString(c.sender));
    syncer->SetScriptFlags(true, false);
    syncer->RunScript();
    for (const Sync& sync : c.syncs) {
      SCOPED_TRACE(std::string("then ") + sync.named);
      syncer->SetScript(Core::ToCoreString(sync.named));
      Core::MemoryFile sent;
      syncer->NetworkSyncSend(sent);
      Core::MemoryFile syncIn(sent.Bytes().data(), static_cast<std::uint32_t>(sent.Bytes().size()));
      journal.clear();
      replica->NetworkSyncReceive(syncIn);
      EXPECT_FALSE(syncIn.Failed());
      replica->Update(0.5f);
      EXPECT_EQ(journal, sync.journal);
      EXPECT_EQ(errors.size(), c.errors) << "one report for the refusal, none for the syncs";
      EXPECT_EQ(Core::ToStdString(replica->GetScriptFileName()), sync.file);
      EXPECT_EQ(replica->IsScriptStarted(), sync.started);
      EXPECT_EQ(lua_gettop(replica->GetLuaScript()->GetThread()), 0);
    }
  }
}

// A full record whose sender runs no script (disabled, or enabled but not
// started) gives the replica the sender's four script fields, whatever its
// base ran; a base's script the replica's clone runs stays in its thread,
// and its hooks go by the flags: disabled, "Update" stops; enabled but not
// started, it goes on. The next sync naming a running script then starts
// that one in the replica's thread without its constructor (the globals
// the base's chunk set stay, its hooks do not) and its sync hook reads the
// sender's values.
// A replica whose flag says started but whose thread runs another script
// (or none) starts the named one all the same; a sync naming no plain
// script of the folder, or arriving while the replica's script is inside a
// call, is refused with one line and runs no hook.
TEST_F(ScriptedRecordsTest, AFullRecordWithoutARunningScriptSetsTheFlagsTheNextSyncGoesBy) {
  WriteScript("s.lua",
              "left = 'by s'\n"
              "function Constructor() Record('s Constructor') end\n"
              "function Update(dt) Record('s Update', dt) end\n"
              "function NetworkSyncReceive() Record('s NetworkSyncReceive', self:LoadNetworkData()) end\n"
              "function Poke() ReceiveNow() end\n");
  WriteScript("t.lua",
              "function Constructor() Record('t Constructor') end\n"
              "function Update(dt) Record('t Update', dt, left) end\n"
              "function NetworkSyncSend() self:SaveNetworkData(9) end\n"
              "function NetworkSyncReceive() Record('t NetworkSyncReceive', self:LoadNetworkData()) end\n");
  // Neither "Update" nor "NetworkSyncReceive": s.lua's do not stand in.
  WriteScript("u.lua", "function NetworkSyncSend() self:SaveNetworkData(5) end\n");
  using Lines = std::vector<std::string>;
  struct Case {
    const char* base;    // the receiving side's base runs it ("": none)
    bool cloned;         // the full record's sender is a copy of a base running s.lua
    bool enabled;        // the full record's flags
    bool started;
    const char* file;    // and script file
    Lines loadedUpdate;  // what "Update" does after the full record
    const char* synced;  // the script the sync names (the sender runs t.lua)
    bool poked;          // the sync arrives while the replica's own script runs
    Lines syncJournal;
    const char* syncedFile;  // the replica's script file after the sync
    bool syncedStarted;
    Lines syncedUpdate;  // what "Update" does after the sync
    std::size_t errors;
  };
  const Lines kNone;
  const Lines kTookT{"t NetworkSyncReceive 9"};
  const Case cases[] = {
      {"s.lua", false, false, false, "", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 by s"}, 0},
      {"s.lua", false, false, false, "", kNone, "u.lua", false, kNone, "u.lua", true, kNone, 0},
      {"s.lua", false, true, false, "u.lua", {"s Update 0.5"}, "t.lua", false, kTookT, "t.lua", true,
       {"t Update 0.5 by s"}, 0},
      {"", false, false, false, "", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 nil"}, 0},
      {"", false, true, false, "u.lua", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 nil"}, 0},
      {"", true, true, false, "s.lua", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 nil"}, 0},
      // Started but disabled: the flag says a script runs, but the thread
      // runs s.lua or nothing, not the one the sync names: the sync starts
      // it, and s.lua never reads what t.lua wrote.
      {"s.lua", false, false, true, "u.lua", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 by s"}, 0},
      {"", false, false, true, "u.lua", kNone, "t.lua", false, kTookT, "t.lua", true, {"t Update 0.5 nil"}, 0},
      // Refused: the replica's script and file stay, only enabled follows.
      {"s.lua", false, true, false, "u.lua", {"s Update 0.5"}, "../t.lua", false, kNone, "u.lua", false,
       {"s Update 0.5"}, 1},
      {"", false, false, false, "", kNone, "../t.lua", false, kNone, "", false, kNone, 1},
      {"s.lua", false, false, false, "", kNone, "t.lua", true, kNone, "", false, {"s Update 0.5"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " <- " + (c.cloned ? "copy " : "") + (c.enabled ? "enabled " : "") +
                 (c.started ? "started " : "") + c.file + ", then " + c.synced + (c.poked ? " (poked)" : ""));
    Core::SmartPtr<Halvex::Text> scriptedBase = new Halvex::Text();
    scriptedBase->SetScript("s.lua");
    scriptedBase->SetScriptFlags(true, false);
    scriptedBase->RunScript();
    Core::SmartPtr<Halvex::Text> sender =
        c.cloned ? static_cast<Halvex::Text*>(scriptedBase->Clone()) : new Halvex::Text();
    sender->SetName("replica");
    sender->SetScript(Core::ToCoreString(c.file));
    sender->SetScriptFlags(c.enabled, c.started);
    Core::MemoryFile full;
    sender->NetworkSave(full);
    // The sync's sender has started t.lua since; its sync hook adds 9.
    Core::SmartPtr<Halvex::Text> syncer = new Halvex::Text();
    syncer->SetName("replica");
    syncer->SetScript("t.lua");
    syncer->SetScriptFlags(true, false);
    syncer->RunScript();
    syncer->SetScript(Core::ToCoreString(c.synced));
    Core::MemoryFile sync;
    syncer->NetworkSyncSend(sync);

    // The unscripted base names a script it never started.
    Core::SmartPtr<Halvex::Text> base = scriptedBase;
    if (!*c.base) {
      base = new Halvex::Text();
      base->SetScript("b.lua");
      base->SetScriptFlags(true, false);
    }
    Core::SmartPtr<Halvex::Text> replica = static_cast<Halvex::Text*>(base->Clone());
    ASSERT_EQ(replica->GetLuaScript() != nullptr, *c.base != 0);
    journal.clear();
    errors.clear();
    Core::MemoryFile fullIn(full.Bytes().data(), static_cast<std::uint32_t>(full.Bytes().size()));
    replica->NetworkLoad(fullIn);
    EXPECT_FALSE(fullIn.Failed());
    EXPECT_EQ(replica->IsScriptEnabled(), c.enabled);
    EXPECT_EQ(Core::ToStdString(replica->GetScriptFileName()), c.file);
    EXPECT_EQ(replica->IsScriptCopied(), c.cloned);
    EXPECT_EQ(replica->IsScriptStarted(), c.started);
    EXPECT_EQ(replica->GetSourceScript(), nullptr);
    EXPECT_EQ(journal, kNone) << "no chunk and no hook ran";
    replica->Update(0.5f);
    EXPECT_EQ(journal, c.loadedUpdate);

    journal.clear();
    Core::MemoryFile syncIn(sync.Bytes().data(), static_cast<std::uint32_t>(sync.Bytes().size()));
    if (c.poked) {
      lua_pushlightuserdata(L, &syncIn);
      lua_pushlightuserdata(L, replica.Get());
      lua_pushcclosure(
          L,
          [](lua_State* state) {
            auto* file = static_cast<Core::MemoryFile*>(lua_touserdata(state, lua_upvalueindex(1)));
            static_cast<Halvex::Text*>(lua_touserdata(state, lua_upvalueindex(2)))->NetworkSyncReceive(*file);
            return 0;
          },
          2);
      lua_setglobal(L, "ReceiveNow");
      ASSERT_TRUE(replica->GetLuaScript()->CallFunction("Poke", 0));
    } else {
      replica->NetworkSyncReceive(syncIn);
    }
    EXPECT_FALSE(syncIn.Failed());
    EXPECT_EQ(journal, c.syncJournal);
    EXPECT_EQ(errors.size(), c.errors) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(replica->IsScriptEnabled());
    EXPECT_EQ(Core::ToStdString(replica->GetScriptFileName()), c.syncedFile);
    EXPECT_EQ(replica->IsScriptStarted(), c.syncedStarted);
    journal.clear();
    replica->Update(0.5f);
    EXPECT_EQ(journal, c.syncedUpdate);
    if (replica->GetLuaScript()) {
      EXPECT_EQ(lua_gettop(replica->GetLuaScript()->GetThread()), 0);
    }
  }
}

// A sync naming the script an object's thread runs leaves that script as
// it is: its chunk runs once, however it was started, and never again for
// the syncs that follow (which would set its globals back each time). The
// chunk says when it runs.
TEST_F(ScriptedRecordsTest, ASyncNamingTheRunningScriptRunsItsChunkNoMore) {
  WriteScript("c.lua",
              "Record('c chunk')\n"
              "function NetworkSyncReceive() Record('c NetworkSyncReceive') end\n");
  using Object = Core::SmartPtr<Halvex::GameObject>;
  using Lines = std::vector<std::string>;
  const auto running = [] {
    Object object = new Halvex::GameObject();
    object->SetScript("c.lua");
    object->SetScriptFlags(true, false);
    object->RunScript();
    return object;
  };
  const auto clone = [](const Object& source) { return Object(static_cast<Halvex::GameObject*>(source->Clone())); };
  const Object sender = running();
  Core::MemoryFile full;
  sender->NetworkSave(full);
  Core::MemoryFile sync;
  sender->NetworkSyncSend(sync);
  const auto receive = [](const Object& object, const Core::MemoryFile& record, bool fullRecord) {
    Core::MemoryFile in(record.Bytes().data(), static_cast<std::uint32_t>(record.Bytes().size()));
    if (fullRecord) {
      object->NetworkLoad(in);
    } else {
      object->NetworkSyncReceive(in);
    }
    EXPECT_FALSE(in.Failed());
  };
  const Lines kChunk{"c chunk"};
  const std::string kHook = "c NetworkSyncReceive";
  struct Case {
    const char* way;
    // The objects the start needs first (a clone's sources), then the one
    // that starts the script last.
    std::function<std::vector<Object>()> start;
    Lines started;  // what they recorded: each ran the chunk once
  };
  const Case cases[] = {
      {"RunScript", [&] { return std::vector<Object>{running()}; }, kChunk},
      {"a clone",
       [&] {
         Object base = running();
         return std::vector<Object>{base, clone(base)};
       },
       Lines(2, "c chunk")},
      {"a clone's clone",
       [&] {
         Object base = running();
         Object first = clone(base);
         return std::vector<Object>{base, first, clone(first)};
       },
       Lines(3, "c chunk")},
      {"a saved game's load", [&] { return std::vector<Object>{LoadScripted("c.lua")}; }, kChunk},
      {"a full record",
       [&] {
         Object replica = new Halvex::GameObject();
         receive(replica, full, true);
         return std::vector<Object>{replica};
       },
       kChunk},
      {"a sync",
       [&] {
         Object replica = new Halvex::GameObject();
         receive(replica, sync, false);
         return std::vector<Object>{replica};
       },
       {"c chunk", kHook}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    journal.clear();
    const std::vector<Object> objects = c.start();
    EXPECT_EQ(journal, c.started);
    const Object& object = objects.back();
    ASSERT_TRUE(Halvex::Internal::ScriptReady(object->GetLuaScript()));
    journal.clear();
    for (int i = 0; i < 3; ++i) receive(object, sync, false);
    EXPECT_EQ(journal, Lines(3, kHook));
    EXPECT_TRUE(object->IsScriptStarted());
    EXPECT_EQ(Core::ToStdString(object->GetScriptFileName()), "c.lua");
  }
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

}  // namespace scripted_records_test
}  // namespace
