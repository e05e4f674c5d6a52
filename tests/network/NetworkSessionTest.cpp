// Sessions: start and close, hosting, connecting, accepting, sending and
// closing sockets over loopback.
#include <atomic>
#include <thread>

#include <unistd.h>

#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using namespace NetTest;
using Network::Hvx_Session;
using Network::NetAddress;

class SessionTest : public NetworkTest {};

TEST_F(SessionTest, StartsOnTheCallersThreadAndClosesOnce) {
  Network::Hvx_Network_Manager unstarted;
  EXPECT_EQ(unstarted.CreateSession("x", "", false, &Recorder::Record, 0, false, 0, 0, 1), nullptr);
  EXPECT_FALSE(manager.StartWinsock());  // already started in SetUp

  Hvx_Session* session = manager.CreateSession("game", "secret", true, &Recorder::Record, 0, false, 0, 0, 1);
  ASSERT_NE(session, nullptr);
  // Delivered inside CreateSession, before anything was drained.
  ASSERT_EQ(Recorder::Get().Count(Network::SessionStarted, session), 1u);
  EXPECT_EQ(Core::ToStdString(session->GetName()), "game");
  EXPECT_EQ(Core::ToStdString(session->GetPassword()), "secret");
  EXPECT_TRUE(session->HasPassword());
  EXPECT_EQ(Core::ToStdString(session->GetLocalAddressText()), "127.0.0.1");
  EXPECT_EQ(Core::ToStdString(session->GetHostName()), "hvx-test-host");

  EXPECT_TRUE(session->Close());
  EXPECT_FALSE(session->Close());
  EXPECT_EQ(Recorder::Get().Count(Network::SessionClosed, session), 1u);
  EXPECT_TRUE(manager.CloseSession(session) == false);  // not running any more, stays listed
  EXPECT_FALSE(manager.CloseSession(nullptr));
}

TEST_F(SessionTest, StartFailsWhenTheLocalHostCannotBeResolved) {
  Resolver().knowsHost = false;
  EXPECT_EQ(NewSession(), nullptr);
  Resolver().knowsHost = true;
  EXPECT_TRUE(manager.GetSessions().empty());
}

