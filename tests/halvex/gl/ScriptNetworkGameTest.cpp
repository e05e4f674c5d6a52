// A network game started, hosted and joined from scripts, with the host and
// the client each a real game in a process of its own on 127.0.0.1 (one
// network object may be started per process). Each peer runs its game's
// frames, runs the lines of script the test sends it, and reports what its
// game's hooks were told.
#include <gtest/gtest.h>

#include <poll.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Text.h"
#include "halvex/script/Halvex_Script.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace script_network_game_test {

using NetApiTest::Channel;
using NetApiTest::Peer;

lua_State* scriptState = nullptr;

// A level whose start runs the script's global LevelStart, as a level
// script's would: a level switch forgets the network bases, and a client
// asks for the host's objects right after the new level has started.
class ScriptedLevel : public Halvex::Level {
public:
  void OnStart() override {
    if (!scriptState) return;
    lua_getglobal(scriptState, "LevelStart");
    if (lua_isfunction(scriptState, -1)) {
      lua_pcall(scriptState, 0, 0, 0);
    }
    lua_settop(scriptState, 0);
  }
};

class OneLayerFactory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 1; }
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    (void)index;
    auto* level = new ScriptedLevel();
    level->SetName("arena");
    level->AddLayer(new Halvex::Layer(0.0f));
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String& name, std::uint32_t& index) override {
    index = 0;
    return name == "arena";
  }
};

std::string NameOf(Halvex::HvxPlayer* player) { return player ? Core::ToStdString(player->GetName()) : "-"; }

// A game whose network hooks say what they were given: "hosted",
// "joined", "ask <name>", "reply <code>", "added <name>", "removed <name>",
// "text <sender> <text>", "data <sender> <value> <size>", and "lost <n>"
// with the replicated objects still kept when the hook runs. A player
// whose name starts with "refuse" is turned away.
class NetGame : public Halvex::Game {
public:
  explicit NetGame(Halvex::LevelFactory* factory) : Game(factory, Settings(), 0) {}
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 160;
    settings.height = 120;
    return settings;
  }
  bool OnPlayerJoinRequest(Halvex::HvxPlayer* player) override {
    told.push_back("ask " + NameOf(player));
    return NameOf(player).rfind("refuse", 0) != 0;
  }
  void OnJoinReply(std::int32_t code) override { told.push_back("reply " + std::to_string(code)); }
  void OnSessionJoined() override { told.push_back("joined"); }
  void OnSessionHosted() override { told.push_back("hosted"); }
  void OnSessionLost() override {
    told.push_back("lost " + std::to_string(GetNetworkEngine()->GetNetObjectCount()));
  }
  void OnPlayerAdded(Halvex::HvxPlayer* player) override { told.push_back("added " + NameOf(player)); }
  void OnPlayerRemoved(Halvex::HvxPlayer* player) override { told.push_back("removed " + NameOf(player)); }
  void OnTextMessage(Halvex::HvxPlayer* sender, const Core::String& text) override {
    told.push_back("text " + NameOf(sender) + " " + Core::ToStdString(text));
  }
  void OnDataMessage(Halvex::HvxPlayer* sender, std::uint32_t value, std::uint32_t size,
                     const std::uint8_t* data) override {
    (void)data;
    told.push_back("data " + NameOf(sender) + " " + std::to_string(value) + " " + std::to_string(size));
  }
  std::vector<std::string> told;
};

Channel* sayChannel = nullptr;

// say(...) in a script: one line to the test, "s <words>".
int Say(lua_State* state) {
  std::string line = "s";
  for (int i = 1; i <= lua_gettop(state); ++i) {
    const char* text = lua_tostring(state, i);
    line += " ";
    line += text ? text : (lua_isboolean(state, i) ? (lua_toboolean(state, i) ? "true" : "false") : "nil");
  }
  if (sayChannel) sayChannel->Send(line);
  return 0;
}

// The owners of the replicated crates in the level, ascending.
std::string Owners(Halvex::Game& game) {
  std::vector<std::uint32_t> owners;
  Halvex::Level* level = game.GetCurrentLevel();
  if (level) {
    std::vector<Halvex::GameObject*> objects;
    level->GetGameObjects(objects);
    for (Halvex::GameObject* object : objects) {
      if (object->IsDestroyed() || !object->GetNetworkID()) continue;
      owners.push_back(object->GetNetworkID()->GetOwnerPlayerID());
    }
  }
  std::sort(owners.begin(), owners.end());
  std::string line = "owners";
  for (std::uint32_t owner : owners) line += " " + std::to_string(owner);
  return line;
}

