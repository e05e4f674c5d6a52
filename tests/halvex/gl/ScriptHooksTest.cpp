// Every class that carries a script, on a real game under Xvfb with a main
// script state: one scripted object of each class in a level that runs a
// script of its own, each script recording its hooks. A script keeps its
// own values in a managed object (a clone it made and handed to its owner),
// so a saved game brings them back only when the owner writes and reads its
// script part.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Core_Time.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Line.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "pal/PAL_System.h"
#include "tests/engine/LeavesTestSupport.h"
#include "tests/halvex/ScriptRecordSupport.h"
#include "tests/halvex/gl/GlGameSupport.h"

namespace {
namespace script_hooks_test {

using Core::SmartPtr;
using Journal = std::vector<std::string>;

double fakeNow = 0.0;
double FakeClock() { return fakeNow += 1.0; }

// Who hears "OnClone" when an object is copied: nobody (the copy runs the
// chunk only), the copy's own script, or (a sound, whose copy has no
// script) the source's.
enum class OnClone { kNone, kInCopy, kInSource };

struct Row {
  const char* tag;
  // A game object, or an emitter (held by a particle system "ps_<tag>").
  std::function<Core::Object*()> make;
  OnClone onClone;
};

Core::String Resource(const char* rest) { return Halvex::Game::GetDirectory() + rest; }

Halvex::ParticleSystem* NewSystem() {
  return new Halvex::ParticleSystem(Resource("\\Resources\\ParticleSystems\\SPARK.png"), 4, 8.0f,
                                    Math::Vector2D(0, -30));
}

// Rows()[1] is the sprite, which is also what the scripts clone.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"GameObject", [] { return new Halvex::GameObject(); }, OnClone::kNone},
      {"Sprite",
       [] {
         SmartPtr<Halvex::SpriteAnimation> box =
             new Halvex::SpriteAnimation(Resource("\\Resources\\Animations\\BOX.png"), 1, 1, {0.1f});
         return new Halvex::Sprite({box});
       },
       OnClone::kInCopy},
      {"Camera", [] { return new Halvex::Camera(); }, OnClone::kInCopy},
      {"Circle", [] { return new Halvex::Circle(12.0f); }, OnClone::kNone},
      {"Line", [] { return new Halvex::Line(Math::Vector2D(-5, -5), Math::Vector2D(40, 15)); }, OnClone::kNone},
      {"Sound", [] { return new Halvex::Sound(); }, OnClone::kInSource},
      {"Text", [] { return new Halvex::Text("Play", Halvex::Text::FontPath("MenuFont")); }, OnClone::kInCopy},
      {"ParticleSystem", [] { return NewSystem(); }, OnClone::kInCopy},
      {"ParticleEmitter", [] { return new Halvex::ParticleEmitter(); }, OnClone::kInCopy},
      {"PointEmitter", [] { return new Halvex::PointEmitter(Math::Vector2D(1, 2), 10, 80); }, OnClone::kInCopy},
      {"LineEmitter", [] { return new Halvex::LineEmitter(Math::Vector2D(-5, 0), Math::Vector2D(5, 2)); },
       OnClone::kInCopy},
      {"CircleEmitter", [] { return new Halvex::CircleEmitter(Math::Vector2D(1, 2), 6); }, OnClone::kInCopy},
      {"DiskEmitter", [] { return new Halvex::DiskEmitter(Math::Vector2D(-1, 2), 7); }, OnClone::kInCopy},
      {"RectangleEmitter", [] { return new Halvex::RectangleEmitter(-3, -4, 8, 6); }, OnClone::kInCopy},
      {"FilledRectangleEmitter", [] { return new Halvex::FilledRectangleEmitter(-2, -3, 9, 5); },
       OnClone::kInCopy},
  };
  return rows;
}

// The script of one tag: its hooks record themselves; its value lives in
// the managed object "memo".
std::string HookScript(const std::string& tag) {
  return "tag = '" + tag + "'\n" + R"(
    function Constructor()
      memo = proto:Clone()
      self:AddManagedObject(memo, "memo")
      Record(tag, "Constructor")
    end
    function OnClone(source) Record(tag, "OnClone", source == original, self == original) end
    function Save() Record(tag, "Save", memo:GetPositionX()) end
    function Load() Record(tag, "Load", memo:GetPositionX()) end
    function Remember(x) memo:SetPositionX(x) end
    function Recall() return memo:GetPositionX() end
    function Twice(x) return 2 * x end
  )";
}

