// Sessions between network objects in different processes (one may be
// started per process): a peer process runs a host or a client and reports
// what its game was told, one line at a time.
#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
#include <sstream>
#include <string>

#include "halvex/net/Halvex_HvxNet.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"
#include "tests/input/FakeInputSourceSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_session_test {

using namespace Halvex;
using namespace NetApiTest;
using Network::NetAddress;

// A loopback address with any port (the system picks ports above the
// range the address's text constructor takes).
NetAddress At(int port) {
  NetAddress address("127.0.0.1", 0);
  address.SetPort(static_cast<std::uint16_t>(port));
  return address;
}

class NetSession : public NetApiTest::OnLoopback<> {
protected:
  // A peer hosting a session; it says "port <n>" once it hosts. Commands:
  // "text-all <t>", "text-to <id> <t>", "shutdown", "host" (again).
  static std::unique_ptr<Peer> ForkHost(std::uint16_t broadcastPort, const std::string& password,
                                        std::uint32_t maxPlayers, const std::function<void(HvxNet&, Channel&)>& frame = {}) {
    return std::make_unique<Peer>([=](Channel& channel) {
      HvxNet::ResetCountersForTesting();
      HvxNet net;
      auto host = [&] {
        if (!StartHost(net, broadcastPort, password, maxPlayers)) return channel.Send("failed");
        channel.Send("port " + std::to_string(net.GetServerAddress().GetPort()));
      };
      host();
      return Serve(
          net, channel,
          [&](const std::string& command) {
            std::istringstream in(command);
            std::string verb, text;
            in >> verb;
            if (verb == "text-all") {
              in >> text;
              net.SendTextMessage(true, Core::ToCoreString(text), false);
            } else if (verb == "text-to") {
              std::uint32_t id = 0;
              in >> id >> text;
              net.SendTextMessageToPlayer(true, Core::ToCoreString(text), net.QueryPlayerByID(id), false);
            } else if (verb == "shutdown") {
              net.NetworkShutdown();
              channel.Send("down");
            } else if (verb == "host") {
              host();
            }
          },
          [&] {
            if (frame) frame(net, channel);
          });
    });
  }

  // A client peer, started before this process starts its own network
  // object. Commands: "join <port> <name> [password]" (it says
  // "join ok <id>" or "join no"), "text-all <t>", "shutdown"; it says
  // "listed" and "unlisted" as its list of sessions fills and empties.
  static std::unique_ptr<Peer> ForkClient(std::uint16_t broadcastPort) {
    return std::make_unique<Peer>([=](Channel& channel) {
      HvxNet::ResetCountersForTesting();
      HvxNet net;
      if (!StartClient(net, broadcastPort)) channel.Send("failed");
      bool listed = false;
      return Serve(
          net, channel,
          [&](const std::string& command) {
            std::istringstream in(command);
            std::string verb, text, name, password;
            in >> verb;
            if (verb == "text-all") {
              in >> text;
              net.SendTextMessage(true, Core::ToCoreString(text), false);
            } else if (verb == "join") {
              int at = 0;
              in >> at >> name >> password;
              const bool joined =
                  net.JoinNetworkGame(Core::ToCoreString(name), At(at), Core::ToCoreString(password));
              channel.Send(std::string("join ") +
                           (joined ? "ok " + std::to_string(net.GetLocalPlayer()->GetID()) : "no"));
            } else if (verb == "shutdown") {
              net.NetworkShutdown();
            }
          },
          [&] {
            if (listed != !net.broadcasts.empty()) {
              listed = !listed;
              channel.Send(listed ? "listed" : "unlisted");
            }
          });
    });
  }

  static int PortOf(Peer& host) {
    std::string port;
    if (!RunUntil(nullptr, {&host}, [&] { return host.SaidWithPrefix("port ", port) || host.Said("failed"); }))
      return 0;
    return host.Said("failed") ? 0 : std::stoi(port);
  }
};

