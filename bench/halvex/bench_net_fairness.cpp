// How long a good player's texts take through a host under a flood, and how
// a client fares against a host that lies, in milliseconds on this machine
// (the fairness tests count the same scenarios in turns and texts; see
// tests/halvex/net/NetFairnessSupport.h):
// - RelayFloodOneClient: 50 texts relayed with nobody flooding, then 100
//   while one client relays 1 KiB texts to everybody as fast as it can;
// - RelayFloodRawNonReaders/n: 400 texts, one every 20 ms, while n raw
//   peers that never read flood a group of the two good players;
// - LyingHost: a host announces 100,000 players, then leaves: the client's
//   slowest frame (its thread's processor time) and how long after the
//   host's leaving it noticed.
// Each run prints its figures as a line and as counters; run on a quiet
// machine, each benchmark repeats three times (compare the medians).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "halvex/net/Halvex_HvxNet.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFairnessSupport.h"
#include "tests/network/LoopbackResolverSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

const struct Setup {
  Setup() { NetTest::KeepToLoopback(); }
} setup;

// A new run: its peers counted from zero, nothing heard yet.
void Begin(const std::string& name) {
  NetApiTest::BenchmarkStartsPeers(name);
  NetApiTest::Log() = {};
  Halvex::HvxNet::ResetCountersForTesting();
}

void Report(benchmark::State& state, const std::string& prefix, const std::vector<double>& ms) {
  state.counters[prefix + "median_ms"] = NetFairness::Median(ms);
  state.counters[prefix + "p99_ms"] = NetFairness::Quantile(ms, 0.99);
  state.counters[prefix + "worst_ms"] = NetFairness::Worst(ms);
}

void RelayFloodOneClient(benchmark::State& state) {
  Begin("RelayFloodOneClient");
  for (auto _ : state) {
    const NetFairness::FloodFigures figures = NetFairness::OneFloodingClient(
        {NetTest::TestPort(21000), NetTest::TestPort(21001), NetTest::TestPort(21002), NetTest::TestPort(21003)});
    if (!figures.failure.empty()) {
      state.SkipWithError(figures.failure.c_str());
      return;
    }
    std::printf("relay latency: quiet median %.2f ms (%zu of %zu heard); under a flood of %llu 1 KiB texts "
                "(%llu dropped by the host) median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (%zu of %zu "
                "heard)\n",
                NetFairness::Median(figures.quietMs), figures.quietMs.size(), figures.quietSent,
                static_cast<unsigned long long>(figures.floodTexts),
                static_cast<unsigned long long>(figures.hostDropped), NetFairness::Median(figures.floodedMs),
                NetFairness::Quantile(figures.floodedMs, 0.99), NetFairness::Worst(figures.floodedMs),
                figures.floodedMs.size(), figures.floodedSent);
    Report(state, "quiet_", figures.quietMs);
    Report(state, "flooded_", figures.floodedMs);
  }
}
BENCHMARK(RelayFloodOneClient)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void RelayFloodRawNonReaders(benchmark::State& state) {
  Begin("RelayFloodRawNonReaders/" + std::to_string(state.range(0)));
  const int flooders = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const NetFairness::FloodFigures figures = NetFairness::RawNonReaders(
        flooders, {NetTest::TestPort(21010), NetTest::TestPort(21011), NetTest::TestPort(21012), 0});
    if (!figures.failure.empty()) {
      state.SkipWithError(figures.failure.c_str());
      return;
    }
    std::printf("relay latency under %d raw non-readers (%llu 1 KiB texts sent, %llu dropped by the host): median "
                "%.2f ms, 99th percentile %.2f ms, worst %.2f ms (%zu of %zu heard)\n",
                flooders, static_cast<unsigned long long>(figures.floodTexts),
                static_cast<unsigned long long>(figures.hostDropped), NetFairness::Median(figures.floodedMs),
                NetFairness::Quantile(figures.floodedMs, 0.99), NetFairness::Worst(figures.floodedMs),
                figures.floodedMs.size(), figures.floodedSent);
    Report(state, "", figures.floodedMs);
  }
}
BENCHMARK(RelayFloodRawNonReaders)->Arg(1)->Arg(6)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void LyingHost(benchmark::State& state) {
  Begin("LyingHost");
  for (auto _ : state) {
    const NetFairness::LyingHostFigures figures =
        NetFairness::ClientOfALyingHost({NetTest::TestPort(21020), NetTest::TestPort(21021), 0, 0});
    if (!figures.failure.empty()) {
      state.SkipWithError(figures.failure.c_str());
      return;
    }
    std::printf("a host announcing %u players: the client kept at most %zu, its slowest frame took %.2f ms, and it "
                "noticed the host leaving %.0f ms after it went\n",
                figures.announced, figures.mostPlayers, figures.slowestFrameMs, figures.noticedAfterMs);
    state.counters["slowest_frame_ms"] = figures.slowestFrameMs;
    state.counters["noticed_after_ms"] = figures.noticedAfterMs;
  }
}
BENCHMARK(LyingHost)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