TEST_F(SessionTest, HostAcceptsClientsAndMessagesFlowBothWays) {
  const int port = TestPort(21001);
  Hvx_Session* server = NewSession("server");
  Hvx_Session* client = NewSession("client");
  ASSERT_TRUE(server && client);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  EXPECT_FALSE(server->Host(Loopback(port), 4));  // already hosting

  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), Network::PollRead, Network::OptNonBlocking),
            nullptr);
  ASSERT_TRUE(client->Connect(3, Loopback(port)));
  ASSERT_TRUE(PumpUntil({server, client}, [&] {
    return Recorder::Get().Count(Network::ConnectResult, client) == 1 &&
           Recorder::Get().Count(Network::ConnectionAccepted, server) == 1;
  }));
  Recorded connected = Recorder::Get().OfKind(Network::ConnectResult, client)[0];
  EXPECT_FALSE(connected.failed);
  EXPECT_EQ(connected.socketId, 3);
  EXPECT_TRUE(connected.address == Loopback(port));
  ASSERT_NE(connected.record, nullptr);  // the connected socket's own record
  EXPECT_FALSE(connected.recordIsConnection);
  EXPECT_EQ(connected.recordId, 3);

  NetAddress clientAddress;
  ASSERT_TRUE(client->GetLocalAddress(3, clientAddress));
  Recorded accepted = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0];
  EXPECT_FALSE(accepted.failed);
  EXPECT_EQ(accepted.socketId, 2);
  EXPECT_TRUE(accepted.address == clientAddress);
  EXPECT_EQ(server->GetConnectionCount(2), 1u);
  // The new connection's record, under its listening socket's id.
  ASSERT_NE(accepted.record, nullptr);
  EXPECT_TRUE(accepted.recordIsConnection);
  EXPECT_EQ(accepted.recordId, 2);

  std::int32_t sent = -1;
  EXPECT_TRUE(client->Send(3, 11, "ping", 4, Loopback(port), &sent));
  EXPECT_EQ(sent, 12);
  EXPECT_TRUE(client->Send(3, 13, nullptr, 0, Loopback(port)));
  EXPECT_FALSE(client->Send(3, 11, "x", 1, Loopback(port + 1))) << "not the peer";
  EXPECT_FALSE(client->Send(9, 11, "x", 1, Loopback(port))) << "no such socket";
  EXPECT_TRUE(server->Send(2, 12, "pong", 4, clientAddress));
  EXPECT_FALSE(server->Send(2, 12, "pong", 4, Loopback(port + 2))) << "no connection of that peer";

  ASSERT_TRUE(PumpUntil({server, client}, [&] {
    return Recorder::Get().Count(Network::DataReceived, server) == 2 &&
           Recorder::Get().Count(Network::DataReceived, client) == 1;
  }));
  auto atServer = Recorder::Get().OfKind(Network::DataReceived, server);
  EXPECT_EQ(atServer[0].socketId, 2);
  EXPECT_EQ(atServer[0].messageKind, 11u);
  EXPECT_EQ(atServer[0].payload, "ping");
  EXPECT_TRUE(atServer[0].address == clientAddress);
  EXPECT_EQ(atServer[1].messageKind, 13u);
  EXPECT_EQ(atServer[1].payload, "");
  // Messages name the record they came in on: the connection, the socket.
  EXPECT_EQ(atServer[0].record, accepted.record);
  EXPECT_EQ(atServer[1].record, accepted.record);
  auto atClient = Recorder::Get().OfKind(Network::DataReceived, client);
  EXPECT_EQ(atClient[0].socketId, 3);
  EXPECT_EQ(atClient[0].payload, "pong");
  EXPECT_TRUE(atClient[0].address == Loopback(port));
  EXPECT_EQ(atClient[0].record, connected.record);

  // The client leaves: its own socket closes, the server sees the connection end.
  EXPECT_TRUE(client->CloseSocket(3, true));
  ASSERT_TRUE(PumpUntil({server, client}, [&] {
    return Recorder::Get().Count(Network::SocketClosed, client) == 1 &&
           Recorder::Get().Count(Network::ConnectionClosed, server) == 1;
  }));
  EXPECT_TRUE(Recorder::Get().OfKind(Network::ConnectionClosed, server)[0].address == clientAddress);
  // A closed socket's or connection's record is gone: the events name none.
  EXPECT_EQ(Recorder::Get().OfKind(Network::ConnectionClosed, server)[0].record, nullptr);
  EXPECT_EQ(Recorder::Get().OfKind(Network::SocketClosed, client)[0].record, nullptr);
  EXPECT_EQ(server->GetConnectionCount(2), 0u);

  EXPECT_TRUE(server->StopHosting(true));
  EXPECT_FALSE(server->IsHosting());
  EXPECT_TRUE(server->Host(Loopback(port), 4));
}

TEST_F(SessionTest, ConnectToAClosedPortIsReportedAsOneFailure) {
  const int port = TestPort(21002);  // nothing listens here
  Hvx_Session* client = NewSession("client");
  ASSERT_NE(client, nullptr);
  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), Network::PollRead, Network::OptNonBlocking),
            nullptr);
  ASSERT_TRUE(client->Connect(3, Loopback(port)));
  ASSERT_TRUE(PumpUntil({client}, [&] { return Recorder::Get().Count(Network::ConnectResult, client) == 1; }));
  ASSERT_TRUE(PumpThroughAPass({client}));
  auto results = Recorder::Get().OfKind(Network::ConnectResult, client);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].failed);
  EXPECT_TRUE(results[0].address == Loopback(port));
  EXPECT_FALSE(client->Send(3, 1, "x", 1, Loopback(port)));
}

