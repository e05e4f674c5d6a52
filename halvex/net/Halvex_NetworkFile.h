#pragma once
// The byte stream of the network API's object messages: a memory file the
// sender fills and the receiver reads back over a received payload. Reads
// never pass the payload's end (a short read gives zeros and fails the
// stream), so a hostile payload cannot make a reader over-read.

#include <cstdint>
#include <string>

#include "core/Core_File.h"

namespace Halvex {

class NetworkFile : public Core::MemoryFile {
public:
  NetworkFile() = default;
  // A reading stream over a copy of a received payload.
  NetworkFile(const std::uint8_t* data, std::uint32_t size) : Core::MemoryFile(data, size) {}

  // u8 presence flag, then the class name and the object's network record.
  void WriteNetworkObject(Core::Object* object);
  // Null for the absent record, an unknown class, a class that is no game
  // object, or a record that does not fit the stream (the stream is then
  // failed). A new object has count 0.
  Core::Object* ReadNetworkObject();
};

// Plain strings in network records: u32 length, then the bytes.
Core::File& operator<<(Core::File& file, const std::string& text);
// A length of 0 leaves the target as it was; a length beyond the bytes left
// fails the stream and leaves it too. The text ends at its first zero byte,
// the stream moves past all of its bytes.
Core::File& operator>>(Core::File& file, std::string& text);

}  // namespace Halvex