std::string ScriptName(const std::string& tag) { return "hooks_" + tag + ".lua"; }

// One layer holding an object of every row, the emitters in particle
// systems of their own; the level runs the "Level" script.
class Factory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 1; }
  Halvex::Level* CreateLevel(std::uint32_t) override {
    auto* level = new Halvex::Level();
    level->SetName("scripted");
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    for (const Row& row : Rows()) {
      Core::Object* made = row.make();
      const Core::String file = Core::ToCoreString(ScriptName(row.tag));
      if (auto* object = dynamic_cast<Halvex::GameObject*>(made)) {
        object->SetName(row.tag);
        object->SetScript(file);
        object->SetScriptFlags(true, false);
        object->RunScript();
        layer->AddGameObject(object);
      } else {
        auto* emitter = static_cast<Halvex::ParticleEmitter*>(made);
        emitter->SetScript(file);
        emitter->RunScript();
        Halvex::ParticleSystem* system = NewSystem();
        system->SetName(Core::ToCoreString(std::string("ps_") + row.tag));
        system->SetEmitter(emitter);
        layer->AddGameObject(system);
      }
    }
    level->SetScript(Core::ToCoreString(ScriptName("Level")));
    level->RunScript();
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
};

using TestGame = HalvexTest::SmallGame;

class ScriptHooksTest : public HalvexTest::GameFolderTest {
protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (Stopped()) return;
    std::filesystem::create_directories(root_ + "/Resources/Scripts");
    for (const Row& row : Rows()) WriteScript(row.tag);
    WriteScript("Level");
    PAL::SetMessageBoxHandler([this](std::string_view caption, std::string_view text, int,
                                     const std::vector<std::uint32_t>& buttons) -> std::uint32_t {
      errors_.push_back(std::string(caption) + ": " + std::string(text));
      return buttons.empty() ? PAL::kButtonOK : buttons.front();
    });
    Lua::SetErrorSink([this](std::string_view message) { errors_.emplace_back(message); });
    fakeNow = 1000.0;
    Core::SetClock(&FakeClock);
    L_ = Lua::OpenMainState();
    ASSERT_NE(L_, nullptr);
    HalvexTest::InstallRecord(L_, &journal_);
    factory_ = new Factory();
    game_ = new TestGame(factory_.Get());
    // What the scripts clone for their managed objects (a plain game object
    // has no Clone in its table); its picture needs the game's renderer.
    proto_ = static_cast<Halvex::Sprite*>(Rows()[1].make());
    SetGlobal("proto", proto_.Get());
    Frame();  // builds the level
    Frame();
  }
  void TearDown() override {
    Lua::CloseMainState();
    Lua::SetErrorSink(nullptr);
    PAL::SetMessageBoxHandler(nullptr);
    if (game_) game_->Shutdown();
    game_.Reset();
    factory_.Reset();
    proto_.Reset();
    Core::SetClock(nullptr);
    GameFolderTest::TearDown();
  }

  void WriteScript(const std::string& tag) {
    std::ofstream(root_ + "/Resources/Scripts/" + ScriptName(tag), std::ios::binary) << HookScript(tag);
  }
  void SetGlobal(const char* name, Core::Object* object) {
    ASSERT_GT(object->PushToScript(L_), 0);
    lua_setglobal(L_, name);
  }
  std::string Run(const std::string& text) {
    std::string error;
    if (luaL_dostring(L_, text.c_str()) != 0) error = lua_tostring(L_, -1);
    lua_settop(L_, 0);
    return error;
  }
  void Frame() {
    fakeNow += 16.0;
    game_->RunFrame();
  }
  // The scripted object of a row in the current level.
  Core::Object* Find(const std::string& tag) {
    Halvex::Level* level = game_->GetCurrentLevel();
    if (!level) return nullptr;
    if (tag == "Level") return level;
    std::vector<Halvex::GameObject*> found;
    level->GetGameObjectsByName(Core::ToCoreString(tag), found);
    if (!found.empty()) return found[0];
    level->GetGameObjectsByName(Core::ToCoreString("ps_" + tag), found);
    auto* system = found.empty() ? nullptr : dynamic_cast<Halvex::ParticleSystem*>(found[0]);
    return system ? system->GetEmitter() : nullptr;
  }
  // What the journal says of one tag, in order, without the tag.
  Journal Of(const std::string& tag) const {
    Journal lines;
    for (const std::string& line : journal_) {
      if (line.rfind(tag + " ", 0) == 0) lines.push_back(line.substr(tag.size() + 1));
    }
    return lines;
  }
  static std::vector<std::string> Tags() {
    std::vector<std::string> tags;
    for (const Row& row : Rows()) tags.push_back(row.tag);
    tags.push_back("Level");
    return tags;
  }

  lua_State* L_ = nullptr;
  Journal journal_;
  std::vector<std::string> errors_;
  SmartPtr<Halvex::Sprite> proto_;
  SmartPtr<Factory> factory_;
  SmartPtr<TestGame> game_;
};