TEST_F(SessionTest, BlockingConnectReportsNoEvent) {
  const int port = TestPort(21003);
  PAL::Socket listener = RawListen(port);
  ASSERT_TRUE(listener.IsValid());
  Hvx_Session* client = NewSession("client");
  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), 0, 0), nullptr);
  EXPECT_TRUE(client->Connect(3, Loopback(port)));
  NetAddress peer;
  ASSERT_TRUE(client->GetPeerAddress(3, peer));
  EXPECT_TRUE(peer == Loopback(port));
  ASSERT_TRUE(PumpThroughAPass({client}));
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectResult, client), 0u);
}

// A blocking connect with a limit: it connects as a plain one does, fails
// at once where the peer refuses, and gives up at its limit where nothing
// answers (a listener whose queue is full), however long the system would
// retry. A socket that connected stays blocking.
TEST_F(SessionTest, ABlockingConnectWithALimitGivesUpWhereNothingAnswers) {
  PAL::Socket listener = RawListen(TestPort(21008));
  ASSERT_TRUE(listener.IsValid());
  FullListener full = RawListenFull(TestPort(21009));
  ASSERT_TRUE(full.full) << "the listener's queue never filled";
  // Where an answer comes, the limit is longer than any run: only the
  // answer ends the connect, however starved the machine.
  constexpr std::int32_t kNeverReached = 3600000;
  struct Case {
    const char* what;
    int port;
    std::int32_t limitMs;
    bool connects;
  };
  const Case cases[] = {
      {"a listener", TestPort(21008), kNeverReached, true},
      {"a closed port", TestPort(21010), kNeverReached, false},
      {"a listener whose queue is full", TestPort(21009), 300, false},
  };
  Hvx_Session* client = NewSession("client");
  ASSERT_NE(client, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Network::SocketRecord* socket = client->OpenSocket(3, Network::SocketStream, Loopback(0), 0, 0);
    ASSERT_NE(socket, nullptr);
    // A hang guard far above the limit, never a measurement: without the
    // limit the full queue holds the connect for a minute or more.
    WaitBound guard(20000);
    EXPECT_EQ(client->Connect(3, Loopback(c.port), c.limitMs), c.connects);
    EXPECT_FALSE(guard.Over()) << "the connect outlived its limit";
    NetAddress peer;
    ASSERT_TRUE(client->GetPeerAddress(3, peer));
    EXPECT_EQ(peer == Loopback(c.port), c.connects);
    if (c.connects) {
      EXPECT_FALSE(PAL::NetIsNonBlocking(socket->GetHandle()));
    }
    ASSERT_TRUE(client->CloseSocket(3, true));
  }
  ASSERT_TRUE(PumpThroughAPass({client}));
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectResult, client), 0u);
}

TEST_F(SessionTest, QueuedSendsAnswerAtOnceAndReportTheirOutcome) {
  const int port = TestPort(21004);
  Hvx_Session* server = NewSession("server");
  Hvx_Session* client = NewSession("client");
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), Network::PollRead | Network::QueueSends,
                               Network::OptNonBlocking),
            nullptr);
  ASSERT_TRUE(client->Connect(3, Loopback(port)));
  // Queued before the connect is through: it waits for it.
  std::int32_t sent = -7;
  EXPECT_TRUE(client->Send(3, 21, "queued", 6, Loopback(port), &sent));
  EXPECT_EQ(sent, -7);
  EXPECT_TRUE(client->Send(3, 22, "wrong", 5, Loopback(port + 1)));  // answers true, fails later
  ASSERT_TRUE(PumpUntil({server, client}, [&] {
    return Recorder::Get().Count(Network::SendResult, client) == 2 &&
           Recorder::Get().Count(Network::DataReceived, server) == 1;
  }));
  auto results = Recorder::Get().OfKind(Network::SendResult, client);
  EXPECT_FALSE(results[0].failed);
  EXPECT_TRUE(results[0].address == Loopback(port));
  EXPECT_TRUE(results[1].failed);
  EXPECT_EQ(Recorder::Get().OfKind(Network::DataReceived, server)[0].payload, "queued");
}

