#pragma once
// The message framing shared by every socket: an 8-byte little-endian
// header {u32 message kind, u32 total length including the header} and the
// payload. Packets are whole messages in one array-new buffer; whoever holds
// the pointer frees it with delete[].

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Network {

struct MessageHeader {
  static constexpr std::uint32_t kSize = 8;
  std::uint32_t messageKind = 0;
  std::uint32_t totalLength = 0;
};

// A peer announcing more than this is dropped unless the session says
// otherwise; the game's own messages are far smaller.
constexpr std::uint32_t kDefaultMaxMessageSize = 1u << 20;

void WriteU32LE(std::uint8_t* at, std::uint32_t value);
std::uint32_t ReadU32LE(const std::uint8_t* at);
void WriteHeader(std::uint8_t* at, std::uint32_t messageKind, std::uint32_t totalLength);
MessageHeader ReadHeader(const std::uint8_t* at);

// A framed copy of the payload (tracked array new), or null when size + 8
// does not fit in 32 bits.
std::uint8_t* MakePacket(std::uint32_t messageKind, const void* data, std::uint32_t size);
// A packet holding a copy of one whole message.
std::uint8_t* CopyPacket(const std::uint8_t* message, std::uint32_t totalLength);
// A datagram is one whole message: at least a header, and exactly as long
// as its header says.
bool IsWholeDatagram(const std::uint8_t* data, std::size_t length);

using PacketList = std::vector<std::uint8_t*>;
void FreePackets(PacketList& packets);

// Cuts the byte stream of one connection back into messages. Every split of
// the same stream gives the same messages. The state belongs to its socket
// record, so a new connection never inherits a dead one's half-message.
class StreamReassembly {
public:
  explicit StreamReassembly(std::uint32_t maxMessageSize = kDefaultMaxMessageSize);

  // Room for at least count more bytes at the end of the data. The buffer
  // grows but never shrinks.
  std::uint8_t* Reserve(std::size_t count);
  void Commit(std::size_t count);
  // Appends every complete message to out, or only the first maxMessages,
  // stopping as well once maxBytes were cut (at least one message is cut
  // when any is whole); the rest stays for a later call. False (and from
  // then on always false) when a header announces a length below 8 or above
  // the maximum: the stream cannot be trusted any more and its connection is
  // dropped.
  bool Cut(PacketList& out, std::size_t maxMessages = static_cast<std::size_t>(-1),
           std::size_t maxBytes = static_cast<std::size_t>(-1));
  // Reserve + copy + Commit + Cut.
  bool Feed(const void* data, std::size_t count, PacketList& out);

  std::size_t Buffered() const { return end_ - read_; }
  // Bytes still needed to finish the first message held (0 at a message
  // boundary or when it is whole). Valid after Cut answered true.
  std::size_t BytesMissing() const;
  // The first message held is complete (a limited Cut left it).
  bool HasWholeMessage() const;
  bool Failed() const { return failed_; }
  std::uint32_t GetMaxMessageSize() const { return maxMessageSize_; }
  void SetMaxMessageSize(std::uint32_t size) { maxMessageSize_ = size < MessageHeader::kSize ? MessageHeader::kSize : size; }
  void Clear();

private:
  std::vector<std::uint8_t> buffer_;
  std::size_t read_ = 0;  // start of the bytes not yet cut
  std::size_t end_ = 0;   // one past the last byte received
  std::uint32_t maxMessageSize_;
  bool failed_ = false;
};

}  // namespace Network
