// Allocator and object-stream costs.
//   BM_PoolPair / BM_MallocPair: one allocate-and-free pair of 8..512 bytes
//   through the engine pool (under the allocator mutex) against plain
//   malloc/free, on 1 and 3 threads.
//   BM_StreamWrite / BM_StreamRead: an object stream of 10,000 objects that
//   all share one child, through a new file each time.
//   BM_StreamWriteReused / BM_StreamReadReused: the same through one file
//   that is cleared (or given the next bytes) and keeps its storage.
//   BM_StreamWriteFirstOnThread / BM_StreamReadFirstOnThread: the same
//   stream as the first one of a thread started for it, which has no
//   storage left by earlier streams (nor the allocator's cache warm): what
//   a loader or saver thread pays once. Timed inside the thread.
//   BM_StreamDiskNewFile: the same objects written to a new file on disk,
//   closed, and read back whole, in one thread that has streamed before.
//   The three reused, first-stream and new-file cases are meant to be read
//   side by side: the reused one alone flatters a stream that a game makes
//   once in a while.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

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

std::vector<Core::SmartPtr<BenchNode>> MakeNodes(const Core::SmartPtr<Core::Object>& child) {
  std::vector<Core::SmartPtr<BenchNode>> nodes(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    nodes[i] = new BenchNode();
    nodes[i]->value = static_cast<std::uint32_t>(i);
    nodes[i]->shared = child;
  }
  return nodes;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `stream` each iteration as the first stream of a thread started for
// it, timed inside the thread; what it returns is let go after the timing.
template <class Stream>
void FirstStreamOnNewThreads(benchmark::State& state, Stream stream) {
  for (auto _ : state) {
    double seconds = 0.0;
    std::thread([&] {
      const auto start = std::chrono::steady_clock::now();
      [[maybe_unused]] const auto kept = stream();
      seconds = SecondsSince(start);
    }).join();
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_StreamWriteFirstOnThread(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  const auto nodes = MakeNodes(child);
  FirstStreamOnNewThreads(state, [&] {
    Core::MemoryFile file;
    for (const auto& node : nodes) file.WriteObject(node.Get());
    benchmark::DoNotOptimize(file.Bytes().data());
    return file.Bytes().size();
  });
}
BENCHMARK(BM_StreamWriteFirstOnThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// The objects read are handed on, as a loader's are.
void BM_StreamReadFirstOnThread(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  Core::MemoryFile source;
  for (const auto& node : MakeNodes(child)) source.WriteObject(node.Get());
  const auto& bytes = source.Bytes();
  FirstStreamOnNewThreads(state, [&] {
    std::vector<Core::SmartPtr<Core::Object>> objects;
    Core::MemoryFile reader(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.emplace_back(reader.ReadObject());
    benchmark::DoNotOptimize(objects.data());
    return objects;
  });
}
BENCHMARK(BM_StreamReadFirstOnThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// Write to a file that did not exist, close it, read it back whole; the
// file is removed outside the timing.
void BM_StreamDiskNewFile(benchmark::State& state) {
  Core::SmartPtr<Core::Object> child = new Core::Object();
  const auto nodes = MakeNodes(child);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string stem = "hvx_bench_stream_" + std::to_string(getpid()) + "_";
  int serial = 0;
  double writeSeconds = 0.0;
  for (auto _ : state) {
    const std::string path = (folder / (stem + std::to_string(serial++) + ".bin")).string();
    const auto start = std::chrono::steady_clock::now();
    {
      Core::DiskFile file(path.c_str(), Core::DiskFile::kWrite);
      for (const auto& node : nodes) file.WriteObject(node.Get());
    }
    writeSeconds += SecondsSince(start);
    std::vector<Core::SmartPtr<Core::Object>> objects;
    {
      Core::DiskFile file(path.c_str(), Core::DiskFile::kRead);
      objects.reserve(kObjects);
      for (int i = 0; i < kObjects; ++i) objects.emplace_back(file.ReadObject());
      if (file.Failed() || !objects.back()) state.SkipWithError("the file did not read back");
      benchmark::DoNotOptimize(objects.data());
    }
    state.SetIterationTime(SecondsSince(start));
    objects.clear();
    std::remove(path.c_str());
  }
  state.counters["write_ms"] = benchmark::Counter(writeSeconds * 1e3 / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_StreamDiskNewFile)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
