// Loopback throughput and round-trip latency between two sessions in one
// process: Send, the select thread, reassembly, the queue, the callback.
// And what a host pays per connection it accepts, at its cap and below it.
#include <benchmark/benchmark.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/Core_Initializer.h"
#include "network/Network_Manager.h"
#include "network/Network_Session.h"
#include "network/Network_Wire.h"
#include "pal/PAL_Net.h"
#include "tests/network/LoopbackResolverSupport.h"

namespace {


std::atomic<std::uint64_t> received{0};
bool Count(Network::NetworkEvent* event) {
  if (event->kind == Network::DataReceived) received.fetch_add(1, std::memory_order_relaxed);
  return true;
}
// A refused echo is counted; RoundTrip then stops at its time limit with an
// error instead of waiting for ever.
std::atomic<std::uint64_t> echoFailures{0};
bool Echo(Network::NetworkEvent* event) {
  if (event->kind == Network::DataReceived &&
      !event->session->Send(event->socketId, event->messageKind, event->payload, event->payloadLength, event->address))
    echoFailures.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Every wait of the benchmarks ends: a lost message or a refused send
// reports an error instead of hanging the run.
constexpr auto kWaitLimit = std::chrono::seconds(10);

// Takes the sessions' events, without an idle wait, until done() holds;
// false when the time limit ran out.
template <class Done>
bool DrainUntil(std::initializer_list<Network::Hvx_Session*> sessions, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  std::uint32_t delivered = 0, waiting = 0;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    for (Network::Hvx_Session* session : sessions) session->DeliverEvents(1, 0, delivered, waiting);
  }
  return true;
}

struct Pair {
  Network::Hvx_Network_Manager manager;
  Network::Hvx_Session* server = nullptr;
  Network::Hvx_Session* client = nullptr;
  Network::NetAddress serverAddress;
  const char* error = nullptr;  // set when the pair could not be made

