// The script tables of the network: the network object (a token whose
// calls go to the game's current one), its players and groups, and the
// advertisement of a session.

#include <type_traits>

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace hvx_net_local {

// ---- Broadcast record ----

template <class R, R (HvxBroadcast::*Get)() const>
int BroadcastGet(lua_State* state, HvxBroadcast& b) {
  // Result is chosen by the bare value type, so a getter returning const Core::String& uses the
  // same conversion as one returning Core::String.
  return Lua::Result<std::remove_cv_t<std::remove_reference_t<R>>>::Push(state, (b.*Get)());
}

// ---- Players and groups ----

#define PL(f) &Typed<HvxPlayer, &f>
#define GR(f) &Typed<HvxGroup, &f>

int GroupGetOwner(lua_State* state, HvxGroup& g) { return PushEngineObject(state, g.GetOwner()); }
// A missing argument or one that is not a player gives the script no result at all, while a
// refusal by the group itself comes back as false.
int GroupAddPlayer(lua_State* state, HvxGroup& g) {
  if (Top(state) < 1) return 0;
  auto* player = Lua::ToObjectAs<HvxPlayer>(state, 1);
  if (!player) return 0;
  return PushBool(state, g.AddPlayer(player));
}
// Accepts a player's number or name. The number test has to come first, because lua_isstring is
// also true for numbers: without it, 7 would be looked up as the name "7". The string "7" has type
// string and does go to the name overload.
int GroupRemovePlayer(lua_State* state, HvxGroup& g) {
  if (Top(state) < 1) return 0;
  if (lua_type(state, 1) == LUA_TNUMBER) return PushBool(state, g.RemovePlayer(Lua::ToU32(lua_tonumber(state, 1))));
  if (!lua_isstring(state, 1)) return 0;
  return PushBool(state, g.RemovePlayer(Lua::ToCoreString(state, 1)));
}
// Supplies one lookup by number and one by name, so that the argument handling is shared with the
// network object's queries.
int GroupQueryPlayer(lua_State* state, HvxGroup& g) {
  return PushByIdOrName(
      state, [&g](std::uint32_t id) { return g.QueryPlayer(id); },
      [&g](const Core::String& name) { return g.QueryPlayer(name); });
}

// ---- Network object ----
// The game's network object is not an engine object of its own: scripts
// hold a token for it and every call goes to the game's current one.

struct NetworkToken {};

using NetFunction = int (*)(lua_State*, HvxNet&);
// Adapts a function that wants an HvxNet to the plain (state, self) form the method table stores.
// The network is fetched anew on each call, so a token a script has kept follows the game to a new
// network object. With no network the call returns no results, and F can rely on a valid
// reference.
template <NetFunction F>
int NetCall(lua_State* state, void* self) {
  (void)self;
  HvxNet* network = Network();
  if (!network) return 0;
  return F(state, *network);
}

// Both arguments are checked before the network is touched, so a wrong object or name leaves it
// unchanged and returns nothing.
int NetAddBaseNetObject(lua_State* state, HvxNet& n) {
  if (Top(state) < 2) return 0;
  auto* object = Lua::ToObjectAs<GameObject>(state, 1);
  if (!object || !lua_isstring(state, 2)) return 0;
  return PushBool(state, n.AddBaseNetObject(Core::SmartPtr<GameObject>(object), Lua::ToCoreString(state, 2)));
}
// Returns no results in every case, so a script cannot tell from the call whether anything was
// removed.
int NetRemoveControlledBy(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  if (auto* player = Lua::ToObjectAs<HvxPlayer>(state, 1)) n.RemoveNetObjectsControlledBy(player);
  return 0;
}
// One body serves CreateGroup and DestroyGroup, which share a signature. The member is a template
// argument, so each gets a function of its own whose address can go into the table.
template <bool (HvxNet::*Do)(HvxGroup*)>
int NetGroup(lua_State* state, HvxNet& n) {
  if (Top(state) < 1) return 0;
  auto* group = Lua::ToObjectAs<HvxGroup>(state, 1);
  if (!group) return 0;
  return PushBool(state, (n.*Do)(group));
}
// Takes (reliable, text), (reliable, text, flag) or (reliable, text, group, flag). The number of
// arguments alone decides the form: the third is treated as a group only when a fourth is present,
// and as a flag otherwise.
int NetSendText(lua_State* state, HvxNet& n) {
  const int top = Top(state);
  if (top < 2) return 0;
  // Text of the wrong type is reported as an argument error, unlike too few arguments, which end
  // the call quietly.
  if (!lua_isstring(state, 2)) return Lua::ArgumentError("argument 2: string expected");
  const bool reliable = FlagAt(state, 1);
  const Core::String text = Lua::ToCoreString(state, 2);
  if (top >= 4) {
    auto* group = Lua::ToObjectAs<HvxGroup>(state, 3);
    if (!group) return 0;
    return PushBool(state, n.SendTextMessage(reliable, text, group, FlagAt(state, 4)));
  }
  // The count is tested first so that an absent third argument is not read; the flag is then
  // false.
  return PushBool(state, n.SendTextMessage(reliable, text, top >= 3 && FlagAt(state, 3)));
}
// The player is required here, and the text is checked before it, so a call with both wrong
// reports the text. The fourth argument is an optional flag that defaults to false.
int NetSendTextToPlayer(lua_State* state, HvxNet& n) {
  if (Top(state) < 3) return 0;
  if (!lua_isstring(state, 2)) return Lua::ArgumentError("argument 2: string expected");
  auto* player = Lua::ToObjectAs<HvxPlayer>(state, 3);
  if (!player) return 0;
  return PushBool(state, n.SendTextMessageToPlayer(FlagAt(state, 1), Lua::ToCoreString(state, 2), player,
                                                   Top(state) >= 4 && FlagAt(state, 4)));
}
int NetQueryPlayer(lua_State* state, HvxNet& n) {
  return PushByIdOrName(
      state, [&n](std::uint32_t id) { return n.QueryPlayerByID(id); },
      [&n](const Core::String& name) { return n.QueryPlayer(name); });
}
int NetQueryGroup(lua_State* state, HvxNet& n) {
  // The owner is an optional second argument. It is read before the lookup because both lambdas
  // capture the pointer, which is null when the argument is absent.
  HvxPlayer* owner = Top(state) >= 2 ? Lua::ToObjectAs<HvxPlayer>(state, 2) : nullptr;
  return PushByIdOrName(
      state, [&n, owner](std::uint32_t id) { return n.QueryGroup(id, owner); },
      [&n, owner](const Core::String& name) { return n.QueryGroup(name, owner); });
}
// Finds the session-wide group by its fixed name. Callers must test the result for null, and both
// below treat null as a session without players.
HvxGroup* AllPlayers(HvxNet& n) { return n.QueryGroup(Core::String("All_Players")); }
int NetGetSessionPlayers(lua_State* state, HvxNet& n) {
  HvxGroup* all = AllPlayers(n);
  // The list is a local vector, so the sort below does not reorder the group's own players.
  std::vector<HvxPlayer*> players = all ? all->GetPlayers() : std::vector<HvxPlayer*>();
  // An empty session gives nil and not an empty table, so a script has to test the result before
  // it walks it.
  if (players.empty()) {
    lua_pushnil(state);
    return 1;
  }
  // Sorting by ID makes the order independent of how the group stores its players. The comparison
  // reads through both pointers, so the list must not hold null entries.
  std::sort(players.begin(), players.end(),
            [](const HvxPlayer* a, const HvxPlayer* b) { return a->GetID() < b->GetID(); });
  // The size only reserves room and is capped at 65536; a longer list still fits, since the table
  // grows as entries are set.
  lua_createtable(state, static_cast<int>(std::min<std::size_t>(players.size(), 1u << 16)), 0);
  int key = 1;
  for (HvxPlayer* player : players) {
    // A player that could not be pushed is skipped without advancing key, which keeps the array
    // free of holes: if the second of three fails, the other two get keys 1 and 2.
    if (PushEngineObject(state, player) <= 0) continue;
    // The player is on top of the stack and the table just below it, at -2. lua_rawseti pops the
    // player, so the table is on top again for the next round and for the return.
    lua_rawseti(state, -2, key++);
  }
  return 1;
}
// Gives 0 when the group is not found, so the result is a number even where GetSessionPlayers
// would return nil.
int NetGetSessionPlayersNumber(lua_State* state, HvxNet& n) {
  HvxGroup* all = AllPlayers(n);
  return PushNumber(state, all ? all->GetSize() : 0u);
}
// Without a local player the script gets an explicit nil, which differs from the empty result
// NetCall gives when there is no network.
int NetGetLocalPlayer(lua_State* state, HvxNet& n) {
  HvxPlayer* player = n.GetLocalPlayer();
  if (!player) {
    lua_pushnil(state);
    return 1;
  }
  return PushEngineObject(state, player);
}
int NetGetBroadcastTimeOut(lua_State* state, HvxNet& n) { return PushNumber(state, n.GetBroadcastTimeOut()); }
// Entered in the table directly and not through NetCall, so it behaves the same with or without a
// current network: the call succeeds, sends nothing and returns nothing.
int NetNothing(lua_State* state, void* self) {
  (void)state;
  (void)self;
  return 0;
}

}  // namespace hvx_net_local
}  // namespace

