// The replay data file without a window: its layout (count, 14-byte idle
// frames, blocks behind their flags), the last frame left out, an empty
// recording, and the reader's refusals.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "input/Input_FrameInput.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::vector<Halvex::ReplayFrame>& frames) {
  Core::MemoryFile out;
  Halvex::WriteReplayFrames(out, frames);
  return out.Bytes();
}

void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(ReplayData, LayoutCountsAllButTheLastFrame) {
  EXPECT_EQ(Bytes({}), (std::vector<std::uint8_t>{0, 0, 0, 0})) << "no frame: count 0, not -1";
  std::vector<Halvex::ReplayFrame> idle(100);
  const std::vector<std::uint8_t> bytes = Bytes(idle);
  EXPECT_EQ(bytes.size(), 4u + 99u * 14u);
  EXPECT_EQ(bytes[0], 99);

  std::vector<Halvex::ReplayFrame> frames(2);
  frames[0].keyboardChanged = 1;
  frames[0].keyboard.events = {0x25};
  frames[0].keyboard.states = {Input::KeyState{}};
  frames[0].mouseRecord.x = 7;
  frames[0].mouseRecord.y = -3;
  frames[0].dt = 0.02f;
  Core::MemoryFile in(Bytes(frames).data(), static_cast<std::uint32_t>(Bytes(frames).size()));
  std::vector<Halvex::ReplayFrame> read;
  ASSERT_TRUE(Halvex::ReadReplayFrames(in, read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].keyboard.events, (std::vector<std::uint8_t>{0x25}));
  EXPECT_EQ(read[0].mouseRecord.x, 7);
  EXPECT_EQ(read[0].mouseRecord.y, -3);
  EXPECT_EQ(read[0].mouseRecord.previousX, 0);
  EXPECT_EQ(read[0].dt, 0.02f);
}

