// Cuts an arbitrary byte stream into messages three ways: in one piece, in
// pieces whose sizes come from the input, and in pieces cut a few messages
// at a time (as a socket held back by its queue bound is). All must agree,
// and every message must be well-formed and within the maximum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "network/Network_Wire.h"

namespace {

constexpr std::uint32_t kMaximum = 4096;

struct Outcome {
  std::vector<std::vector<std::uint8_t>> messages;
  bool ok = true;
};

void Take(Network::PacketList& packets, Outcome& outcome) {
  for (std::uint8_t* packet : packets) {
    std::uint32_t length = Network::ReadU32LE(packet + 4);
    if (length < Network::MessageHeader::kSize || length > kMaximum) std::abort();
    outcome.messages.emplace_back(packet, packet + length);
  }
  Network::FreePackets(packets);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte seeds the piece sizes; the rest is the stream.
  const std::uint8_t seed = data[0];
  const std::uint8_t* stream = data + 1;
  const std::size_t length = size - 1;

  Outcome whole;
  {
    Network::StreamReassembly reassembly(kMaximum);
    Network::PacketList packets;
    whole.ok = reassembly.Feed(stream, length, packets);
    Take(packets, whole);
  }

  Outcome pieces;
  {
    Network::StreamReassembly reassembly(kMaximum);
    Network::PacketList packets;
    std::size_t at = 0;
    std::uint32_t state = seed * 2654435761u + 1;
    while (at < length && pieces.ok) {
      state = state * 1103515245u + 12345u;
      std::size_t piece = 1 + (state >> 16) % 23;
      if (piece > length - at) piece = length - at;
      pieces.ok = reassembly.Feed(stream + at, piece, packets);
      at += piece;
    }
    if (length == 0) pieces.ok = reassembly.Feed(stream, 0, packets);
    Take(packets, pieces);
  }

  Outcome bounded;
  {
    Network::StreamReassembly reassembly(kMaximum);
    Network::PacketList packets;
    const std::size_t perCut = 1 + seed % 3;
    const std::size_t bytesPerCut = 8 + seed * 16;
    std::size_t at = 0;
    while (bounded.ok) {
      std::size_t before = packets.size();
      bounded.ok = reassembly.Cut(packets, perCut, bytesPerCut);
      if (packets.size() - before > perCut) std::abort();
      // Like the select thread: more bytes only once no whole message waits.
      if (reassembly.HasWholeMessage()) continue;
      if (at >= length) {
        if (packets.size() == before) break;  // nothing more to cut
        continue;  // a cut that stopped at its limit has not looked at what follows
      }
      std::size_t piece = 1 + (seed + at) % 29;
      if (piece > length - at) piece = length - at;
      std::memcpy(reassembly.Reserve(piece), stream + at, piece);
      reassembly.Commit(piece);
      at += piece;
    }
    Take(packets, bounded);
  }

  // A failure is found at the first bad header whatever the split, and the
  // messages before it are the same.
  if (whole.ok != pieces.ok || whole.messages != pieces.messages) std::abort();
  if (whole.ok != bounded.ok || whole.messages != bounded.messages) std::abort();
  return 0;
}