// The table is a function-local static, built on the first call and kept until the program ends,
// so the returned reference stays valid.
const Lua::ScriptClass& HvxPlayerClass() {
  static const Lua::ScriptClass scriptClass{"HvxPlayer",
                                            {
                                                {"GetName", &Forward<&HvxPlayer::GetName>},
                                                {"IsLocal", &Forward<&HvxPlayer::IsLocal>},
                                                {"IsHost", &Forward<&HvxPlayer::IsHost>},
                                                {"GetID", &Forward<&HvxPlayer::GetID>},
                                                {"GetPingTime", &Forward<&HvxPlayer::GetPingTime>},
                                            }};
  return scriptClass;
}

// Getters go through Forward. The GR entries have handlers of their own because they check a
// player argument, choose between number and name, or push an engine object.
const Lua::ScriptClass& HvxGroupClass() {
  using namespace hvx_net_local;
  static const Lua::ScriptClass scriptClass{"HvxGroup",
                                            {
                                                {"GetName", &Forward<&HvxGroup::GetName>},
                                                {"GetID", &Forward<&HvxGroup::GetID>},
                                                {"GetOwner", GR(GroupGetOwner)},
                                                {"AddPlayer", GR(GroupAddPlayer)},
                                                {"RemovePlayer", GR(GroupRemovePlayer)},
                                                {"QueryPlayer", GR(GroupQueryPlayer)},
                                                {"GetSize", &Forward<&HvxGroup::GetSize>},
                                            }};
  return scriptClass;
}

