#pragma once
// Growable array of pre-built hit records. Writers fill the record under
// construction (the one at the used count) in place and then commit it; a
// commit that reaches the allocated count raises it by the growth step.
// Arrays never shrink.
//
// The allocated count is kept as a number of its own. Storage always holds
// the record under construction and, during play, exactly the allocated
// records; after a load it holds only what the stream filled plus the record
// under construction and grows again on demand, so an allocated count read
// from a stream never turns into memory by itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Collision2D {

template <class T>
class RecordArray {
public:
  explicit RecordArray(std::int32_t allocated = 0) : allocated_(allocated), records_(static_cast<std::size_t>(allocated)) {}

  std::int32_t Allocated() const { return allocated_; }
  std::int32_t Used() const { return used_; }
  // Records that exist in storage (at least Used() + 1).
  std::size_t Stored() const { return records_.size(); }

  T& UnderConstruction() {
    Touch(static_cast<std::size_t>(used_));
    return records_[static_cast<std::size_t>(used_)];
  }
  T& operator[](std::size_t index) {
    Touch(index);
    return records_[index];
  }
  const T& operator[](std::size_t index) const { return records_[index]; }

  void Commit(std::int32_t growthStep) {
    ++used_;
    if (used_ >= allocated_) allocated_ += growthStep;
    if (records_.size() <= static_cast<std::size_t>(used_)) {
      const std::int64_t wanted = std::min<std::int64_t>(allocated_, static_cast<std::int64_t>(used_) + growthStep);
      records_.resize(static_cast<std::size_t>(std::max<std::int64_t>(wanted, used_ + 1)));
    }
  }

  // The next frame starts over; the records keep their contents.
  void ResetUsed() { used_ = 0; }

  // The leading records handed out for writing since the last
  // ForgetWritten (a load counts every record as written). Those past it
  // are as that call left them or freshly made, so a frame's reset need
  // not visit them.
  std::size_t Written() const { return written_; }
  void ForgetWritten() { written_ = 0; }

  // Shape after a load: the counts as read, default records for the used
  // ones (filled by the caller) and the record under construction.
  void Reset(std::int32_t allocated, std::int32_t used) {
    allocated_ = allocated;
    used_ = used;
    records_.assign(static_cast<std::size_t>(used) + 1, T());
    written_ = records_.size();
  }

  typename std::vector<T>::iterator begin() {
    written_ = records_.size();
    return records_.begin();
  }
  typename std::vector<T>::iterator end() {
    written_ = records_.size();
    return records_.end();
  }

private:
  void Touch(std::size_t index) { written_ = std::max(written_, index + 1); }

  std::int32_t allocated_ = 0;
  std::int32_t used_ = 0;
  std::vector<T> records_;
  std::size_t written_ = 0;
};

}  // namespace Collision2D
