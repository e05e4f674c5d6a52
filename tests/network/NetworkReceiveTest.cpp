// Synchronous receiving and untrusted peers.
#include <unistd.h>

#include <thread>

#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using namespace NetTest;
using Network::Hvx_Session;
using Network::NetAddress;
using Network::NetworkEventList;

// These tests check how a session turns a peer's byte stream or datagrams into events, and what it
// does when the bytes are incomplete or carry an unusable length. One group reads on the caller's
// thread with ReceiveNow, from a client joined to a raw peer; another hosts a server and pumps
// until the recorder has seen the expected events. Raw sockets play the other side throughout,
// because they can send broken headers and stop anywhere.
class ReceiveTest : public NetworkTest {
protected:
  // A client socket 3 connected (blocking connect) to a raw peer.
  void ConnectClient(int port) {
    listener = RawListen(port);
    ASSERT_TRUE(listener.IsValid());
    client = NewSession("client");
    ASSERT_NE(client, nullptr);
    // Bounds a receive whose peer stays silent; a test that needs another wait sets its own
    // afterwards.
    client->SetReceiveTimeout(500);
    // Without PollRead the socket is left to ReceiveNow, and without OptNonBlocking both connect
    // and receive wait.
    ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), 0, 0), nullptr);
    ASSERT_TRUE(client->Connect(3, Loopback(port)));
    // The system completes the handshake from the listen queue, so one thread can connect first
    // and accept afterwards.
    peer = RawAccept(listener);
    ASSERT_TRUE(peer.IsValid());
  }
  // Copies each payload by its length before the list is freed. Call it last: the events' payloads
  // are gone afterwards.
  std::vector<std::string> Payloads(NetworkEventList& events) {
    std::vector<std::string> result;
    for (auto& event : events) result.emplace_back(reinterpret_cast<char*>(event.payload), event.payloadLength);
    Network::FreeEventList(events);
    return result;
  }
  PAL::Socket listener;
  PAL::Socket peer;
  Hvx_Session* client = nullptr;
};

TEST_F(ReceiveTest, TwoWholeMessagesInOneReadGiveTwoEvents) {
  ConnectClient(TestPort(21020));
  // A failed ASSERT inside ConnectClient returns only from that helper, so each caller has to stop
  // itself.
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RawWrite(peer, Framed(1, "first") + Framed(2, "second")));
  NetworkEventList events;
  EXPECT_TRUE(client->ReceiveNow(3, events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].socketId, 3);
  EXPECT_EQ(events[1].messageKind, 2u);
  EXPECT_TRUE(events[0].address == Loopback(TestPort(21020)));
  EXPECT_EQ(Payloads(events), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ReceiveTest, AMessageCutShortIsCompletedFromTheSameSocket) {
  ConnectClient(TestPort(21021));
  ASSERT_FALSE(HasFatalFailure());
  // Only the rest ends the wait for it, however late a starved writer sends
  // it: the receive timeout is not what this test is about.
  client->SetReceiveTimeout(3600000);
  // Each message has an 8-byte header, so "whole" takes bytes 0 to 12. The first 30 bytes then
  // also hold the second header (13 to 20) and 9 of its 100 payload bytes.
  std::string stream = Framed(1, "whole") + Framed(2, std::string(100, 'h'));
  ASSERT_TRUE(RawWrite(peer, stream.substr(0, 30)));  // one and a half (the second header cut, too)
  // The rest comes once the receive has read the first part and waits.
  const pid_t receiver = static_cast<pid_t>(::gettid());
  std::thread rest([&] {
    // The result is ignored: even if the sleep is never seen, the rest is sent and the receive can
    // end.
    WaitUntil([&] { return ThreadSleeps(receiver); }, 30000);
    RawWrite(peer, stream.substr(30));
  });
  NetworkEventList events;
  // An ASSERT here could return before the join, and destroying a joinable std::thread ends the
  // process.
  EXPECT_TRUE(client->ReceiveNow(3, events));
  rest.join();
  EXPECT_EQ(Payloads(events), (std::vector<std::string>{"whole", std::string(100, 'h')}));
}

