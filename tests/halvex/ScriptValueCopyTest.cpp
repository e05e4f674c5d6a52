// Values of every bound engine class handed from one script to another:
// through CopyValues (the arguments and results of "ObjectFunction") and,
// for engine objects, through a script's global (SetGlobalObject). On the
// far side each arrives under its own table, and a method of that table
// works on it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_TileMap.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "renderer/Renderer_Texture.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "math/Math_Circle2D.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/collision2d/CollisionWorldSupport.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_value_copy_test {

using Halvex::GameObject;
using Halvex::ScriptTables::PushCollisionObject;
using Halvex::ScriptTables::PushEngineObject;

// The fixture adds just RunIn; the states and engines come from ScriptFixture. Values start on the
// main state L, and what arrived is judged by Lua chunks run on the receiving script's thread, so
// a check sees what that script would see.
class ScriptValueCopyTest : public HalvexTest::ScriptFixture {
protected:
  // Runs Lua text in a script's own thread (its globals, then the shared
  // ones); the error message, or "" on success.
  static std::string RunIn(lua_State* thread, const std::string& text) {
    // The height is taken before anything is pushed, so the settop below removes an error message
    // without touching what the caller had on the thread.
    const int top = lua_gettop(thread);
    std::string error;
    // A text that does not compile skips the call, because luaL_loadbuffer then leaves a message
    // on the stack instead of a function. Either failure ends with one error value on top, which
    // is why one branch serves both.
    if (luaL_loadbuffer(thread, text.data(), text.size(), "=far") != 0 || lua_pcall(thread, 0, 0, 0) != 0) {
      // An error value that is neither a string nor a number gives a null here. The "?" keeps the
      // result non-empty, so such a failure is not taken for success by callers that compare with
      // "".
      error = lua_tostring(thread, -1) ? lua_tostring(thread, -1) : "?";
    }
    // The text was copied into error first, since Lua's pointer is only good while the value is on
    // the stack.
    lua_settop(thread, top);
    return error;
  }
};

