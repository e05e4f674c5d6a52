// The script tables' names and order: the entries scripts know each bound
// class by, in the order they were always listed.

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
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_JointAngularMotor.h"
#include "physics2d/Physics2D_JointFixed.h"
#include "physics2d/Physics2D_JointNail.h"
#include "physics2d/Physics2D_JointSlider.h"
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
namespace script_table_names_test {

using Halvex::GameObject;
using HalvexTest::ScriptFixture;
using ScriptTest = ScriptFixture;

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

// The names a sprite's table holds after the ones it shares with kGameObjectNames. It has 43
// entries, and NamesAndOrder appends them in exactly this order, so a name added to the sprite's
// table has to be put at the matching place here and the 153 in that test raised with it.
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

// The level's whole table, written out by itself because it is not built from kGameObjectNames.
// AddManagedObject comes second here, as it does for game objects, while the game's list below has
// it last. No separate size is asserted for this list, so the comparison in NamesAndOrder is its
// only check.
const std::vector<std::string> kLevelNames = {
    "ObjectFunction", "AddManagedObject", "SetName", "GetName", "AddLayer", "GetLayersCount", "GetLayer",
    "AddViewport", "RemoveViewport", "GetViewportsCount", "GetViewport", "CreateJukeBox", "GetJukeBox",
    "SetClearBackBuffer", "GetClearBackBuffer", "SetClearColor", "GetClearColor", "GetGameObjects",
    "GetGameObjectsByName", "SetScript", "RunScript"};

// The game's whole table. The order carries meaning for the test: AddManagedObject closes the
// list, after SetOneWayCollision, and moving it up beside ObjectFunction to match the level's list
// would make the comparison fail even though the set of names stayed the same.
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

// Reduces a class table to its method names, in table order and with any duplicates kept.
// Comparing the result with an expected vector therefore catches a missing, extra, renamed,
// repeated or moved entry. It reads only the methods; properties are a separate list, which the
// engine class test walks itself.
std::vector<std::string> NamesOf(const Lua::ScriptClass& scriptClass) {
  std::vector<std::string> names;
  // Each name becomes a std::string so that the vectors compare by text. Comparing raw character
  // pointers would compare addresses instead.
  for (const auto& record : scriptClass.methods) names.emplace_back(record.name);
  return names;
}

// Checks the tables that are built on, or listed beside, the game object's names. The sprite and
// camera lists are derived from kGameObjectNames by dropping and appending names, so one change to
// the game object's table shows up in all three comparisons and in the asserted sizes.
TEST(ScriptTables, NamesAndOrder) {
  using namespace Halvex::ScriptTables;
  // The size is asserted before the list is used, because the lists below are computed from it. If
  // somebody edits kGameObjectNames by mistake, the test stops here and points at the expectation,
  // not at three long mismatches.
  ASSERT_EQ(kGameObjectNames.size(), 111u);
  EXPECT_EQ(NamesOf(GameObjectClass()), kGameObjectNames);

  // Builds the sprite's expected list in three parts: the game object's names without two of them,
  // then AddManagedObject, then the sprite's own names.
  std::vector<std::string> sprite;
  for (const auto& name : kGameObjectNames) {
    // ChangeNetworkOwner is left out for good, whereas AddManagedObject is only held back to be
    // added again further down. That leaves 109 of the 111 names, still in their original order.
    if (name != "ChangeNetworkOwner" && name != "AddManagedObject") sprite.push_back(name);
  }
  // For sprites AddManagedObject follows RunScript and does not stand second, right after
  // ObjectFunction. It lands at index 109, and SaveNetworkData, the first of the sprite's own
  // names, at index 110.
  sprite.push_back("AddManagedObject");
  sprite.insert(sprite.end(), kSpriteOwn.begin(), kSpriteOwn.end());
  // 111 names less 2, plus AddManagedObject, plus 43 of the sprite's own gives 153. The sum also
  // guards the filter: if one of the two skipped names were misspelled there, nothing would be
  // dropped for it and the total would be off.
  ASSERT_EQ(sprite.size(), 153u);
  EXPECT_EQ(NamesOf(SpriteClass()), sprite);

  // The five game object names that the camera's table does not have. They are matched by exact
  // text, so an entry that does not occur in kGameObjectNames removes nothing and shows up as a
  // wrong size below. The next test keeps its own copy of this set, and the two have to be changed
  // together.
  const std::set<std::string> lessFive = {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                                          "GetCollidedTileMapData", "GetCollidedSpriteData"};
  std::vector<std::string> camera;
  for (const auto& name : kGameObjectNames) {
    // Unlike in the sprite's list, AddManagedObject is not held back, so it keeps its second
    // place. Dropping the four collided data getters makes SetScript follow directly after
    // GetTileMapStaticEntries_UsingHotSpot.
    if (!lessFive.count(name)) camera.push_back(name);
  }
  // The camera's own eight names go after the 106 that are left, at indexes 106 to 113. They begin
  // with SaveNetworkData and LoadNetworkData, the same pair the derived lambda of the next test
  // puts before a class's own names.
  for (const char* name : {"SaveNetworkData", "LoadNetworkData", "SetFOV", "GetFOV", "UpdateFromKeyboard",
                           "MakeActiveListener", "IsActiveListener", "Clone"}) {
    camera.emplace_back(name);
  }
  // 111 less 5 plus 8 is 114. As with the other sizes, this checks the expected list built here;
  // the table itself is compared on the next line.
  ASSERT_EQ(camera.size(), 114u);
  EXPECT_EQ(NamesOf(CameraClass()), camera);

  EXPECT_EQ(NamesOf(LevelClass()), kLevelNames);
  ASSERT_EQ(kGameNames.size(), 60u);
  EXPECT_EQ(NamesOf(GameClass()), kGameNames);
  // The extra parentheses around the vector are needed: the preprocessor does not treat braces as
  // grouping, so without them each comma between the names would split the macro's arguments and
  // the line would not compile.
  EXPECT_EQ(NamesOf(BroadcastClass()), (std::vector<std::string>{"GetNetworkID", "GetHostName", "GetSessionMaxPlayers",
                                                                  "GetSessionPlayersNumber", "IsPasswordProtected"}));
}

// The tables of the engine classes, name by name.
TEST(ScriptTables, NamesAndOrderOfTheEngineClasses) {
  using namespace Halvex::ScriptTables;
  // The same five names as in the previous test. Here they are dropped for the text, the sound and
  // the particle system, which are the rows below that go through derived.
  const std::set<std::string> lessFive = {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                                          "GetCollidedTileMapData", "GetCollidedSpriteData"};
  // Builds the expected list of a class that extends the game object: 106 names are left after the
  // filter, the two network data names follow, and then come the class's own. Every such list is
  // thus 108 names plus the length of own, for example 108 + 5 = 113 for the text, 108 + 15 = 123
  // for the sound and 108 + 38 = 146 for the particle system.
  const auto derived = [&](std::vector<std::string> own) {
    std::vector<std::string> names;
    for (const auto& name : kGameObjectNames) {
      if (!lessFive.count(name)) names.push_back(name);
    }
    // These two stand between the shared names and the class's own, so callers must not repeat
    // them in own; doing so would list them twice and break both the count and the order.
    names.push_back("SaveNetworkData");
    names.push_back("LoadNetworkData");
    names.insert(names.end(), own.begin(), own.end());
    return names;
  };
  // One row of the comparison. The class table is held by reference, so a row never copies it and
  // the table has to stay alive as long as the rows do. The count is typed separately from the
  // names as a second check on the list itself, most useful where derived computes it.
  struct Expected {
    const Lua::ScriptClass& scriptClass;
    std::vector<std::string> names;
    std::size_t count;
  };
  // Names are spelled exactly as scripts have to call them, so "Alligned" and "SetCanCollid" must
  // match the tables letter for letter. Order matters as much as content: the control and the
  // button rows hold the same 45 names in different orders, and the radio button has those 45 plus
  // SetChecked and GetChecked, which makes 47. A row added here needs its names in table order and
  // its own count.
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
      {ForcesClass(), {"SetBody", "GetBody", "AddForce", "RemoveForce", "RemoveAllForces", "UpdateForces"}, 6},
      {CollisionTileMapClass(),
       {"ReadInformation", "SetPosition", "SetZCollision", "Dimension", "Width", "Height", "NumberOfRows",
        "NumberOfColumns", "SetBoundingRectangle", "GetBoundingRectangle", "GetCurrentBoundingRectangle", "GetCell",
        "GetCellUsed", "GetCollidedCellId", "GetCollidedCellsIDWithBoundingRectangle",
        "GetCollidedCellsIDWithHotSpots"},
       16},
      {TileClass(), {"CurrentId", "CurrentImage"}, 2},
      {CellClass(), {"Id", "MyImage"}, 2},
      {CollisionFrameClass(), {"AddCollisionData", "SetBoundingRectangle"}, 2},
      {CollisionAnimationClass(), {"AddCollisionFrame"}, 1},
      {CollisionActorClass(), {"AddCollisionAnimation"}, 1},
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
  // Both checks in the loop are EXPECT, not ASSERT, so one class that differs does not hide the
  // ones after it, and a single run reports every table that is out of step.
  for (const Expected& expected : tables) {
    // The rows share the same two check lines, so without the class name in the trace a failure
    // would not tell which table it belongs to.
    SCOPED_TRACE(expected.scriptClass.name);
    // Compares the list typed above with its typed count and does not touch the real table. If
    // this fails while the next check passes, the count is what is out of date; if only the next
    // one fails, the table and the list disagree.
    EXPECT_EQ(expected.names.size(), expected.count);
    EXPECT_EQ(NamesOf(expected.scriptClass), expected.names);
  }
  // Class names by emitter index, with the base emitter at index 0. The loop below is bounded by
  // kEmitterClassCount and not by this array, so a new emitter class needs its name added here at
  // the same index.
  const char* emitters[] = {"ParticleEmitter", "PointEmitter",     "LineEmitter",           "CircleEmitter",
                            "DiskEmitter",     "RectangleEmitter", "FilledRectangleEmitter"};
  for (int i = 0; i < kEmitterClassCount; ++i) {
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare the pointers.
    EXPECT_STREQ(EmitterClass(i).name, emitters[i]);
    // All the emitter classes are expected to have the same six methods in the same order,
    // whatever their shape, so one list serves every index. AddManagedObject is last here, as it
    // is for the game.
    EXPECT_EQ(NamesOf(EmitterClass(i)), (std::vector<std::string>{"ObjectFunction", "GetPositionAndDirection", "Clone",
                                                                   "SetScript", "RunScript", "AddManagedObject"}));
  }
  // Properties: the rectangle's fields, the variants of the dynamic shapes.
  std::vector<std::string> fields;
  // NamesOf reads only methods, so property names are gathered by hand, and the one vector is
  // cleared and refilled for each class. Forgetting a clear would leave the previous class's names
  // in front and fail the next comparison.
  for (const auto& property : HvxRectClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"top", "left", "right", "bottom"}));
  fields.clear();
  for (const auto& property : DynamicCollisionLineSegmentClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"lineSegmentNoFlip", "lineSegmentHVFlip", "lineSegmentHFlip",
                                              "lineSegmentVFlip"}));
  // The circle's variants come in the same order as the line segment's: none, both, horizontal,
  // vertical. Both shapes are written out in full so that a swap in either one is caught.
  fields.clear();
  for (const auto& property : DynamicCollisionCircleClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"circleNoFlip", "circleHVFlip", "circleHFlip", "circleVFlip"}));
  fields.clear();
  for (const auto& property : TileClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"isActivated"}));
  fields.clear();
  for (const auto& property : CellClass().properties) fields.emplace_back(property.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"MyTile", "isUsed", "myTileIndex"}));
  // at(0) throws on an empty property list, which the test framework reports as a failure, where
  // an index with [] would be undefined. Only the first property is looked at, so further ones on
  // these two classes would not be noticed here.
  EXPECT_STREQ(StaticCollisionCircleClass().properties.at(0).name, "circle");
  EXPECT_STREQ(StaticCollisionLineSegmentClass().properties.at(0).name, "lineSegment");
}

