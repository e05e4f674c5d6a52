/*
 * Turns message fields into bytes and back. The Put functions append to a caller's vector without
 * clearing it, so one buffer can take several fields in turn. On the way in, each Parse function
 * that reads fields wraps the payload in its own PayloadReader and chains the reads with
 * short-circuit tests, so the first field that does not fit ends the parse. The order of calls is
 * the wire layout: a writer and its parser must change together. After a false answer the output
 * may be partly filled.
 */
#include "halvex/net/Internal_NetWire.h"

#include <cstring>

namespace Halvex::Internal {

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }

// The low byte goes first whatever the host's own byte order: 0x01020304 is appended as 04 03 02
// 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value) { PutU32(out, static_cast<std::uint32_t>(value)); }

void PutText(std::vector<std::uint8_t>& out, const Core::String& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Appends exactly kWireAddressSize bytes: 2 of family, 2 of port, 4 of address and 8 of padding.
// The family is low byte first, unlike the port and address.
void PutAddress(std::vector<std::uint8_t>& out, const Network::NetAddress& address) {
  const std::uint16_t family = AF_INET;
  out.push_back(static_cast<std::uint8_t>(family));
  out.push_back(static_cast<std::uint8_t>(family >> 8));
  // Port and address stay in network order, byte for byte.
  const std::uint16_t port = address.GetPort();
  // The port comes as a host-order number, so its high byte is written first: 8080 is 0x1F90 and
  // goes out as 1F 90.
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port));
  const std::uint32_t ipv4 = ntohl(address.GetIPv4());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(ipv4 >> shift));
  out.insert(out.end(), 8, 0);
}

bool PayloadReader::U8(std::uint8_t& value) {
  if (Remaining() < 1) return false;
  value = data_[position_++];
  return true;
}

// All four bytes must be there before any is taken, so a failed read moves neither the position
// nor the value. position_ therefore never exceeds size_, and the subtraction in Remaining cannot
// wrap.
bool PayloadReader::U32(std::uint32_t& value) {
  if (Remaining() < 4) return false;
  const std::uint8_t* at = data_ + position_;
  value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
          static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
  position_ += 4;
  return true;
}

bool PayloadReader::I32(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!U32(raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

// The search for the terminator covers only the unread bytes. An empty text is a lone zero byte:
// it succeeds with length 0 and moves the reader on by one.
bool PayloadReader::Text(Core::String& text) {
  const std::uint32_t left = Remaining();
  // With nothing left the search is skipped, since data_ may then be null.
  const void* end = left ? std::memchr(data_ + position_, 0, left) : nullptr;
  if (!end) return false;
  const auto length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - (data_ + position_));
  text.assign(reinterpret_cast<const char*>(data_ + position_), length);
  position_ += length + 1;
  return true;
}

// Hands out a pointer into the payload, not a copy, so it is valid only as long as the payload is.
// Comparing count with the bytes left, rather than adding it to the position, keeps a huge count
// from wrapping past the check.
bool PayloadReader::Bytes(std::uint32_t count, const std::uint8_t*& at) {
  if (Remaining() < count) return false;
  at = data_ + position_;
  position_ += count;
  return true;
}

bool PayloadReader::Address(Network::NetAddress& address) {
  const std::uint8_t* at = nullptr;
  if (!Bytes(kWireAddressSize, at)) return false;
  address = Network::NetAddress();
  // Only IPv4 is spoken; the family and padding bytes are not looked at.
  address.SetPort(static_cast<std::uint16_t>(at[2] << 8 | at[3]));
  const std::uint32_t ipv4 = static_cast<std::uint32_t>(at[4]) << 24 | static_cast<std::uint32_t>(at[5]) << 16 |
                             static_cast<std::uint32_t>(at[6]) << 8 | static_cast<std::uint32_t>(at[7]);
  address.SetIPv4(htonl(ipv4));
  // Derives the host text from the address, so it has to follow SetIPv4.
  address.SetHostFromAddress();
  return true;
}

bool ReadPlayerRecord(PayloadReader& reader, PlayerRecord& record) {
  return reader.U32(record.id) && reader.U8(record.host) && reader.Address(record.address) &&
         reader.Text(record.name);
}

void WritePlayerRecord(std::vector<std::uint8_t>& out, std::uint32_t id, bool host,
                       const Network::NetAddress& address, const Core::String& name) {
  PutU32(out, id);
  PutU8(out, host ? 1 : 0);
  PutAddress(out, address);
  PutText(out, name);
}

void WriteAdvertisement(std::vector<std::uint8_t>& out, const Advertisement& advertisement) {
  PutAddress(out, advertisement.address);
  PutU32(out, advertisement.maxPlayers);
  PutU32(out, advertisement.players);
  PutU8(out, advertisement.hasPassword ? 1 : 0);
  // The declared length counts the terminator that PutText adds: "Arena" is written as 6, then its
  // five letters and a zero.
  PutU32(out, static_cast<std::uint32_t>(advertisement.sessionName.size() + 1));
  PutText(out, advertisement.sessionName);
  PutText(out, advertisement.networkID);
}

// The name is taken as a block of its declared length, so the network id starts right after that
// block even when the name ends earlier inside it.
bool ParseAdvertisement(const std::uint8_t* data, std::uint32_t size, Advertisement& out) {
  PayloadReader reader(data, size);
  std::uint32_t nameLength = 0;
  const std::uint8_t* name = nullptr;
  if (!reader.Address(out.address) || !reader.U32(out.maxPlayers) || !reader.U32(out.players) ||
      !reader.U8(out.hasPassword) || !reader.U32(nameLength) || !reader.Bytes(nameLength, name))
    return false;
  // The name ends at its first zero byte, or with its L bytes.
  const void* zero = nameLength ? std::memchr(name, 0, nameLength) : nullptr;
  // With a declared length of 6 and the zero at offset 5, five bytes are kept; with no zero in the
  // block, all six are.
  const std::uint32_t used =
      zero ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - name) : nameLength;
  out.sessionName.assign(reinterpret_cast<const char*>(name), used);
  return reader.Text(out.networkID);
}

