#pragma once
// Which connection gives its slot to a newcomer when every slot of a
// session whose owner keeps connections (one with a keep deadline) is taken.
//
// A connection the owner has not kept is a peer that has not joined yet,
// and until it asks, the session cannot tell a player about to ask from a
// peer that only holds a slot: the newcomer may be the player as much as
// any of them. So while one of them holds a slot, the newcomer is never
// turned away. One that has asked to be kept and waits for its owner's
// answer is not in the list at all: it holds its slot as a kept one does
// (Hvx_Session::SetKeepRequestKind). Of the U connections in the list, the
// newest U/2 (rounded down) are young, the others settled. The one that
// goes:
// - one past the keep deadline, the longest-waiting of those;
// - else, of the addresses that have a settled connection, the one holding
//   the most connections not kept (its young ones counted, and the newcomer
//   with its own address; addresses holding as many: the one whose settled
//   connection has waited longest), and its longest-waiting settled one.
// What holds, from whatever addresses the connections come:
// - A newcomer is never chosen before U/2 (rounded down) later connections
//   have come, unless it is past the deadline unkept: whatever goes is
//   older than it, so each one that comes makes it one place older, and it
//   stays young that long. At the default cap that is over a hundred
//   connections, far more than come in the moment a peer takes to send its
//   join once connected; from then on it is out of the list.
// - From one address alone the connections go in the order accepted: a
//   peer on the newcomer's address must open U connections after it to
//   push it out.
// - A peer pushes out the connection of an address holding fewer than it
//   only while all of its own are young, so while it holds at most U/2 of
//   them; once one of its own is settled, it replaces its own, however fast
//   it replaces them. It cannot be "never while it holds more" outright: a
//   newcomer alone on its address shares it with the next connection from
//   there, and that address then holds the most.
// Refusing an address past a share of the slots, or limiting how fast one
// may connect, would not do: a player behind the same address as the peer
// that hoards would be refused with it.

#include <cstdint>
#include <vector>

namespace Network {

class SocketRecord;

struct UnkeptConnection {
  std::uint32_t host = 0;   // the peer's address without its port
  std::uint32_t order = 0;  // how many of the list were accepted before it
  bool overdue = false;     // past the keep deadline
  SocketRecord* record = nullptr;
};

// unkept: every open connection not kept, in the order accepted; it is
// reordered. Null when there is none.
SocketRecord* ChooseGivingWay(std::vector<UnkeptConnection>& unkept, std::uint32_t newcomerHost);

}  // namespace Network
