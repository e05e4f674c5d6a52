#include "tests/halvex/net/NetApiSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "pal/PAL_Net.h"

namespace NetApiTest {

namespace {

// Every pipe end this process holds toward a peer: a new peer closes the
// ones that are not its own.
std::vector<int>& OpenEnds() {
  static std::vector<int> ends;
  return ends;
}

void Forget(int fd) {
  auto& ends = OpenEnds();
  ends.erase(std::remove(ends.begin(), ends.end(), fd), ends.end());
}

std::string Describe(Halvex::NetMessage* message) {
  using namespace Halvex;
  auto player = [](HvxPlayer* p) { return p ? std::to_string(p->GetID()) + " " + Core::ToStdString(p->GetName()) : "-"; };
  switch (message->type) {
    case kNetSessionHosted: return "hosted";
    case kNetSessionJoined: return "joined";
    case kNetPlayerJoinRequest: return "ask " + Core::ToStdString(static_cast<NetPlayerMessage*>(message)->player->GetName());
    case kNetJoinReply: {
      const std::uint8_t* at = static_cast<NetDataMessage*>(message)->data;
      const auto code = static_cast<std::int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24);
      return "reply " + std::to_string(code);
    }
    case kNetPlayerAdded: return "added " + player(static_cast<NetPlayerMessage*>(message)->player);
    case kNetPlayerRemoved: return "removed " + player(static_cast<NetPlayerMessage*>(message)->player);
    case kNetText: {
      auto* text = static_cast<NetTextMessage*>(message);
      return "text " + std::to_string(text->sender ? text->sender->GetID() : 0) + " " + Core::ToStdString(text->text);
    }
    case kNetData: {
      auto* data = static_cast<NetDataMessage*>(message);
      return "data " + std::to_string(data->sender ? data->sender->GetID() : 0) + " " + std::to_string(data->value) +
             " " + std::to_string(data->size);
    }
    case kNetSessionLost: return "lost";
    default: return "other";
  }
}

}  // namespace