  // The server hands events on with a dispatcher thread when threaded.
  Pair(int port, Network::NetworkEventCallback serverCallback, bool serverThreaded) : serverAddress("127.0.0.1", port) {
    manager.StartWinsock();
    server = manager.CreateSession("server", "", false, serverCallback, 0, serverThreaded, 0, 1, 1);
    client = manager.CreateSession("client", "", false, &Count, 0, false, 0, 0, 1);
    if (!server || !client) {
      error = "no session";
      return;
    }
    if (!server->Host(serverAddress, 4) ||
        !client->OpenSocket(3, Network::SocketStream, Network::NetAddress("127.0.0.1", 0), Network::PollRead,
                            Network::OptNonBlocking | Network::OptNoDelay) ||
        !client->Connect(3, serverAddress)) {
      error = "could not open or connect the sockets";
      return;
    }
    // Both ends: the server has accepted, and the client's own connect is
    // over (until then its socket has no peer to send to).
    auto connected = [&] {
      Network::NetAddress peer;
      return server->GetConnectionCount(Network::kHostSocketId) == 1 && client->GetPeerAddress(3, peer) &&
             peer == serverAddress;
    };
    if (!NetworkDrain(connected)) error = "the client never got connected";
  }
  // Drains both sessions until done() holds; false when the time limit ran out.
  template <class Done>
  bool NetworkDrain(Done done) {
    return DrainUntil({client, server}, done);
  }
};

void Throughput(benchmark::State& state) {
  const auto size = static_cast<std::uint32_t>(state.range(0));
  Pair pair(22000 + static_cast<int>(size % 1000), &Count, false);
  if (pair.error) {
    state.SkipWithError(pair.error);
    return;
  }
  std::vector<std::uint8_t> payload(size, 0x5A);
  constexpr int kBatch = 256;
  for (auto _ : state) {
    std::uint64_t target = received.load() + kBatch;
    for (int i = 0; i < kBatch; ++i) {
      if (!pair.client->Send(3, 1, payload.data(), size, pair.serverAddress)) {
        state.SkipWithError("Send failed");
        return;
      }
    }
    if (!pair.NetworkDrain([&] { return received.load() >= target; })) {
      state.SkipWithError("messages lost");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * (size + 8));
}
BENCHMARK(Throughput)->Arg(64)->Arg(4096)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// A bare loopback TCP pair for the baselines: the connecting end, with no
// delay as the engine's streams ask, and the accepted end. False, with the
// benchmark skipped, when the pair cannot be made.
bool OpenRawPair(benchmark::State& state, int port, bool acceptNonBlocking, PAL::Socket& connecting,
                 PAL::Socket& accepted) {
  PAL::Socket listener(PAL::NetOpenSocket(1));
  PAL::NetSetOption(listener.Get(), PAL::NetOption::ReuseAddress, true);
  Network::NetAddress address("127.0.0.1", port);
  connecting = PAL::Socket(PAL::NetOpenSocket(1));
  if (!PAL::NetBind(listener.Get(), address.GetSockaddr()) || !PAL::NetListen(listener.Get(), 1) ||
      PAL::NetConnect(connecting.Get(), address.GetSockaddr()) != 0) {
    state.SkipWithError("could not connect the raw pair");
    return false;
  }
  accepted = PAL::Socket(PAL::NetAccept(listener.Get(), nullptr, acceptNonBlocking));
  if (!accepted.IsValid()) {
    state.SkipWithError("could not accept the raw pair");
    return false;
  }
  PAL::NetSetOption(connecting.Get(), PAL::NetOption::NoDelay, true);
  return true;
}

// Baseline: the same bytes through a bare loopback TCP pair set up as the
// engine's is: the sender asks for no delay and makes one send per message,
// and a second thread reads in large chunks as they come (the engine's
// select thread), while the sending thread waits for the count.
void RawSocketBaseline(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0)) + 8;
  const int port = 22200 + static_cast<int>(state.range(0) % 100);
  PAL::Socket writer, reader;
  if (!OpenRawPair(state, port, true, writer, reader)) return;
  PAL::NetSetNonBlocking(writer.Get(), true);
  std::atomic<std::uint64_t> arrived{0};
  std::atomic<bool> stop{false};
  std::thread readerThread([&] {
    std::vector<std::uint8_t> sink(64 * 1024);
    while (!stop.load(std::memory_order_relaxed)) {
      ssize_t got = PAL::NetReceive(reader.Get(), sink.data(), sink.size(), true);
      if (got > 0) {
        arrived.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_release);
        continue;
      }
      if (got == 0) return;
      PAL::NetWaitFor(reader.Get(), PAL::NetReadable, 100);  // short, so that stop is seen
    }
  });
  std::vector<std::uint8_t> message(size, 0x5A);
  constexpr int kBatch = 256;
  std::uint64_t sent = 0;
  const char* error = nullptr;
  for (auto _ : state) {
    for (int i = 0; i < kBatch && !error; ++i) {
      if (!PAL::NetSendAll(writer.Get(), message.data(), size, 1000)) error = "raw send failed";
      sent += size;
    }
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (!error && arrived.load(std::memory_order_acquire) < sent)
      if (std::chrono::steady_clock::now() > deadline) error = "raw bytes lost";
    if (error) {
      state.SkipWithError(error);
      break;
    }
  }
  stop.store(true);
  PAL::NetShutdown(writer.Get());  // the reader's wait ends
  readerThread.join();
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(size));
}
BENCHMARK(RawSocketBaseline)->Arg(64)->Arg(4096)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The floor under both: the same sends on one thread, which reads what
// arrived only when the sending side is full and at the end, so no thread
// is ever woken. No program that hands messages on as they come can go
// faster through the same sockets.
void RawSocketOneThread(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0)) + 8;
  const int port = 22400 + static_cast<int>(state.range(0) % 100);
  PAL::Socket writer, reader;
  if (!OpenRawPair(state, port, true, writer, reader)) return;
  PAL::NetSetNonBlocking(writer.Get(), true);
  std::vector<std::uint8_t> message(size, 0x5A), sink(64 * 1024);
  constexpr int kBatch = 256;
  std::size_t pending = 0;
  // Takes what is there; with waitMs, waits (bounded) until nothing is pending.
  auto drain = [&](int waitMs) {
    while (pending > 0) {
      ssize_t got = PAL::NetReceive(reader.Get(), sink.data(), sink.size(), true);
      if (got > 0) {
        pending -= static_cast<std::size_t>(got);
        continue;
      }
      if (got == 0 || waitMs == 0 || PAL::NetWaitFor(reader.Get(), PAL::NetReadable, waitMs) <= 0) return;
    }
  };
  const int waitMs = static_cast<int>(std::chrono::milliseconds(kWaitLimit).count());
  for (auto _ : state) {
    const char* error = nullptr;
    for (int i = 0; i < kBatch && !error; ++i) {
      std::size_t done = 0;
      while (done < size && !error) {
        ssize_t sent = PAL::NetSendSome(writer.Get(), message.data() + done, size - done);
        if (sent > 0) {
          done += static_cast<std::size_t>(sent);
          pending += static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && pending > 0) {
          drain(0);  // the receiving side is full: make room
        } else {
          error = "raw send failed";
        }
      }
    }
    if (!error) drain(waitMs);
    if (!error && pending > 0) error = "raw bytes lost";
    if (error) {
      state.SkipWithError(error);
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.SetBytesProcessed(state.iterations() * kBatch * static_cast<std::int64_t>(size));
}
BENCHMARK(RawSocketOneThread)->Arg(64)->Arg(4096)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// One message out, the server's dispatcher thread echoes it from inside its
// callback, the client waits for it in DeliverEvents as a program waiting
// for a reply does (budget 0: at most one event or one wait of at most its
// idle sleep per call). A client spinning on an empty queue instead would
// hold a processor the engine's own threads need to answer it.
void RoundTrip(benchmark::State& state) {
  Pair pair(22100, &Echo, true);
  if (pair.error) {
    state.SkipWithError(pair.error);
    return;
  }
  std::uint8_t payload[64] = {};
  for (auto _ : state) {
    std::uint64_t target = received.load() + 1;
    if (!pair.client->Send(3, 2, payload, sizeof payload, pair.serverAddress)) {
      state.SkipWithError("Send failed");
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    std::uint32_t delivered = 0, waiting = 0;
    while (received.load() < target) {
      if (std::chrono::steady_clock::now() > deadline) {
        state.SkipWithError(echoFailures.load() ? "the server's echo Send failed" : "no echo within the limit");
        return;
      }
      pair.client->DeliverEvents(0, 1, delivered, waiting);
    }
  }
}
BENCHMARK(RoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Baseline for RoundTrip: the same 72 bytes out and back over a bare
// loopback TCP pair, a second thread echoing them with blocking reads.
void RawRoundTrip(benchmark::State& state) {
  constexpr std::size_t kSize = 64 + 8;
  const int port = 22300;
  PAL::Socket client, server;
  if (!OpenRawPair(state, port, false, client, server)) return;
  PAL::NetSetOption(server.Get(), PAL::NetOption::NoDelay, true);
  constexpr int waitMs = static_cast<int>(std::chrono::milliseconds(kWaitLimit).count());
  // Reads exactly kSize bytes, each wait bounded; false on close or time-out.
  auto readMessage = [](int fd, std::uint8_t* into) {
    std::size_t have = 0;
    while (have < kSize) {
      if (PAL::NetWaitFor(fd, PAL::NetReadable, waitMs) <= 0) return false;
      ssize_t got = PAL::NetReceive(fd, into + have, kSize - have, true);
      if (got == 0) return false;
      if (got > 0) have += static_cast<std::size_t>(got);
    }
    return true;
  };
  std::thread echo([&] {
    std::uint8_t buffer[kSize];
    while (readMessage(server.Get(), buffer) && PAL::NetSendAll(server.Get(), buffer, kSize, waitMs)) {
    }
  });
  std::uint8_t message[kSize] = {};
  std::uint8_t reply[kSize];
  for (auto _ : state) {
    if (!PAL::NetSendAll(client.Get(), message, kSize, waitMs) || !readMessage(client.Get(), reply)) {
      state.SkipWithError("raw echo lost");
      break;
    }
  }
  PAL::NetShutdown(client.Get());  // the echo thread's read ends
  echo.join();
}
BENCHMARK(RawRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Reassembly alone: one read holding many small messages, cut in one pass.
void ReassemblySmallMessages(benchmark::State& state) {
  std::string stream;
  for (int i = 0; i < 65536; ++i) {
    std::uint8_t header[8];
    Network::WriteHeader(header, 1, 16);
    stream.append(reinterpret_cast<char*>(header), 8).append(8, 'x');
  }
  Network::StreamReassembly reassembly(1 << 20);
  Network::PacketList packets;
  for (auto _ : state) {
    reassembly.Feed(stream.data(), stream.size(), packets);
    Network::FreePackets(packets);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(ReassemblySmallMessages)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- What a host pays per connection it accepts ----
//
// A host keeps its players' connections and so sets a keep deadline. Once
// every slot is taken, each newcomer costs it the choice of a connection
// that gives way, a read of what that one sent (a join already come would
// keep it), and its close, on the select thread under the connection
// list's write lock: under a flood of connects, that is paid for every
// one. Timed from the peer's connect until the owner is handed
// the accept; what puts the session back as it was for the next newcomer
// (closes, a refill) is not timed. Quote them against AcceptFreeSlot of the
// same run, run with --benchmark_enable_random_interleaving=true so that
// the machine's drift falls on the baseline and the give-way alike.

constexpr int kAcceptPort = 22500;
constexpr std::uint32_t kHostKeepDeadlineMs = 10000;  // what a host sets
// A host names its join as the request to be kept: the connection chosen to
// give way is read first, so that a join already come holds its slot.
constexpr std::uint32_t kHostKeepRequestKind = 1;
constexpr std::uint32_t kNewcomerHost = 0x7F000001u;  // 127.0.0.1
constexpr std::uint32_t kOneAddress = 0x7F000002u;    // 127.0.0.2
constexpr std::uint32_t kSpreadBase = 0x7F000100u;    // 127.0.1.0

// What the host's session reported, handed on the owner's thread.
std::uint64_t acceptsSeen = 0;
std::vector<Network::NetAddress> closesSeen;
bool LogConnections(Network::NetworkEvent* event) {
  if (event->kind == Network::ConnectionAccepted && !event->failed) ++acceptsSeen;
  if (event->kind == Network::ConnectionClosed) closesSeen.push_back(event->address);
  return true;
}

// A peer bound to its own loopback address before it connects, so that the
// host tells the peers apart by address as it would on a network.
struct Peer {
  std::uint32_t host = 0;  // host order
  PAL::Socket socket;
  Network::NetAddress address;  // as the host sees it
};

// Ends the peer's side with a reset: a run makes tens of thousands of
// connections, and orderly closes would leave each one's port waiting.
void Abort(Peer& peer) {
  if (peer.socket.IsValid()) PAL::NetSetLinger(peer.socket.Get(), 0);
  peer.socket.Close();
}

class AcceptHost {
public:
  explicit AcceptHost(std::uint32_t cap) {
    manager_.StartWinsock();
    session_ = manager_.CreateSession("host", "", false, &LogConnections, 0, false, 0, 0, 1);
    if (!session_) {
      error = "no session";
      return;
    }
    session_->SetMaxConnections(cap);
    session_->SetKeepDeadline(kHostKeepDeadlineMs);
    session_->SetKeepRequestKind(kHostKeepRequestKind);
    if (!session_->Host(Network::NetAddress("127.0.0.1", kAcceptPort), 16)) error = "could not host";
  }
  ~AcceptHost() {
    for (Peer& peer : holders) Abort(peer);
  }

  // count connections that hold slots, the i-th from hostOf(i); none kept.
  template <class HostOf>
  const char* Fill(std::uint32_t count, HostOf hostOf) {
    for (std::uint32_t i = 0; i < count; ++i) {
      Peer peer;
      if (const char* failed = Open(hostOf(i), peer)) return failed;
      holders.push_back(std::move(peer));
    }
    return nullptr;
  }
  // Connects a peer from host and returns once the owner was handed the
  // accept; seconds, when given, is the time from the connect to then.
  const char* Open(std::uint32_t host, Peer& peer, double* seconds = nullptr) {
    peer.host = host;
    peer.socket = PAL::Socket(PAL::NetOpenSocket(1));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(host);
    if (!PAL::NetBind(peer.socket.Get(), local) || !PAL::NetGetLocalAddress(peer.socket.Get(), local))
      return "could not bind a peer";
    peer.address.GetSockaddr() = local;
    const Network::NetAddress hostAddress("127.0.0.1", kAcceptPort);
    const std::uint64_t accepted = acceptsSeen;
    const std::uint64_t refused = session_->GetRefusedConnections();
    const auto start = std::chrono::steady_clock::now();
    if (PAL::NetConnect(peer.socket.Get(), hostAddress.GetSockaddr()) != 0) return "a peer could not connect";
    if (!Until([&] { return acceptsSeen > accepted || session_->GetRefusedConnections() > refused; }))
      return "an accept never came";
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return acceptsSeen > accepted ? nullptr : "a newcomer was turned away";
  }
  // Waits until the host has reported the peer's connection closed.
  const char* SeeClosed(const Peer& peer) {
    const auto seen = [&] { return std::find(closesSeen.begin(), closesSeen.end(), peer.address) != closesSeen.end(); };
    return Until(seen) ? nullptr : "a close was never reported";
  }
  // Takes the session's events until done() holds; false when the time
  // limit ran out. Without an idle wait, as a host delivering once a frame
  // does: the owner never watches the streams itself, so the select thread
  // polls them all, and what is timed is its pass (the wake, the accept,
  // the choice, the hand-off), not the owner's own watch of them.
  template <class Done>
  bool Until(Done done) {
    return DrainUntil({session_}, done);
  }
  std::uint64_t GaveWay() const { return session_->GetEvictedIdleConnections(); }

  const char* error = nullptr;  // set when the host could not be made
  std::deque<Peer> holders;     // in the order accepted

private:
  Network::Hvx_Network_Manager manager_;
  Network::Hvx_Session* session_ = nullptr;
};

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// One newcomer from 127.0.0.1, timed from its connect until the owner has
// its accept; the closes seen before it are forgotten.
const char* TimeANewcomer(AcceptHost& host, Peer& newcomer, benchmark::State& state) {
  closesSeen.clear();
  double seconds = 0;
  const char* error = host.Open(kNewcomerHost, newcomer, &seconds);
  state.SetIterationTime(seconds);
  return error;
}

// The baseline: a newcomer from 127.0.0.1 that finds a free slot, beside
// `held` connections not kept from 127.0.0.2. It is closed again and its
// close seen, so that every newcomer finds the same.
void AcceptFreeSlot(benchmark::State& state) {
  AcceptHost host(static_cast<std::uint32_t>(state.range(0)));
  const char* error = host.error;
  if (!error) error = host.Fill(static_cast<std::uint32_t>(state.range(1)), [](std::uint32_t) { return kOneAddress; });
  for (auto _ : state) {
    if (error) break;
    Peer newcomer;
    error = TimeANewcomer(host, newcomer, state);
    Abort(newcomer);
    if (!error) error = host.SeeClosed(newcomer);
  }
  if (!error && host.GaveWay() != 0) error = "a connection gave way below the cap";
  if (error) state.SkipWithError(error);
}
BENCHMARK(AcceptFreeSlot)
    ->ArgNames({"cap", "held"})
    ->Args({Network::Hvx_Session::kDefaultMaxConnections, 0})
    ->Args({16, 15})
    ->Args({Network::Hvx_Session::kDefaultMaxConnections, Network::Hvx_Session::kDefaultMaxConnections - 1})
    ->Repetitions(10)
    ->ComputeStatistics("min", Best)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

// A newcomer from 127.0.0.1 that finds every slot held by connections not
// kept, from one address (127.0.0.2) or spread over as many as there are
// slots (127.0.1.x): the longest-held of them gives way (its address holds
// the most, or they all hold as many). Then the newcomer is closed and the
// one that gave way replaced by a new one from its address, so that every
// newcomer finds the same.
void AcceptGivingWay(benchmark::State& state) {
  const auto cap = static_cast<std::uint32_t>(state.range(0));
  const auto addresses = static_cast<std::uint32_t>(state.range(1));
  AcceptHost host(cap);
  const char* error = host.error;
  if (!error)
    error = host.Fill(cap, [&](std::uint32_t i) { return addresses == 1 ? kOneAddress : kSpreadBase + i % addresses; });
  for (auto _ : state) {
    if (error) break;
    Peer newcomer;
    error = TimeANewcomer(host, newcomer, state);
    Peer& gone = host.holders.front();
    if (!error) error = host.SeeClosed(gone);
    if (!error && closesSeen.front() != gone.address) error = "another connection gave way";
    const std::uint32_t refill = gone.host;
    Abort(gone);
    host.holders.pop_front();
    Abort(newcomer);
    if (!error) error = host.SeeClosed(newcomer);
    Peer next;
    if (!error) error = host.Open(refill, next);
    host.holders.push_back(std::move(next));
  }
  if (!error && host.GaveWay() != static_cast<std::uint64_t>(state.iterations()))
    error = "not every newcomer took its slot by a give-way";
  if (error) state.SkipWithError(error);
}
BENCHMARK(AcceptGivingWay)
    ->ArgNames({"cap", "addresses"})
    ->Args({16, 1})
    ->Args({16, 16})
    ->Args({Network::Hvx_Session::kDefaultMaxConnections, 1})
    ->Args({Network::Hvx_Session::kDefaultMaxConnections, Network::Hvx_Session::kDefaultMaxConnections})
    ->Repetitions(10)
    ->ComputeStatistics("min", Best)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  NetTest::KeepToLoopback();
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