struct BadPeerCase {
  const char* name;
  int port;
  std::string bytes;
  bool closeAfter;
  // Complete messages ahead of the fault; they are still handed out although the receive reports
  // failure.
  std::size_t wholeMessagesBefore;
};

class ReceiveFromBadPeer : public ReceiveTest, public ::testing::WithParamInterface<BadPeerCase> {};

TEST_P(ReceiveFromBadPeer, FailsInsteadOfHanging) {
  ConnectClient(TestPort(GetParam().port));
  ASSERT_FALSE(HasFatalFailure());
  client->SetMaxMessageSize(4096);
  if (!GetParam().bytes.empty()) {
    ASSERT_TRUE(RawWrite(peer, GetParam().bytes));
  }
  // Where the peer stays open, no end of stream can end the receive, only the length check or the
  // timeout.
  if (GetParam().closeAfter) peer.Close();
  NetworkEventList events;
  EXPECT_FALSE(client->ReceiveNow(3, events));  // the receive timeout is 500 ms at most
  EXPECT_EQ(events.size(), GetParam().wholeMessagesBefore);
  Network::FreeEventList(events);
}

// The cuts count from the header: 11 bytes of "cut off" are the header and "cut", 5 bytes are not
// even a header, and 12 bytes leave "neve". Lengths include the header, so 7 is below the smallest
// possible message, and 4097 is one past the maximum the test sets.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveFromBadPeer,
    ::testing::Values(BadPeerCase{"ClosesBeforeAnswering", 21060, "", true, 0},
                      BadPeerCase{"ClosesMidMessage", 21061, Framed(1, "ok") + Framed(2, "cut off").substr(0, 11), true, 1},
                      BadPeerCase{"ClosesMidHeader", 21062, Framed(2, "x").substr(0, 5), true, 0},
                      BadPeerCase{"StallsMidMessage", 21063, Framed(2, "never finished").substr(0, 12), false, 0},
                      BadPeerCase{"SaysNothing", 21064, "", false, 0},
                      BadPeerCase{"LengthZero", 21065, BadHeader(0), false, 0},
                      BadPeerCase{"LengthSeven", 21066, BadHeader(7), false, 0},
                      BadPeerCase{"LengthAboveMaximum", 21067, BadHeader(4097), false, 0}),
    [](const ::testing::TestParamInfo<BadPeerCase>& info) { return info.param.name; });

TEST_F(ReceiveTest, RefusesPolledAndAnswersAtOnceWhenNonBlocking) {
  listener = RawListen(TestPort(21023));
  client = NewSession("client");
  client->SetReceiveTimeout(60000);  // would hang the test if it were waited for
  ASSERT_NE(client->OpenSocket(3, Network::SocketStream, Loopback(0), 0, Network::OptNonBlocking), nullptr);
  ASSERT_TRUE(client->Connect(3, Loopback(TestPort(21023))));
  // A non-blocking Connect returns before its outcome is known, so the test waits for the event.
  // Nobody accepts here; the listen queue is enough.
  ASSERT_TRUE(PumpUntil({client}, [&] { return Recorder::Get().Count(Network::ConnectResult, client) == 1; }));
  NetworkEventList events;
  EXPECT_FALSE(client->ReceiveNow(3, events));
  // No socket 42 was opened.
  EXPECT_FALSE(client->ReceiveNow(42, events));
  // With PollRead set, ReceiveNow refuses the socket.
  ASSERT_TRUE(client->SetEventFlags(3, Network::PollRead));
  EXPECT_FALSE(client->ReceiveNow(3, events));
  EXPECT_TRUE(events.empty());
}

// ---- The select thread and untrusted peers ----

struct DroppedCase {
  const char* name;
  std::string bytes;
};