// The script every scripted text object of these tests runs: it says when it is
// constructed and what its network hooks read, and adds values to both
// network records.
const char kSyncerScript[] = R"(
  function Constructor() say('constructed', self:GetName()) end
  function NetworkSave() self:SaveNetworkData(7, 'seven', true) end
  function NetworkLoad() say('loaded', self:GetName(), self:LoadNetworkData()) end
  function NetworkSyncSend()
    local p = CreatePoint() p.X, p.Y = 1.5, -2
    self:SaveNetworkData(42, 'tick', p)
  end
  function NetworkSyncReceive()
    local n, word, p = self:LoadNetworkData()
    say('synced', self:GetName(), n, word, p and p.X, p and p.Y)
  end
)";

// The script a receiving side's own base may run instead: a replica cloned
// from that base runs it until a record names another.
const char kOtherScript[] = R"(
  function Constructor() say('other-constructed', self:GetName()) end
  function NetworkLoad() say('other-loaded', self:GetName()) end
)";

// The body of a peer. Commands: "lua <chunk>" answers "done" or
// "err <message>"; "until <expression>" answers "met" at the first frame
// where the expression is true; "when <expression><TAB><chunk>" runs the
// chunk in the first frame where the expression is true and answers as
// "lua" does; "owners" answers Owners(); "heard" answers
// "heard <advertisements heard> <sessions listed>"; "object <global>
// <script or -> [<name>]" makes a text object (whose network records go
// on after the script's values) named <global> that runs the script ("-":
// none) from this peer's scripts folder (syncer.lua and other.lua are
// there), names <name> as its script file afterwards when given, and
// answers "done". Script errors and refusals are said as "e <line>".
int RunGamePeer(Channel& channel, std::uint16_t broadcastPort) {
  Core::SmartPtr<OneLayerFactory> factory = new OneLayerFactory();
  Core::SmartPtr<NetGame> game = new NetGame(factory.Get());
  game->SetNetworkPorts(broadcastPort, 0);
  // The game's few seconds of a join are for a player's network, not for a
  // host process starved of a core on a loaded machine.
  game->GetNetworkEngine()->SetJoinTimeout(NetApiTest::kJoinWaitMs);
  lua_State* L = Lua::OpenMainState();
  scriptState = L;
  sayChannel = &channel;
  lua_register(L, "say", &Say);
  Lua::SetErrorSink([&channel](std::string_view message) { channel.Send("e " + std::string(message)); });
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("halvex_net_scripts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Resources" / "Scripts");
  std::ofstream(folder / "Resources" / "Scripts" / "syncer.lua", std::ios::binary) << kSyncerScript;
  std::ofstream(folder / "Resources" / "Scripts" / "other.lua", std::ios::binary) << kOtherScript;
  Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(folder.string()));
  std::vector<Core::SmartPtr<Halvex::GameObject>> made;
  game->PushToScript(L);
  lua_setglobal(L, "game");
  // The base every machine registers its replicas under; scripts cannot
  // make a game object of their own.
  Core::SmartPtr<Halvex::GameObject> crate = new Halvex::GameObject();
  crate->SetName("crate");
  crate->PushToScript(L);
  lua_setglobal(L, "crate");

  // The first frame builds the starting level; the network object is run
  // from the level's frames.
  game->RunFrame();
  std::string waitingFor;
  std::string chunkWhenMet;  // with waitingFor: run instead of answering "met"
  std::size_t told = 0;
  auto runChunk = [&](const std::string& chunk) {
    lua_settop(L, 0);
    const bool ran = luaL_dostring(L, chunk.c_str()) == 0;
    const char* message = ran ? nullptr : lua_tostring(L, -1);
    const std::string answer = ran ? "done" : std::string("err ") + (message ? message : "?");
    lua_settop(L, 0);
    // What the chunk set off is reported before its answer.
    for (; told < game->told.size(); ++told) channel.Send("j " + game->told[told]);
    channel.Send(answer);
  };
  bool quit = false;
  // Frames take the time that passed, as the game's own loop does: the
  // advertisements age by it and come at their real period.
  auto last = std::chrono::steady_clock::now();
  while (!quit) {
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.001f, 0.1f);
    last = now;
    game->Update(dt);
    for (; told < game->told.size(); ++told) channel.Send("j " + game->told[told]);
    if (!waitingFor.empty()) {
      lua_settop(L, 0);
      const bool met = luaL_dostring(L, ("return " + waitingFor).c_str()) == 0 && lua_toboolean(L, -1);
      lua_settop(L, 0);
      if (met) {
        waitingFor.clear();
        if (chunkWhenMet.empty()) {
          channel.Send("met");
        } else {
          runChunk(chunkWhenMet);
          chunkWhenMet.clear();
        }
      }
    }
    std::string command;
    while (!quit && channel.Poll(command)) {
      if (command == "quit") {
        quit = true;
      } else if (command.rfind("lua ", 0) == 0) {
        runChunk(command.substr(4));
      } else if (command.rfind("until ", 0) == 0) {
        waitingFor = command.substr(6);
        chunkWhenMet.clear();
      } else if (command.rfind("when ", 0) == 0) {
        const std::size_t tab = command.find('\t');
        waitingFor = command.substr(5, tab == std::string::npos ? std::string::npos : tab - 5);
        chunkWhenMet = tab == std::string::npos ? std::string() : command.substr(tab + 1);
      } else if (command.rfind("object ", 0) == 0) {
        std::istringstream words(command.substr(7));
        std::string global, script, renamed;
        words >> global >> script >> renamed;
        Core::SmartPtr<Halvex::GameObject> object = new Halvex::Text();
        object->SetName(Core::ToCoreString(global));
        if (script != "-") {
          object->SetScript(Core::ToCoreString(script));
          object->SetScriptFlags(true, false);
          object->RunScript();
        }
        if (!renamed.empty()) object->SetScript(Core::ToCoreString(renamed));
        object->PushToScript(L);
        lua_setglobal(L, global.c_str());
        made.push_back(object);
        for (; told < game->told.size(); ++told) channel.Send("j " + game->told[told]);
        channel.Send("done");
      } else if (command == "owners") {
        channel.Send(Owners(*game));
      } else if (command == "heard") {
        channel.Send("heard " + std::to_string(game->GetNetworkEngine()->broadcasts.size()) + " " +
                     std::to_string(game->GetOnlineSessionsCount()));
      }
    }
    if (channel.Closed()) quit = true;
    pollfd entry{channel.readFd, POLLIN, 0};
    ::poll(&entry, 1, 1);
  }
  game->NetworkShutdown();
  crate.Reset();
  made.clear();
  scriptState = nullptr;
  Lua::CloseMainState();
  Lua::SetErrorSink(nullptr);
  Halvex::Game::SetDirectoryForTesting(Core::String());
  std::error_code removed;
  std::filesystem::remove_all(folder, removed);
  game->Shutdown();
  game.Reset();
  return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
}

