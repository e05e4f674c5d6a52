#pragma once
// Network API tests: a journal of what the network object told the game,
// and peers in processes of their own (only one network object may be
// started in a process) that talk to the test over a pipe, one line per
// message.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "pal/PAL_Net.h"

namespace NetApiTest {

// A little-endian 32-bit value as it stands in a message.
inline std::vector<std::uint8_t> U32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// What the game was told, one line each: "hosted", "joined", "ask <name>",
// "reply <code>", "added <id> <name>", "removed <id> <name>",
// "text <sender id> <text>", "data <sender id> <value> <size>", "lost".
struct Journal {
  std::vector<std::string> lines;
  std::size_t forwarded = 0;
  // The object whose callback this is: a lost session makes a client
  // listen for advertisements again, as the game does.
  Halvex::HvxNet* net = nullptr;
  std::size_t Count(const std::string& line) const;
};
Journal& Log();
// Records into Log(); refuses players whose names start with "refuse".
bool RecordMessage(Halvex::NetMessage* message);

class Peer;

// The longest wait on a peer, as a WaitBound: the time the test and its
// peers spent waiting for a core comes on top (under the sanitizers, with
// fifty such suites on two cores, a peer's start alone takes minutes). A
// wait that ends sooner in a passing run costs nothing.
constexpr int kPeerWaitMs = 40000;

// How long a test's join waits for the host's answer. The engine's wait is
// on the wall clock (it is a player's patience), and a host process starved
// of a core on a loaded machine can take far longer than a player would
// wait; the answer ends the wait, so a join that is answered never takes
// this long. StartClient sets it.
constexpr std::uint32_t kJoinWaitMs = 240000;

// One end of the pipe pair between the test and a peer.
class Channel {
public:
  void Send(const std::string& line);
  // A whole line when one is waiting; never blocks.
  bool Poll(std::string& line);
  bool Closed() const { return closed_; }
  int readFd = -1;
  int writeFd = -1;

private:
  std::string buffer_;
  bool closed_ = false;
};

// In a benchmark program (no GoogleTest test running), the benchmark that
// is about to start peers names itself first: a peer's process runs that
// benchmark alone, once, up to its peer. Peers are counted from zero again.
void BenchmarkStartsPeers(const std::string& benchmarkName);

class Peer {
public:
  // Starts a new process of this executable that runs the test up to this
  // peer and then body, and leaves with body's answer as exit status (never
  // returning into the test). A test starts its peers before it starts
  // anything of its own: the peer's process repeats what comes before.
  explicit Peer(const std::function<int(Channel&)>& body);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Reads what the peer has said into lines.
  void Drain();
  bool Said(const std::string& line) const;
  // The first line said starting with prefix, without the prefix.
  bool SaidWithPrefix(const std::string& prefix, std::string& rest) const;
  void Tell(const std::string& line) { channel.Send(line); }
  // Tells the peer to quit and waits (bounded) for its exit status; -1
  // when it had to be killed.
  int Finish(int timeoutMs = kPeerWaitMs);

  Channel channel;
  std::vector<std::string> lines;
  pid_t pid = -1;
  int status = -1;
};

constexpr float kFrame = 1.0f / 60.0f;

// Frames of net (null: none), each frame seconds long, until done holds,
// reading every peer's lines on the way; false after timeoutMs (a guard
// against hanging only).
bool RunUntil(Halvex::HvxNet* net, const std::vector<Peer*>& peers, const std::function<bool()>& done,
              int timeoutMs = kPeerWaitMs, float frame = kFrame);
// Frames of net (everyFrame after each) until its session's select thread
// has made a whole pass since the call and every event queued by then is
// taken in (see NetTest::AWholeSelectPass): what was still on its way has
// come. Where a check is that something does not come, in place of frames
// for a while.
bool RunThroughAPass(Halvex::HvxNet& net, const std::vector<Peer*>& peers, const std::function<void()>& everyFrame = {},
                     float frame = kFrame);
// The same, again and again, until a whole pass reads nothing more: all
// that had come to the session is taken in. Only for a session that
// nothing sends to any more.
bool RunUntilQuiet(Halvex::HvxNet& net, const std::vector<Peer*>& peers, const std::function<void()>& everyFrame = {},
                   float frame = kFrame);

// The body of a peer: frames of net, forwarding new journal lines
// as "j <line>" and handing other commands to onCommand, until "quit" or
// the test's end of the pipe closes; then a shutdown. Answers 0, or 3 when
// anything tried to leave the loopback range.
int Serve(Halvex::HvxNet& net, Channel& channel, const std::function<void(const std::string&)>& onCommand,
          const std::function<void()>& everyFrame = {});

// A peer of bare sockets joins the host at port as name: the connection,
// with the join reply read and nothing after it, and the player's id (0
// when the join was refused or never answered).
std::uint32_t RawJoin(int port, const std::string& name, PAL::Socket& connection);
// The same on a connection already open.
std::uint32_t RawJoinOn(const PAL::Socket& connection, const std::string& name);
// Its parts: the join as a peer puts it on the wire (no password), and the
// reply read, with nothing after it: the code it carries (the player's id
// when admitted, a negative code when refused); 0 when the connection
// ended or sent something else first.
std::string RawJoinRequest(const std::string& name);
std::int32_t RawJoinReply(const PAL::Socket& connection);

// A host on 127.0.0.1 in this process: started, hosting, its journal wired.
bool StartHost(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& password,
               std::uint32_t maxPlayers, const std::string& session = "room", const std::string& networkId = "brenlow");
bool StartClient(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& networkId = "brenlow");

}  // namespace NetApiTest
