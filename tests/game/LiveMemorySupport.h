#pragma once
// What the engine's tracking allocator holds on behalf of a stretch of the
// program: a tracking hook that keeps every block allocated while it is
// installed, with its size, until the block is released. Blocks that were
// allocated before it was installed are not counted when they go, so the
// live figures say what the stretch since Install has kept.
//
// The hook runs under the allocator mutex and must not allocate, so its
// table is one fixed block taken with malloc up front (open addressing).
// A table that fills up is reported through Overflowed(), never grown.

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "core/Core_Memory.h"

namespace GameTest {

class LiveMemoryCounter final : public Core::TrackingHook {
public:
  struct Sample {
    std::uint64_t blocks = 0;
    std::uint64_t bytes = 0;
    bool operator==(const Sample&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Sample& s) {
      return out << s.blocks << " blocks, " << s.bytes << " bytes";
    }
  };

  // capacity: the most blocks that may be live at once (rounded up to a
  // power of two, and twice that many slots are taken).
  explicit LiveMemoryCounter(std::size_t capacity = std::size_t{1} << 20);
  ~LiveMemoryCounter() override;
  LiveMemoryCounter(const LiveMemoryCounter&) = delete;
  LiveMemoryCounter& operator=(const LiveMemoryCounter&) = delete;

  // Installs this counter as the allocator's hook / restores the empty one.
  void Install();
  void Uninstall();

  // The blocks allocated since Install and not yet released, read under the
  // allocator mutex.
  Sample Live() const;
  // Every allocation seen since Install, released or not.
  std::uint64_t Allocations() const;
  // More blocks were live at once than the table holds; the figures are
  // then too low.
  bool Overflowed() const;

  void OnAllocate(void* block, bool array, std::size_t size, const char* file, int line) override;
  void OnRelease(void* block, bool array) override;

private:
  struct Slot {
    std::uintptr_t block;  // 0: empty
    std::size_t size;
  };
  std::size_t Home(std::uintptr_t block) const;

  Slot* slots_ = nullptr;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
  std::size_t limit_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t allocations_ = 0;
  bool overflowed_ = false;
  bool installed_ = false;
};

}  // namespace GameTest