class ScriptNetworkGame : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    PAL::ResetLoopbackGuardRefusals();
    broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21160));
    // Both games are forked before this process opens anything.
    host = Fork();
    client = Fork();
  }
  void TearDown() override {
    for (Peer* peer : {host.get(), client.get()}) {
      if (!peer) continue;
      EXPECT_EQ(peer->Finish(), 0) << "a game ended badly or left the loopback range";
    }
  }
  std::unique_ptr<Peer> Fork() {
    const std::uint16_t port = broadcastPort;
    return std::make_unique<Peer>([port](Channel& channel) { return RunGamePeer(channel, port); });
  }

  // Runs a chunk of script on a peer (one line); answers "done" or the
  // error, and leaves what the peer said meanwhile in its lines.
  static std::string Run(Peer& peer, const std::string& chunk) { return AnswerTo(peer, "lua " + chunk); }
  // Runs a chunk on a peer in the first frame where the expression holds
  // (bounded), answering as Run does. A session found listed is joined in
  // the same frame: between two commands the peer runs frames, and a host
  // slowed down on a loaded machine can miss the advertisements that keep
  // its session listed for that long.
  static std::string RunWhen(Peer& peer, const std::string& expression, const std::string& chunk) {
    return AnswerTo(peer, "when " + expression + "\t" + chunk);
  }
  // The peer's "done" or "err ..." to a command.
  static std::string AnswerTo(Peer& peer, const std::string& command) {
    const std::size_t from = peer.lines.size();
    peer.Tell(command);
    std::string answer = "no answer";
    NetApiTest::RunUntil(nullptr, {&peer}, [&] {
      for (std::size_t i = from; i < peer.lines.size(); ++i) {
        if (peer.lines[i] == "done" || peer.lines[i].rfind("err ", 0) == 0) {
          answer = peer.lines[i];
          return true;
        }
      }
      return false;
    });
    return answer;
  }
  // Frames on the peer until the script expression holds (bounded).
  static bool Await(Peer& peer, const std::string& expression) {
    const std::size_t from = peer.lines.size();
    peer.Tell("until " + expression);
    return NetApiTest::RunUntil(nullptr, {&peer}, [&] {
      return std::find(peer.lines.begin() + static_cast<std::ptrdiff_t>(from), peer.lines.end(), "met") !=
             peer.lines.end();
    });
  }
  // Waits (bounded) until the peer has said the line since index from.
  static bool Hears(Peer& peer, const std::string& line, std::size_t from = 0) {
    return NetApiTest::RunUntil(nullptr, {&peer}, [&] {
      return std::find(peer.lines.begin() + static_cast<std::ptrdiff_t>(from), peer.lines.end(), line) !=
             peer.lines.end();
    });
  }
  // The peer's crates' owners, once they read as expected (bounded).
  static std::string OwnersOnceThey(Peer& peer, const std::string& expected) {
    std::string last;
    NetApiTest::RunUntil(nullptr, {&peer}, [&] {
      const std::size_t from = peer.lines.size();
      peer.Tell("owners");
      NetApiTest::RunUntil(nullptr, {&peer}, [&] {
        for (std::size_t i = from; i < peer.lines.size(); ++i) {
          if (peer.lines[i].rfind("owners", 0) == 0) {
            last = peer.lines[i];
            return true;
          }
        }
        return false;
      });
      return last == expected;
    });
    return last;
  }
  static std::size_t CountSaid(const Peer& peer, const std::string& line) {
    return static_cast<std::size_t>(std::count(peer.lines.begin(), peer.lines.end(), line));
  }

  std::uint16_t broadcastPort = 0;
  std::unique_ptr<Peer> host;
  std::unique_ptr<Peer> client;
};

