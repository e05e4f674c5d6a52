// What scripts hand the engine. The first byte picks one of three feeds:
//   0: the rest is a tagged network record, read by LoadNetworkData;
//   1: the rest is a list of calls of bound methods on a small fixture (a
//      game object, a sprite, a camera, a level with a layer, a collision
//      engine with its layer, a dynamic object, its shapes and statics,
//      shapes and rectangles as values, the layer's viewport, text, sound,
//      JukeBox, animation, particle system and emitter, a player, a group,
//      the network token, a keyboard, a mouse, a physics engine with a
//      body, a force and mass properties, a HUD with a form holding a
//      button, a radio button and a control, and a rectangle), each with an argument list of nils,
//      booleans, numbers (NaN, infinities and huge values among them),
//      strings, point and colour tables and the fixture's objects, dead
//      handles of an engine object and a collision object included; the
//      body's set of forces and a tile map in the layer, with a tile and a
//      cell of it, are among the receivers;
//   2: the rest is Lua text run with the fixture's objects as globals
//      (self, sprite, camera, level, layer, particles, engine, physics,
//      body, forces, tilemap);
//   3: the same calls as 1, made from a script's thread on values the
//      main state handed over through CopyValues (and the results handed
//      back the same way).
// Scripts run under a small instruction budget; a script error is fine,
// a crash or a sanitizer report is not.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include <functional>
#include <memory>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "renderer/Renderer_Texture.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_EngineSet.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sprite.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/halvex/BoxActorSupport.h"

