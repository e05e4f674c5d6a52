/*
 * Frames outgoing messages and cuts received bytes back into whole ones. MakePacket and CopyPacket
 * return new buffers that the caller owns, and IsWholeDatagram checks a datagram where it lies.
 * Stream bytes pass through StreamReassembly: Reserve makes room, Commit counts what was written
 * there, and Cut copies out the complete messages. The bytes from read_ up to end_ are those still
 * waiting to be cut. A bad length sets failed_, which stops all cutting until Clear.
 */
#include "network/Network_Wire.h"

#include <cstring>
#include <limits>

#include "core/Core_Memory.h"

namespace Network {

void WriteU32LE(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
  at[2] = static_cast<std::uint8_t>(value >> 16);
  at[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t ReadU32LE(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void WriteHeader(std::uint8_t* at, std::uint32_t messageKind, std::uint32_t totalLength) {
  WriteU32LE(at, messageKind);
  WriteU32LE(at + 4, totalLength);
}

MessageHeader ReadHeader(const std::uint8_t* at) { return MessageHeader{ReadU32LE(at), ReadU32LE(at + 4)}; }

std::uint8_t* MakePacket(std::uint32_t messageKind, const void* data, std::uint32_t size) {
  // The sum must not wrap, or the buffer would be smaller than the copy into it: the largest size
  // accepted is 4,294,967,287, giving a total of 4,294,967,295.
  if (size > std::numeric_limits<std::uint32_t>::max() - MessageHeader::kSize) return nullptr;
  if (size > 0 && !data) return nullptr;
  std::uint32_t total = size + MessageHeader::kSize;
  auto* packet = HVX_NEW std::uint8_t[total];
  WriteHeader(packet, messageKind, total);
  if (size > 0) std::memcpy(packet + MessageHeader::kSize, data, size);
  return packet;
}

std::uint8_t* CopyPacket(const std::uint8_t* message, std::uint32_t totalLength) {
  auto* packet = HVX_NEW std::uint8_t[totalLength];
  std::memcpy(packet, message, totalLength);
  return packet;
}

bool IsWholeDatagram(const std::uint8_t* data, std::size_t length) {
  return length >= MessageHeader::kSize && ReadU32LE(data + 4) == length;
}

void FreePackets(PacketList& packets) {
  for (std::uint8_t* packet : packets) delete[] packet;
  packets.clear();
}

StreamReassembly::StreamReassembly(std::uint32_t maxMessageSize) { SetMaxMessageSize(maxMessageSize); }

std::uint8_t* StreamReassembly::Reserve(std::size_t count) {
  // One compaction per read instead of one per message: moving the tail
  // after every message would be quadratic in the messages per read.
  if (read_ > 0 && buffer_.size() - end_ < count) {
    // The ranges may overlap, hence memmove. With 16 bytes of buffer, read_ 12 and end_ 16, a
    // request for 8 moves 4 bytes to the front and needs no growth.
    std::memmove(buffer_.data(), buffer_.data() + read_, end_ - read_);
    end_ -= read_;
    read_ = 0;
  }
  // Growing can move the storage, so pointers from an earlier Reserve are no longer valid.
  if (buffer_.size() - end_ < count) buffer_.resize(end_ + count);
  return buffer_.data() + end_;
}

void StreamReassembly::Commit(std::size_t count) {
  if (count > buffer_.size() - end_) count = buffer_.size() - end_;
  end_ += count;
}

bool StreamReassembly::Cut(PacketList& out, std::size_t maxMessages, std::size_t maxBytes) {
  if (failed_) return false;
  std::size_t messages = 0;
  std::size_t bytes = 0;
  // The byte limit is checked before each message, so the last one may overshoot it: with maxBytes
  // 100 and three messages of 60, two are cut.
  while (end_ - read_ >= MessageHeader::kSize && messages < maxMessages && (messages == 0 || bytes < maxBytes)) {
    std::uint32_t length = ReadU32LE(buffer_.data() + read_ + 4);
    if (length < MessageHeader::kSize || length > maxMessageSize_) {
      failed_ = true;
      return false;
    }
    if (end_ - read_ < length) break;
    out.push_back(CopyPacket(buffer_.data() + read_, length));
    read_ += length;
    ++messages;
    bytes += length;
  }
  // With nothing left over, the next read starts at the front without a memmove.
  if (read_ == end_) read_ = end_ = 0;
  return true;
}

bool StreamReassembly::Feed(const void* data, std::size_t count, PacketList& out) {
  if (count > 0) {
    std::memcpy(Reserve(count), data, count);
    Commit(count);
  }
  return Cut(out);
}

std::size_t StreamReassembly::BytesMissing() const {
  std::size_t held = end_ - read_;
  if (held == 0) return 0;
  // Until the header is whole only its own remainder is known: 3 bytes held give 5, and then a
  // length of 20 with 8 held gives 12.
  if (held < MessageHeader::kSize) return MessageHeader::kSize - held;
  std::size_t length = ReadU32LE(buffer_.data() + read_ + 4);
  return length > held ? length - held : 0;
}

bool StreamReassembly::HasWholeMessage() const {
  std::size_t held = end_ - read_;
  return held >= MessageHeader::kSize && ReadU32LE(buffer_.data() + read_ + 4) <= held;
}

void StreamReassembly::Clear() {
  read_ = end_ = 0;
  failed_ = false;
}

}  // namespace Network
