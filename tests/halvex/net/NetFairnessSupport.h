#pragma once
// Hosted games under pressure, every peer in a process of its own on
// loopback, shared by the fairness tests and the benchmark that times them:
// - one client relays 1 KiB texts to everybody as fast as it can while
//   another client pings a third one through the host;
// - raw peers that never read flood a group of two good players while one
//   pings the other;
// - a host that announces far more players than a session holds, then
//   leaves.
// Each scenario answers what the host and the clients did (counts and
// turns, for the tests) and how long it took (milliseconds, for the
// benchmark), and never checks anything itself.

#include <cstdint>
#include <string>
#include <vector>

namespace NetFairness {

// The ports a scenario uses: a broadcast port for each network object, and
// for the lying host its listening port.
struct Ports {
  int host = 0;
  int first = 0;
  int second = 0;
  int third = 0;
};

// The value below which the given share of the values lie (1e9 when there
// are none).
double Quantile(std::vector<double> values, double share);
double Median(const std::vector<double>& values);
double Worst(const std::vector<double>& values);

struct FloodFigures {
  // Empty when the scenario ran through; else what did not happen.
  std::string failure;
  // The good client's texts: sent, and the latency of each one heard, in
  // ms (quiet: before the flood, in the one-flooder scenario only).
  std::size_t quietSent = 0;
  std::vector<double> quietMs;
  std::size_t floodedSent = 0;
  std::vector<double> floodedMs;
  // What the flooders sent, what the host handled of all texts and dropped
  // past the senders' shares, and the wall time from the flood's start to
  // the host's count (at least the time over which the host relayed).
  std::uint64_t floodTexts = 0;
  std::uint64_t hostHandledTexts = 0;
  std::uint64_t hostDropped = 0;
  double floodSeconds = 0.0;
  // How the host's event queue shared its turns (see TurnQueue): the most
  // events of other sources one waited behind, and the most sources with
  // events waiting at once.
  std::uint64_t mostTurnsWaited = 0;
  std::uint64_t mostSources = 0;
};

// 50 texts of the good client with nobody flooding, then 100 while a client
// floods everybody; the host holds four players.
FloodFigures OneFloodingClient(const Ports& ports);
// Raw peers that join and never read again flood a group of the two good
// players while the good client sends 400 texts, one every 20 ms.
FloodFigures RawNonReaders(int flooders, const Ports& ports);

// The smallest bytes a relayed flood text draws from its sender's share:
// its text alone, times the recipients it has at least.
std::uint64_t CoverableTexts(double seconds, std::uint64_t recipients);

struct LyingHostFigures {
  std::string failure;
  std::uint32_t announced = 0;
  std::size_t mostPlayers = 0;
  std::size_t playersAfter = 0;
  std::size_t addedNotices = 0;
  // The host's leaving came within a bound of 1 s, counted in the time this
  // process could run, of the client's having taken in every announcement.
  bool noticedWithinBound = false;
  // Milliseconds: the longest frame in the client thread's processor time,
  // and from the host's leaving until the client noticed.
  double slowestFrameMs = 0.0;
  double noticedAfterMs = 0.0;
};

// A host that announces 100,000 players to the client that joins it, then
// leaves.
LyingHostFigures ClientOfALyingHost(const Ports& ports);

}  // namespace NetFairness