// A joint and a force of kinds no script class names: they are shown
// under their base's class.
struct UnnamedJoint : Physics2D::Joint {
  // Adds nothing, which agrees with the row count of zero below. The two have to stay in step if
  // this joint is ever given a constraint.
  void BuildRows(const Physics2D::StepContext&) override {}
  std::uint32_t GetKindRowCount() const override { return 0; }
};
struct UnnamedForce : Physics2D::Force {
  // Hands out a raw pointer to a new copy, so whoever calls it has to take ownership. Its type is
  // this same unnamed kind, which means a copy would also have to be shown to scripts under the
  // base's class.
  Core::Object* Clone() const override { return new UnnamedForce(*this); }
  void Evaluate(float) override {}
};

// The engine classes that do not push themselves reach scripts under the
// class name of their most derived class, each with a table whose methods
// work on it: the contact and the joint kinds answer the joint's methods,
// the force kinds the force's.
TEST_F(ScriptTest, EveryEngineObjectIsPushedUnderItsOwnClassName) {
  // Declared before everything else in the test so that it is destroyed last: locals go in reverse
  // order, and the GUI objects held by the cases, and the HUD, are all gone before the pictures
  // are.
  GuiTest::FakePictures pictures;
  // Not referred to again in the test; it is there to exist for as long as the form, the buttons
  // and the control in the cases do.
  GUI::HUD hud;
  // Kept in its own pointer because two cases use it: it is pushed by itself as "HvxPlayer" and
  // handed to the group "team" as a constructor argument.
  Core::SmartPtr<Halvex::HvxPlayer> player = new Halvex::HvxPlayer();
  // Sets a time to live from C++ that the script check reads back, which shows that the method
  // reached this very object. The parameter and the result are the base type, so from here on the
  // static type no longer tells a ConstantForce from a DragForce.
  const auto force = [](Physics2D::Force* made) {
    made->SetTimeToLive(4);
    return made;
  };
  // One object, the class name it must be pushed under, and a piece of Lua to run on it. The
  // member is a pointer to Core::Object for every case, so the expected name can only come from
  // the object's runtime type. The pointer also keeps the object alive while scripts hold it.
  struct Case {
    const char* name;
    Core::SmartPtr<Core::Object> object;
    const char* check;  // with the object as v
  };
  // The checks compare with the kind of value the method answers: IsActive and IsLimit give
  // numbers, so the test is against 1 or 0, as in Lua 1 == true is false, while AnyKey and
  // GetChecked give booleans. A check of the form "~= nil" passes for false or an empty string too
  // and only shows that the method exists and answers something. The last kinds of joint and force
  // in their groups, the two unnamed ones, must fall back to "Joint" and "Force".
  const Case cases[] = {
      {"HvxPlayer", player.Get(), "assert(type(v:GetID()) == 'number')"},
      {"HvxGroup", new Halvex::HvxGroup("team", player.Get()), "assert(v:GetName() == 'team')"},
      {"KeyboardImp", Input::Keyboard::CreateRemote().Get(), "assert(v:AnyKey() == false)"},
      {"MouseImp", Input::Mouse::CreateRemote().Get(), "assert(type(v:GetPositionX()) == 'number')"},
      {"PhysicsEngine", physics.Get(), "assert(v:GetAccuracy() >= 10)"},
      {"RigidBody", new Physics2D::RigidBody(), "assert(v:GetAngularVelocity() == 0)"},
      {"Contact", new Physics2D::Contact(), "assert(v:IsActive() == 1)"},
      {"JointHinge", new Physics2D::JointHinge(), "assert(v:IsActive() == 1)"},
      {"JointSpring", new Physics2D::JointSpring(), "assert(v:IsActive() == 1)"},
      {"JointNail", new Physics2D::JointNail(), "assert(v:IsActive() == 1)"},
      {"JointSlider", new Physics2D::JointSlider(), "assert(v:IsActive() == 1)"},
      {"JointFixed", new Physics2D::JointFixed(), "assert(v:IsActive() == 1)"},
      {"JointAngularMotor", new Physics2D::JointAngularMotor(), "v:SetActive(0) assert(v:IsLimit() == 0)"},
      {"Joint", new UnnamedJoint(), "assert(v:IsActive() == 1)"},
      {"ConstantForce", force(new Physics2D::ConstantForce()), "assert(v:GetTimeToLive() == 4)"},
      {"GravityForce", force(new Physics2D::GravityForce()), "assert(v:GetTimeToLive() == 4)"},
      {"DragForce", force(new Physics2D::DragForce()), "assert(v:GetTimeToLive() == 4)"},
      {"Force", force(new UnnamedForce()), "assert(v:GetTimeToLive() == 4)"},
      {"Form", new GUI::Form(), "assert(v:GetModal() ~= nil)"},
      {"RadioButton", new GUI::RadioButton(), "assert(v:GetChecked() == false)"},
      {"Button", new GUI::Button(), "assert(v:GetText() ~= nil)"},
      {"Control", new GUI::Control(), "assert(v:GetText() ~= nil)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The push has to report one value before the next line runs, because lua_setglobal takes
    // whatever is on top of the stack. With nothing pushed it would take a value that is not
    // there, so this is an ASSERT that ends the test.
    ASSERT_EQ(Halvex::ScriptTables::PushEngineObject(L, c.object.Get()), 1);
    // Pops the object and stores it as v, which replaces the one from the case before and leaves
    // the stack level for the next round.
    lua_setglobal(L, "v");
    // A metatable answers getmetatable with its class name.
    EXPECT_EQ(Run(std::string("assert(getmetatable(v) == '") + c.name + "')"), "");
    // Run answers an empty string on success and the Lua error text otherwise, so a failed assert
    // inside the script appears as the actual value in the test's report, next to the case name
    // from the trace.
    EXPECT_EQ(Run(c.check), "");
  }
  // Clears the global so that the last case's object is no longer reachable from scripts during
  // the rest of the test.
  Run("v = nil");
  // What the engine's "AddContact" answers is a "Contact"; what its
  // "AddJoint" answers is a "Joint", whatever the kind.
  Core::SmartPtr<Physics2D::RigidBody> body = new Physics2D::RigidBody();
  // The id is later spliced into the script text, so with an id of 1 the call reads
  // engine:AddContact(1, 0, contact).
  const std::uint32_t id = physics->AddRigidBody(body);
  // The scripts below pass 0 as the second body, so the first id has to be something else for the
  // two to differ. The test stops if it is not.
  ASSERT_NE(id, 0u);
  // Contact and joint are made in C++ and kept in local pointers, so they outlive the script calls
  // that attach them to the body.
  Core::SmartPtr<Physics2D::Contact> contact = new Physics2D::Contact();
  Core::SmartPtr<Physics2D::JointNail> nail = new Physics2D::JointNail();
  // The first pair spells out its type so that the list's element type can be deduced; the other
  // two then convert to it. The pointers are the base type again, and each object is pushed the
  // same way as in the cases above.
  for (auto [global, object] : {std::pair<const char*, Core::Object*>{"engine", physics.Get()},
                                {"contact", contact.Get()}, {"nail", nail.Get()}}) {
    // The result is not checked here, since the cases above have already shown that an engine, a
    // contact and a nail joint are each pushed as one value.
    Halvex::ScriptTables::PushEngineObject(L, object);
    lua_setglobal(L, global);
  }
  // The answer's class name and its first body are checked in one chunk, because added is a local
  // and is gone when the chunk ends. A first body that is not nil shows that the contact was
  // joined to the rigid body and not merely handed back.
  EXPECT_EQ(Run("local added = engine:AddContact(" + std::to_string(id) +
                ", 0, contact) assert(getmetatable(added) == 'Contact') assert(added:GetBody1() ~= nil)"),
            "");
  // The same kind of object gets two names depending on the way it reaches the script: pushed
  // directly, a nail joint is a "JointNail", as in the cases above, but as the answer of AddJoint
  // it is a "Joint". Scripts that compare the class name depend on this difference.
  EXPECT_EQ(Run("local added = engine:AddJoint(" + std::to_string(id) +
                ", 0, nail) assert(getmetatable(added) == 'Joint') assert(added:GetBody1() ~= nil)"),
            "");
  // The kinds' tables are their base's, under their own names.
  for (const Lua::ScriptClass& kind : Halvex::ScriptTables::PhysicsKindClasses()) {
    SCOPED_TRACE(kind.name);
    const std::string name = kind.name;
    // Picks the base by the kind's name: one that contains "Force", such as "DragForce", is
    // compared with the force's table, and everything else, including "Contact" and "JointNail",
    // with the joint's. A new kind of force must therefore have "Force" in its name to be compared
    // with the right table.
    const Lua::ScriptClass& base = name.find("Force") != std::string::npos ? Halvex::ScriptTables::ForceClass()
                                                                           : Halvex::ScriptTables::JointClass();
    // The whole list is compared, order included, so a kind can neither add a method of its own
    // nor leave one of its base's out.
    EXPECT_EQ(NamesOf(kind), NamesOf(base));
  }
  // Holds the messages that went to the fixture's error sink. Errors raised inside Run come back
  // as its result instead, so this covers reports made outside those return values during the
  // whole test.
  EXPECT_TRUE(errors.empty());
}

}  // namespace script_table_names_test
}  // namespace