namespace {

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  double Double() {
    std::uint8_t bytes[8] = {};
    for (std::uint8_t& b : bytes) b = Byte();
    double value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
  }
  std::string Text() {
    std::string text;
    const std::size_t length = Byte() % 24;
    for (std::size_t i = 0; i < length && More(); ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};


// The GUI's pictures without files or a window.
Core::SmartPtr<Renderer::ITexture> FakePicture(const Core::String& fileName, bool) {
  return Core::SmartPtr<Renderer::ITexture>(new HalvexTest::FakeTexture(32, 32, fileName));
}

struct Fixture {
  // The engines the objects below reach (made first, gone last).
  std::unique_ptr<Collision2D::CollisionEngine> collision = [] {
    auto engine = std::make_unique<Collision2D::CollisionEngine>();
    Halvex::Internal::Engines().collision = engine.get();
    return engine;
  }();
  HalvexTest::BoxActor box{true};
  Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  Core::SmartPtr<Halvex::Layer> layer = new Halvex::Layer(0.0f);
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  Core::SmartPtr<Halvex::Text> text = new Halvex::Text();
  Core::SmartPtr<Halvex::Sound> sound = new Halvex::Sound();
  Core::SmartPtr<Halvex::JukeBox> jukeBox = new Halvex::JukeBox();
  Core::SmartPtr<Halvex::SpriteAnimation> animation =
      new Halvex::SpriteAnimation(Core::SmartPtr<Renderer::ITexture>(), 2, 1, {0.1f, 0.2f});
  Core::SmartPtr<Halvex::ParticleSystem> particles = new Halvex::ParticleSystem();
  Core::SmartPtr<Halvex::PointEmitter> emitter = new Halvex::PointEmitter();
  Core::SmartPtr<Halvex::HvxPlayer> player = new Halvex::HvxPlayer();
  Core::SmartPtr<Halvex::HvxGroup> group = new Halvex::HvxGroup("group", player.Get());
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  Core::SmartPtr<Physics2D::PhysicsEngine> physics = new Physics2D::PhysicsEngine();
  Core::SmartPtr<Physics2D::RigidBody> rigidBody = new Physics2D::RigidBody();
  Core::SmartPtr<Physics2D::Force> force = new Physics2D::GravityForce();
  // The HUD outlives its controls.
  std::unique_ptr<GUI::HUD> hud = [] {
    Renderer::SetTextureSource(&FakePicture);
    return std::make_unique<GUI::HUD>();
  }();
  Core::SmartPtr<GUI::Form> form = new GUI::Form();
  Core::SmartPtr<GUI::Button> button = new GUI::Button();
  Core::SmartPtr<GUI::RadioButton> radio = new GUI::RadioButton();
  Core::SmartPtr<GUI::Control> control = new GUI::Control();

  struct Receiver {
    std::function<void(lua_State*)> push;
    const Lua::ScriptClass* scriptClass;
  };
  std::vector<Receiver> receivers;

  Fixture() {
    using namespace Halvex::ScriptTables;
    layer->SetName("play");
    layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
    layer->AddCollisionData(Math::Vector2D(-50, 0), Math::Vector2D(50, 0), 0, 7);
    layer->AddCollisionData(Math::Vector2D(0, 30), 5.0f, 0, 8);
    level->AddLayer(layer.Get());
    level->AddViewport(viewport.Get());
    object->SetName("object");
    auto* body = new Collision2D::DynamicObject();
    body->AddCollisionData(&box.actor, 0, 0);
    body->SetCollisionType(1);
    object->AddCollision(body, layer->GetCollisionId());
    layer->AddGameObject(object.Get());
    Collision2D::CollisionLayer* statics = collision->GetLayer(layer->GetCollisionId());
    const auto objectReceiver = [this](Core::Object* o, const Lua::ScriptClass& c) {
      receivers.push_back({[o](lua_State* L) { o->PushToScript(L); }, &c});
    };
    const auto slotsReceiver = [this](Collision2D::ScriptSlots* o, const Lua::ScriptClass& c) {
      receivers.push_back({[o](lua_State* L) { PushCollisionObject(L, o); }, &c});
    };
    objectReceiver(object.Get(), GameObjectClass());
    objectReceiver(sprite.Get(), SpriteClass());
    objectReceiver(camera.Get(), CameraClass());
    objectReceiver(level.Get(), LevelClass());
    objectReceiver(layer.Get(), LayerClass());
    objectReceiver(viewport.Get(), ViewportClass());
    objectReceiver(text.Get(), TextClass());
    objectReceiver(sound.Get(), SoundClass());
    objectReceiver(jukeBox.Get(), JukeBoxClass());
    objectReceiver(animation.Get(), SpriteAnimationClass());
    objectReceiver(particles.Get(), ParticleSystemClass());
    objectReceiver(emitter.Get(), EmitterClass(1));
    receivers.push_back({[this](lua_State* L) { PushEngineObject(L, player.Get()); }, &HvxPlayerClass()});
    receivers.push_back({[this](lua_State* L) { PushEngineObject(L, group.Get()); }, &HvxGroupClass()});
    receivers.push_back({[](lua_State* L) { PushNetworkToken(L); }, &HvxNetClass()});
    const auto engineReceiver = [this](Core::Object* o, const Lua::ScriptClass& c) {
      receivers.push_back({[o](lua_State* L) { PushEngineObject(L, o); }, &c});
    };
    engineReceiver(keyboard.Get(), KeyboardClass());
    engineReceiver(mouse.Get(), MouseClass());
    physics->AddRigidBody(rigidBody);
    engineReceiver(physics.Get(), PhysicsEngineClass());
    engineReceiver(rigidBody.Get(), RigidBodyClass());
    engineReceiver(force.Get(), ForceClass());
    form->AddControl(button);
    form->AddControl(radio);
    form->AddControl(control);
    hud->AddForm(form.Get());
    engineReceiver(form.Get(), FormClass());
    engineReceiver(button.Get(), ButtonClass());
    engineReceiver(radio.Get(), RadioButtonClass());
    engineReceiver(control.Get(), ControlClass());
    receivers.push_back({[](lua_State* L) { PushHUDToken(L); }, &HUDClass()});
    receivers.push_back(
        {[](lua_State* L) { Lua::PushValueCopy(L, GUI::NRectangle(1, 2, 30, 40), "NRectangle"); }, &NRectangleClass()});
    receivers.push_back({[](lua_State* L) {
                           Lua::PushValueCopy(L, Physics2D::MassProperties(1, 1, {}), "MassProperties");
                         },
                         &MassPropertiesClass()});
    receivers.push_back({[](lua_State* L) {
                           Lua::PushValueCopy(L, Math::LineSegment2D({0, 0}, {10, 10}), "LineSegment2D");
                         },
                         &LineSegment2DClass()});
    receivers.push_back(
        {[](lua_State* L) { Lua::PushValueCopy(L, Math::Circle2D({0, 0}, 5), "Circle2D"); }, &Circle2DClass()});
    receivers.push_back(
        {[](lua_State* L) { Lua::PushValueCopy(L, Math::Ray2D({0, 0}, {1, 0}), "Ray2D"); }, &Ray2DClass()});
    receivers.push_back(
        {[](lua_State* L) { Lua::PushValueCopy(L, Math::Line2D({0, 0}, {0, 1}), "Line2D"); }, &Line2DClass()});
    receivers.push_back({[](lua_State* L) {
                           Collision2D::HvxRect rect(1, 0, 1, 0);
                           Lua::PushValueCopy(L, rect, "HvxRect");
                         },
                         &HvxRectClass()});
    // Objects a script can make go away are looked up at each push.
    receivers.push_back({[this](lua_State* L) { PushCollisionObject(L, object->GetCollisionObject()); },
                         &DynamicObjectClass()});
    slotsReceiver(collision.get(), CollisionEngineClass());
    slotsReceiver(statics, CollisionLayerClass());
    slotsReceiver(box.frame.lineSegments.at(0).get(), DynamicCollisionLineSegmentClass());
    slotsReceiver(box.frame.circles.at(0).get(), DynamicCollisionCircleClass());
    receivers.push_back({[statics](lua_State* L) {
                           PushCollisionObject(L, statics ? statics->GetStaticLineSegment(1) : nullptr);
                         },
                         &StaticCollisionLineSegmentClass()});
    receivers.push_back(
        {[statics](lua_State* L) { PushCollisionObject(L, statics ? statics->GetStaticCircle(1) : nullptr); },
         &StaticCollisionCircleClass()});
    receivers.push_back({[this](lua_State* L) { rigidBody->GetForces().PushToScript(L); }, &ForcesClass()});
    // Two columns, two rows: an animated tile on cell (0, 0), a still one
    // on (1, 1). A script that reads another grid replaces the tiles and
    // cells, so they too are looked up at each push.
    tileMap = new Collision2D::TileMap();
    tileMap->ReadInformationText(
        "Co=2\nRo=2\nDim: 16\nNumOfTiles: 2\n\n"
        "Tile 0\nFrm: 2\nDelays:    0.5 0.25\nImages:      1 2\nIds:7 9\n\n"
        "Tile 1\nFrm: 1\nDelays:    1\nImages:      3\nIds:3\n\n"
        "UsedCells:  2\n(0,0,0)\n(1,1,1)\n");
    const Math::Vector2D mapAt(-16, -16);
    if (collision->AddObject(tileMap, layer->GetCollisionId(), &mapAt) == 0) {
      delete tileMap;
      tileMap = nullptr;
    }
    receivers.push_back({[this](lua_State* L) { PushCollisionObject(L, tileMap); }, &CollisionTileMapClass()});
    receivers.push_back({[this](lua_State* L) {
                           PushCollisionObject(L, tileMap && !tileMap->tiles.empty() ? &tileMap->tiles[0] : nullptr);
                         },
                         &TileClass()});
    receivers.push_back(
        {[this](lua_State* L) { PushCollisionObject(L, tileMap ? tileMap->GetCell(0, 0) : nullptr); }, &CellClass()});
  }
  ~Fixture() {
    control.Reset();
    radio.Reset();
    button.Reset();
    form.Reset();
    hud.reset();
    Renderer::SetTextureSource(nullptr);
    // The objects leave their engines before the engines go.
    level.Reset();
    layer.Reset();
    object.Reset();
    Halvex::Internal::Engines().collision = nullptr;
  }
  const Receiver& Pick(std::uint8_t which) { return receivers[which % receivers.size()]; }
  Collision2D::TileMap* tileMap = nullptr;  // the layer's
};

void PushArgument(lua_State* L, Reader& in, Fixture& fixture) {
  switch (in.Byte() % 9) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, in.Byte() & 1); break;
    case 2: lua_pushnumber(L, in.Double()); break;
    case 3: lua_pushnumber(L, static_cast<std::int8_t>(in.Byte())); break;
    case 4: {
      const std::string text = in.Text();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    case 5: Lua::PushPoint2D(L, in.Double(), in.Double()); break;
    case 6: Lua::PushColor(L, in.Double(), in.Double(), in.Double(), in.Double()); break;
    case 7: fixture.Pick(in.Byte()).push(L); break;
    default:
      lua_getfield(L, LUA_REGISTRYINDEX, "fuzz.dead");
      lua_rawgeti(L, -1, 1 + (in.Byte() & 1));
      lua_remove(L, -2);
      break;
  }
}

// With a far thread, every call is made there on what CopyValues carried
// over from L, and its results come back to L the same way.
void CallMethods(lua_State* L, Reader& in, Fixture& fixture, lua_State* far = nullptr) {
  for (int calls = 0; calls < 64 && in.More(); ++calls) {
    lua_settop(L, 0);
    const Fixture::Receiver& target = fixture.Pick(in.Byte());
    const Lua::ScriptClass& scriptClass = *target.scriptClass;
    const auto& methods = scriptClass.methods;
    if (methods.empty()) continue;
    const auto& record = methods[in.Byte() % methods.size()];
    luaL_getmetatable(L, scriptClass.name);
    lua_getfield(L, -1, "__index");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, record.name);
    } else {
      lua_pushnil(L);
    }
    lua_replace(L, 1);
    lua_settop(L, 1);
    // The receiver: mostly the object of that class, sometimes another.
    if (in.Byte() % 8 == 0) {
      fixture.Pick(in.Byte()).push(L);
    } else {
      target.push(L);
    }
    const int count = in.Byte() % 7;
    for (int i = 0; i < count; ++i) PushArgument(L, in, fixture);
    if (!far) {
      lua_pcall(L, count + 1, LUA_MULTRET, 0);
      continue;
    }
    // The method itself stays on L: functions are not carried over.
    lua_settop(far, 0);
    lua_pushvalue(L, 1);
    lua_xmove(L, far, 1);
    const int carried = Lua::CopyValues(L, far, 0, count + 1);
    if (lua_pcall(far, carried, LUA_MULTRET, 0) == 0) {
      lua_settop(L, 0);
      Lua::CopyValues(far, L, 0, lua_gettop(far));
    }
    lua_settop(far, 0);
  }
  lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  static const bool quiet = [] {
    PAL::SetMessageBoxHandler([](std::string_view, std::string_view, int, const std::vector<std::uint32_t>&) {
      return static_cast<std::uint32_t>(PAL::kButtonOK);
    });
    Lua::SetErrorSink([](std::string_view) {});
    Lua::SetInstructionBudget(200'000);
    Halvex::Game::SetDirectoryForTesting("/nonexistent-halvex-fuzz");
    // A script that fails to load asks the main loop to end: the event
    // queue that takes the request is made once, here, and drained after
    // every input.
    PAL::PostQuit();
    PAL::ProcessMessages();
    return true;
  }();
  (void)quiet;
  if (size < 1 || size > (1u << 16)) return 0;
  lua_State* L = Lua::OpenMainState();
  if (!L) return 0;
  {
    Fixture fixture;
    // Two dead handles: an engine object's and a collision object's.
    lua_newtable(L);
    {
      Core::SmartPtr<Halvex::GameObject> gone = new Halvex::GameObject();
      gone->PushToScript(L);
      lua_rawseti(L, -2, 1);
      auto goneBody = std::make_unique<Collision2D::DynamicObject>();
      Halvex::ScriptTables::PushCollisionObject(L, goneBody.get());
      lua_rawseti(L, -2, 2);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, "fuzz.dead");
    Reader in(data + 1, size - 1);
    switch (data[0] % 4) {
      case 0: {
        Core::MemoryFile file(data + 1, static_cast<std::uint32_t>(size - 1));
        fixture.object->SetNetworkFile(&file);
        for (int records = 0; records < 8 && !file.Failed() && file.Remaining() > 0; ++records) {
          lua_settop(L, 0);
          fixture.object->LoadNetworkData(L);
        }
        fixture.object->SetNetworkFile(nullptr);
        break;
      }
      case 1:
        CallMethods(L, in, fixture);
        break;
      case 3: {
        LuaScript* script = Lua::CreateScript();
        if (!script) break;
        script->LoadText("", "=far");
        CallMethods(L, in, fixture, script->GetThread());
        break;
      }
      default: {
        LuaScript* script = Lua::CreateScript();
        if (!script) break;
        script->SetGlobalObject("self", fixture.object.Get());
        script->SetGlobalObject("sprite", fixture.sprite.Get());
        script->SetGlobalObject("camera", fixture.camera.Get());
        script->SetGlobalObject("level", fixture.level.Get());
        script->SetGlobalObject("layer", fixture.layer.Get());
        script->SetGlobalObject("particles", fixture.particles.Get());
        lua_State* thread = script->GetThread();
        Halvex::ScriptTables::PushCollisionObject(thread, fixture.collision.get());
        lua_setglobal(thread, "engine");
        Halvex::ScriptTables::PushEngineObject(thread, fixture.physics.Get());
        lua_setglobal(thread, "physics");
        script->SetGlobalObject("body", fixture.rigidBody.Get());
        fixture.rigidBody->GetForces().PushToScript(thread);
        lua_setglobal(thread, "forces");
        Halvex::ScriptTables::PushCollisionObject(thread, fixture.tileMap);
        lua_setglobal(thread, "tilemap");
        script->LoadText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "=fuzz");
        lua_pushnumber(script->GetThread(), 0.5);
        script->CallFunction("Update", 1);
        break;
      }
    }
    lua_settop(L, 0);
  }
  Lua::CloseMainState();
  PAL::ProcessMessages();
  return 0;
}
