/*
 * Drives keyboards through a fake input source: a test sets key bytes in the source, calls Update
 * to poll them, then checks the flags, key lists, characters and packets that come out. A new or
 * reset keyboard ignores polls while keys are down, so tests that need live input first poll once
 * with everything released. Remote keyboards take their state from packets or replayed frames
 * instead of polling. Two numberings are in play: records, events and packets use virtual keys,
 * while queries such as IsPressed use engine codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/Input_KeyCodes.h"
#include "input/Input_KeyboardImp.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace {

using Input::KeyState;
using InputTest::FakeInputSource;

// The same key in both numberings: 0x41 indexes the source and the records, 53 is what the queries
// take.
constexpr std::uint8_t kVkA = 0x41;
constexpr int kCodeA = 53;

// The arguments run in the order pressed, triggered, held, down, up, which is also the byte order
// of a state in a packet.
KeyState Flags(int p, int t, int h, int d, int u) {
  KeyState s;
  s.pressed = static_cast<std::uint8_t>(p);
  s.triggered = static_cast<std::uint8_t>(t);
  s.held = static_cast<std::uint8_t>(h);
  s.down = static_cast<std::uint8_t>(d);
  s.up = static_cast<std::uint8_t>(u);
  return s;
}

class KeyboardTest : public ::testing::Test {
protected:
  // GetRecord is called on the implementation class, hence the cast from the interface pointer. It
  // is unchecked, so it holds only while Create returns a KeyboardImp.
  Input::KeyboardImp& Local() { return static_cast<Input::KeyboardImp&>(*local); }
  // Starts from an empty list and drops the return value, so an empty result means that
  // GetFrameInput entered nothing.
  std::vector<std::uint8_t> Events() {
    std::vector<std::uint8_t> events;
    std::vector<KeyState> states;
    local->GetFrameInput(events, states);
    return events;
  }

  // Declared before the keyboard on purpose: members are built in order and destroyed in reverse,
  // so the source is installed before the keyboard exists and outlives it.
  FakeInputSource source;
  Core::SmartPtr<Input::Keyboard> local = Input::Keyboard::Create();
};

TEST_F(KeyboardTest, KeyFlagsFollowTheTransitionTableFrameByFrame) {
  struct Step {
    bool down;
    KeyState expected;
    bool entered;
  };
  // triggered and down last for the first poll of a press only, while pressed and held stay on. up
  // is set by the release and cleared by an idle poll, so a press right after a release carries it
  // along: steps 8 and 9 still show up as 1, unlike steps 1 and 2, which follow an idle poll.
  const Step steps[] = {
      {true, Flags(1, 1, 1, 1, 0), true},   // press
      {true, Flags(1, 0, 1, 0, 0), true},   // held
      {true, Flags(1, 0, 1, 0, 0), true},   // still held: entered every poll
      {false, Flags(0, 0, 0, 0, 1), true},  // release
      {false, Flags(0, 0, 0, 0, 0), false}, // idle
      {true, Flags(1, 1, 1, 1, 0), true},
      {false, Flags(0, 0, 0, 0, 1), true},
      {true, Flags(1, 1, 1, 1, 1), true},   // a new press keeps the release's up flag
      {true, Flags(1, 0, 1, 0, 1), true},
      {false, Flags(0, 0, 0, 0, 1), true},
      {false, Flags(0, 0, 0, 0, 0), false},
  };
  local->Update();  // all keys up: ends the wait every new keyboard starts in
  int frame = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(frame++);
    source.down[kVkA] = step.down ? 1 : 0;
    local->Update();
    EXPECT_EQ(Local().GetRecord(kVkA), step.expected);
    EXPECT_EQ(local->IsPressed(kCodeA), step.expected.pressed != 0);
    EXPECT_EQ(local->IsTriggered(kCodeA), step.expected.triggered != 0);
    EXPECT_EQ(local->IsDown(kCodeA), step.expected.down != 0);
    EXPECT_EQ(local->IsUp(kCodeA), step.expected.up != 0);
    std::vector<std::uint8_t> events;
    std::vector<KeyState> states;
    // An entry is made whenever a flag is set, so the release poll still lists the key although it
    // is no longer pressed; only the idle poll returns false.
    ASSERT_EQ(local->GetFrameInput(events, states), step.entered);
    if (step.entered) {
      ASSERT_EQ(events, std::vector<std::uint8_t>{kVkA});
      EXPECT_EQ(states[0], step.expected);
    }
  }
}

TEST_F(KeyboardTest, ResetWaitIgnoresPollsUntilKeysAreUp) {
  source.down[kVkA] = 1;
  local->Update();  // a new keyboard waits too: this poll is ignored
  EXPECT_FALSE(local->IsPressed(kCodeA));

  source.ReleaseAll();
  // This poll sees no key down and ends the starting wait, so the next press counts as new.
  local->Update();
  source.down[kVkA] = 1;
  local->Update();
  ASSERT_TRUE(local->IsTriggered(kCodeA));

  EXPECT_FALSE(local->IsLastPollIgnored());

  local->Reset();
  EXPECT_FALSE(local->IsPressed(kCodeA));
  EXPECT_FALSE(local->IsLastPollIgnored()) << "the reset itself polls nothing";
  // Five polls with the key down stay far below the 120 the wait allows, so the wait is still
  // running afterwards.
  for (int poll = 0; poll < 5; ++poll) local->Update();
  EXPECT_FALSE(local->IsPressed(kCodeA)) << "held since the reset";
  // The lists keep what the last processed poll entered, and the keyboard
  // says they are not this poll's.
  EXPECT_EQ(Events(), std::vector<std::uint8_t>{kVkA});
  EXPECT_TRUE(local->IsLastPollIgnored());

  source.ReleaseAll();
  local->Update();  // all keys up: the wait ends and this poll counts
  EXPECT_FALSE(local->IsPressed(kCodeA));
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(local->IsLastPollIgnored());
  source.down[kVkA] = 1;
  local->Update();
  // Reset cleared the held flag, and the key has been up since, so this is a first press again.
  EXPECT_TRUE(local->IsTriggered(kCodeA));
}

TEST_F(KeyboardTest, ResetWaitGivesUpAfter120IgnoredPolls) {
  source.down[kVkA] = 1;
  // Each of the first 120 polls must be ignored, not just the last, so the loop asserts on every
  // one and stops at the first that gets through.
  for (int poll = 1; poll <= 120; ++poll) {
    local->Update();
    ASSERT_FALSE(local->IsPressed(kCodeA)) << "poll " << poll;
    ASSERT_TRUE(local->IsLastPollIgnored()) << "poll " << poll;
  }
  local->Update();  // the 121st poll proceeds with the key still down
  // The key has been down all along, yet it counts as newly triggered, because the ignored polls
  // never recorded it as held.
  EXPECT_TRUE(local->IsTriggered(kCodeA));
  EXPECT_FALSE(local->IsLastPollIgnored());

  // EndResetWait ends a wait at once.
  local->Reset();
  // The key is still down, so without this call the next poll would be ignored like those above.
  local->EndResetWait();
  local->Update();
  EXPECT_TRUE(local->IsTriggered(kCodeA));
}

TEST_F(KeyboardTest, EngineCodesReachTheirVirtualKeys) {
  struct Case {
    int code;
    std::uint8_t vk;
  };
  // The samples sit mostly at the edges of runs, where an offset would go wrong. The mapping is
  // not one-to-one: codes 15 and 17 both reach 0x15, 20 and 21 reach 0x19, and 125 and 126 reach
  // 0x92, so a virtual key alone does not give back a unique code.
  const Case cases[] = {
      {0, 0x01},   {5, 0x06},   {6, 0x08},   {9, 0x0D},   {15, 0x15},  {17, 0x15},  {20, 0x19},
      {21, 0x19},  {22, 0x1B},  {27, 0x20},  {41, 0x2E},  {43, 0x30},  {52, 0x39},  {53, 0x41},
      {78, 0x5A},  {82, 0x5F},  {83, 0x60},  {98, 0x6F},  {99, 0x70},  {122, 0x87}, {123, 0x90},
      {125, 0x92}, {126, 0x92}, {130, 0x96}, {131, 0xA0}, {136, 0xA5}, {154, 0xB7}, {155, 0xBA},
      {161, 0xC0}, {162, 0xDB}, {166, 0xDF}, {167, 0xE1}, {168, 0xE2}, {173, 0xE7}, {174, 0xE9},
      {195, 0xFE},
  };
  source.ReleaseAll();
  local->Update();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::uint8_t vk = 0;
    ASSERT_TRUE(Input::VirtualKeyOfEngineCode(c.code, vk));
    EXPECT_EQ(vk, c.vk);
    // One key is down at a time, so a code that read the wrong record would find it empty. The
    // released poll at the end of the loop keeps the previous key from lingering.
    source.ReleaseAll();
    source.down[c.vk] = 1;
    local->Update();
    EXPECT_TRUE(local->IsPressed(c.code));
    source.ReleaseAll();
    local->Update();
  }
  // Codes run from 0 to 195, so 196 is the first past the end. Queries answer false for a bad code
  // instead of indexing with it.
  for (int bad : {-1, 196, 1000}) {
    std::uint8_t vk = 7;
    EXPECT_FALSE(Input::VirtualKeyOfEngineCode(bad, vk));
    EXPECT_FALSE(local->IsPressed(bad));
    EXPECT_FALSE(local->IsUp(bad));
  }
}

TEST_F(KeyboardTest, AnyKeyAndFirstPressedSkipMouseButtons) {
  local->Update();
  source.down[0x01] = 1;  // left mouse button
  source.down[0xFF] = 1;  // record 255 is never polled
  local->Update();
  // The button has a record like a key and can be asked for by its code, 0; only the searches over
  // all keys pass it by.
  EXPECT_TRUE(local->IsPressed(0));
  EXPECT_FALSE(Local().GetRecord(0xFF).AnySet());
  EXPECT_FALSE(local->AnyKey());
  int code = -1;
  EXPECT_FALSE(local->GetPressed(code));
  EXPECT_FALSE(local->GetTriggered(code));

  source.down[kVkA] = 1;
  source.down[0x31] = 1;  // '1'
  local->Update();
  EXPECT_TRUE(local->AnyKey());
  ASSERT_TRUE(local->GetPressed(code));
  // Both keys are down, and the lower code wins: '1' is code 44, one past '0' at 43, and 'A' is
  // 53.
  EXPECT_EQ(code, 44);
  ASSERT_TRUE(local->GetTriggered(code));
  EXPECT_EQ(code, 44);
  // With nothing changed, the second poll turns both presses into held keys, so no key is
  // triggered any more.
  local->Update();
  EXPECT_FALSE(local->GetTriggered(code));
}

TEST_F(KeyboardTest, KeyAsCharFollowsShiftAndLocks) {
  struct Case {
    int code;
    bool shift;
    bool caps;
    bool num;
    int expected;
  };
  // For letters, shift and caps lock cancel out: code 53 gives 'A' with either one and 'a' with
  // both. Digits and punctuation take their shifted symbol, while tab, enter and space ignore
  // shift. Number pad digits and the point need num lock, but its operators do not. 0 means the
  // key has no character, as for codes outside the range.
  const Case cases[] = {
      {53, false, false, false, 'a'}, {53, true, false, false, 'A'}, {53, false, true, false, 'A'},
      {53, true, true, false, 'a'},   {78, false, false, false, 'z'}, {43, false, false, false, '0'},
      {43, true, false, false, ')'},  {45, true, false, false, '@'}, {52, true, false, false, '('},
      {7, true, false, false, '\t'},  {9, false, false, false, '\n'}, {27, true, false, false, ' '},
      {83, false, false, true, '0'},  {92, false, false, true, '9'},  {92, false, false, false, 0},
      {97, false, false, true, '.'},  {97, false, false, false, 0},   {93, false, false, false, '*'},
      {94, true, false, false, '+'},  {96, false, false, false, '-'}, {98, false, false, false, '/'},
      {95, false, false, true, 0},    {155, false, false, false, ';'}, {155, true, false, false, ':'},
      {163, false, false, false, '\\'}, {163, true, false, false, '|'}, {165, false, false, false, '\''},
      {165, true, false, false, '"'}, {161, true, false, false, '~'}, {22, false, false, false, 0},
      {196, false, false, false, 0},  {-3, false, false, false, 0},
  };
  local->Update();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    source.capsLock = c.caps;
    source.numLock = c.num;
    source.down[0xA1] = c.shift ? 1 : 0;  // right shift
    local->Update();
    EXPECT_EQ(local->GetKeyAsChar(c.code), c.expected);
  }
}

TEST_F(KeyboardTest, PacketsCarryEveryActiveRecordToARemoteKeyboard) {
  // Both outputs start with junk values, so the checks prove that an idle keyboard writes null and
  // zero rather than leaving them alone.
  const void* data = reinterpret_cast<const void*>(1);
  std::uint32_t size = 99;
  local->Update();
  local->GetNetworkState(data, size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  source.down[kVkA] = 1;
  source.down[0xA0] = 1;
  local->Update();
  local->GetNetworkState(data, size);
  ASSERT_EQ(size, 24u);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // An entry is 12 bytes: five flags, three zero bytes, then the virtual key as a little-endian
  // 32-bit value. Two active keys give 24 bytes.
  const std::uint8_t expected[24] = {1, 1, 1, 1, 0, 0, 0, 0, 0x41, 0, 0, 0,   // 'A' first: ascending codes
                                     1, 1, 1, 1, 0, 0, 0, 0, 0xA0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 24), 0);

  Core::SmartPtr<Input::Keyboard> remote = Input::Keyboard::CreateRemote();
  remote->SetNetworkState(data, size);
  EXPECT_TRUE(remote->IsTriggered(kCodeA));
  EXPECT_TRUE(remote->IsPressed(131));
  auto& remoteImp = static_cast<Input::KeyboardImp&>(*remote);
  int active = 0;
  // Sums over the whole table, so a stray record set by the packet would be counted as well as the
  // two expected ones.
  for (int vk = 0; vk < 256; ++vk) active += remoteImp.GetRecord(static_cast<std::uint8_t>(vk)).AnySet();
  EXPECT_EQ(active, 2);

  // A remote keyboard neither polls nor sends.
  source.ReleaseAll();
  remote->Update();
  EXPECT_TRUE(remote->IsPressed(kCodeA));
  remote->GetNetworkState(data, size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);

  // A local keyboard ignores packets.
  const std::uint8_t other[12] = {1, 1, 1, 1, 0, 0, 0, 0, 0x42, 0, 0, 0};
  // 0x42 follows 'A', so its engine code is 54. The entry is well formed, which leaves the
  // keyboard being local as the reason it has no effect.
  local->SetNetworkState(other, 12);
  EXPECT_FALSE(local->IsPressed(54));
}

TEST_F(KeyboardTest, RemotePacketsAreCheckedEntryByEntry) {
  Core::SmartPtr<Input::Keyboard> remote = Input::Keyboard::CreateRemote();
  // 300 is 0x12C, so a decoder that cut the code to one byte would press 0x2C. The bad entry and
  // the odd byte are dropped without losing the valid first entry.
  const std::uint8_t packet[25] = {1, 0, 1, 0, 0, 9, 9, 9, 0x41, 0, 0, 0,  // padding is ignored
                                   1, 1, 1, 1, 0, 0, 0, 0, 0x2C, 1, 0, 0,  // code 300: no such key
                                   0x77};                                 // trailing byte
  remote->SetNetworkState(packet, sizeof(packet));
  EXPECT_TRUE(remote->IsPressed(kCodeA));
  EXPECT_FALSE(remote->IsTriggered(kCodeA));
  EXPECT_FALSE(remote->IsPressed(39));  // 0x2C, the low byte of 300

  // Empty, short and null packets change nothing.
  remote->SetNetworkState(packet, 0);
  // 11 bytes is one short of a single entry. Such a packet must not count as a valid empty one,
  // which would clear the key that is down.
  remote->SetNetworkState(packet, 11);
  remote->SetNetworkState(nullptr, 24);
  EXPECT_TRUE(remote->IsPressed(kCodeA));

  // A new packet replaces the old state entirely.
  const std::uint8_t release[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0x20, 0, 0, 0};
  // The entry carries only the up flag, for 0x20, which is engine code 27. 'A' is not listed and
  // so ends up released.
  remote->SetNetworkState(release, 12);
  EXPECT_FALSE(remote->IsPressed(kCodeA));
  EXPECT_TRUE(remote->IsUp(27));
}

TEST_F(KeyboardTest, FrameInputReplaysOntoAnotherKeyboard) {
  local->Update();
  source.down[kVkA] = 1;
  source.down[0x20] = 1;
  local->Update();
  // Space now has only its up flag set and 'A' is held, so the frame carries two different kinds
  // of state, in ascending key order.
  source.down[0x20] = 0;
  local->Update();
  std::vector<std::uint8_t> events;
  std::vector<KeyState> states;
  ASSERT_TRUE(local->GetFrameInput(events, states));
  EXPECT_EQ(events, (std::vector<std::uint8_t>{0x20, kVkA}));

  Core::SmartPtr<Input::Keyboard> replay = Input::Keyboard::CreateRemote();
  ASSERT_TRUE(replay->SetFrameInput(events, states));
  // Comparing every record, not just the two listed, also shows that replay set nothing else.
  for (int vk = 0; vk < 256; ++vk) {
    const auto key = static_cast<std::uint8_t>(vk);
    EXPECT_EQ(static_cast<Input::KeyboardImp&>(*replay).GetRecord(key), Local().GetRecord(key)) << vk;
  }

  // Unequal lists are refused and leave the records alone.
  EXPECT_FALSE(replay->SetFrameInput({0x41, 0x20}, {Flags(1, 1, 1, 1, 0)}));
  EXPECT_TRUE(replay->IsPressed(kCodeA));
  EXPECT_TRUE(replay->IsUp(27));
  // A frame clears what it does not list.
  ASSERT_TRUE(replay->SetFrameInput({}, {}));
  EXPECT_FALSE(replay->IsPressed(kCodeA));
}

// The current pointer is not a stack: when the second keyboard goes, it becomes null although the
// first is still alive. Remote keyboards never take the place.
TEST(KeyboardLifetime, CurrentKeyboardIsTheLastLocalOneAlive) {
  FakeInputSource source;
  {
    Core::SmartPtr<Input::Keyboard> first = Input::Keyboard::Create();
    EXPECT_EQ(Input::Keyboard::GetCurrent(), first.Get());
    EXPECT_EQ(first->GetOption(), 22u);
    first->SetOption(7);
    EXPECT_EQ(first->GetOption(), 7u);
    Core::SmartPtr<Input::Keyboard> remote = Input::Keyboard::CreateRemote();
    EXPECT_EQ(Input::Keyboard::GetCurrent(), first.Get());
    {
      Core::SmartPtr<Input::Keyboard> second = Input::Keyboard::Create();
      EXPECT_EQ(Input::Keyboard::GetCurrent(), second.Get());
    }
    EXPECT_EQ(Input::Keyboard::GetCurrent(), nullptr);
  }
  EXPECT_EQ(Input::Keyboard::GetCurrent(), nullptr);
}

}  // namespace
