// The failed-read rule, checked the same way for every reader: two objects
// of one class in different states (variant 0 and variant 1); the other
// variant's record, cut at any byte or read from a stream that had failed
// already, leaves the object exactly as it was, saved bytes and all.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"

namespace HalvexTest {

inline std::vector<std::uint8_t> RecordOf(Core::Object& object) {
  Core::MemoryFile out;
  object.Save(out);
  EXPECT_FALSE(out.Failed());
  return out.Bytes();
}

// One row of a failed-read table: a name for the test and a maker of the
// two variants.
struct VariantReader {
  const char* name;
  std::function<Core::SmartPtr<Core::Object>(int variant)> make;
};

inline void PrintTo(const VariantReader& reader, std::ostream* os) { *os << reader.name; }

// How the records are read: readers that create objects of their own (the
// GUI's) get a stream that keeps what it created, as the loaders give them.
struct FailedReadOptions {
  bool keepCreatedObjects = false;
};

// Variant 1's record, cut at every byte, read into variant 0: each read
// fails and leaves variant 0's record as it was.
inline void ExpectEveryCutLeavesTheObjectAsItWas(const VariantReader& reader, FailedReadOptions options = {}) {
  Core::SmartPtr<Core::Object> target = reader.make(0);
  Core::SmartPtr<Core::Object> other = reader.make(1);
  const std::vector<std::uint8_t> before = RecordOf(*target);
  const std::vector<std::uint8_t> incoming = RecordOf(*other);
  ASSERT_NE(before, incoming) << "the two variants must differ for the check to mean anything";
  for (std::size_t cut = 0; cut < incoming.size(); ++cut) {
    std::vector<Core::SmartPtr<Core::Object>> created;
    Core::MemoryFile in(incoming.data(), static_cast<std::uint32_t>(cut));
    if (options.keepCreatedObjects) in.KeepCreatedObjects(&created);
    target->Load(in);
    ASSERT_TRUE(in.Failed()) << "cut at " << cut << " of " << incoming.size();
    ASSERT_EQ(RecordOf(*target), before) << "cut at " << cut << " of " << incoming.size();
  }
}

// Variant 1's whole record on a stream already marked failed is not read.
inline void ExpectAFailedStreamIsNotRead(const VariantReader& reader, FailedReadOptions options = {}) {
  Core::SmartPtr<Core::Object> target = reader.make(0);
  Core::SmartPtr<Core::Object> other = reader.make(1);
  const std::vector<std::uint8_t> before = RecordOf(*target);
  const std::vector<std::uint8_t> incoming = RecordOf(*other);
  std::vector<Core::SmartPtr<Core::Object>> created;
  Core::MemoryFile in(incoming.data(), static_cast<std::uint32_t>(incoming.size()));
  if (options.keepCreatedObjects) in.KeepCreatedObjects(&created);
  in.SetFailed();
  target->Load(in);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(RecordOf(*target), before);
}

}  // namespace HalvexTest