TEST_F(ScriptNetworkGame, AHostAndAClientMeetThroughScriptsAndTheHooksHearEveryStep) {
  // Hosting needs a network start first.
  ASSERT_EQ(Run(*host, "say('early', game:HostNetworkGame('room', 'hostess', 'pw', 4))"), "done");
  ASSERT_TRUE(Hears(*host, "s early false"));
  ASSERT_EQ(Run(*host,
                "game:NetworkStart('brenlow-net') "
                "assert(game:HostNetworkGame('room', 'hostess', 'pw', 4)) "
                "assert(game:IsNetworkGame() and game:IsServer())"),
            "done");
  EXPECT_TRUE(Hears(*host, "j hosted"));
  EXPECT_TRUE(Hears(*host, "j added hostess"));

  // The client lists the session under the game's network id and joins it.
  ASSERT_EQ(Run(*client, "game:NetworkStart('brenlow-net') assert(not game:IsServer())"), "done");
  ASSERT_EQ(RunWhen(*client, "game:GetOnlineSessionsCount() == 1",
                    "local s = game:GetOnlineSession(0) "
                    "assert(select('#', game:GetOnlineSession(1)) == 0) "
                    "say('session', s:GetHostName(), s:GetNetworkID(), s:GetSessionMaxPlayers(), "
                    "s:GetSessionPlayersNumber(), s:IsPasswordProtected()) "
                    "say('wrong', game:JoinNetworkGame('guest', s, 'nope')) "
                    "say('right', game:JoinNetworkGame('guest', s, 'pw'))"),
            "done");
  EXPECT_TRUE(client->Said("s session room brenlow-net 4 1 true"));
  EXPECT_TRUE(client->Said("s wrong false"));
  EXPECT_TRUE(client->Said("j reply -2")) << "a refusal's code reaches the hook as it is";
  EXPECT_TRUE(client->Said("s right true"));
  EXPECT_TRUE(client->Said("j reply 0")) << "an admitted player's id reaches the hook as 0";
  EXPECT_TRUE(client->Said("j joined"));
  EXPECT_TRUE(Hears(*host, "j ask guest"));
  EXPECT_TRUE(Hears(*host, "j added guest"));
  EXPECT_TRUE(Hears(*client, "j added hostess"));
  ASSERT_TRUE(Await(*client, "game:GetNetworkEngine():GetSessionPlayersNumber() == 2"));

  // Texts both ways reach the other side's hook with their sender.
  ASSERT_EQ(Run(*client, "assert(game:GetNetworkEngine():SendTextMessage(true, 'hello', false))"), "done");
  EXPECT_TRUE(Hears(*host, "j text guest hello"));
  ASSERT_EQ(Run(*host,
                "local net = game:GetNetworkEngine() "
                "assert(net:SendTextMessageToPlayer(true, 'welcome', net:QueryPlayer('guest')))"),
            "done");
  EXPECT_TRUE(Hears(*client, "j text hostess welcome"));
  // The data messages are not reachable from scripts: nothing is sent.
  ASSERT_EQ(Run(*client, "assert(select('#', game:GetNetworkEngine():SendDataMessage(true, 1, 'x')) == 0)"), "done");

  // Both register the base at every level start; the client's restart
  // asks the host for what it keeps. The host makes two crates of its own
  // and three of the guest's, and the client's replicas follow.
  const std::string base = "function LevelStart() game:GetNetworkEngine():AddBaseNetObject(crate, 'crate') end";
  ASSERT_EQ(Run(*host, base + " LevelStart()"), "done");
  ASSERT_EQ(Run(*client, base + " game:RestartLevel()"), "done");
  ASSERT_EQ(Run(*host,
                "local net = game:GetNetworkEngine() "
                "local layer = game:GetCurrentLevel():GetLayer(0) "
                "local guest = net:QueryPlayer('guest') "
                "for i = 1, 2 do assert(layer:AddNetworkGameObject('crate', net:GetLocalPlayer())) end "
                "for i = 1, 3 do assert(layer:AddNetworkGameObject('crate', guest)) end "
                "say('ids', net:GetLocalPlayer():GetID(), guest:GetID())"),
            "done");
  std::string ids;
  ASSERT_TRUE(host->SaidWithPrefix("s ids ", ids));
  std::istringstream in(ids);
  std::string hostId, guestId;
  in >> hostId >> guestId;
  const std::string everyCrate =
      "owners " + hostId + " " + hostId + " " + guestId + " " + guestId + " " + guestId;
  EXPECT_EQ(OwnersOnceThey(*host, everyCrate), everyCrate);
  EXPECT_EQ(OwnersOnceThey(*client, everyCrate), everyCrate);

  // A client's removal is refused by its layer: nothing changes anywhere.
  ASSERT_EQ(Run(*client,
                "local net = game:GetNetworkEngine() "
                "net:RemoveNetObjectsControlledBy(net:QueryPlayer('hostess')) "
                "net:RemoveNetObjectsControlledBy(net:GetLocalPlayer())"),
            "done");
  // The host's removes exactly the guest's crates, here and on the client.
  ASSERT_EQ(Run(*host,
                "local net = game:GetNetworkEngine() "
                "net:RemoveNetObjectsControlledBy(net:QueryPlayer('guest'))"),
            "done");
  const std::string hostCrates = "owners " + hostId + " " + hostId;
  EXPECT_EQ(OwnersOnceThey(*host, hostCrates), hostCrates);
  EXPECT_EQ(OwnersOnceThey(*client, hostCrates), hostCrates);

  // The guest leaves, the host hears it; the guest comes back.
  std::size_t from = host->lines.size();
  ASSERT_EQ(Run(*client, "assert(game:NetworkShutdown()) assert(not game:IsNetworkGame())"), "done");
  EXPECT_TRUE(Hears(*host, "j removed guest", from));
  // Its network object forgot the replicas; its level goes back to the
  // start so that only what the host sends next is there.
  ASSERT_EQ(Run(*client, "game:RestartLevel() game:NetworkStart('brenlow-net')"), "done");
  EXPECT_EQ(OwnersOnceThey(*client, "owners"), "owners");
  ASSERT_EQ(RunWhen(*client, "game:GetOnlineSessionsCount() == 1",
                    "assert(game:JoinNetworkGame('guest', game:GetOnlineSession(0), 'pw')) game:RestartLevel()"),
            "done");
  EXPECT_EQ(OwnersOnceThey(*client, hostCrates), hostCrates) << "a new client is sent what the host keeps";

  // The host ends the session: the client's replicas are gone before its
  // hook runs, and it lists the sessions it hears again.
  from = client->lines.size();
  ASSERT_EQ(Run(*host, "assert(game:NetworkShutdown())"), "done");
  EXPECT_TRUE(Hears(*client, "j lost 0", from));
  EXPECT_EQ(OwnersOnceThey(*client, "owners"), "owners");
  EXPECT_EQ(CountSaid(*client, "j joined"), 2u);
  ASSERT_EQ(Run(*host,
                "game:NetworkStart('brenlow-net') "
                "assert(game:HostNetworkGame('again', 'hostess', '', 4))"),
            "done");
  EXPECT_TRUE(Await(*client, "game:GetOnlineSessionsCount() == 1 and game:GetOnlineSession(0):GetHostName() == 'again'"));
}