// Each case is pushed on L, copied to the far thread as the global v, then checked for its class
// name and for one value set up below. Cases with an object repeat both checks after
// SetGlobalObject. The setup must come before the table, which takes raw pointers from it.
TEST_F(ScriptValueCopyTest, EveryEngineClassArrivesUnderItsOwnTable) {
  LuaScript* far = Lua::CreateScript();
  ASSERT_NE(far, nullptr);
  far->LoadText("", "far");
  lua_State* thread = far->GetThread();

  // The objects, one of each bound class.
  Halvex::Layer& layer = MakeLayer();
  layer.SetName("layer");
  // These owners live until the test ends. The handles pushed later need that, as the dead handle
  // at the end shows: once its object is gone, it is not copied.
  Core::SmartPtr<GameObject> object = new GameObject();
  object->SetName("object");
  Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite();
  sprite->SetName("sprite");
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera();
  camera->SetName("camera");
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  level->SetName("level");
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  viewport->SetName("viewport");
  Core::SmartPtr<Halvex::Text> text = new Halvex::Text();
  text->SetText("words");
  Core::SmartPtr<Halvex::Sound> sound = new Halvex::Sound();
  Core::SmartPtr<Halvex::JukeBox> jukeBox = new Halvex::JukeBox();
  Core::SmartPtr<Halvex::SpriteAnimation> animation =
      new Halvex::SpriteAnimation(Core::SmartPtr<Renderer::ITexture>(), 1, 1, {0.5f});
  Core::SmartPtr<Halvex::ParticleSystem> particles = new Halvex::ParticleSystem();
  particles->SetName("particles");
  Core::SmartPtr<Halvex::PointEmitter> emitter = new Halvex::PointEmitter();
  Core::SmartPtr<Halvex::HvxPlayer> player = new Halvex::HvxPlayer();
  Core::SmartPtr<Halvex::HvxGroup> group = new Halvex::HvxGroup("team", player.Get());
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  Core::SmartPtr<GameObject> ball = new GameObject();
  ASSERT_TRUE(ball->AddPhysicalProperties(Physics2D::MassProperties(3, 1, {}), 0));
  // The body is found through the ball's physics id, so this has to follow AddPhysicalProperties.
  // What is kept is a bare pointer that owns nothing. The mass of 3 is what the RigidBody and
  // Forces cases read back.
  Physics2D::RigidBody* body = physics->GetRigidBody(ball->GetPhysicsId()).Get();
  ASSERT_NE(body, nullptr);
  // Held as a Force but made as a GravityForce: the case expects the name "GravityForce", so the
  // table has to follow the object's real class and not the pointer's type.
  Core::SmartPtr<Physics2D::Force> force = new Physics2D::GravityForce();
  force->SetTimeToLive(4);
  // Declared ahead of the controls, so these two are destroyed after them.
  GuiTest::FakePictures pictures;
  GUI::HUD hud;
  Core::SmartPtr<GUI::Form> form = new GUI::Form();
  Core::SmartPtr<GUI::Control> control = new GUI::Control();
  Core::SmartPtr<GUI::Button> button = new GUI::Button();
  Core::SmartPtr<GUI::RadioButton> radio = new GUI::RadioButton();
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (GUI::Control* c : {static_cast<GUI::Control*>(form.Get()), control.Get(), static_cast<GUI::Control*>(button.Get()),
                          static_cast<GUI::Control*>(radio.Get())}) {
    c->SetName("control");
  }
  Collision2D::CollisionLayer* collisionLayer = collision->GetLayer(layer.GetCollisionId());
  ASSERT_NE(collisionLayer, nullptr);
  // The cases rely on this call coming first: afterwards the layer counts 2 circles, and
  // GetStaticCircle(1) is the one with user id 77.
  layer.AddCollisionData(Math::Vector2D(0, 0), 4.0f, 1, 77);
  HalvexTest::BoxActor box;
  std::unique_ptr<Collision2D::DynamicObject> dynamic(HalvexTest::NewBoxObject(box));
  Collision2D::TileMap map;
  // One tile with id 7 and image 0, used by cell (0, 0) of a 2 by 2 grid with cells of 32. The
  // table takes the addresses of that tile and cell, so the map must not read another grid
  // afterwards, which would replace them.
  ASSERT_TRUE(map.ReadInformationText(CollisionTest::MapText(2, 2, 32, {{{"1"}, {0}, {7}}}, {{0, 0, 0}})));

  // The name is both the trace label and the expected answer of getmetatable. A case whose object
  // is null is tested through CopyValues alone.
  struct Case {
    const char* name;
    std::function<void()> push;  // on the main state
    Core::Object* object;        // also handed over as a global, when set
    const char* check;           // run on the far side with the value as v
  };
  // Both helpers only capture the pointer; the push happens when the loop calls it. The static
  // type is already lost in the parameter, so the class name cannot come from there.
  const auto self = [this](Core::Object* o) { return [this, o] { PushEngineObject(L, o); }; };
  const auto slots = [this](Collision2D::ScriptSlots* o) { return [this, o] { PushCollisionObject(L, o); }; };
  // A new case needs a push that leaves exactly one userdata on L and a check that fails on a
  // wrong or empty object, preferably against a value set above.
  const Case cases[] = {
      {"GameObject", self(object.Get()), object.Get(), "assert(v:GetName() == 'object')"},
      {"Sprite", self(sprite.Get()), sprite.Get(), "assert(v:GetName() == 'sprite')"},
      {"Camera", self(camera.Get()), camera.Get(), "assert(v:GetName() == 'camera')"},
      {"Level", self(level.Get()), level.Get(), "assert(v:GetName() == 'level')"},
      {"Layer", self(&layer), &layer, "assert(v:GetName() == 'layer')"},
      {"Viewport", self(viewport.Get()), viewport.Get(), "assert(v:GetName() == 'viewport')"},
      {"Text", self(text.Get()), text.Get(), "assert(v:GetText() == 'words')"},
      {"Sound", self(sound.Get()), sound.Get(), "assert(v:IsPlaying() == false)"},
      {"JukeBox", self(jukeBox.Get()), jukeBox.Get(), "assert(v:IsPlaying() == false)"},
      {"SpriteAnimation", self(animation.Get()), animation.Get(), "assert(v:GetFramesCount() == 1)"},
      {"ParticleSystem", self(particles.Get()), particles.Get(), "assert(v:GetName() == 'particles')"},
      {"PointEmitter", self(emitter.Get()), emitter.Get(), "assert(getmetatable(v:Clone()) == 'PointEmitter')"},
      {"HvxPlayer", self(player.Get()), player.Get(), "assert(type(v:GetID()) == 'number')"},
      {"HvxGroup", self(group.Get()), group.Get(), "assert(v:GetName() == 'team')"},
      {"KeyboardImp", self(keyboard.Get()), keyboard.Get(), "assert(v:AnyKey() == false)"},
      {"MouseImp", self(mouse.Get()), mouse.Get(), "assert(type(v:GetPositionX()) == 'number')"},
      {"PhysicsEngine", self(physics.Get()), physics.Get(), "assert(v:GetAccuracy() >= 10)"},
      {"RigidBody", self(body), body, "assert(v:GetMassProperties():GetMass() == 3)"},
      {"GravityForce", self(force.Get()), force.Get(), "assert(v:GetTimeToLive() == 4)"},
      {"Forces", [this, body] { body->GetForces().PushToScript(L); }, nullptr,
       "assert(v:GetBody():GetMassProperties():GetMass() == 3)"},
      {"MassProperties", [this] { Lua::PushValueCopy(L, Physics2D::MassProperties(5, 1, {}), "MassProperties"); },
       nullptr, "assert(v:GetMass() == 5)"},
      {"Form", self(form.Get()), form.Get(), "assert(v:GetName() == 'control')"},
      {"Control", self(control.Get()), control.Get(), "assert(v:GetName() == 'control')"},
      {"Button", self(button.Get()), button.Get(), "assert(v:GetName() == 'control')"},
      {"RadioButton", self(radio.Get()), radio.Get(), "assert(v:GetChecked() == false)"},
      {"NRectangle", [this] { Lua::PushValueCopy(L, GUI::NRectangle(1, 2, 3, 4), "NRectangle"); }, nullptr,
       "assert(v:GetLeft() == 1 and v:GetWidth() == 3)"},
      {"HUD", [this] { Halvex::ScriptTables::PushHUDToken(L); }, nullptr, "assert(v:IsLoading() ~= nil)"},
      {"HvxNet", [this] { Halvex::ScriptTables::PushNetworkToken(L); }, nullptr,
       "assert(pcall(v.GetSessionPlayersNumber, v))"},
      {"CollisionEngine", slots(collision.get()), nullptr, "assert(v:GetMaximumInterpolationValue() >= 2)"},
      {"CollisionLayer", slots(collisionLayer), nullptr, "assert(v:GetCirclesNumber() == 2)"},
      {"StaticCollisionCircle", slots(collisionLayer->GetStaticCircle(1)), nullptr, "assert(v:GetUserId() == 77)"},
      {"DynamicObject", slots(dynamic.get()), nullptr, "assert(v:GetBoundingRectangle().top ~= nil)"},
      {"CollisionTileMap", slots(&map), nullptr, "assert(v:Dimension() == 32)"},
      {"Tile", slots(&map.tiles[0]), nullptr, "assert(v:CurrentId() == 7)"},
      {"Cell", slots(map.GetCell(0, 0)), nullptr, "assert(v.isUsed and v.myTileIndex == 0)"},
      {"Circle2D", [this] { Lua::PushValueCopy(L, Math::Circle2D({1, 2}, 6), "Circle2D"); }, nullptr,
       "assert(v:GetRadius() == 6)"},
      {"HvxRect",
       [this, &map] {
         // The rectangle comes from the map's own script method. The stack goes from map to map,
         // function; the insert makes it function, map; the call takes both and leaves the
         // rectangle alone, as the loop requires.
         PushCollisionObject(L, &map);
         lua_getfield(L, -1, "GetBoundingRectangle");
         lua_insert(L, -2);
         lua_call(L, 1, 1);
       },
       nullptr, "assert(v.top == 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty stack puts the pushed value at index 1, where the checks and
    // CopyValues expect it.
    lua_settop(L, 0);
    c.push();
    ASSERT_EQ(lua_gettop(L), 1);
    ASSERT_EQ(lua_type(L, 1), LUA_TUSERDATA);
    // Measured for each case, so the copy is shown to add exactly one value to the far thread.
    const int top = lua_gettop(thread);
    ASSERT_EQ(Lua::CopyValues(L, thread, 0, 1), 1);
    ASSERT_EQ(lua_gettop(thread), top + 1);
    // This pops the value as it stores it, bringing the thread back to its earlier height, and
    // makes it visible to the chunks as v.
    lua_setfield(thread, LUA_GLOBALSINDEX, "v");
    // The same class's table as on the main state (a metatable answers
    // getmetatable with its class name).
    EXPECT_EQ(RunIn(thread, std::string("assert(getmetatable(v) == '") + c.name + "')"), "");
    EXPECT_EQ(RunIn(thread, c.check), "");
    if (c.object) {
      // Clears the copied value first; otherwise a SetGlobalObject that did nothing would still
      // pass on the old v.
      RunIn(thread, "v = nil");
      far->SetGlobalObject("v", c.object);
      EXPECT_EQ(RunIn(thread, std::string("assert(getmetatable(v) == '") + c.name + "')"), "") << "as a global";
      EXPECT_EQ(RunIn(thread, c.check), "") << "as a global";
    }
  }
  lua_settop(L, 0);

  // A handle whose object is gone, and a value of no class, do not arrive.
  Core::SmartPtr<GameObject> dead = new GameObject();
  // The handle is pushed while the object lives, and only then is its last owner reset, so the
  // copy meets a handle that has gone dead.
  PushEngineObject(L, dead.Get());
  dead.Reset();
  // A fresh userdata has no metatable and so no class name.
  lua_newuserdata(L, 16);
  const int top = lua_gettop(thread);
  // Zero is returned for the two values, and the unchanged height shows that no nil was left in
  // their place.
  EXPECT_EQ(Lua::CopyValues(L, thread, 0, 2), 0);
  EXPECT_EQ(lua_gettop(thread), top);
  // At this point v still holds the rectangle of the last case, so finding nil proves that a null
  // object clears the global.
  far->SetGlobalObject("v", nullptr);
  EXPECT_EQ(RunIn(thread, "assert(v == nil)"), "");
  lua_settop(L, 0);
}

}  // namespace script_value_copy_test
}  // namespace