TEST_F(NetSession, AnAdvertisementIsListedThenAgesOut) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21110));
  auto host = ForkHost(broadcastPort, "pw", 4);
  HvxNet client;
  ASSERT_TRUE(StartClient(client, broadcastPort));
  const int port = PortOf(*host);
  ASSERT_NE(port, 0);
  ASSERT_TRUE(RunUntil(&client, {host.get()}, [&] { return !client.broadcasts.empty(); }));
  const HvxBroadcast& session = client.broadcasts[0];
  EXPECT_EQ(session.GetHostName(), "room");
  EXPECT_EQ(session.GetNetworkID(), "brenlow");
  EXPECT_EQ(session.GetSessionMaxPlayers(), 4u);
  EXPECT_EQ(session.GetSessionPlayersNumber(), 1u);
  EXPECT_TRUE(session.IsPasswordProtected());
  EXPECT_EQ(session.GetAddress().GetPort(), port) << "the port the system chose for the listener";
  EXPECT_EQ(Core::ToStdString(session.GetAddress().GetHost()), "127.0.0.1");

  host->Tell("shutdown");
  // The client's time stands still while the shutdown is awaited: on a
  // loaded machine that wait can be longer than the entry lives.
  ASSERT_TRUE(RunUntil(nullptr, {host.get()}, [&] { return host->Said("down"); }));
  // Advertisements already on their way are taken in with no time passing.
  ASSERT_TRUE(RunUntilQuiet(client, {host.get()}, {}, 0.0f));
  ASSERT_EQ(client.broadcasts.size(), 1u);
  // The entry goes once 0.5 s have passed since the last advertisement,
  // and not a step earlier.
  float passed = client.broadcasts[0].age;
  ASSERT_LT(passed, 0.5f);
  int steps = 0;
  while (!client.broadcasts.empty() && steps < 10) {
    client.Update(0.125f);
    passed += 0.125f;
    ++steps;
    if (!client.broadcasts.empty()) {
      EXPECT_LT(passed, 0.5f) << "still listed after 0.5 s without an advertisement";
    }
  }
  EXPECT_TRUE(client.broadcasts.empty());
  EXPECT_GE(passed, 0.5f) << "dropped before 0.5 s without an advertisement";
  EXPECT_EQ(host->Finish(), 0);
}

TEST_F(NetSession, JoinsAreAdmittedOrRefusedAndTheClientMayJoinAgain) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21111));
  auto host = ForkHost(broadcastPort, "pw", 3);
  // Each client process listens on a broadcast port of its own.
  auto other = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21121)));
  auto late = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21122)));
  std::vector<Peer*> peers{host.get(), other.get(), late.get()};
  HvxNet client;
  ASSERT_TRUE(StartClient(client, broadcastPort));
  const int port = PortOf(*host);
  ASSERT_NE(port, 0);
  const NetAddress server = At(port);
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return !client.broadcasts.empty(); }));

  EXPECT_FALSE(client.JoinNetworkGame("ann", server, "wrong"));
  EXPECT_EQ(Log().Count("reply -2"), 1u);
  EXPECT_EQ(client.GetLocalPlayer(), nullptr);
  EXPECT_TRUE(client.GetPlayers().empty());
  EXPECT_FALSE(client.IsNetworkGame());

  // The same client joins again, and is the first player after the host's.
  ASSERT_TRUE(client.JoinNetworkGame("bob", server, "pw"));
  EXPECT_EQ(Log().Count("reply 2"), 1u);
  EXPECT_EQ(Log().Count("joined"), 1u);
  EXPECT_EQ(client.GetLocalPlayer()->GetID(), 2u);
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return client.GetPlayers().size() == 2 && host->Said("j added 2 bob"); }));
  EXPECT_TRUE(client.QueryPlayerByID(1)->IsHost());
  EXPECT_EQ(client.QueryPlayerByID(1)->GetAddress(), server);
  EXPECT_TRUE(host->Said("j ask bob"));

  // Refused by the game, then admitted under another name (the refused
  // player had been given id 3 already); then the session is full.
  other->Tell("join " + std::to_string(port) + " refuse-me pw");
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return other->Said("join no") && other->Said("j reply -4"); }));
  other->Tell("join " + std::to_string(port) + " carol pw");
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return other->Said("join ok 4") && client.GetPlayers().size() == 3; }));
  late->Tell("join " + std::to_string(port) + " dave pw");
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return late->Said("join no") && late->Said("j reply -1"); }));

  // A client that joined has closed its listener: the advertisements go on
  // but it lists nothing.
  client.Update(0.5f);
  ASSERT_TRUE(RunThroughAPass(client, peers));
  EXPECT_TRUE(client.broadcasts.empty());
  EXPECT_EQ(late->Finish(), 0);
  EXPECT_EQ(other->Finish(), 0);
  EXPECT_EQ(host->Finish(), 0);
}