// A scripted object's record names its script and carries the values its
// hooks add: the client's replica starts that script and its hooks read
// every value, even where the client's base (so the replica, its clone)
// runs a script of its own. Records naming a path, an absolute path or a
// script the client does not have are refused with one line each, a
// replica of a scripted base then keeping its base's script, and
// everything after them in the host's stream still arrives whole.
TEST_F(ScriptNetworkGame, AReplicaStartsTheScriptItsRecordNamesOnlyFromTheScriptsFolder) {
  ASSERT_EQ(Run(*host, "game:NetworkStart('brenlow-net') assert(game:HostNetworkGame('room', 'hostess', '', 4))"),
            "done");
  // The host's objects run the script; four then name another file. The
  // client's bases under the same names run none, or other.lua.
  struct Kind {
    const char* name;
    const char* named;      // by the host's object after its script started
    const char* baseScript;  // the client's base's
  };
  const Kind kinds[] = {{"good", "", "-"},
                        {"dotted", "../x", "-"},
                        {"rooted", "/tmp/x.lua", "-"},
                        {"unknown", "nosuch.lua", "-"},
                        {"swapped", "", "other.lua"},
                        {"kept", "../y", "other.lua"}};
  std::string bases;
  for (const Kind& kind : kinds) {
    const std::string name = kind.name;
    ASSERT_EQ(AnswerTo(*host, "object " + name + " syncer.lua " + kind.named), "done");
    ASSERT_EQ(AnswerTo(*client, "object " + name + " " + kind.baseScript), "done");
    bases += "net:AddBaseNetObject(" + name + ", '" + name + "') ";
  }
  EXPECT_TRUE(host->Said("s constructed good"));
  EXPECT_TRUE(client->Said("s other-constructed swapped"));
  // Each refused one stands between two good ones in the host's stream.
  ASSERT_EQ(Run(*host, "local net = game:GetNetworkEngine() " + bases +
                           "local layer = game:GetCurrentLevel():GetLayer(0) "
                           "for _, name in ipairs({'good', 'dotted', 'good', 'rooted', 'good', 'unknown', 'swapped', "
                           "'kept', 'good'}) do "
                           "assert(layer:AddNetworkGameObject(name, net:GetLocalPlayer())) end"),
            "done");
  // The client joins, and its restart asks for everything the host keeps,
  // in one stream.
  const std::size_t from = client->lines.size();
  ASSERT_EQ(Run(*client, "function LevelStart() local net = game:GetNetworkEngine() " + bases +
                             "end game:NetworkStart('brenlow-net')"),
            "done");
  ASSERT_EQ(RunWhen(*client, "game:GetOnlineSessionsCount() == 1",
                    "assert(game:JoinNetworkGame('guest', game:GetOnlineSession(0), '')) game:RestartLevel()"),
            "done");
  std::string hostId;
  ASSERT_EQ(Run(*host, "say('id', game:GetNetworkEngine():GetLocalPlayer():GetID())"), "done");
  ASSERT_TRUE(host->SaidWithPrefix("s id ", hostId));
  std::string every = "owners";
  for (int i = 0; i < 9; ++i) every += " " + hostId;
  EXPECT_EQ(OwnersOnceThey(*client, every), every);
  // Four good replicas and the swapped one: constructed, their load hook
  // reads what the host's save hook wrote, their sync hook what the host's
  // sends every frame.
  ASSERT_TRUE(NetApiTest::RunUntil(nullptr, {client.get()}, [&] {
    return std::count(client->lines.begin() + static_cast<std::ptrdiff_t>(from), client->lines.end(),
                      "s synced good 42 tick 1.5 -2") >= 4;
  }));
  EXPECT_TRUE(Hears(*client, "s synced swapped 42 tick 1.5 -2", from));
  const std::vector<std::string> said(client->lines.begin() + static_cast<std::ptrdiff_t>(from), client->lines.end());
  auto count = [&said](const std::string& line) { return std::count(said.begin(), said.end(), line); };
  EXPECT_EQ(count("s constructed good"), 4);
  EXPECT_EQ(count("s loaded good 7 seven true"), 4);
  // The swapped replica ran its base's script before the record came; the
  // record's script then ran in its place, constructor first.
  EXPECT_EQ(count("s constructed swapped"), 1);
  EXPECT_EQ(count("s loaded swapped 7 seven true"), 1);
  EXPECT_EQ(count("s other-loaded swapped"), 0);
  // One line for each refused name, however many syncs name it again.
  for (const char* refused : {"../x", "/tmp/x.lua", "nosuch.lua", "../y"}) {
    const std::string text = std::string("the peer's script \"") + refused + "\" is not a script of the scripts folder";
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [&text](const std::string& line) {
                              return line.rfind("e NetworkLoad: ", 0) == 0 && line.find(text) != std::string::npos;
                            }),
              1)
        << refused;
  }
  EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& line) { return line.rfind("e ", 0) == 0; }),
            4);
  for (const char* other : {"dotted", "rooted", "unknown", "kept"}) {
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [other](const std::string& line) { return line.find(other) != std::string::npos; }),
              0)
        << "no hook of a refused script ran for " << other;
  }
}

