// Framing, stream reassembly and event ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/Network_NetworkEvent.h"
#include "network/Network_Wire.h"

namespace {

using Network::PacketList;
using Network::StreamReassembly;

// Builds the wire bytes of one message: an 8-byte header, then the payload. The length field
// counts the header too, so Message(7, "abcd") is 12 bytes long and says 12.
std::string Message(std::uint32_t kind, const std::string& payload) {
  std::string bytes(8, '\0');
  Network::WriteHeader(reinterpret_cast<std::uint8_t*>(bytes.data()), kind,
                       static_cast<std::uint32_t>(payload.size() + 8));
  return bytes + payload;
}

// Copies each packet whole, header included, so the results compare directly with what Message
// built. The size comes from the packet's own length field at offset 4. The packets are freed
// here, so callers must not touch them afterwards.
std::vector<std::string> Strings(PacketList& packets) {
  std::vector<std::string> result;
  for (std::uint8_t* packet : packets)
    result.emplace_back(reinterpret_cast<char*>(packet), Network::ReadU32LE(packet + 4));
  Network::FreePackets(packets);
  return result;
}

// Feeds the stream in pieces ending at the given cut points.
std::vector<std::string> FeedSplit(const std::string& stream, const std::vector<std::size_t>& cuts,
                                   std::vector<std::size_t>* countAfterEachRead = nullptr) {
  // The cuts must ascend and stay within the stream, since to - from is unsigned and would wrap.
  // Two equal cuts make an empty read, which Feed has to accept.
  StreamReassembly reassembly;
  PacketList packets;
  std::size_t from = 0;
  std::vector<std::size_t> points = cuts;
  points.push_back(stream.size());
  for (std::size_t to : points) {
    EXPECT_TRUE(reassembly.Feed(stream.data() + from, to - from, packets));
    // The packet list is never emptied between reads, so these counts are running totals.
    if (countAfterEachRead) countAfterEachRead->push_back(packets.size());
    from = to;
  }
  // Holds only for streams that end on a message boundary; a trailing partial message would still
  // be buffered.
  EXPECT_EQ(reassembly.Buffered(), 0u);
  return Strings(packets);
}

TEST(MessageHeader, IsLittleEndianKindThenTotalLength) {
  std::uint8_t* packet = Network::MakePacket(0x01020304u, "ab", 2);
  const std::uint8_t expected[] = {4, 3, 2, 1, 10, 0, 0, 0, 'a', 'b'};
  EXPECT_EQ(std::string(reinterpret_cast<char*>(packet), 10), std::string(reinterpret_cast<const char*>(expected), 10));
  delete[] packet;
  // In 32 bits 0xFFFFFFFF + 8 wraps to 7. The null answer has to come before any copying, as the
  // source holds far fewer bytes than the size claims.
  EXPECT_EQ(Network::MakePacket(1, "x", 0xFFFFFFFFu), nullptr);  // size + 8 would wrap
}

struct SplitCase {
  const char* name;
  std::vector<std::string> messages;
  std::vector<std::size_t> cuts;
};

class ReassemblySplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ReassemblySplits, YieldTheSameMessagesInOrder) {
  std::string stream;
  for (const std::string& message : GetParam().messages) stream += message;
  EXPECT_EQ(FeedSplit(stream, GetParam().cuts), GetParam().messages);
}

// Sizes on the wire, which the cut points below rely on: kA 12 bytes, kEmpty 8, kLong 308.
const std::string kA = Message(7, "abcd");
const std::string kEmpty = Message(9, "");
const std::string kLong = Message(3, std::string(300, 'x'));

