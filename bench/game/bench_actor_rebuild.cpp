// What every level switch pays for the collision actors: all 52 rebuilt from
// the parsed table and the previous set freed. The table's parse (done once
// per run) is measured beside it for scale.

#include <benchmark/benchmark.h>

#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_LevelFactory.h"

namespace {

void BM_RebuildAll52Actors(benchmark::State& state) {
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new Brenlow::MyLevelFactory();
  for (auto _ : state) {
    // No game owns them here: the factory frees the previous set first, as
    // the game's release does on a switch.
    factory->BuildCollisionActors();
    benchmark::DoNotOptimize(factory->collisionActors[51]);
  }
}
BENCHMARK(BM_RebuildAll52Actors)->Unit(benchmark::kMicrosecond);

void BM_ParseTheActorTable(benchmark::State& state) {
  for (auto _ : state) {
    Brenlow::ActorTable table = Brenlow::ParseCollisionActorTable(Brenlow::kCollisionActorTable);
    benchmark::DoNotOptimize(table.actors.data());
  }
}
BENCHMARK(BM_ParseTheActorTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
