#pragma once
// The hostile-peer suites: payloads as a peer puts them on the wire, and the
// fixture of the tests over sockets, which checks that nothing a test did
// tried to leave the loopback range.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_NetAddress.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"

namespace NetHostile {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
inline Bytes Text(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}
inline Bytes JoinRequest(const std::string& password, const std::string& name, std::uint8_t hostFlag = 0) {
  Bytes record;
  Halvex::Internal::WritePlayerRecord(record, 0, hostFlag != 0, Network::NetAddress("10.1.2.3", 999), name.c_str());
  return Cat({Text(password), record});
}

// One fixture for every suite file that has tests of this name.
class HostileSockets : public NetApiTest::OnLoopback<> {};

// Whether the host has neither closed nor reset a bare socket's
// connection; what it sent is read away.
inline bool StillConnected(const PAL::Socket& connection) {
  char byte;
  ssize_t got;
  while ((got = PAL::NetReceive(connection.Get(), &byte, 1, true)) > 0) {
  }
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Players of bare sockets ("player0", "player1", ...) join the host one
// after another, each waited for (frames of the host, reading the peers'
// lines) until the host lists it beside its own player.
template <std::size_t N>
void JoinRawPlayers(Halvex::HvxNet& host, int port, PAL::Socket (&players)[N], std::uint32_t (&ids)[N],
                    const std::vector<NetApiTest::Peer*>& peers = {}) {
  for (std::size_t i = 0; i < N; ++i) {
    std::thread joining([&, i] { ids[i] = NetApiTest::RawJoin(port, "player" + std::to_string(i), players[i]); });
    const bool joined = NetApiTest::RunUntil(&host, peers, [&] { return host.GetPlayers().size() == 2u + i; });
    joining.join();
    ASSERT_TRUE(joined) << "player " << i << " never joined";
    ASSERT_NE(ids[i], 0u) << "player " << i << " was refused";
  }
}

// Those players are still in the game, and still connected.
template <std::size_t N>
void ExpectPlayersStayed(Halvex::HvxNet& host, const PAL::Socket (&players)[N], const std::uint32_t (&ids)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_NE(host.QueryPlayerByID(ids[i]), nullptr) << "player " << i << " was dropped";
    EXPECT_TRUE(StillConnected(players[i])) << "player " << i << "'s connection was closed";
  }
}

}  // namespace NetHostile