// Cuts are offsets into the joined messages. EveryByteApart has 12 + 8 + 12 = 32 bytes, so cuts 1
// to 31 give 32 one-byte reads. In CutInsideSecondHeader the second header covers bytes 12 to 19,
// so the cut at 14 leaves two of its bytes in the first read, and 300 falls in kLong's payload.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReassemblySplits,
    ::testing::Values(SplitCase{"TwoMessagesInOneRead", {kA, kEmpty}, {}},
                      SplitCase{"HeaderSplitThreeAndFive", {kA}, {3}},
                      SplitCase{"PayloadOverThreeReads", {kLong}, {8, 100, 200}},
                      SplitCase{"EmptyPayloadAlone", {kEmpty}, {}},
                      SplitCase{"EveryByteApart", {kA, kEmpty, kA}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
                      SplitCase{"CutInsideSecondHeader", {kA, kLong, kEmpty}, {14, 300}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(StreamReassembly, EverySplitPointOfAStreamGivesTheSameMessages) {
  const std::vector<std::string> messages = {kA, kEmpty, kLong, Message(1, "z")};
  std::string stream;
  for (const std::string& message : messages) stream += message;
  // The stream is 12 + 8 + 308 + 9 = 337 bytes. The first cut moves in steps of 3 and the second
  // in steps of 37 starting from the first, so each first cut also gets a run with an empty middle
  // read.
  for (std::size_t first = 0; first <= stream.size(); first += 3)
    for (std::size_t second = first; second <= stream.size(); second += 37)
      ASSERT_EQ(FeedSplit(stream, {first, second}), messages) << first << "," << second;
}

TEST(StreamReassembly, DeliversNothingUntilTheLastPayloadByte) {
  std::vector<std::size_t> counts;
  // The four reads carry 8, 92, 100 and 108 bytes; the whole header alone must not yield a packet.
  FeedSplit(kLong, {8, 100, 200}, &counts);
  EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 0, 1}));
}

TEST(StreamReassembly, BuffersALargeAnnouncedMessageUntilItIsComplete) {
  // The argument is the largest total length accepted, so it has to exceed the 1,000,000 bytes
  // announced below.
  StreamReassembly reassembly(2'000'000);
  PacketList packets;
  std::string big = Message(5, std::string(1'000'000 - 8, 'q'));
  EXPECT_TRUE(reassembly.Feed(big.data(), 108, packets));
  EXPECT_TRUE(packets.empty());
  // Buffered counts the header as well: 8 header bytes plus 100 of payload.
  EXPECT_EQ(reassembly.Buffered(), 108u);
  EXPECT_EQ(reassembly.BytesMissing(), 1'000'000u - 108u);
  EXPECT_TRUE(reassembly.Feed(big.data() + 108, big.size() - 108, packets));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(Network::ReadU32LE(packets[0] + 4), 1'000'000u);
  Network::FreePackets(packets);
}

struct BadHeaderCase {
  // Written into the header as it stands. It should count the 8 header bytes, so 0 and 7 are too
  // small, while 1025 is one over the limit of 1024 the test sets.
  std::uint32_t totalLength;
};

class ReassemblyBadHeaders : public ::testing::TestWithParam<BadHeaderCase> {};