TEST_F(NetSession, TextsReachGroupsPlayersAndEveryoneOnce) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21112));
  auto host = ForkHost(broadcastPort, "", 4);
  auto carol = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21123)));
  const int port = PortOf(*host);
  ASSERT_NE(port, 0);
  HvxNet client;
  ASSERT_TRUE(StartClient(client, broadcastPort));
  ASSERT_TRUE(client.JoinNetworkGame("bob", At(port), "any"));
  std::vector<Peer*> peers{host.get(), carol.get()};
  carol->Tell("join " + std::to_string(port) + " carol");
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return carol->Said("join ok 3") && client.GetPlayers().size() == 3; }));
  EXPECT_EQ(Log().Count("added 3 carol"), 1u) << "a newcomer reaches every peer's group";

  // To all: the others get it through the server, the sender only through
  // its echo.
  ASSERT_TRUE(client.SendTextMessage(true, "hi", true));
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return host->Said("j text 2 hi") && carol->Said("j text 2 hi"); }));
  host->Tell("text-all yo");
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return Log().Count("text 1 yo") == 1 && carol->Said("j text 1 yo"); }));
  EXPECT_EQ(Log().Count("text 2 hi"), 1u);

  // To one player, from a client (through the server) and from the server.
  ASSERT_TRUE(client.SendTextMessageToPlayer(true, "psst", client.QueryPlayerByID(3), false));
  ASSERT_TRUE(client.SendTextMessageToPlayer(true, "boss", client.QueryPlayerByID(1), false));
  host->Tell("text-to 3 direct");
  ASSERT_TRUE(RunUntil(&client, peers, [&] {
    return carol->Said("j text 2 psst") && host->Said("j text 2 boss") && carol->Said("j text 1 direct");
  }));
  // A text to all after them reaches everyone after them (one stream each).
  ASSERT_TRUE(client.SendTextMessage(true, "mark", false));
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return host->Said("j text 2 mark") && carol->Said("j text 2 mark"); }));
  EXPECT_FALSE(host->Said("j text 2 psst"));
  EXPECT_FALSE(carol->Said("j text 2 boss")) << "a text to the host's player is no text to the group of that id";

  // To a group of bob and carol: the host is no member.
  Core::SmartPtr<HvxGroup> pair = new HvxGroup("pair", nullptr);
  pair->AddPlayer(client.GetLocalPlayer());
  pair->AddPlayer(client.QueryPlayerByID(3));
  ASSERT_TRUE(client.CreateGroup(pair.Get()));
  ASSERT_TRUE(client.SendTextMessage(true, "duo", pair.Get(), false));
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return carol->Said("j text 2 duo"); }));
  client.SendTextMessage(true, "fence", false);
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return host->Said("j text 2 fence"); }));
  EXPECT_FALSE(host->Said("j text 2 duo"));

  // Carol leaves: every peer's group forgets her.
  EXPECT_EQ(carol->Finish(), 0);
  ASSERT_TRUE(RunUntil(&client, peers, [&] { return Log().Count("removed 3 carol") == 1 && host->Said("j removed 3 carol"); }));
  EXPECT_EQ(client.GetPlayers().size(), 2u);
  EXPECT_EQ(host->Finish(), 0);
}

