#pragma once
// The payloads of the network API's messages, written field by field in
// little-endian order and read back through a reader that never passes the
// end of the payload. Every parser answers false for a payload that is
// shorter than its fields, holds a text without its terminator, or names a
// length or count that does not fit the bytes left; the caller then drops
// the message.

#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Halvex::Internal {

// u16 family (2), u16 port and u32 address in network order, 8 zero bytes.
constexpr std::uint32_t kWireAddressSize = 16;
// u32 id, u8 host flag, the address; the name and its terminator follow.
constexpr std::uint32_t kPlayerRecordFixedSize = 21;
// Address, u32 maximum, u32 count, u8 password flag, u32 name length.
constexpr std::uint32_t kAdvertisementFixedSize = 29;

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value);
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
void PutI32(std::vector<std::uint8_t>& out, std::int32_t value);
void PutText(std::vector<std::uint8_t>& out, const Core::String& text);  // bytes, then one zero byte
void PutAddress(std::vector<std::uint8_t>& out, const Network::NetAddress& address);

class PayloadReader {
public:
  PayloadReader(const std::uint8_t* data, std::uint32_t size) : data_(data), size_(data ? size : 0) {}

  bool U8(std::uint8_t& value);
  bool U32(std::uint32_t& value);
  bool I32(std::int32_t& value);
  // Text up to its terminator, which must lie inside the payload; the
  // reader moves past the terminator.
  bool Text(Core::String& text);
  // count bytes in place.
  bool Bytes(std::uint32_t count, const std::uint8_t*& at);
  bool Address(Network::NetAddress& address);

  std::uint32_t Remaining() const { return size_ - position_; }
  const std::uint8_t* Here() const { return data_ + position_; }

private:
  const std::uint8_t* data_;
  std::uint32_t size_;
  std::uint32_t position_ = 0;
};

struct PlayerRecord {
  std::uint32_t id = 0;
  std::uint8_t host = 0;
  Network::NetAddress address;  // its text is the dotted address
  Core::String name;
};
bool ReadPlayerRecord(PayloadReader& reader, PlayerRecord& record);
void WritePlayerRecord(std::vector<std::uint8_t>& out, std::uint32_t id, bool host,
                       const Network::NetAddress& address, const Core::String& name);

struct Advertisement {
  Network::NetAddress address;
  std::uint32_t maxPlayers = 0;
  std::uint32_t players = 0;
  std::uint8_t hasPassword = 0;
  Core::String sessionName;
  Core::String networkID;
};
void WriteAdvertisement(std::vector<std::uint8_t>& out, const Advertisement& advertisement);
// The name's declared length L must fit: 29 + L bytes at most the payload,
// and the network id's terminator inside it.
bool ParseAdvertisement(const std::uint8_t* data, std::uint32_t size, Advertisement& out);

struct JoinRequestPayload {
  Core::String password;
  PlayerRecord player;
};
bool ParseJoinRequest(const std::uint8_t* data, std::uint32_t size, JoinRequestPayload& out);

// Sender, group field and the text (message 10).
struct TextPayload {
  std::uint32_t sender = 0;
  std::uint32_t group = 0;
  Core::String text;
};
bool ParseText(const std::uint8_t* data, std::uint32_t size, TextPayload& out);
void WriteText(std::vector<std::uint8_t>& out, std::uint32_t sender, std::uint32_t group, const Core::String& text);

// Sender, group, value and N data bytes (message 11): N must fit the rest.
struct DataPayload {
  std::uint32_t sender = 0;
  std::uint32_t group = 0;
  std::uint32_t value = 0;
  std::uint32_t size = 0;
  const std::uint8_t* data = nullptr;
};
bool ParseData(const std::uint8_t* data, std::uint32_t size, DataPayload& out);

// Owner, group id, name, member ids to the end (message 5); bytes after the
// last whole id are ignored.
struct CreateGroupPayload {
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  Core::String name;
  std::vector<std::uint32_t> members;
};
bool ParseCreateGroup(const std::uint8_t* data, std::uint32_t size, CreateGroupPayload& out);

// Two u32 (messages 6 and 8).
bool ParsePair(const std::uint8_t* data, std::uint32_t size, std::uint32_t& first, std::uint32_t& second);
struct IdPair {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};
bool ParsePair(const std::uint8_t* data, std::uint32_t size, IdPair& out);
// The join reply's one i32: the new player's id, or a refusal below 0
// (message 2).
bool ParseJoinReply(const std::uint8_t* data, std::uint32_t size, std::int32_t& code);
// One player record filling the payload's start (messages 3 and 4).
bool ParsePlayerRecord(const std::uint8_t* data, std::uint32_t size, PlayerRecord& out);
// Messages 7, 9 and 13 carry packet-stream records that only the objects
// they name can read: their handlers read them, and fail the message when
// a record does not read whole.
struct StreamRecord {};
bool ParseStreamRecord(const std::uint8_t* data, std::uint32_t size, StreamRecord& out);
// One leading u32 (messages 2, 14, 15, 16, 17, 18); the rest, possibly
// empty, stays with the caller.
bool ParseLeadingU32(const std::uint8_t* data, std::uint32_t size, std::uint32_t& value);
// A NUL-terminated text filling the payload (message 12).
bool ParseLevelName(const std::uint8_t* data, std::uint32_t size, Core::String& name);

}  // namespace Halvex::Internal
