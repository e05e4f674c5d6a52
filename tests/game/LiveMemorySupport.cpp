#include "tests/game/LiveMemorySupport.h"

#include <cstdlib>
#include <new>

namespace GameTest {

LiveMemoryCounter::LiveMemoryCounter(std::size_t capacity) {
  std::size_t slots = 2;
  while (slots < 2 * capacity) slots *= 2;
  slots_ = static_cast<Slot*>(std::calloc(slots, sizeof(Slot)));
  if (!slots_) throw std::bad_alloc();
  mask_ = slots - 1;
  limit_ = slots / 2;
}

LiveMemoryCounter::~LiveMemoryCounter() {
  Uninstall();
  std::free(slots_);
}

void LiveMemoryCounter::Install() {
  Core::SetTrackingHook(this);
  installed_ = true;
}

void LiveMemoryCounter::Uninstall() {
  if (!installed_) return;
  // Taken so that no allocation is inside the hook while it goes.
  Core::AllocatorLock lock;
  Core::SetTrackingHook(nullptr);
  installed_ = false;
}

LiveMemoryCounter::Sample LiveMemoryCounter::Live() const {
  Core::AllocatorLock lock;
  return Sample{used_, bytes_};
}

std::uint64_t LiveMemoryCounter::Allocations() const {
  Core::AllocatorLock lock;
  return allocations_;
}

bool LiveMemoryCounter::Overflowed() const {
  Core::AllocatorLock lock;
  return overflowed_;
}

std::size_t LiveMemoryCounter::Home(std::uintptr_t block) const {
  // Blocks are at least 8-aligned; the multiply spreads the rest.
  return static_cast<std::size_t>(((block >> 3) * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
}

void LiveMemoryCounter::OnAllocate(void* block, bool, std::size_t size, const char*, int) {
  ++allocations_;
  const auto key = reinterpret_cast<std::uintptr_t>(block);
  if (!key) return;
  if (used_ >= limit_) {
    overflowed_ = true;
    return;
  }
  std::size_t i = Home(key);
  while (slots_[i].block != 0 && slots_[i].block != key) i = (i + 1) & mask_;
  if (slots_[i].block == key) {
    // An address handed out twice without a release in between: the
    // release went past the hook (it was installed in between). The newer
    // size holds.
    bytes_ -= slots_[i].size;
  } else {
    ++used_;
  }
  slots_[i] = Slot{key, size};
  bytes_ += size;
}

void LiveMemoryCounter::OnRelease(void* block, bool) {
  const auto key = reinterpret_cast<std::uintptr_t>(block);
  if (!key) return;
  std::size_t i = Home(key);
  while (slots_[i].block != key) {
    if (slots_[i].block == 0) return;  // allocated before Install
    i = (i + 1) & mask_;
  }
  bytes_ -= slots_[i].size;
  --used_;
  // Backward-shift deletion: later members of the probe run move up into
  // the hole when their home allows it, so lookups never need tombstones.
  std::size_t hole = i;
  for (std::size_t j = (hole + 1) & mask_; slots_[j].block != 0; j = (j + 1) & mask_) {
    const std::size_t home = Home(slots_[j].block);
    // j may fill the hole unless its home lies cyclically in (hole, j].
    const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (homeBetween) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot{0, 0};
}

}  // namespace GameTest