TEST_F(NetSession, PingsMeasureARoundTripAndInputReachesTheServersDevices) {
  InputTest::FakeInputSource input;
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21113));
  // The host says what it sees of player 2 once: its ping and its devices.
  auto host = ForkHost(broadcastPort, "", 4, [](HvxNet& net, Channel& channel) {
    static bool pinged = false, keyed = false, clicked = false;
    HvxPlayer* player = net.QueryPlayerByID(2);
    if (!player) return;
    if (!pinged && player->GetPingTime() > 0.0) channel.Send("ping"), pinged = true;
    if (!keyed && player->GetKeyboard() && player->GetKeyboard()->AnyKey()) channel.Send("keys"), keyed = true;
    if (!clicked && player->GetMouse() && player->GetMouse()->IsPressed(0)) channel.Send("click"), clicked = true;
  });
  const int port = PortOf(*host);
  ASSERT_NE(port, 0);
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::Create();
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
  mouse->SetWindow(InputTest::FakeWindow());
  HvxNet client;
  client.SetLocalInput(keyboard.Get(), mouse.Get());
  ASSERT_TRUE(StartClient(client, broadcastPort));
  ASSERT_TRUE(client.JoinNetworkGame("bob", At(port), ""));
  keyboard->Update();  // idle first: a new device waits for a first poll
  mouse->Update();
  input.down[0x41] = 1;  // 'A'
  input.buttons = PAL::kMouseLeft;
  ASSERT_TRUE(RunUntil(&client, {host.get()}, [&] {
    keyboard->Update();
    mouse->Update();
    return host->Said("ping") && host->Said("keys") && host->Said("click");
  }));
  client.NetworkShutdown();
  EXPECT_EQ(host->Finish(), 0);
}

TEST_F(NetSession, AnEndedSessionLeavesNoStalePlayersAndItsClientListsSessionsAgain) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21114));
  auto client = ForkClient(broadcastPort);
  HvxNet host;
  ASSERT_TRUE(StartHost(host, broadcastPort, "", 2));
  const int port = host.GetServerAddress().GetPort();
  client->Tell("join " + std::to_string(port) + " bob");
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] { return client->Said("join ok 2") && host.GetPlayers().size() == 2; }));

  // The host ends the session: its client loses it, is told so, and
  // listens for advertisements again.
  ASSERT_TRUE(host.NetworkShutdown());
  EXPECT_FALSE(host.IsNetworkGame());
  EXPECT_TRUE(host.GetPlayers().empty());
  EXPECT_EQ(host.GetLocalPlayer(), nullptr);
  EXPECT_EQ(host.GetGroupCount(), 1u);
  EXPECT_FALSE(host.Send(10, "x", 1, nullptr, true)) << "sends fail after a shutdown";
  ASSERT_TRUE(RunUntil(nullptr, {client.get()}, [&] { return client->Said("j lost"); }));
  EXPECT_TRUE(client->Said("j removed 2 bob"));

  // A new session of the same object, as full as the first one was: the
  // old players do not count, and the client finds it and joins again.
  ASSERT_TRUE(StartHost(host, broadcastPort, "", 2));
  const int again = host.GetServerAddress().GetPort();
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] { return client->Said("listed"); }));
  client->Tell("join " + std::to_string(again) + " bob");
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] { return client->Said("join ok 4") && host.GetPlayers().size() == 2; }));
  client->Tell("text-all again");
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] { return Log().Count("text 4 again") == 1; }));
  EXPECT_EQ(client->Finish(), 0);
  host.NetworkShutdown();
}

