// The script tables of collision frames, animations and actors, and the
// script globals that make them, so that a script can build an actor from
// nothing: frames filled with a bounding rectangle and shapes, appended to
// animations, appended to an actor, which the game then adopts
// (Game:AddCollisionAssets) or a dynamic object takes.
//
// Ownership. What a script makes belongs to the script layer (freed with
// the main state) until the game adopts the actor it went into; the game
// then deletes the actor, its animations and their frames, as it does for
// the actors its builders make. So that the game never deletes a piece
// twice or one that it does not own, a script appends only pieces it made
// and has not appended yet, and only to a container it made that the game
// has not adopted yet. A frame's own methods work on every live frame.

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Internal_ScriptCollision.h"

namespace Halvex::ScriptTables {

namespace {
namespace collision_actor_local {

using C2::CollisionActor;
using C2::CollisionAnimation;
using C2::CollisionFrame;

// ---- What scripts made ----

struct MadePiece {
  std::unique_ptr<C2::ScriptSlots> object;
  bool placed = false;  // appended to a container
};

struct MadeStore {
  std::mutex mutex;
  std::vector<MadePiece> pieces;
};

MadeStore& Store() {
  static MadeStore* store = new MadeStore();  // outlives every state's close
  return *store;
}

MadePiece* FindMade(const C2::ScriptSlots* object) {
  auto& pieces = Store().pieces;
  auto it = std::find_if(pieces.begin(), pieces.end(), [object](const MadePiece& p) { return p.object.get() == object; });
  return it == pieces.end() ? nullptr : &*it;
}

// Moves item into container's list when both are the script's own, the
// container still unadopted and the item not placed yet.
template <class Container, class Item>
bool Place(Container& container, Item* item, std::vector<Item*>& list) {
  MadeStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  MadePiece* made = FindMade(item);
  if (!FindMade(&container) || !made || made->placed) return false;
  made->placed = true;
  list.push_back(item);
  return true;
}

// Frees what the script layer still owns; run when the main state closes
// (the __gc of a value anchored in its registry).
int ReleaseMade(lua_State* state) {
  (void)state;
  std::vector<MadePiece> pieces;
  {
    MadeStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    pieces.swap(store.pieces);
  }
  // Containers only list their pieces; each piece goes on its own.
  for (MadePiece& piece : pieces) {
    if (auto* actor = dynamic_cast<CollisionActor*>(piece.object.get())) actor->animations.clear();
    if (auto* animation = dynamic_cast<CollisionAnimation*>(piece.object.get())) animation->frames.clear();
  }
  pieces.clear();
  return 0;
}

template <class T>
int Make(lua_State* state) {
  auto piece = std::make_unique<T>();
  T* made = piece.get();
  {
    MadeStore& store = Store();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.pieces.push_back({std::move(piece), false});
  }
  return PushCollisionObject(state, made);
}

// CreateHvxRect([top, left, right, bottom]): a rectangle value; missing
// sides are 0.
int MakeRect(lua_State* state) {
  C2::HvxRect rect;
  float* sides[] = {&rect.top, &rect.left, &rect.right, &rect.bottom};
  for (int i = 0; i < 4; ++i) {
    *sides[i] = lua_isnumber(state, i + 1) ? Lua::ToF32(lua_tonumber(state, i + 1)) : 0.0f;
  }
  return PushRect(state, rect);
}

// ---- Frame ----

// A point argument: a table whose "X" and "Y" are finite numbers.
bool PointAt(lua_State* state, int i, Math::Vector2D& out) {
  return lua_istable(state, i) && Lua::ReadVector2D(state, i, out) && std::isfinite(out.x) && std::isfinite(out.y);
}

// (point, flag): a hot spot; (point, point, userId, flag): a segment;
// (point, radius, userId, flag): a circle. Anything else does nothing.
int AddCollisionData(lua_State* state, CollisionFrame& frame) {
  Math::Vector2D first;
  const int count = Top(state);
  if ((count != 2 && count != 4) || !PointAt(state, 1, first)) return 0;
  if (count == 2) {
    frame.AddHotSpot(first, FlagAt(state, 2));
    return 0;
  }
  if (!lua_isnumber(state, 3)) return 0;
  const std::uint32_t userId = Lua::ToU32(lua_tonumber(state, 3));
  const bool flipVariants = FlagAt(state, 4);
  if (lua_istable(state, 2)) {
    Math::Vector2D second;
    if (PointAt(state, 2, second)) frame.AddLineSegment(first, second, userId, flipVariants);
    return 0;
  }
  if (!lua_isnumber(state, 2)) return 0;
  const float radius = Lua::ToF32(lua_tonumber(state, 2));
  if (std::isfinite(radius)) frame.AddCircle(first, radius, userId, flipVariants);
  return 0;
}

// (rectangle [, flag]): the flag is true when left out.
int SetBoundingRectangle(lua_State* state, CollisionFrame& frame) {
  const int count = Top(state);
  C2::HvxRect rect;
  if ((count != 1 && count != 2) || !Lua::ToValue(state, 1, "HvxRect") || !RectAt(state, 1, rect)) return 0;
  frame.SetBoundingRectangle(rect, count == 1 || FlagAt(state, 2));
  return 0;
}

// ---- Animation and actor ----

int AddCollisionFrame(lua_State* state, CollisionAnimation& animation) {
  if (Top(state) < 1) return 0;
  if (auto* frame = Lua::ToSlotsAs<CollisionFrame>(state, 1)) Place(animation, frame, animation.frames);
  return 0;
}

int AddCollisionAnimation(lua_State* state, CollisionActor& actor) {
  if (Top(state) < 1) return 0;
  if (auto* animation = Lua::ToSlotsAs<CollisionAnimation>(state, 1)) Place(actor, animation, actor.animations);
  return 0;
}

}  // namespace collision_actor_local
}  // namespace

const Lua::ScriptClass& CollisionFrameClass() {
  using namespace collision_actor_local;
  static const Lua::ScriptClass scriptClass{"CollisionFrame",
                                            {
                                                {"AddCollisionData", nullptr, &TypedSlots<CollisionFrame, &AddCollisionData>},
                                                {"SetBoundingRectangle", nullptr,
                                                 &TypedSlots<CollisionFrame, &SetBoundingRectangle>},
                                            },
                                            false,
                                            true};
  return scriptClass;
}

const Lua::ScriptClass& CollisionAnimationClass() {
  using namespace collision_actor_local;
  static const Lua::ScriptClass scriptClass{
      "CollisionAnimation",
      {{"AddCollisionFrame", nullptr, &TypedSlots<CollisionAnimation, &AddCollisionFrame>}},
      false,
      true};
  return scriptClass;
}

const Lua::ScriptClass& CollisionActorClass() {
  using namespace collision_actor_local;
  static const Lua::ScriptClass scriptClass{
      "CollisionActor",
      {{"AddCollisionAnimation", nullptr, &TypedSlots<CollisionActor, &AddCollisionAnimation>}},
      false,
      true};
  return scriptClass;
}

void AddCollisionBuilders(lua_State* state) {
  using namespace collision_actor_local;
  const luaL_Reg makers[] = {{"CreateCollisionFrame", &Make<CollisionFrame>},
                             {"CreateCollisionAnimation", &Make<CollisionAnimation>},
                             {"CreateCollisionActor", &Make<CollisionActor>},
                             {"CreateHvxRect", &MakeRect}};
  for (const luaL_Reg& maker : makers) {
    lua_pushcfunction(state, maker.func);
    lua_setglobal(state, maker.name);
  }
  // The pieces go when the state does.
  lua_newuserdata(state, 1);
  lua_createtable(state, 0, 1);
  lua_pushcfunction(state, &ReleaseMade);
  lua_setfield(state, -2, "__gc");
  lua_setmetatable(state, -2);
  luaL_ref(state, LUA_REGISTRYINDEX);
}

bool AdoptScriptActor(C2::CollisionActor* actor) {
  using namespace collision_actor_local;
  MadeStore& store = Store();
  std::lock_guard<std::mutex> lock(store.mutex);
  if (!FindMade(actor)) return false;
  std::vector<const C2::ScriptSlots*> tree{actor};
  for (CollisionAnimation* animation : actor->animations) {
    tree.push_back(animation);
    for (CollisionFrame* frame : animation->frames) tree.push_back(frame);
  }
  for (MadePiece& piece : store.pieces) {
    if (std::find(tree.begin(), tree.end(), piece.object.get()) != tree.end()) (void)piece.object.release();
  }
  std::erase_if(store.pieces, [](const MadePiece& piece) { return !piece.object; });
  return true;
}

}  // namespace Halvex::ScriptTables
