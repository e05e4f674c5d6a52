// What scripts can do wrong through the tables: every method called with
// too few arguments, and arguments of the wrong kind, give script errors or
// nothing, and never reach the engine.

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
#include "tests/collision2d/CollisionWorldSupport.h"
#include "collision2d/Collision_TileMap.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Viewport.h"
#include "pal/PAL_Window.h"
#include "tests/halvex/ScriptSupport.h"


namespace {
namespace script_arguments_test {

using Halvex::GameObject;
using HalvexTest::ScriptFixture;
using ScriptTest = ScriptFixture;

// The methods that take arguments, called with none: no results and no
// change to the object.
TEST_F(ScriptTest, EveryMethodGivenTooFewArgumentsDoesNothing) {
  // The loop below passes over these names. A method that returns something when given only its
  // object has to be listed here, or the check for an empty stack fails on it; so has one that
  // acts without further arguments, such as Destroy, which would spoil the state compared at the
  // end. Matching is by bare name, so one entry covers all four tables.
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
  // The casts give the braced list a single element type; without them the Sprite and Camera
  // pointers would stop it from being deduced. The pointers are borrowed, and the smart pointers
  // above keep the objects alive.
  for (GameObject* o : {static_cast<GameObject*>(sprite.Get()), static_cast<GameObject*>(camera.Get()), object.Get()}) {
    // The values differ from each other and from zero, so a setter that took its missing argument
    // as 0 or as an empty string would show up in the comparison after the calls.
    o->SetName("before");
    o->SetPosition(1, 2);
    o->SetScale(3, 4);
    o->SetLifeTime(5);
  }
  level->SetName("before");
  // Pairs an object with the table whose method names are tried on it. The table is held by
  // reference, so nothing is copied.
  struct Target {
    Core::Object* object;
    const Lua::ScriptClass& scriptClass;
  };
  // Object and table have to match: the names come from the table, but each is looked up on the
  // pushed object, so a wrong pair would ask the object for methods of another class.
  const Target targets[] = {{object.Get(), Halvex::ScriptTables::GameObjectClass()},
                            {sprite.Get(), Halvex::ScriptTables::SpriteClass()},
                            {camera.Get(), Halvex::ScriptTables::CameraClass()},
                            {level.Get(), Halvex::ScriptTables::LevelClass()}};
  int called = 0;
  for (const Target& target : targets) {
    for (const auto& record : target.scriptClass.methods) {
      if (takesNone.count(record.name)) continue;
      // A failure then names the call it came from, as class and method joined by a colon, which
      // the loop's shared assertions could not tell by themselves.
      SCOPED_TRACE(std::string(target.scriptClass.name) + ":" + record.name);
      // Drops whatever the previous call left, so that the object pushed next sits at index 1 and
      // the count taken after the call covers this call alone.
      lua_settop(L, 0);
      target.object->PushToScript(L);
      // The method is fetched through the object, as a script would do it, and not taken from the
      // record, so the lookup is exercised together with the method.
      lua_getfield(L, 1, record.name);
      // The stack holds the object and then the function; lua_pcall wants the function below its
      // arguments, so the function is moved to the bottom.
      lua_insert(L, 1);
      // The one argument is the object itself, which makes this the same as a script's
      // object:Method(). LUA_MULTRET keeps every result for the count below. A raised error ends
      // the test here, with the script's message as the explanation.
      ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
      // lua_pcall has removed the function and the object, so what remains is exactly the results.
      // A method that answers a single nil leaves 1 here and fails: "nothing" means no value, not
      // nil.
      EXPECT_EQ(lua_gettop(L), 0);
      ++called;
    }
  }
  // Without a lower bound the test would pass on empty tables or on a skip list that covers
  // everything. A name found in several tables counts once for each.
  EXPECT_GT(called, 150);
  for (GameObject* o : {static_cast<GameObject*>(sprite.Get()), static_cast<GameObject*>(camera.Get()), object.Get()}) {
    EXPECT_EQ(o->GetName(), "before");
    EXPECT_EQ(o->GetPositionX(), 1);
    EXPECT_EQ(o->GetScaleY(), 4);
    EXPECT_EQ(o->GetLifeTime(), 5);
    // Destroy itself is skipped above, so a request seen here would have come from some other
    // method called without its arguments.
    EXPECT_FALSE(o->IsDestroyRequested());
  }
  EXPECT_EQ(level->GetName(), "before");
}

// The same over the tables of the engine classes: every method that needs
// an argument, called with none, answers nothing and raises no error.
TEST_F(ScriptTest, EveryEngineClassMethodGivenTooFewArgumentsDoesNothing) {
  using namespace Halvex::ScriptTables;
  // One list serves all the tables below, so a name entered for one class is skipped in every
  // other class that has it too. Look through the other tables before adding a general name.
  // Repeated entries such as GetSize do no harm, since a set keeps one of each.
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
      "GetEvaluatedTorque", "UpdateForces",
      // tile maps, tiles and cells
      "Dimension", "Width", "Height", "NumberOfRows", "NumberOfColumns", "CurrentId", "CurrentImage", "Id",
      "MyImage",
      // GUI
      "GetSkin", "GetFont", "GetTextModulationColor", "GetEnabled", "GetTabStop", "GetTabIndex", "GetRectangle",
      "GetClientRectangle", "GetFocused", "GetUserData", "GetParent", "GetControlsCount", "UpdatePosition", "Close",
      "GetModal", "GetShowOnlyControls", "GetPicture", "GetInactiveModulationColor", "GetCloseButtonVisible",
      "GetCaptionHeight", "GetBottomBorderHeight", "GetLeftBorderWidth", "GetRightBorderWidth", "GetControlSize",
      "GetChecked", "LuaZeroize", "GetSize", "GetLeft", "GetBottom", "GetRight", "GetTop", "IsValid",
      "IsCursorVisible", "IsLoading"};
  Halvex::Layer& layer = MakeLayer();
  layer.SetName("before");
  // The last arguments, 7 and 8, are the user ids. The 7 is read back from static segment 1 at the
  // end, to show that no call through its table replaced it.
  layer.AddCollisionData(Math::Vector2D(0, 0), Math::Vector2D(10, 0), 0, 7);
  layer.AddCollisionData(Math::Vector2D(0, 0), 5.0f, 0, 8);
  HalvexTest::BoxActor box;
  // The test owns this object, because it is never handed to a game object. The box is declared
  // before it and so is destroyed after it.
  std::unique_ptr<Collision2D::DynamicObject> dynamic(HalvexTest::NewBoxObject(box));
  Collision2D::CollisionLayer* collisionLayer = collision->GetLayer(layer.GetCollisionId());
  // Stops the test here, since the layer is dereferenced below to fetch its static segment and
  // circle.
  ASSERT_NE(collisionLayer, nullptr);
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport();
  Core::SmartPtr<Halvex::Text> text = new Halvex::Text();
  Core::SmartPtr<Halvex::Sound> sound = new Halvex::Sound();
  Core::SmartPtr<Halvex::JukeBox> jukeBox = new Halvex::JukeBox();
  // An empty texture pointer is enough, as the calls below only go through the script table and
  // nothing is drawn.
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
  Collision2D::TileMap tileMap;
  // The map has to be read before the targets are listed, because they take the addresses of its
  // first tile and of cell (1, 1). The entry {1, 1, 0} puts tile index 0 in that cell, which is
  // checked again after the calls.
  ASSERT_TRUE(tileMap.ReadInformationText(CollisionTest::MapText(2, 2, 16, {{{"1"}, {0}, {5}}}, {{1, 1, 0}})));
  GuiTest::FakePictures pictures;
  // No form is ever added to the HUD here, so its list of forms must still be empty after the
  // methods of HUDClass have been called.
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
  // Here the target is a function and not a pointer, because these classes reach the stack in
  // different ways: as objects, collision slots, engine objects, copied values or tokens. It runs
  // again for each method, since the stack is cleared between calls.
  struct Target {
    std::function<void()> push;
    const Lua::ScriptClass& scriptClass;
  };
  // The pointer is captured by value, so the returned function stays usable after this helper has
  // returned. It does not own the object, which has to outlive the targets.
  const auto object = [this](Core::Object* o) { return [this, o] { o->PushToScript(L); }; };
  const auto slots = [this](Collision2D::ScriptSlots* o) { return [this, o] { PushCollisionObject(L, o); }; };
  // The lambdas that capture by reference rely on the locals above, so the list must stay in the
  // same scope as they do. Value types such as Circle2D get a new copy at each push; a change made
  // to one by a call is therefore not seen by the next.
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
      {[this, &body] { body->GetForces().PushToScript(L); }, ForcesClass()},
      {slots(&tileMap), CollisionTileMapClass()},
      {slots(&tileMap.tiles[0]), TileClass()},
      {slots(tileMap.GetCell(1, 1)), CellClass()},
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
      // This has to hold before the lookup: indexing a nil with lua_getfield raises an error
      // outside any protected call, which would abort the whole program and not just fail the
      // test.
      ASSERT_EQ(lua_type(L, 1), LUA_TUSERDATA);
      lua_getfield(L, 1, record.name);
      // Shows that each name tried from the table can really be reached from an object of that
      // class. Otherwise the call would fail with a less telling error about calling a nil value.
      ASSERT_TRUE(lua_isfunction(L, -1));
      lua_insert(L, 1);
      ASSERT_EQ(lua_pcall(L, 1, LUA_MULTRET, 0), 0) << lua_tostring(L, -1);
      EXPECT_EQ(lua_gettop(L), 0);
      ++called;
    }
  }
  // As in the test above, this keeps a long skip list or empty tables from passing unnoticed.
  EXPECT_GT(called, 200);
  EXPECT_EQ(layer.GetName(), "before");
  EXPECT_EQ(viewport->GetName(), "before");
  EXPECT_EQ(text->GetName(), "before");
  EXPECT_EQ(particles->GetName(), "before");
  EXPECT_EQ(layer.GetGameObjectsCount(), 0u);
  EXPECT_EQ(collisionLayer->GetStaticLineSegment(1)->GetUserId(), 7u);
  for (GUI::Control* c : {static_cast<GUI::Control*>(form.Get()), control.Get(), static_cast<GUI::Control*>(button.Get()),
                          static_cast<GUI::Control*>(radio.Get())}) {
    // The four controls were given the same name and position, so one pair of comparisons serves
    // them all.
    EXPECT_EQ(c->GetName(), "before");
    EXPECT_EQ(c->GetPosition(), Math::Vector2D(5, 6));
    EXPECT_EQ(c->GetControlsCount(), c == form.Get() ? 1u : 0u);  // a form's close button
  }
  EXPECT_EQ(tileMap.NumberOfColumns, 2);
  // The map was never moved, so its position must still equal a default vector.
  EXPECT_EQ(tileMap.position, Math::Vector2D());
  EXPECT_EQ(tileMap.GetCell(1, 1)->myTileIndex, 0);
  EXPECT_TRUE(hud.GetForms().empty());
  EXPECT_EQ(hud.GetPendingDestroyCount(), 0u);
}