TEST_F(SessionTest, SocketIdsAreUniqueUntilTheirCloseIsCarriedOut) {
  Hvx_Session* session = NewSession();
  ASSERT_NE(session->OpenSocket(5, Network::SocketDatagram, Loopback(0), 0, Network::OptLinger), nullptr)
      << "linger is skipped for datagram sockets";
  EXPECT_EQ(Recorder::Get().Count(Network::SocketOpened, session), 1u);
  EXPECT_EQ(session->OpenSocket(5, Network::SocketDatagram, Loopback(0), 0, 0), nullptr);
  EXPECT_FALSE(session->CloseSocket(6, true));
  EXPECT_TRUE(session->CloseSocket(5, true));
  // Done means done: the record is gone and its event queued.
  EXPECT_EQ(session->GetDispatcher().GetQueuedCount(), 1u);
  EXPECT_NE(session->OpenSocket(5, Network::SocketDatagram, Loopback(0), 0, 0), nullptr);
  ASSERT_TRUE(PumpUntil({session}, [&] { return Recorder::Get().Count(Network::SocketClosed, session) == 1; }));

  // A bind that fails leaves the id free at once.
  ASSERT_NE(session->OpenSocket(7, Network::SocketStream, Loopback(TestPort(21005)), 0, 0), nullptr);
  ASSERT_TRUE(session->Listen(7, 1));
  EXPECT_EQ(session->OpenSocket(8, Network::SocketStream, Loopback(TestPort(21005)), 0, 0), nullptr);
  EXPECT_NE(session->OpenSocket(8, Network::SocketStream, Loopback(0), 0, 0), nullptr);
}

TEST_F(SessionTest, ClosingABusySocketWaitsForItsUserAndWakesIt) {
  const int port = TestPort(21006);
  PAL::Socket listener = RawListen(port);
  Hvx_Session* client = NewSession("client");
  client->SetReceiveTimeout(60000);
  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), 0, 0), nullptr);
  ASSERT_TRUE(client->Connect(3, Loopback(port)));
  PAL::Socket peer = RawAccept(listener);

  std::atomic<bool> receiveReturned{false};
  std::atomic<bool> receiveResult{true};
  std::atomic<pid_t> readerThread{0};
  std::thread reader([&] {
    readerThread = static_cast<pid_t>(::gettid());
    Network::NetworkEventList events;
    receiveResult = client->ReceiveNow(3, events);  // blocks: the peer says nothing
    Network::FreeEventList(events);
    receiveReturned = true;
  });
  // The close must come while the receive waits in it (a fixed pause let a
  // starved reader start only after the close).
  ASSERT_TRUE(WaitUntil([&] { return readerThread.load() != 0 && ThreadSleeps(readerThread.load()); }));
  EXPECT_TRUE(client->CloseSocket(3, true));
  // The close could only finish after the blocked receive let go of it.
  EXPECT_TRUE(receiveReturned.load());
  reader.join();
  EXPECT_FALSE(receiveResult.load());
  ASSERT_TRUE(PumpUntil({client}, [&] { return Recorder::Get().Count(Network::SocketClosed, client) == 1; }));
}

TEST_F(SessionTest, CloseReportsSocketsFirstThenQueuedEventsThenTheEnd) {
  const int port = TestPort(21007);
  Hvx_Session* server = NewSession("server");
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  ASSERT_NE(server->OpenSocket(5, Network::SocketDatagram, Loopback(0), 0, 0), nullptr);
  PAL::Socket peer = RawConnect(port);
  ASSERT_TRUE(RawWrite(peer, Framed(4, "hi")));
  // Wait until the accept and the message are queued, without draining.
  WaitBound bound(5000);
  while (server->GetDispatcher().GetQueuedCount() < 2 && !bound.Over())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Recorder::Get().Clear();

  ASSERT_TRUE(manager.CloseSession(server));
  std::vector<std::uint32_t> kinds;
  std::vector<std::int32_t> ids;
  for (const Recorded& event : Recorder::Get().Events()) {
    kinds.push_back(event.kind);
    ids.push_back(event.socketId);
  }
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{Network::SocketClosed, Network::SocketClosed,
                                               Network::ConnectionClosed, Network::ConnectionAccepted,
                                               Network::DataReceived, Network::SessionClosed}));
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 5, 2, 2, 2, -1}));
  // The accept and the message were queued before the session freed their
  // records: they arrive naming none.
  for (const Recorded& event : Recorder::Get().Events()) EXPECT_EQ(event.record, nullptr) << event.kind;
}