std::size_t Journal::Count(const std::string& line) const {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

Journal& Log() {
  static Journal journal;
  return journal;
}

bool RecordMessage(Halvex::NetMessage* message) {
  const std::string line = Describe(message);
  Log().lines.push_back(line);
  if (message->type == Halvex::kNetSessionLost && Log().net && !Log().net->IsServer()) Log().net->ListenForBroadcasts();
  if (message->type == Halvex::kNetPlayerJoinRequest) return line.rfind("ask refuse", 0) != 0;
  return true;
}

void Channel::Send(const std::string& line) {
  const std::string framed = line + "\n";
  std::size_t done = 0;
  while (done < framed.size()) {
    const ssize_t wrote = ::write(writeFd, framed.data() + done, framed.size() - done);
    if (wrote <= 0) return;  // the other side has gone
    done += static_cast<std::size_t>(wrote);
  }
}

bool Channel::Poll(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (closed_) return false;
    char chunk[512];
    const ssize_t got = ::read(readFd, chunk, sizeof chunk);
    if (got == 0) closed_ = true;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

Peer::Peer(const std::function<int(Channel&)>& body) {
  ::signal(SIGPIPE, SIG_IGN);
  int toPeer[2];
  int fromPeer[2];
  if (::pipe(toPeer) != 0) return;
  if (::pipe(fromPeer) != 0) {
    ::close(toPeer[0]);
    ::close(toPeer[1]);
    return;
  }
  pid = ::fork();
  if (pid == 0) {
    Log() = {};  // the peer's game has been told nothing yet
    for (int fd : OpenEnds()) ::close(fd);
    OpenEnds().clear();
    ::close(toPeer[1]);
    ::close(fromPeer[0]);
    Channel own;
    own.readFd = toPeer[0];
    own.writeFd = fromPeer[1];
    ::fcntl(own.readFd, F_SETFL, O_NONBLOCK);
    const int code = body(own);
    ::_exit(code);
  }
  ::close(toPeer[0]);
  ::close(fromPeer[1]);
  channel.readFd = fromPeer[0];
  channel.writeFd = toPeer[1];
  ::fcntl(channel.readFd, F_SETFL, O_NONBLOCK);
  OpenEnds().push_back(channel.readFd);
  OpenEnds().push_back(channel.writeFd);
}

Peer::~Peer() {
  if (pid > 0 && status == -1) Finish();
  for (int fd : {channel.readFd, channel.writeFd}) {
    if (fd < 0) continue;
    Forget(fd);
    ::close(fd);
  }
}

void Peer::Drain() {
  std::string line;
  while (channel.Poll(line)) lines.push_back(line);
}

bool Peer::Said(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

bool Peer::SaidWithPrefix(const std::string& prefix, std::string& rest) const {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    rest = line.substr(prefix.size());
    return true;
  }
  return false;
}

int Peer::Finish(int timeoutMs) {
  if (pid <= 0) return -1;
  if (status != -1) return status;
  Tell("quit");
  // The peer's end of the pipe closes when it exits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!channel.Closed() && std::chrono::steady_clock::now() < deadline) {
    pollfd entry{channel.readFd, POLLIN, 0};
    ::poll(&entry, 1, 50);
    Drain();
  }
  if (!channel.Closed()) ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  status = channel.Closed() && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return status;
}

bool RunUntil(Halvex::HvxNet* net, const std::vector<Peer*>& peers, const std::function<bool()>& done,
              int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (net) {
      net->ResetRemoteKeyboards(kFrame);
      net->Update(kFrame);
    }
    std::vector<pollfd> entries;
    for (Peer* peer : peers) {
      peer->Drain();
      entries.push_back(pollfd{peer->channel.readFd, POLLIN, 0});
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      // What each peer said helps to see why the condition never held.
      for (std::size_t i = 0; i < peers.size(); ++i)
        for (const std::string& line : peers[i]->lines) std::printf("peer %zu: %s\n", i, line.c_str());
      for (const std::string& line : Log().lines) std::printf("this process: %s\n", line.c_str());
      return false;
    }
    // Waits for a peer's next line, briefly, so that a test without a
    // network object of its own does not spin.
    if (!entries.empty()) ::poll(entries.data(), entries.size(), 1);
  }
}

int Serve(Halvex::HvxNet& net, Channel& channel, const std::function<void(const std::string&)>& onCommand,
          const std::function<void()>& everyFrame) {
  std::string command;
  bool quit = false;
  while (!quit) {
    net.ResetRemoteKeyboards(kFrame);
    net.Update(kFrame);
    Journal& log = Log();
    for (; log.forwarded < log.lines.size(); ++log.forwarded) channel.Send("j " + log.lines[log.forwarded]);
    if (everyFrame) everyFrame();
    while (!quit && channel.Poll(command)) {
      if (command == "quit")
        quit = true;
      else
        onCommand(command);
    }
    if (channel.Closed()) quit = true;
    if (net.IsRegistered()) continue;
    // A peer that has shut its network object down still answers the test.
    pollfd entry{channel.readFd, POLLIN, 0};
    ::poll(&entry, 1, 1);
  }
  net.NetworkShutdown();
  return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
}

bool StartHost(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& password,
               std::uint32_t maxPlayers, const std::string& session, const std::string& networkId) {
  Log().net = &net;
  net.SetHostAddress(Network::NetAddress("127.0.0.1", 0));
  net.networkID = Core::ToCoreString(networkId);
  return net.Start(true, &RecordMessage, Core::ToCoreString(session), Core::ToCoreString(password), 5, 3, 60,
                   broadcastPort, 0) &&
         net.HostSession("host", maxPlayers, 1, 0.05f);
}

bool StartClient(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& networkId) {
  Log().net = &net;
  net.networkID = Core::ToCoreString(networkId);
  return net.Start(false, &RecordMessage, "", "", 5, 3, 60, broadcastPort, 0);
}

}  // namespace NetApiTest