TEST_P(ReassemblyBadHeaders, FailForGoodAfterDeliveringWhatCameBefore) {
  StreamReassembly reassembly(1024);
  std::string bad(8, '\0');
  Network::WriteHeader(reinterpret_cast<std::uint8_t*>(bad.data()), 1, GetParam().totalLength);
  // The good message after the bad header must not come out: once a length is wrong, the start of
  // the next message is unknown.
  std::string stream = kA + bad + kA;
  PacketList packets;
  EXPECT_FALSE(reassembly.Feed(stream.data(), stream.size(), packets));
  EXPECT_EQ(Strings(packets), std::vector<std::string>{kA});
  EXPECT_TRUE(reassembly.Failed());
  // The failure sticks: even a well-formed message is refused. Strings has already emptied the
  // list, so a packet found in it now would come from this call.
  EXPECT_FALSE(reassembly.Feed(kA.data(), kA.size(), packets));
  EXPECT_TRUE(packets.empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReassemblyBadHeaders,
                         ::testing::Values(BadHeaderCase{0}, BadHeaderCase{7}, BadHeaderCase{1025},
                                           BadHeaderCase{0xFFFFFFF0u}));

TEST(Datagram, IsWholeOnlyWhenItsHeaderMatchesItsLength) {
  std::string good = kA;
  auto bytes = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
  EXPECT_TRUE(Network::IsWholeDatagram(bytes(good), good.size()));
  // Sizes 0 and 7 are shorter than a header. The two checks after them have a full header that
  // says 12, against 11 and 17 bytes received.
  EXPECT_FALSE(Network::IsWholeDatagram(bytes(good), 0));
  EXPECT_FALSE(Network::IsWholeDatagram(bytes(good), 7));
  EXPECT_FALSE(Network::IsWholeDatagram(bytes(good), good.size() - 1));
  std::string longer = good + "extra";
  EXPECT_FALSE(Network::IsWholeDatagram(bytes(longer), longer.size()));
}

// ---- Event ownership -----------------------------------------------------------

int callbackCalls = 0;
std::uint8_t* keptPacket = nullptr;
// Returning false tells DispatchEvent that the callback keeps the packet. The pointer must be
// saved during the call, because the event's own is null afterwards.
bool KeepPacket(Network::NetworkEvent* event) {
  ++callbackCalls;
  keptPacket = event->packet;
  return false;
}
// Returning true leaves the packet to DispatchEvent, which frees it.
bool LeavePacket(Network::NetworkEvent*) {
  ++callbackCalls;
  return true;
}

TEST(DispatchEvent, FreesThePacketUnlessTheCallbackKeepsIt) {
  struct Case {
    Network::NetworkEventCallback callback;
    bool kept;
  } cases[] = {{&KeepPacket, true}, {&LeavePacket, false}, {nullptr, false}};
  for (const Case& c : cases) {
    callbackCalls = 0;
    keptPacket = nullptr;
    Network::NetworkEvent event(Network::DataReceived, nullptr, c.callback, 3, Network::NetAddress(),
                                Network::MakePacket(42, "hello", 5), false);
    EXPECT_EQ(event.messageKind, 42u);
    EXPECT_EQ(event.payloadLength, 5u);
    // The payload is no separate allocation but points into the packet, so it lives only as long
    // as the packet does.
    EXPECT_EQ(event.payload, event.packet + 8);
    Network::DispatchEvent(&event);
    EXPECT_EQ(callbackCalls, c.callback ? 1 : 0);
    // In every case the event lets go, so freeing its list later is safe.
    EXPECT_EQ(event.packet, nullptr);
    EXPECT_EQ(event.payload, nullptr);
    EXPECT_EQ(event.payloadLength, 0u);
    // The list holds a copy of the event. Had the packet pointer not been cleared, FreeEventList
    // would free a packet already freed or now owned by the callback.
    Network::NetworkEventList list{event};
    Network::FreeEventList(list);
    EXPECT_TRUE(list.empty());
    if (c.kept) {
      ASSERT_NE(keptPacket, nullptr);
      // A kept packet belongs to the test, and delete[] is the way to release what MakePacket
      // returns.
      delete[] keptPacket;
    }
  }
}

TEST(DispatchEvent, AnEmptyPayloadPointsJustPastTheHeader) {
  Network::NetworkEvent event(Network::DataReceived, nullptr, nullptr, 1, Network::NetAddress(),
                              Network::MakePacket(1, nullptr, 0), false);
  EXPECT_EQ(event.packetLength, 8u);
  EXPECT_EQ(event.payloadLength, 0u);
  // The pointer is not null but one past the end of the 8-byte packet, so code must go by
  // payloadLength before reading.
  EXPECT_EQ(event.payload, event.packet + 8);
  Network::NetworkEventList list{event};
  // This event is never dispatched, so its packet is released through the list.
  Network::FreeEventList(list);
}

}  // namespace
