// Allocator and object-stream costs.
//   BM_PoolPair / BM_MallocPair: one allocate-and-free pair of 8..512 bytes
//   through the engine pool (under the allocator mutex) against plain
//   malloc/free, on 1 and 3 threads.
//   BM_StreamWrite / BM_StreamRead: an object stream of 10,000 objects that
//   all share one child, through a new file each time.
//   BM_StreamWriteReused / BM_StreamReadReused: the same through one file
//   that is cleared (or given the next bytes) and keeps its storage.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "core/Core_Memory.h"

namespace {

Core::Initializer g_core;

void BM_PoolPair(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* block = Core::PoolAllocate(size);
    benchmark::DoNotOptimize(block);
    Core::PoolFree(block, size);
  }
}
BENCHMARK(BM_PoolPair)->Arg(8)->Arg(64)->Arg(512)->Threads(1)->Threads(3);

void BM_MallocPair(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocPair)->Arg(8)->Arg(64)->Arg(512)->Threads(1)->Threads(3);

class BenchNode : public Core::Object {
  HVX_DECLARE_CLASS(BenchNode)
public:
  void Save(Core::File& file) override {
    Core::WriteU32(file, value);
    file.WriteObject(shared.Get());
  }
  void Load(Core::File& file) override {
    value = Core::ReadU32(file);
    shared = file.ReadObject();
  }
  std::uint32_t value = 0;
  Core::SmartPtr<Core::Object> shared;
};
HVX_REGISTER_CLASS(BenchNode, "BenchNode")

constexpr int kObjects = 10000;

void BM_StreamWrite(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  std::vector<Core::SmartPtr<BenchNode>> nodes(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    nodes[i] = new BenchNode();
    nodes[i]->value = static_cast<std::uint32_t>(i);
    nodes[i]->shared = child;
  }
  for (auto _ : state) {
    Core::MemoryFile file;
    for (auto& node : nodes) file.WriteObject(node.Get());
    benchmark::DoNotOptimize(file.Bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  Core::MemoryFile file;
  {
    std::vector<Core::SmartPtr<BenchNode>> nodes(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      nodes[i] = new BenchNode();
      nodes[i]->shared = child;
      file.WriteObject(nodes[i].Get());
    }
  }
  const auto& bytes = file.Bytes();
  for (auto _ : state) {
    Core::MemoryFile reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<Core::SmartPtr<Core::Object>> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.emplace_back(reader.ReadObject());
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

void BM_StreamWriteReused(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  std::vector<Core::SmartPtr<BenchNode>> nodes(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    nodes[i] = new BenchNode();
    nodes[i]->value = static_cast<std::uint32_t>(i);
    nodes[i]->shared = child;
  }
  Core::MemoryFile file;
  for (auto _ : state) {
    file.Clear();
    for (auto& node : nodes) file.WriteObject(node.Get());
    benchmark::DoNotOptimize(file.Bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StreamWriteReused)->Unit(benchmark::kMillisecond);

void BM_StreamReadReused(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  Core::MemoryFile file;
  {
    std::vector<Core::SmartPtr<BenchNode>> nodes(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      nodes[i] = new BenchNode();
      nodes[i]->shared = child;
      file.WriteObject(nodes[i].Get());
    }
  }
  const auto& bytes = file.Bytes();
  Core::MemoryFile reader;
  std::vector<Core::SmartPtr<Core::Object>> objects;
  objects.reserve(kObjects);
  for (auto _ : state) {
    reader.Assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    objects.clear();
    for (int i = 0; i < kObjects; ++i) objects.emplace_back(reader.ReadObject());
    benchmark::DoNotOptimize(objects.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StreamReadReused)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