// A callback that holds its first message until told to go on, and then
// reads the message's connection record.
struct HeldDelivery {
  std::atomic<bool> holding{false};
  std::atomic<bool> goOn{false};
  std::atomic<std::int32_t> recordId{-2};
};
HeldDelivery* held = nullptr;

bool HoldFirstMessage(Network::NetworkEvent* event) {
  Recorder::Record(event);
  if (event->kind == Network::DataReceived && held && !held->holding.exchange(true)) {
    WaitUntil([] { return held->goOn.load(); });
    held->recordId = event->record ? event->record->id : -1;
  }
  return true;
}

TEST_F(SessionTest, AConnectionWhoseMessageIsInACallbackIsFreedOnlyAfterTheCallback) {
  const int port = TestPort(21011);
  HeldDelivery state;
  held = &state;
  Hvx_Session* server = manager.CreateSession("server", "", false, &HoldFirstMessage, 0, false, 0, 1, 1);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(RawWrite(client, Framed(1, "hi")));
  std::thread owner([&] {
    std::uint32_t delivered = 0, waiting = 0;
    WaitBound bound(5000);
    while (!state.holding && !bound.Over()) server->DeliverEvents(2, 1, delivered, waiting);
  });
  const bool holding = WaitUntil([&] { return state.holding.load(); });
  EXPECT_TRUE(holding);
  if (holding) {
    // The close is carried out by the select thread while the callback
    // still reads the message: the record must outlive the callback, and
    // its close comes after it.
    const NetAddress peer = Recorder::Get().OfKind(Network::ConnectionAccepted, server).at(0).address;
    EXPECT_TRUE(server->CloseConnection(Network::kHostSocketId, peer, false));
    // A whole pass of the select thread after the request: a close carried
    // out would be queued by then. Queued are only the pass marker's events.
    EXPECT_TRUE(AWholeSelectPass(server));
    EXPECT_EQ(server->GetDispatcher().GetQueuedCount(), kPassMarkerEvents)
        << "the close was reported while the callback ran";
  }
  state.goOn = true;
  owner.join();
  held = nullptr;
  if (!holding) return;
  EXPECT_EQ(state.recordId.load(), Network::kHostSocketId);
  EXPECT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; }));
}

// Closes the connection of every message from inside the callback, waiting
// for the close.
std::atomic<int> closedFromCallback{0};
bool CloseOwnConnection(Network::NetworkEvent* event) {
  Recorder::Record(event);
  if (event->kind == Network::DataReceived && event->session->CloseConnection(event->socketId, event->address, true))
    ++closedFromCallback;
  return true;
}

TEST_F(SessionTest, ACallbackThatClosesItsOwnConnectionAndWaitsIsNotLeftWaiting) {
  const int port = TestPort(21012);
  closedFromCallback = 0;
  Hvx_Session* server = manager.CreateSession("server", "", false, &CloseOwnConnection, 0, false, 0, 1, 1);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(RawWrite(client, Framed(1, "bye")));
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; }));
  EXPECT_EQ(closedFromCallback.load(), 1);
}

// Replies to every message from inside the callback.
bool Echo(Network::NetworkEvent* event) {
  Recorder::Record(event);
  if (event->kind == Network::DataReceived && event->session->GetUserData())
    event->session->Send(event->socketId, event->messageKind + 1, event->payload, event->payloadLength,
                         event->address);
  return true;
}

