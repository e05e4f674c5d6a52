// What scripts change in the records and answers of their owners, on a
// real main state: an emitter's script places its particles (and what it
// answers that cannot place one), and a record whose script part does not
// follow never tells a reader to read one.

#include <cmath>
#include <limits>

#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_Camera.h"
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

}  // namespace scripted_records_test
}  // namespace