TEST_F(ScriptHooksTest, EveryClassRunsItsHooksAndItsScriptsValuesSurviveASavedGame) {
  // Built: each script ran its constructor once.
  for (const std::string& tag : Tags()) EXPECT_EQ(Of(tag), (Journal{"Constructor"})) << tag;

  // ObjectFunction reaches each object's own script, both ways.
  journal_.clear();
  double value = 10;
  std::map<std::string, double> remembered;
  for (const std::string& tag : Tags()) {
    SCOPED_TRACE(tag);
    Core::Object* object = Find(tag);
    ASSERT_NE(object, nullptr);
    SetGlobal("object", object);
    remembered[tag] = ++value;
    EXPECT_EQ(Run("Record('" + tag + "', 'Twice', object:ObjectFunction('Twice', 1, 21))\n"
                  "object:ObjectFunction('Remember', 0, " + std::to_string(value) + ")"),
              "");
    EXPECT_EQ(Of(tag), (Journal{"Twice 42"}));
  }

  // A copy: "OnClone" with the source, heard where the class says.
  journal_.clear();
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.tag);
    Core::Object* object = Find(row.tag);
    ASSERT_NE(object, nullptr);
    SetGlobal("original", object);
    SmartPtr<Core::Object> copy = object->Clone();
    ASSERT_TRUE(copy);
    const Journal expected = row.onClone == OnClone::kNone      ? Journal{}
                             : row.onClone == OnClone::kInCopy ? Journal{"OnClone true false"}
                                                               : Journal{"OnClone true true"};
    EXPECT_EQ(Of(row.tag), expected);
    // The copy's script is its own, with its own copy of the managed value.
    if (copy->GetScript() && copy->GetScript() != object->GetScript()) {
      SetGlobal("copy", copy.Get());
      EXPECT_EQ(Run("assert(copy:ObjectFunction('Recall', 1) == " + std::to_string(remembered[row.tag]) + ")\n"
                    "copy:ObjectFunction('Remember', 0, -1)\n"
                    "assert(original:ObjectFunction('Recall', 1) == " + std::to_string(remembered[row.tag]) + ")"),
                "");
    }
  }

  // A saved game: each script's "Save" sees its value; the load starts each
  // script again ("Constructor") and its "Load" finds the value back.
  journal_.clear();
  ASSERT_TRUE(game_->Save("slot"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  for (const std::string& tag : Tags()) {
    char saved[64];
    std::snprintf(saved, sizeof(saved), "Save %g", remembered[tag]);
    EXPECT_EQ(Of(tag), (Journal{saved})) << tag;
  }
  journal_.clear();
  ASSERT_TRUE(game_->Load("slot"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  for (const std::string& tag : Tags()) {
    SCOPED_TRACE(tag);
    char loaded[64];
    std::snprintf(loaded, sizeof(loaded), "Load %g", remembered[tag]);
    EXPECT_EQ(Of(tag), (Journal{"Constructor", loaded}));
    Core::Object* object = Find(tag);
    ASSERT_NE(object, nullptr);
    SetGlobal("object", object);
    EXPECT_EQ(Run("assert(object:ObjectFunction('Recall', 1) == " + std::to_string(remembered[tag]) + ")"), "");
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

}  // namespace script_hooks_test
}  // namespace