TEST_F(NetSession, ALongFrameSendsOneTick) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21115));
  // The client's mouse state goes out once per periodic tick.
  auto client = std::make_unique<Peer>([=](Channel& channel) {
    InputTest::FakeInputSource input;
    HvxNet::ResetCountersForTesting();
    Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
    HvxNet net;
    net.SetLocalInput(nullptr, mouse.Get());
    if (!StartClient(net, broadcastPort)) return 1;
    std::string command;
    for (;;) {
      if (!channel.Poll(command)) {
        if (channel.Closed()) break;
        // No frames run until the test asks for one.
        pollfd entry{channel.readFd, POLLIN, 0};
        ::poll(&entry, 1, 1);
        continue;
      }
      if (command == "quit") break;
      if (command.rfind("join ", 0) == 0) {
        if (!net.JoinNetworkGame("bob", At(std::stoi(command.substr(5))), "")) return 2;
        channel.Send("joined");
      } else {
        net.Update(1.0f);  // sixty periods long
        channel.Send("framed");
      }
    }
    net.NetworkShutdown();
    return 0;
  });
  HvxNet host;
  ASSERT_TRUE(StartHost(host, broadcastPort, "", 2));
  client->Tell("join " + std::to_string(host.GetServerAddress().GetPort()));
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] { return client->Said("joined") && host.GetPlayers().size() == 2; }));
  const std::uint64_t before = host.GetHandledMessages(HvxNet::MessageId::MouseState);
  client->Tell("frame");
  // Once the client has said "framed", everything its long frame sent is
  // already waiting on this end of the loopback; a whole pass of the host's
  // select thread after that, and the events it queued, take all of it in,
  // however slow the machine is.
  ASSERT_TRUE(RunUntil(&host, {client.get()}, [&] {
    return client->Said("framed") && host.GetHandledMessages(HvxNet::MessageId::MouseState) > before;
  }));
  ASSERT_TRUE(RunThroughAPass(host, {client.get()}));
  EXPECT_EQ(host.GetHandledMessages(HvxNet::MessageId::MouseState), before + 1);
  EXPECT_EQ(client->Finish(), 0);
  host.NetworkShutdown();
}

// The join's time limit covers its connect: a host that never takes the
// connection (its queue of waiting connections full, as after a flood, so
// the system drops the handshake unanswered) costs the join its timeout,
// not the system's minute or two of retries, and the join leaves nothing
// open behind it: the same client then joins a real host.
TEST_F(NetSession, AJoinToAHostThatNeverTakesTheConnectionEndsAtItsTimeout) {
  auto host = ForkHost(static_cast<std::uint16_t>(NetTest::TestPort(21192)), "", 4);
  NetTest::FullListener full = NetTest::RawListenFull(NetTest::TestPort(21190));
  ASSERT_TRUE(full.full) << "the listener's queue never filled";
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21191));
  HvxNet client;
  ASSERT_TRUE(StartClient(client, broadcastPort));

  client.SetJoinTimeout(300);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A hang guard far above the timeout, never a measurement.
    NetTest::WaitBound guard(20000);
    EXPECT_FALSE(client.JoinNetworkGame("ann", At(NetTest::TestPort(21190)), ""));
    EXPECT_FALSE(guard.Over()) << "the join outlived its timeout";
    EXPECT_EQ(client.GetLocalPlayer(), nullptr);
    EXPECT_TRUE(client.GetPlayers().empty());
    EXPECT_FALSE(client.IsNetworkGame());
  }

  client.SetJoinTimeout(kJoinWaitMs);
  const int port = PortOf(*host);
  ASSERT_NE(port, 0);
  ASSERT_TRUE(client.JoinNetworkGame("bob", At(port), ""));
  EXPECT_EQ(client.GetLocalPlayer()->GetID(), 2u);
  ASSERT_TRUE(RunUntil(&client, {host.get()}, [&] { return client.GetPlayers().size() == 2 && host->Said("j added 2 bob"); }));
  client.NetworkShutdown();
  host->Tell("shutdown");
  EXPECT_EQ(host->Finish(), 0);
}

}  // namespace net_session_test
}  // namespace