class SelectThreadBadPeer : public NetworkTest, public ::testing::WithParamInterface<DroppedCase> {};

TEST_P(SelectThreadBadPeer, BadHeaderDropsTheConnection) {
  // The byte strings are 8, 9 and 10 long, so the remainders 1, 2 and 3 give each case its own
  // port.
  const int port = TestPort(21030) + static_cast<int>(GetParam().bytes.size() % 7);
  Hvx_Session* server = NewSession("server");
  server->SetMaxMessageSize(1024);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket raw = RawConnect(port);
  ASSERT_TRUE(raw.IsValid());
  // The message after the bad header must not surface: once a length is unusable, nothing tells
  // where the next message starts.
  ASSERT_TRUE(RawWrite(raw, Framed(1, "fine") + GetParam().bytes + Framed(1, "never seen")));
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; }));
  auto data = Recorder::Get().OfKind(Network::DataReceived, server);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].payload, "fine");
  // The peer sees its connection end.
  char byte;
  EXPECT_NE(WaitReady(raw.Get(), PAL::NetReadable, 2000) & PAL::NetReadable, 0);
  // The end may read as 0 or as an error, since closing with unread bytes can reset the
  // connection.
  EXPECT_LE(PAL::NetReceive(raw.Get(), &byte, 1, true), 0);
}

INSTANTIATE_TEST_SUITE_P(Headers, SelectThreadBadPeer,
                         ::testing::Values(DroppedCase{"LengthZero", BadHeader(0)},
                                           DroppedCase{"LengthFive", BadHeader(5) + "x"},
                                           DroppedCase{"LengthHuge", BadHeader(0xFFFFFFF0u) + "xx"}),
                         [](const ::testing::TestParamInfo<DroppedCase>& info) { return info.param.name; });

TEST_F(NetworkTest, DatagramsThatAreNotWholeMessagesAreIgnored) {
  const int port = TestPort(21040);
  Hvx_Session* session = NewSession();
  ASSERT_NE(session->OpenSocket(5, Network::SocketDatagram, Loopback(port), Network::PollRead, Network::OptNonBlocking),
            nullptr);
  PAL::Socket sender(PAL::NetOpenSocket(2));
  // In order: empty, shorter than a header, 13 bytes claiming 8, 12 bytes claiming 24, and one
  // whole message. The good one goes last, so its arrival shows the others did not stop the
  // reading.
  const std::string datagrams[] = {"", "abc", BadHeader(8) + "extra", Framed(1, "longer than sent").substr(0, 12),
                                   Framed(3, "good")};
  for (const std::string& datagram : datagrams)
    ASSERT_EQ(PAL::NetSendTo(sender.Get(), datagram.data(), datagram.size(), 0, RawAddress(port)),
              static_cast<ssize_t>(datagram.size()));
  ASSERT_TRUE(PumpUntil({session}, [&] { return Recorder::Get().Count(Network::DataReceived, session) == 1; }));
  // Gives a wrongly accepted datagram time to show up before the count is checked.
  ASSERT_TRUE(PumpThroughAPass({session}));
  auto data = Recorder::Get().OfKind(Network::DataReceived, session);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].payload, "good");
  EXPECT_EQ(data[0].socketId, 5);
  EXPECT_EQ(Core::ToStdString(data[0].address.GetHost()), "127.0.0.1");
  EXPECT_EQ(Recorder::Get().Count(Network::SocketClosed, session), 0u) << "an empty datagram closed the socket";

  // A datagram socket without PollRead is read on the caller's thread.
  ASSERT_TRUE(session->SetEventFlags(5, 0));
  for (const std::string& datagram : datagrams)
    PAL::NetSendTo(sender.Get(), datagram.data(), datagram.size(), 0, RawAddress(port));
  NetworkEventList events;
  // One call has to pass over the four bad datagrams and return the good one.
  EXPECT_TRUE(session->ReceiveNow(5, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].messageKind, 3u);
  Network::FreeEventList(events);
}

}  // namespace