// Only sessions of the game's own network id are listed; a player the
// host's game refuses is told so and is not added.
TEST_F(ScriptNetworkGame, OtherGamesSessionsAreNotListedAndARefusedPlayerIsNotAdded) {
  ASSERT_EQ(Run(*host, "game:NetworkStart('other-game') assert(game:HostNetworkGame('elsewhere', 'h', '', 2))"),
            "done");
  ASSERT_EQ(Run(*client, "game:NetworkStart('brenlow-net')"), "done");
  // The other game's advertisement is heard, and not listed.
  std::string heard;
  ASSERT_TRUE(NetApiTest::RunUntil(nullptr, {client.get()}, [&] {
    const std::size_t from = client->lines.size();
    heard.clear();
    client->Tell("heard");
    NetApiTest::RunUntil(nullptr, {client.get()}, [&] {
      for (std::size_t i = from; i < client->lines.size(); ++i)
        if (client->lines[i].rfind("heard ", 0) == 0) heard = client->lines[i];
      return !heard.empty();
    });
    return heard.rfind("heard 0 ", 0) != 0;
  }));
  EXPECT_EQ(heard, "heard 1 0");
  ASSERT_EQ(Run(*host, "game:NetworkStart('brenlow-net') assert(game:HostNetworkGame('room', 'h', '', 2))"), "done");
  ASSERT_EQ(RunWhen(*client, "game:GetOnlineSessionsCount() == 1",
                    "say('join', game:JoinNetworkGame('refuse-me', game:GetOnlineSession(0), ''))"),
            "done");
  EXPECT_TRUE(client->Said("s join false"));
  EXPECT_TRUE(Hears(*host, "j ask refuse-me"));
  EXPECT_FALSE(host->Said("j added refuse-me"));
  EXPECT_FALSE(client->Said("j joined"));
}

}  // namespace script_network_game_test
}  // namespace