TEST(ReplayData, DamagedFilesAreRefusedAndUnknownButtonsDropped) {
  auto idleFrame = [](std::vector<std::uint8_t>& b) {
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 12; ++i) b.push_back(0);
  };
  auto block = [](std::vector<std::uint8_t>& b, std::vector<std::uint8_t> events, std::uint32_t states) {
    b.push_back(1);
    PutU32(b, static_cast<std::uint32_t>(events.size()));
    b.insert(b.end(), events.begin(), events.end());
    PutU32(b, states);
    for (std::uint32_t i = 0; i < states * 5; ++i) b.push_back(1);
  };
  std::vector<std::uint8_t> huge;
  PutU32(huge, 0xFFFFFFFFu);
  idleFrame(huge);
  std::vector<std::uint8_t> truncated;
  PutU32(truncated, 2);
  idleFrame(truncated);
  truncated.resize(truncated.size() + 5);
  std::vector<std::uint8_t> unequal;
  PutU32(unequal, 1);
  block(unequal, {1, 2}, 1);
  unequal.push_back(0);
  for (int i = 0; i < 12; ++i) unequal.push_back(0);
  std::vector<std::uint8_t> hugeBlock;
  PutU32(hugeBlock, 1);
  hugeBlock.push_back(1);
  PutU32(hugeBlock, 0x7FFFFFFFu);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } refused[] = {
      {"empty file", {}},
      {"short count", {1, 0}},
      {"count past the bytes", huge},
      {"cut inside a frame", truncated},
      {"key lists of unequal length", unequal},
      {"block count past the bytes", hugeBlock},
  };
  for (const auto& c : refused) {
    Core::MemoryFile in(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    std::vector<Halvex::ReplayFrame> frames(3);
    EXPECT_FALSE(Halvex::ReadReplayFrames(in, frames)) << c.what;
    EXPECT_TRUE(frames.empty()) << c.what;
  }

  std::vector<std::uint8_t> buttons;
  PutU32(buttons, 1);
  buttons.push_back(0);
  block(buttons, {7, 2, 3, 5, 0, 4}, 6);
  for (int i = 0; i < 12; ++i) buttons.push_back(0);
  Core::MemoryFile in(buttons.data(), static_cast<std::uint32_t>(buttons.size()));
  std::vector<Halvex::ReplayFrame> frames;
  ASSERT_TRUE(Halvex::ReadReplayFrames(in, frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mouse.events, (std::vector<std::uint8_t>{2, 3, 0, 4})) << "buttons and wheel notches stay";
  EXPECT_EQ(frames[0].mouse.states.size(), 4u);
}

// The wheel's turns as notch events behind the frame's buttons: one per
// notch, in the order turned, read back as the turns a playback delivers.
TEST(ReplayData, WheelTurnsTravelAsNotchesInTheMouseBlock) {
  constexpr std::uint8_t F = Halvex::kReplayWheelForward;
  constexpr std::uint8_t B = Halvex::kReplayWheelBackward;
  const struct {
    const char* what;
    std::vector<std::uint8_t> buttons;
    std::vector<int> turns;
    std::vector<std::uint8_t> events;
    std::vector<int> played;
  } cases[] = {
      {"no turn", {}, {}, {}, {}},
      {"a zero turn", {}, {0}, {}, {}},
      {"one notch away from the user", {}, {120}, {F}, {120}},
      {"three notches in one turn, then one back", {}, {360, -120}, {F, F, F, B}, {120, 120, 120, -120}},
      {"behind the buttons", {0, 2}, {-240}, {0, 2, B, B}, {-120, -120}},
      {"part of a notch keeps its direction", {}, {-30, 130}, {B, F, F}, {-120, 120, 120}},
  };
  for (const auto& c : cases) {
    std::vector<Halvex::ReplayFrame> frames(2);
    Halvex::ReplayFrame& frame = frames[0];
    frame.mouseChanged = c.buttons.empty() ? 0 : 1;
    frame.mouse.events = c.buttons;
    frame.mouse.states.assign(c.buttons.size(), Input::KeyState{1, 1, 1, 1, 0});
    Halvex::AppendWheelNotches(c.turns, frame);
    EXPECT_EQ(frame.mouse.events, c.events) << c.what;
    EXPECT_EQ(frame.mouse.states.size(), c.events.size()) << c.what;
    EXPECT_EQ(frame.mouseChanged, c.events.empty() ? 0 : 1) << c.what;
    frame.dt = 1.0f / 60.0f;
    const std::vector<std::uint8_t> bytes = Bytes(frames);
    EXPECT_EQ(bytes.size(), 4u + 14u + (c.events.empty() ? 0u : 8u + 6u * c.events.size())) << c.what;
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<Halvex::ReplayFrame> read;
    ASSERT_TRUE(Halvex::ReadReplayFrames(in, read)) << c.what;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mouse.events, c.events) << c.what;
    EXPECT_EQ(Halvex::WheelTurnsOf(read[0]), c.played) << c.what;
  }
}

// A frame whose notches would not fit in a block a reader takes keeps
// their sum instead; the file still reads.
TEST(ReplayData, MoreNotchesThanABlockHoldsKeepTheirSum) {
  const std::size_t room = Input::kMaxFrameInputEvents - 1;
  const struct {
    const char* what;
    std::vector<int> turns;
    std::vector<int> played;
  } cases[] = {
      {"all away from the user", std::vector<int>(300, 120), std::vector<int>(room, 120)},
      {"as many each way", {120 * 200, -120 * 200}, {}},
      {"more one way", {-120 * 250, 120 * 100}, std::vector<int>(150, -120)},
      {"a turn beyond any count", {-2147483647 - 1}, std::vector<int>(room, -120)},
  };
  for (const auto& c : cases) {
    std::vector<Halvex::ReplayFrame> frames(2);
    frames[0].mouseChanged = 1;
    frames[0].mouse.events = {1};
    frames[0].mouse.states = {Input::KeyState{1, 1, 1, 1, 0}};
    Halvex::AppendWheelNotches(c.turns, frames[0]);
    const std::vector<std::uint8_t> bytes = Bytes(frames);
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<Halvex::ReplayFrame> read;
    ASSERT_TRUE(Halvex::ReadReplayFrames(in, read)) << c.what;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].mouse.events.front(), 1) << c.what << ": the button stays";
    EXPECT_EQ(Halvex::WheelTurnsOf(read[0]), c.played) << c.what;
  }
}

}  // namespace
