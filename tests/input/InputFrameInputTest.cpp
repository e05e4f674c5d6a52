/*
 * Pins down the byte layouts that input is stored and sent in. The frame block is written to a
 * memory file, compared with exact bytes and read back into fresh lists, and damaged blocks must
 * fail without touching the caller's lists. The keyboard, mouse packet and mouse frame records go
 * through encode and decode against hand-written bytes, so a change of field order, width or
 * padding shows up here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Core_File.h"
#include "input/Input_FrameInput.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace {

using Input::KeyState;

// Takes the flags from the low five bits, from pressed in bit 0 to up in bit 4. 0x1B is binary
// 11011, so held is 0 and the other four are 1.
KeyState State(std::uint8_t seed) {
  KeyState s;
  s.pressed = seed & 1;
  s.triggered = (seed >> 1) & 1;
  s.held = (seed >> 2) & 1;
  s.down = (seed >> 3) & 1;
  s.up = (seed >> 4) & 1;
  return s;
}

TEST(FrameInputBlock, RoundTripsFieldByField) {
  const std::vector<std::uint8_t> events = {0x41, 0x20, 0xFE};
  const std::vector<KeyState> states = {State(0x0F), State(0x10), State(0x05)};
  Core::MemoryFile file;
  Input::WriteFrameInputBlock(file, events, states);
  // Each list follows a four-byte count, low byte first. A state takes five bytes in the order
  // pressed, triggered, held, down, up, so the last seed, 0x05, ends the block with 1, 0, 1, 0, 0.
  const std::vector<std::uint8_t> expected = {3, 0, 0, 0, 0x41, 0x20, 0xFE, 3, 0, 0, 0,
                                              1, 1, 1, 1, 0,  0, 0, 0, 0, 1,  1, 0, 1, 0, 0};
  EXPECT_EQ(file.Bytes(), expected);

  std::vector<std::uint8_t> readEvents;
  std::vector<KeyState> readStates;
  ASSERT_TRUE(Input::ReadFrameInputBlock(file, readEvents, readStates));
  EXPECT_EQ(readEvents, events);
  EXPECT_EQ(readStates, states);
  EXPECT_EQ(file.Remaining(), 0u);
}

TEST(FrameInputBlock, DamagedBlocksFailAndKeepTheLists) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Counts are little-endian here too: 0x01, 0x01, 0, 0 reads as 257, one more than the 256 values
  // a key byte can take.
  const Case cases[] = {
      {"empty", {}},
      {"unequal lists", {2, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 1, 1, 1, 0}},
      {"event count past the end", {9, 0, 0, 0, 1, 2}},
      {"huge event count", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"more events than keys", {0x01, 0x01, 0, 0}},
      {"short state", {1, 0, 0, 0, 7, 1, 0, 0, 0, 1, 1}},
      {"no state count", {1, 0, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Core::MemoryFile file(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    // Both lists start non-empty, so a reader that cleared or filled them before finding the
    // damage would be caught.
    std::vector<std::uint8_t> events = {42};
    std::vector<KeyState> states = {State(1)};
    EXPECT_FALSE(Input::ReadFrameInputBlock(file, events, states));
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(events, std::vector<std::uint8_t>{42});
    EXPECT_EQ(states.size(), 1u);
  }
}

TEST(WireRecords, PacketsAndRecordsZeroTheirPaddingAndRoundTrip) {
  Input::KeyboardPacketEntry entry;
  entry.state = State(0x1B);
  entry.code = 0x12345678;
  std::uint8_t keyWire[12];
  // With a non-zero fill, a padding byte the encoder skipped would show as 0xCC instead of passing
  // for zero.
  std::fill(std::begin(keyWire), std::end(keyWire), 0xCC);
  Input::EncodeKeyboardPacketEntry(entry, keyWire);
  const std::uint8_t keyExpected[12] = {1, 1, 0, 1, 1, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  EXPECT_TRUE(std::equal(std::begin(keyWire), std::end(keyWire), keyExpected));
  const Input::KeyboardPacketEntry keyBack = Input::DecodeKeyboardPacketEntry(keyWire);
  EXPECT_EQ(keyBack.state, entry.state);
  EXPECT_EQ(keyBack.code, entry.code);

  Input::MousePacket packet;
  packet.buttons[0] = State(0x01);
  packet.buttons[2] = State(0x1F);
  packet.x = -2;
  packet.y = 0x01020304;
  packet.inWindow = 1;
  packet.cursorVisible = 1;
  std::uint8_t mouseWire[28];
  std::fill(std::begin(mouseWire), std::end(mouseWire), 0xCC);
  Input::EncodeMousePacket(packet, mouseWire);
  // Three five-byte buttons end at byte 14, and a zero at byte 15 brings x to a multiple of four.
  // -2 goes out in two's complement, low byte first.
  const std::uint8_t mouseExpected[28] = {1, 0, 0, 0, 0,  0, 0, 0, 0, 0,  1, 1, 1, 1, 1,  0,
                                          0xFE, 0xFF, 0xFF, 0xFF,  4, 3, 2, 1,  1, 0, 1, 0};
  EXPECT_TRUE(std::equal(std::begin(mouseWire), std::end(mouseWire), mouseExpected));
  const Input::MousePacket mouseBack = Input::DecodeMousePacket(mouseWire);
  EXPECT_EQ(mouseBack.buttons[2], packet.buttons[2]);
  EXPECT_EQ(mouseBack.x, -2);
  EXPECT_EQ(mouseBack.y, 0x01020304);
  EXPECT_EQ(mouseBack.cursorVisible, 1);

  Input::MouseFrameRecord record;
  record.previousX = -1;
  record.previousY = 2;
  record.moved = 1;
  record.x = 300;
  record.y = -400;
  std::uint8_t recordWire[20];
  Input::EncodeMouseFrameRecord(record, recordWire);
  // 300 is 0x12C, so its bytes start 2C 01; -400 is 0xFFFFFE70, so its bytes start 70 FE.
  const std::uint8_t recordExpected[20] = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0,
                                           0x2C, 1, 0, 0, 0x70, 0xFE, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(std::begin(recordWire), std::end(recordWire), recordExpected));
  const Input::MouseFrameRecord recordBack = Input::DecodeMouseFrameRecord(recordWire);
  EXPECT_EQ(recordBack.previousX, -1);
  EXPECT_EQ(recordBack.x, 300);
  EXPECT_EQ(recordBack.y, -400);
}

}  // namespace
