#pragma once
// Which connection gives its slot to a newcomer when every slot of a
// session whose owner keeps connections (one with a keep deadline) is taken.
//
// A connection the owner has not kept is a peer that has not joined yet,
// and the session cannot tell a player about to ask from a peer that only
// holds a slot: the newcomer may be the player as much as any of them. So
// while one of them holds a slot, the newcomer is never turned away. The
// one that goes:
// - one past the keep deadline, the longest-waiting of those;
// - else the longest-waiting one of the peer address that holds the most,
//   the newcomer counted with its own address (addresses holding as many:
//   the one whose connection has waited longest).
// So a peer never pushes out another address's connection while it holds
// more itself: however fast it replaces its connections, it replaces only
// its own. Among the connections of one address the newcomer goes last: a
// peer on the newcomer's own address must open as many connections as there
// are slots not held by kept ones before the owner has read and kept the
// newcomer's join, or the newcomer stays: the bound for one address, some
// 250 connections at the default cap in the moment a host takes to answer
// a join. Refusing an address past a share of the slots, or limiting how
// fast one may connect, would not do: a player behind the same address as
// the peer that hoards would be refused with it.

#include <cstdint>
#include <vector>

namespace Network {

class SocketRecord;

struct UnkeptConnection {
  std::uint32_t host = 0;   // the peer's address without its port
  std::uint32_t order = 0;  // how many were accepted before it
  bool overdue = false;     // past the keep deadline
  SocketRecord* record = nullptr;
};

// unkept: every open connection not kept, in the order accepted; it is
// reordered. Null when there is none.
SocketRecord* ChooseGivingWay(std::vector<UnkeptConnection>& unkept, std::uint32_t newcomerHost);

}  // namespace Network
