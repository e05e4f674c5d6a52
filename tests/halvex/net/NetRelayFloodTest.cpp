// Flooding peers against a hosted game, every peer in a process of its own
// on loopback: while one client relays 1 KiB texts to everybody as fast as
// it can, or raw peers that never read flood a group of the good players,
// a well-behaved client's texts to another player all come through the
// host in their turn. What is checked is what the host did, counted in
// turns and texts: how many other sources' messages any message waited
// behind, that every good text arrived, and that the flooders' texts past
// their shares were the ones dropped. The latencies in milliseconds depend
// on the machine's load and are timed by bench_net_fairness.
#include <gtest/gtest.h>

#include <cstdio>

#include "halvex/net/Halvex_HvxNet.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"
#include "tests/halvex/net/NetFairnessSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_relay_flood_test {

using namespace Halvex;
using NetFairness::FloodFigures;

// The host's sources of events besides the players' connections: its
// listening socket and its datagram socket.
constexpr std::uint64_t kHostOwnSources = 2;

class RelayFlood : public NetApiTest::OnLoopback<> {
protected:
  // The host's queue takes turns between its sources: a message waits
  // behind at most one message of each other source, however much the
  // flooders queued and however long the machine took.
  static void ExpectTurnsShared(const FloodFigures& figures, std::uint64_t connections) {
    EXPECT_LE(figures.mostSources, connections + kHostOwnSources);
    EXPECT_LE(figures.mostTurnsWaited, connections + kHostOwnSources - 1)
        << "a message waited behind more than one message of each other source";
  }
  // A sender past its share has its texts dropped: when the host handled
  // more of the flooders' texts than their shares could cover over the
  // whole flood (each text drawing at least its 1 KiB times its smallest
  // number of recipients), it dropped some. A flooder starved of a core may
  // stay within its share; then nothing is to be dropped.
  static void ExpectFloodersDropped(const FloodFigures& figures, std::uint64_t goodTexts, std::uint64_t flooders,
                                    std::uint64_t recipients) {
    ASSERT_GE(figures.hostHandledTexts, goodTexts);
    const std::uint64_t floodHandled = figures.hostHandledTexts - goodTexts;
    const std::uint64_t coverable = flooders * NetFairness::CoverableTexts(figures.floodSeconds, recipients);
    std::printf("the host handled %llu flood texts over %.1f s (their shares cover %llu at most) and dropped %llu\n",
                static_cast<unsigned long long>(floodHandled), figures.floodSeconds,
                static_cast<unsigned long long>(coverable), static_cast<unsigned long long>(figures.hostDropped));
    EXPECT_LE(figures.hostDropped, floodHandled) << "the host dropped good texts";
    if (floodHandled > coverable) {
      EXPECT_GT(figures.hostDropped, 0u) << "the flooders went past their shares";
    }
  }
};

TEST_F(RelayFlood, AFloodingClientLeavesAGoodClientsRelayLatencyAlone) {
  const FloodFigures figures = NetFairness::OneFloodingClient(
      {NetTest::TestPort(21170), NetTest::TestPort(21171), NetTest::TestPort(21172), NetTest::TestPort(21173)});
  ASSERT_EQ(figures.failure, "");
  std::printf("one client flooding everybody with %llu 1 KiB texts: %zu of %zu good texts heard before it, %zu of %zu "
              "during it; a message waited behind at most %llu others (%llu sources at most)\n",
              static_cast<unsigned long long>(figures.floodTexts), figures.quietMs.size(), figures.quietSent,
              figures.floodedMs.size(), figures.floodedSent, static_cast<unsigned long long>(figures.mostTurnsWaited),
              static_cast<unsigned long long>(figures.mostSources));
  EXPECT_EQ(figures.quietMs.size(), figures.quietSent);
  EXPECT_EQ(figures.floodedMs.size(), figures.floodedSent) << "the good client's texts must not be the ones dropped";
  EXPECT_GT(figures.floodTexts, 0u);
  // The flooder, the sender and the receiver.
  ExpectTurnsShared(figures, 3);
  // A text to everybody reaches at least the host, the sender and the
  // receiver.
  ExpectFloodersDropped(figures, figures.quietSent + figures.floodedSent, 1, 3);
}

// Six raw peers that never read flood a group of the two good players for
// as long as the good sender's 400 texts take: the host takes turns between
// its connections, so each good text waits behind one message of each
// flooder at most, and every one of them arrives.
TEST_F(RelayFlood, RawPeersThatNeverReadDoNotHoldUpAGoodClientsTexts) {
  constexpr int kFlooders = 6;
  const FloodFigures figures = NetFairness::RawNonReaders(
      kFlooders, {NetTest::TestPort(21174), NetTest::TestPort(21175), NetTest::TestPort(21176), 0});
  ASSERT_EQ(figures.failure, "");
  std::printf("six raw non-readers sending %llu 1 KiB texts: %zu of %zu good texts heard; a message waited behind at "
              "most %llu others (%llu sources at most)\n",
              static_cast<unsigned long long>(figures.floodTexts), figures.floodedMs.size(), figures.floodedSent,
              static_cast<unsigned long long>(figures.mostTurnsWaited),
              static_cast<unsigned long long>(figures.mostSources));
  EXPECT_EQ(figures.floodedMs.size(), figures.floodedSent) << "every good text arrives";
  EXPECT_GT(figures.floodTexts, 1000u) << "the flood reached the host";
  // The flooders, the sender and the receiver.
  ExpectTurnsShared(figures, kFlooders + 2);
  // The group holds the two good players.
  ExpectFloodersDropped(figures, figures.floodedSent, kFlooders, 2);
}

}  // namespace net_relay_flood_test
}  // namespace