bool ParseJoinRequest(const std::uint8_t* data, std::uint32_t size, JoinRequestPayload& out) {
  PayloadReader reader(data, size);
  return reader.Text(out.password) && ReadPlayerRecord(reader, out.player);
}

bool ParseText(const std::uint8_t* data, std::uint32_t size, TextPayload& out) {
  PayloadReader reader(data, size);
  return reader.U32(out.sender) && reader.U32(out.group) && reader.Text(out.text);
}

void WriteText(std::vector<std::uint8_t>& out, std::uint32_t sender, std::uint32_t group, const Core::String& text) {
  PutU32(out, sender);
  PutU32(out, group);
  PutText(out, text);
}

bool ParseData(const std::uint8_t* data, std::uint32_t size, DataPayload& out) {
  PayloadReader reader(data, size);
  if (!reader.U32(out.sender) || !reader.U32(out.group) || !reader.U32(out.value) || !reader.U32(out.size))
    return false;
  // Cleared first so that a message with no data bytes answers true with a null pointer. Otherwise
  // the pointer leads into the payload, and a handler that keeps the bytes must copy them.
  out.data = nullptr;
  if (out.size == 0) return true;
  return reader.Bytes(out.size, out.data);
}

bool ParseCreateGroup(const std::uint8_t* data, std::uint32_t size, CreateGroupPayload& out) {
  PayloadReader reader(data, size);
  if (!reader.U32(out.owner) || !reader.U32(out.group) || !reader.Text(out.name)) return false;
  out.members.clear();
  // The reservation follows from the bytes really present, not from a count the sender names. With
  // 11 bytes left, room is made for 2 ids and the last 3 bytes stay unread.
  out.members.reserve(reader.Remaining() / 4);
  std::uint32_t id = 0;
  while (reader.U32(id)) out.members.push_back(id);
  return true;
}

bool ParsePair(const std::uint8_t* data, std::uint32_t size, std::uint32_t& first, std::uint32_t& second) {
  PayloadReader reader(data, size);
  return reader.U32(first) && reader.U32(second);
}

// Same reading with a single output, the shape the message table's reader template asks for.
bool ParsePair(const std::uint8_t* data, std::uint32_t size, IdPair& out) {
  return ParsePair(data, size, out.first, out.second);
}

// A negative code travels as its two's complement bits, which I32 turns back into a signed value.
bool ParseJoinReply(const std::uint8_t* data, std::uint32_t size, std::int32_t& code) {
  PayloadReader reader(data, size);
  return reader.I32(code);
}

bool ParsePlayerRecord(const std::uint8_t* data, std::uint32_t size, PlayerRecord& out) {
  PayloadReader reader(data, size);
  return ReadPlayerRecord(reader, out);
}

// Accepts any payload without looking at it, so true here says nothing about the contents.
bool ParseStreamRecord(const std::uint8_t*, std::uint32_t, StreamRecord&) { return true; }

bool ParseLeadingU32(const std::uint8_t* data, std::uint32_t size, std::uint32_t& value) {
  PayloadReader reader(data, size);
  return reader.U32(value);
}

bool ParseLevelName(const std::uint8_t* data, std::uint32_t size, Core::String& name) {
  PayloadReader reader(data, size);
  return reader.Text(name);
}

}  // namespace Halvex::Internal
