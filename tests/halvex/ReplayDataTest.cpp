// The replay data file without a window: its layout (count, 14-byte idle
// frames, blocks behind their flags), the last frame left out, an empty
// recording, and the reader's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "input/Input_FrameInput.h"
#include "pal/PAL_InputSource.h"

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

// A sum of wheel turns as a listener that sums in 16 bits keeps it (the
// game's does, and the player reads its sign).
int WrappedSum(const std::vector<int>& turns) {
  std::uint16_t sum = 0;
  for (int delta : turns) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(delta));
  return static_cast<std::int16_t>(sum);
}

int Sign(int v) { return (v > 0) - (v < 0); }

std::vector<int> Notches(int count, int delta) { return std::vector<int>(static_cast<std::size_t>(count), delta); }

// The heard list's form of many notches one way: 256 turns apart, the rest
// added to the last.
std::vector<int> Heard(int notches, int delta) {
  std::vector<int> turns = Notches(std::min(notches, 256), delta);
  turns.back() += (notches - static_cast<int>(turns.size())) * delta;
  return turns;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The list the platform layer keeps of these turns, turned with a listener
// there to hear them: past its 256 entries, its own merge.
std::vector<int> HeardByDispatch(const std::vector<int>& turns) {
  std::vector<int> heard;
  PAL::TakeHeardWheelTurns(heard);
  const PAL::WheelListenerHandle listener = PAL::AddWheelListener([](int) {});
  for (int delta : turns) PAL::DispatchWheel(delta);
  PAL::RemoveWheelListener(listener);
  PAL::TakeHeardWheelTurns(heard);
  return heard;
}

// The largest turn of whole notches an int holds: 17,895,697 of 120.
constexpr int kLargestTurn = INT_MAX / 120 * 120;

// Single notches, so many away and so many towards, that fill the heard
// list but for one entry, then turns that all merge into that last one.
std::vector<int> HeardPastSingles(int away, int towards, const std::vector<int>& merged) {
  return HeardByDispatch(Joined(Joined(Notches(away, 120), Notches(towards, -120)), merged));
}

// A frame whose notches would not fit in a block a reader takes keeps the
// sum the game's 16-bit listener saw: past 273 notches one way that sum has
// wrapped to the other sign, and the playback, whose notches never wrap,
// must turn that way too. The file still reads.
TEST(ReplayData, MoreNotchesThanABlockHoldsKeepTheirSum) {
  const struct {
    const char* what;
    std::size_t buttons;  // button events before the notches
    std::vector<int> turns;
    std::vector<int> played;
  } cases[] = {
      {"256 away from the user fit", 0, Notches(256, 120), Notches(256, 120)},
      {"256 away with a button do not", 1, Notches(256, 120), Notches(255, 120)},
      {"273 away: the sum has not wrapped", 0, Notches(273, 120), Notches(256, 120)},
      {"274 away: the sum has wrapped", 0, Notches(274, 120), Notches(256, -120)},
      {"274 towards", 1, Notches(274, -120), Notches(255, 120)},
      {"274 away in one turn", 0, {274 * 120}, Notches(256, -120)},
      {"274 away as the heard list keeps them", 0, Heard(274, 120), Notches(256, -120)},
      {"300 away", 1, Notches(300, 120), Notches(247, -120)},
      {"546 away wrap to just below 0", 0, Notches(546, 120), Notches(1, -120)},
      {"547 away wrap to just above 0", 0, Notches(547, 120), Notches(1, 120)},
      {"mixed, 274 net away", 0, Joined(Notches(100, -120), Notches(374, 120)), Notches(256, -120)},
      {"mixed, 273 net away", 3, Joined(Notches(300, 120), Notches(27, -120)), Notches(253, 120)},
      {"as many each way", 1, {120 * 200, -120 * 200}, {}},
      {"more one way", 1, {-120 * 250, 120 * 100}, Notches(150, -120)},
      {"the buttons take room", 3, Notches(254, 120), Notches(253, 120)},
      {"a turn that wraps to 0", 1, {-2147483647 - 1}, {}},
      {"a full block of buttons leaves none", 256, Notches(5, 120), {}},
      // Live: 2^31 - 8 in all, which the 16-bit sum holds as -8. Clamped,
      // the merged last entry would record a turn forward.
      {"254 that cancel, then the largest turns, one towards and two away, as the heard list keeps them", 0,
       HeardByDispatch(Joined(Joined(Notches(127, 120), Notches(127, -120)), {-kLargestTurn, kLargestTurn, kLargestTurn})),
       Notches(1, -120)},
      // The merged entry leaves the int range on the way and is taken back
      // by whole steps. Live, the 16-bit sum ends at +112, -112, +104,
      // -104, -8 and +8: a step that is not whole notches would leave the
      // entry small and not whole, kept as one notch that cancels the
      // single notch left over.
      {"128 away, 127 towards, then the largest turns, two away and one towards", 0,
       HeardPastSingles(128, 127, {kLargestTurn, kLargestTurn, -kLargestTurn}), Notches(1, 120)},
      {"127 away, 128 towards, then the largest turns, two towards and one away", 0,
       HeardPastSingles(127, 128, {-kLargestTurn, -kLargestTurn, kLargestTurn}), Notches(1, -120)},
      {"128 away, 127 towards, then three of the largest away and one towards", 0,
       HeardPastSingles(128, 127, {kLargestTurn, kLargestTurn, kLargestTurn, -kLargestTurn}), Notches(1, 120)},
      {"127 away, 128 towards, then three of the largest towards and one away", 0,
       HeardPastSingles(127, 128, {-kLargestTurn, -kLargestTurn, -kLargestTurn, kLargestTurn}), Notches(1, -120)},
      {"127 away, 128 towards, then the largest turns, two away and one towards, then a notch away", 0,
       HeardPastSingles(127, 128, {kLargestTurn, kLargestTurn, -kLargestTurn, 120}), Notches(1, -120)},
      {"128 away, 127 towards, then the largest turns, two towards and one away, then a notch towards", 0,
       HeardPastSingles(128, 127, {-kLargestTurn, -kLargestTurn, kLargestTurn, -120}), Notches(1, 120)},
  };
  for (const auto& c : cases) {
    std::vector<Halvex::ReplayFrame> frames(2);
    frames[0].mouseChanged = 1;
    for (std::size_t k = 0; k < c.buttons; ++k) frames[0].mouse.events.push_back(static_cast<std::uint8_t>(k % 3));
    frames[0].mouse.states.assign(c.buttons, Input::KeyState{1, 1, 1, 1, 0});
    Halvex::AppendWheelNotches(c.turns, frames[0]);
    const std::vector<std::uint8_t> bytes = Bytes(frames);
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::vector<Halvex::ReplayFrame> read;
    ASSERT_TRUE(Halvex::ReadReplayFrames(in, read)) << c.what;
    ASSERT_EQ(read.size(), 1u);
    const std::vector<std::uint8_t>& events = read[0].mouse.events;
    ASSERT_GE(events.size(), c.buttons) << c.what;
    for (std::size_t k = 0; k < c.buttons; ++k) ASSERT_EQ(events[k], k % 3) << c.what << ": the buttons stay";
    const std::vector<int> played = Halvex::WheelTurnsOf(read[0]);
    EXPECT_EQ(played, c.played) << c.what;
    if (c.buttons < Input::kMaxFrameInputEvents) {
      EXPECT_EQ(Sign(WrappedSum(played)), Sign(WrappedSum(c.turns))) << c.what << ": the playback turns the other way";
    }
  }
}

}  // namespace