TEST_F(SessionTest, ACallbackMaySendInEveryDispatchMode) {
  struct Mode {
    bool threaded;
    std::uint32_t maxThreads;
    int port;
  } modes[] = {{false, 0, 21008}, {true, 0, 21009}, {true, 2, 21010}};
  for (const Mode& mode : modes) {
    Recorder::Get().Clear();
    Hvx_Session* server = manager.CreateSession("echo", "", false, &Echo, 0, mode.threaded, mode.maxThreads, 1, 1);
    ASSERT_NE(server, nullptr);
    server->SetUserData(server);
    Hvx_Session* client = NewSession("client");
    ASSERT_TRUE(server->Host(Loopback(TestPort(mode.port)), 4));
    ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), Network::PollRead, Network::OptNonBlocking),
              nullptr);
    ASSERT_TRUE(client->Connect(3, Loopback(TestPort(mode.port))));
    ASSERT_TRUE(PumpUntil({client}, [&] { return Recorder::Get().Count(Network::ConnectResult, client) == 1; }));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(client->Send(3, 100, "abc", 3, Loopback(TestPort(mode.port))));
    ASSERT_TRUE(PumpUntil({server, client},
                          [&] { return Recorder::Get().Count(Network::DataReceived, client) == 20; }))
        << "mode " << server->GetDispatcher().GetMode();
    EXPECT_EQ(Recorder::Get().OfKind(Network::DataReceived, client)[19].messageKind, 101u);
    ASSERT_TRUE(manager.CloseSession(client));
    ASSERT_TRUE(manager.CloseSession(server));
  }
}

// The system holds one connection per peer address and port, but a reset
// frees the port at once: a later connection from the same address and
// port is another connection, with a number of its own, and what names the
// former's number reaches it not.
TEST_F(SessionTest, ALaterConnectionFromTheSameAddressAndPortIsAnotherConnection) {
  const int port = TestPort(21013);
  Hvx_Session* server = NewSession("server");
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  // A port of this process's block, which the system never hands out of
  // its own accord, so nothing else takes it between the two.
  const int localPort = TestPort(21014);
  PAL::Socket first = RawConnectFromPort(7, localPort, port);
  ASSERT_TRUE(first.IsValid());
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 1; }));
  const Recorded former = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0];
  RawReset(first);
  PAL::Socket second = RawConnectFromPort(7, localPort, port);
  ASSERT_TRUE(second.IsValid());
  ASSERT_TRUE(PumpUntil({server}, [&] {
    return Recorder::Get().Count(Network::ConnectionAccepted, server) == 2 &&
           Recorder::Get().Count(Network::ConnectionClosed, server) == 1;
  }));
  const Recorded later = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[1];
  const Recorded closed = Recorder::Get().OfKind(Network::ConnectionClosed, server)[0];
  ASSERT_TRUE(later.address == former.address) << "not the same address and port";
  EXPECT_NE(former.connection, 0u);
  EXPECT_NE(later.connection, former.connection);
  EXPECT_EQ(closed.connection, former.connection) << "the close reported is the former's";

  const NetAddress peer = former.address;
  EXPECT_FALSE(server->Send(2, 12, "old", 3, peer, nullptr, true, former.connection));
  EXPECT_FALSE(server->KeepConnection(2, peer, true, former.connection));
  EXPECT_FALSE(server->AnswerKeepRequest(2, peer, former.connection));
  EXPECT_FALSE(server->CloseConnection(2, peer, true, former.connection));
  EXPECT_TRUE(server->Send(2, 12, "new", 3, peer, nullptr, true, later.connection));
  char bytes[11] = {};
  std::size_t got = 0;
  while (got < sizeof bytes && WaitReady(second.Get(), PAL::NetReadable, 5000) > 0) {
    const ssize_t n = PAL::NetReceive(second.Get(), bytes + got, sizeof bytes - got, true);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ASSERT_EQ(got, sizeof bytes) << "the later connection was not sent its message";
  EXPECT_EQ(std::string(bytes + 8, 3), "new");
  EXPECT_EQ(server->GetConnectionCount(2), 1u);
  EXPECT_TRUE(server->CloseConnection(2, peer, true, later.connection));
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 2; }));
  EXPECT_EQ(Recorder::Get().OfKind(Network::ConnectionClosed, server)[1].connection, later.connection);
}

}  // namespace