// These entries leave the second field null and fill the third, as their functions take an untyped
// self, which NetCall ignores.
const Lua::ScriptClass& HvxNetClass() {
  using namespace hvx_net_local;
  static const Lua::ScriptClass scriptClass{
      "HvxNet",
      {
          {"AddBaseNetObject", nullptr, &NetCall<&NetAddBaseNetObject>},
          {"RemoveNetObjectsControlledBy", nullptr, &NetCall<&NetRemoveControlledBy>},
          {"CreateGroup", nullptr, &NetCall<&NetGroup<&HvxNet::CreateGroup>>},
          {"DestroyGroup", nullptr, &NetCall<&NetGroup<&HvxNet::DestroyGroup>>},
          {"SendTextMessage", nullptr, &NetCall<&NetSendText>},
          {"SendTextMessageToPlayer", nullptr, &NetCall<&NetSendTextToPlayer>},
          {"SendDataMessage", nullptr, &NetNothing},
          {"SendDataMessageToPlayer", nullptr, &NetNothing},
          {"QueryPlayer", nullptr, &NetCall<&NetQueryPlayer>},
          {"QueryGroup", nullptr, &NetCall<&NetQueryGroup>},
          {"GetSessionPlayers", nullptr, &NetCall<&NetGetSessionPlayers>},
          {"GetSessionPlayersNumber", nullptr, &NetCall<&NetGetSessionPlayersNumber>},
          {"GetLocalPlayer", nullptr, &NetCall<&NetGetLocalPlayer>},
          {"GetBroadcastTimeOut", nullptr, &NetCall<&NetGetBroadcastTimeOut>},
      },
      true};
  return scriptClass;
}

// The token scripts hold for the game's network object.
int PushNetworkToken(lua_State* state) {
  using namespace hvx_net_local;
  // The token is empty, so copying it carries no state. Only the name "HvxNet" links it to its
  // methods, and it must match the name in HvxNetClass.
  Lua::PushValueCopy(state, NetworkToken{}, "HvxNet");
  return 1;
}

// Wraps the getters in TypedValue, each instantiated with the getter's exact return type, because
// the member pointer would not match BroadcastGet otherwise.
const Lua::ScriptClass& BroadcastClass() {
  using namespace hvx_net_local;
  using B = HvxBroadcast;
  static const Lua::ScriptClass scriptClass{
      "HvxBroadcast",
      {
          {"GetNetworkID", nullptr, &Lua::TypedValue<B, &BroadcastGet<const Core::String&, &B::GetNetworkID>>},
          {"GetHostName", nullptr, &Lua::TypedValue<B, &BroadcastGet<const Core::String&, &B::GetHostName>>},
          {"GetSessionMaxPlayers", nullptr, &Lua::TypedValue<B, &BroadcastGet<std::uint32_t, &B::GetSessionMaxPlayers>>},
          {"GetSessionPlayersNumber", nullptr,
           &Lua::TypedValue<B, &BroadcastGet<std::uint32_t, &B::GetSessionPlayersNumber>>},
          {"IsPasswordProtected", nullptr, &Lua::TypedValue<B, &BroadcastGet<bool, &B::IsPasswordProtected>>},
      },
      true};
  return scriptClass;
}

#undef PL
#undef GR

}  // namespace Halvex::ScriptTables
