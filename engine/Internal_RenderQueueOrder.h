#pragma once
// The render queue's depth order, kept between frames: the indices of a
// list's items in the order std::sort puts them by ascending depth.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {
namespace Internal {

class DepthOrder {
public:
  // Room for this frame's depths, one per item in list order, to be
  // written before Sort.
  float* Depths(std::size_t count) {
    depths_.resize(count);
    return depths_.data();
  }
  // Sorts the indices of the depths written as std::sort sorts them by `<`.
  // std::sort's steps follow from the comparator's answers alone, so depths
  // of the very bits of the last sort's give its order again, and the sort
  // is skipped: a scene whose sprites keep their depth (most of them) sorts
  // no more, even when the depths are equal and the unstable sort's order
  // is no simple one.
  const std::vector<std::uint32_t>& Sort();
  const std::vector<std::uint32_t>& Order() const { return order_; }

private:
  std::vector<float> depths_;
  std::vector<float> lastDepths_;  // those of the last sort
  std::vector<std::uint32_t> order_;
};

}  // namespace Internal
}  // namespace Engine