// Runs small scripts one after another in the same Lua state and on the same objects, so what one
// case leaves behind is there for the next. Each case says only whether an error is raised; the
// checks after the loop look at what the cases left in the objects.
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
  // The global has to be set while the object still exists. It does not keep the object alive,
  // which is what the cases with "dead" depend on.
  SetGlobal("dead", dead.Get());
  // Gives up the test's reference, so the script is left with a name for an object that is gone.
  dead.Reset();
  struct Case {
    const char* code;
    // True if the script must stop with an error, false if the call must be passed over quietly.
    bool raises;
  };
  // A dot call passes its first argument as the object, so object.GetName(42) tests the check on
  // the object itself. The select('#') cases count returned values, so a nil would count as 1 and
  // fail. Among the numbers, 0/0 is not a number, 1e308 * 10 is infinite, 1e20 is beyond a 64-bit
  // integer, and 4e9 fits an unsigned 32-bit integer but not a signed one.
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
    // Run gives back the error text, empty on success. The text is printed on a mismatch, which
    // tells an unexpected error from a missing one.
    EXPECT_EQ(!error.empty(), c.raises) << error;
  }
  // In the case of the loop, the first mount succeeds before the second raises, so a keeps b as
  // its one mount. Mounting a on itself afterwards adds nothing, and the count stays 1.
  EXPECT_EQ(a->GetMountsCount(), 1u);
  EXPECT_EQ(b->GetMountsCount(), 0u);
  // Covers two things at once: SetName({}) left the name empty, and the attempts on the metatable
  // left the object's methods working.
  EXPECT_EQ(Run("assert(object:GetName() == '')"), "");
  // The wording matters here: other mistakes, such as calling a method on a nil global, would
  // raise an error as well, but not this one.
  EXPECT_NE(Run("dead:GetName()").find("live engine object"), std::string::npos);
}

}  // namespace script_arguments_test
}  // namespace
