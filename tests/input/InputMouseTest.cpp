/*
 * Drives mice through the fake input source: a test places the cursor and buttons, calls Update,
 * then checks position, movement, button flags, packets and recorded frames. The source and the
 * frame record work in screen coordinates, while queries and packets use window coordinates
 * counted from the bottom left. The fixture polls until the starting wait is over, so each test
 * begins with live input and no button down. Remote mice are fed from packets or replayed frames,
 * and the lifetime test runs without the fixture because it creates its own source and mice.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/Input_MouseImp.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace {

using Input::KeyState;
using InputTest::FakeInputSource;
using InputTest::FakeWindow;

// The fake client area: origin (100, 50), 640 x 480.
constexpr int kLeft = 100, kTop = 50, kWidth = 640, kHeight = 480;

// The mouse is created in SetUp rather than as an initialiser, because the cursor has to be placed
// first.
class MouseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Puts the cursor inside the client area, at client point (10, 10), so that tests start from a
    // position that needs no clamping.
    source.cursorX = kLeft + 10;
    source.cursorY = kTop + 10;
    mouse = Input::Mouse::Create();
    mouse->SetWindow(FakeWindow());
    // The reset wait remembers the cursor process-wide; two still polls
    // without buttons end it whatever an earlier test left there.
    mouse->Update();
    mouse->Update();
  }
  // Keeps only the button indices. The list starts empty, so an empty result means that no button
  // was entered.
  std::vector<std::uint8_t> Events() {
    Input::MouseFrameRecord record;
    std::vector<std::uint8_t> events;
    std::vector<KeyState> states;
    mouse->GetFrameInput(record, events, states);
    return events;
  }

  // Must stay ahead of the mouse: members are destroyed in reverse order, so the source is still
  // installed while the mouse goes away.
  FakeInputSource source;
  Core::SmartPtr<Input::Mouse> mouse;
};

TEST_F(MouseTest, PositionCountsFromTheBottomAndIsClamped) {
  struct Case {
    int screenX, screenY;
    int x, y;
    bool inside;
  };
  // y is the height minus 1 minus the distance from the top. In the third case the cursor is at
  // screen y 509, which is 459 below the top, and 479 - 459 gives 20. Points outside clamp to the
  // nearest edge pixel.
  const Case cases[] = {
      {kLeft, kTop + kHeight - 1, 0, 0, true},               // bottom-left pixel
      {kLeft + kWidth - 1, kTop, kWidth - 1, kHeight - 1, true},  // top-right pixel
      {kLeft + 10, kTop + kHeight - 1 - 20, 10, 20, true},
      {kLeft - 30, kTop - 5, 0, kHeight - 1, false},        // above and left
      {kLeft + kWidth, kTop + kHeight, kWidth - 1, 0, false},  // just past the bottom-right
      {kLeft + 5, kTop + kHeight + 400, 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenX << "," << c.screenY);
    source.cursorX = c.screenX;
    source.cursorY = c.screenY;
    mouse->Update();
    int x = -1, y = -1;
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(mouse->GetPositionX(), c.x);
    EXPECT_EQ(mouse->GetPositionY(), c.y);
    const Math::Vector2D v = mouse->GetPosition();
    EXPECT_EQ(v.x, static_cast<float>(c.x));
    EXPECT_EQ(v.y, static_cast<float>(c.y));
    // Decided from the point before clamping: the position alone looks valid for a cursor outside
    // the window, so callers need this flag to tell the two apart.
    EXPECT_EQ(mouse->IsInWindow(), c.inside);
  }
}

TEST_F(MouseTest, SetPositionWarpsToTheClientPointAndTheNextPollSeesMovement) {
  mouse->SetPosition(10, 0);
  EXPECT_EQ(source.cursorX, kLeft + 10);
  // The bottom row is client y 479, since the 480 rows count from 0, so the cursor lands on screen
  // y 529.
  EXPECT_EQ(source.cursorY, kTop + kHeight - 1);  // the bottom row
  EXPECT_EQ(mouse->GetPositionX(), 10);
  EXPECT_EQ(mouse->GetPositionY(), 0);
  EXPECT_FALSE(mouse->IsMoved()) << "moving is a poll's finding";
  // The position already reads as the new one, but movement is worked out only here, by comparing
  // the cursor with the last one taken. The poll after it finds no difference.
  mouse->Update();
  EXPECT_TRUE(mouse->IsMoved());
  mouse->Update();
  EXPECT_FALSE(mouse->IsMoved());
}

// With the game's size set, a client area of another size (desktop
// fullscreen) reads in the game's pixels through the renderer's fit; the
// bars clamp to the nearest edge. The fit's own table is the platform
// layer's test; this checks the mouse goes through it both ways.
TEST_F(MouseTest, ALogicalSizeMapsTheClientAreaBackToTheGamesPixels) {
  // 1080 / 768 gives a scale of 1.40625, so the picture is 1440 wide and leaves (1920 - 1440) / 2
  // = 240 on each side.
  source.clientWidth = 1920;
  source.clientHeight = 1080;  // the picture spans client x 240..1679
  mouse->SetLogicalSize(1024, 768);
  struct Case {
    int clientX, clientY;
    int x, y;
    bool inside;
  };
  // The centre shows the flip: client (960, 540) is 720 into the picture, 720 / 1.40625 = 512, and
  // 540 / 1.40625 = 384 rows from the top, which counted from the bottom is 767 - 384 = 383.
  const Case cases[] = {
      {240, 0, 0, 767, true},        // the picture's top-left corner
      {1679, 1079, 1023, 0, true},   // its bottom-right corner
      {960, 540, 512, 383, true},
      {0, 540, 0, 383, true},        // on the left bar: still in the window
      {1919, 1079, 1023, 0, true},   // on the right bar
      {-40, -40, 0, 767, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clientX << "," << c.clientY);
    source.cursorX = kLeft + c.clientX;
    source.cursorY = kTop + c.clientY;
    mouse->Update();
    int x = -1, y = -1;
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(mouse->IsInWindow(), c.inside);
  }

  // Row 384 from the bottom is 383 from the top, and 383 * 1.40625 is about 538.6. The result has
  // to be 539: client row 538 would map back to row 382, so the position read afterwards would be
  // off by one.
  mouse->SetPosition(512, 384);
  EXPECT_EQ(source.cursorX, kLeft + 960);
  EXPECT_EQ(source.cursorY, kTop + 539);
  EXPECT_EQ(mouse->GetPositionX(), 512);
  EXPECT_EQ(mouse->GetPositionY(), 384);

  // A minimised window has no pixel to map to.
  source.clientWidth = source.clientHeight = 0;
  // No poll has run since the size changed, so the position is converted when asked for, from the
  // client area as it is now.
  EXPECT_EQ(mouse->GetPositionX(), 0);
  EXPECT_EQ(mouse->GetPositionY(), 0);
  // The earlier SetPosition already warped once, so the check compares with the count so far
  // instead of zero.
  const int warps = source.warps;
  mouse->SetPosition(5, 5);
  EXPECT_EQ(source.warps, warps);

  // Back to client pixels.
  source.clientWidth = 1920;
  source.clientHeight = 1080;
  // A size of zero turns the mapping off. Client x 1500 then reads as 1500, where the mapping
  // would give 896.
  mouse->SetLogicalSize(0, 0);
  source.cursorX = kLeft + 1500;
  source.cursorY = kTop + 1079;
  mouse->Update();
  EXPECT_EQ(mouse->GetPositionX(), 1500);
  EXPECT_EQ(mouse->GetPositionY(), 0);
}

TEST_F(MouseTest, WithoutAWindowThereIsNoPosition) {
  mouse->SetWindow(nullptr);
  EXPECT_EQ(mouse->GetWindow(), nullptr);
  source.cursorX = kLeft + 20;
  source.cursorY = kTop + 20;
  mouse->Update();
  EXPECT_EQ(mouse->GetPositionX(), 0);
  EXPECT_EQ(mouse->GetPositionY(), 0);
  EXPECT_FALSE(mouse->IsInWindow());
  mouse->SetPosition(5, 5);
  // The counter starts at zero with each fixture and SetUp does not warp, so zero shows that the
  // call never reached the source.
  EXPECT_EQ(source.warps, 0);
}

TEST_F(MouseTest, ButtonsFollowTheKeyTransitions) {
  struct Step {
    std::uint32_t buttons;
    KeyState left;
  };
  auto flags = [](int p, int t, int h, int d, int u) {
    KeyState s;
    s.pressed = static_cast<std::uint8_t>(p);
    s.triggered = static_cast<std::uint8_t>(t);
    s.held = static_cast<std::uint8_t>(h);
    s.down = static_cast<std::uint8_t>(d);
    s.up = static_cast<std::uint8_t>(u);
    return s;
  };
  // The fourth step presses again straight after a release, so the up flag stays on during that
  // press, as it does for keys. The last step is idle and clears everything.
  const Step steps[] = {
      {PAL::kMouseLeft, flags(1, 1, 1, 1, 0)}, {PAL::kMouseLeft, flags(1, 0, 1, 0, 0)},
      {0, flags(0, 0, 0, 0, 1)},               {PAL::kMouseLeft, flags(1, 1, 1, 1, 1)},
      {0, flags(0, 0, 0, 0, 1)},               {0, flags(0, 0, 0, 0, 0)},
  };
  for (const Step& step : steps) {
    source.buttons = step.buttons;
    mouse->Update();
    EXPECT_EQ(mouse->IsPressed(0), step.left.pressed != 0);
    EXPECT_EQ(mouse->IsTriggered(0), step.left.triggered != 0);
    EXPECT_EQ(mouse->IsDown(0), step.left.down != 0);
    EXPECT_EQ(mouse->IsUp(0), step.left.up != 0);
  }
  // The step before was idle, so all three buttons are new presses here, and any of them should
  // read as both pressed and triggered.
  source.buttons = PAL::kMouseLeft | PAL::kMouseMiddle | PAL::kMouseRight;
  mouse->Update();
  EXPECT_TRUE(mouse->IsPressed(1));
  EXPECT_TRUE(mouse->IsTriggered(2));
  // Valid indices are 0 to 2, so 3 is the first past the end. A bad index answers false instead of
  // reading outside the buttons.
  for (int bad : {-1, 3, 200}) {
    EXPECT_FALSE(mouse->IsPressed(bad));
    EXPECT_FALSE(mouse->IsTriggered(bad));
    EXPECT_FALSE(mouse->IsDown(bad));
    EXPECT_FALSE(mouse->IsUp(bad));
  }
}

TEST_F(MouseTest, OnceOneButtonIsEnteredTheLaterOnesAreToo) {
  struct Step {
    std::uint32_t buttons;
    std::vector<std::uint8_t> entered;
  };
  // The first button with a flag set enters itself and those after it, but none before it. Right
  // alone gives {2} and middle gives {1, 2}, while left always brings all three. Readers must
  // therefore check the state of an entry and not take its presence as a press.
  const Step steps[] = {
      {0, {}},
      {PAL::kMouseLeft, {0, 1, 2}},
      {0, {0, 1, 2}},  // the release enters left, and with it the rest
      {0, {}},
      {PAL::kMouseRight, {2}},
      {PAL::kMouseMiddle, {1, 2}},  // middle down, right released
      {0, {1, 2}},
      {PAL::kMouseX1, {}},  // side buttons are not among the three
  };
  int frame = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(frame++);
    source.buttons = step.buttons;
    mouse->Update();
    EXPECT_EQ(Events(), step.entered);
  }
}

TEST_F(MouseTest, ResetWaitsForReleasedButtonsAndAStillCursor) {
  source.buttons = PAL::kMouseLeft;
  mouse->Update();
  ASSERT_TRUE(mouse->IsTriggered(0));
  source.cursorX += 3;
  mouse->Update();
  ASSERT_TRUE(mouse->IsMoved());

  // Clears the flags, takes the cursor as the new reference point and starts a wait, so the
  // buttons and movement from before do not leak into the next polls.
  mouse->Reset();
  EXPECT_FALSE(mouse->IsPressed(0));
  EXPECT_FALSE(mouse->IsMoved());
  EXPECT_FALSE(mouse->IsLastPollIgnored());
  mouse->Update();  // left still held: ignored
  EXPECT_FALSE(mouse->IsPressed(0));
  EXPECT_EQ(Events(), (std::vector<std::uint8_t>{0, 1, 2})) << "lists of the last processed poll";
  EXPECT_TRUE(mouse->IsLastPollIgnored()) << "and the mouse says they are not this poll's";

  source.buttons = 0;
  // Released and moved before the same poll, so the button no longer blocks the wait and only the
  // movement can cause this poll to be ignored.
  source.cursorX += 7;
  mouse->Update();  // released, but the cursor moved since the last check: ignored
  EXPECT_FALSE(mouse->IsMoved());
  EXPECT_FALSE(mouse->IsUp(0));
  // Ignored polls do not take the new cursor, so this is still the position read by the reset.
  const int xDuringWait = mouse->GetPositionX();

  EXPECT_TRUE(mouse->IsLastPollIgnored());

  mouse->Update();  // released and still: this poll counts
  EXPECT_FALSE(mouse->IsLastPollIgnored());
  // The wait compares the cursor with its previous check, but movement compares it with the last
  // position taken, so the 7 pixels are reported now rather than lost.
  EXPECT_TRUE(mouse->IsMoved()) << "the cursor moved after the reset read it";
  EXPECT_EQ(mouse->GetPositionX(), xDuringWait + 7);
  // A release sets up only for a button that was held, and after the reset none was.
  EXPECT_FALSE(mouse->IsUp(0)) << "the reset cleared the held flag";
  EXPECT_TRUE(Events().empty());
}

TEST_F(MouseTest, PacketLayoutAndRemoteMouse) {
  source.cursorX = kLeft + 12;
  source.cursorY = kTop + kHeight - 1 - 34;
  source.buttons = PAL::kMouseMiddle;
  source.cursorVisible = false;
  mouse->Update();

  const void* data = nullptr;
  std::uint32_t size = 0;
  mouse->GetNetworkState(data, size);
  ASSERT_EQ(size, 28u);
  // Three buttons of five bytes each, with the middle one newly pressed, then a padding byte, x
  // and y as little-endian values, and one byte each for in window, moved and cursor visible, plus
  // a last padding byte. Moved is 1 because the cursor left the place SetUp gave it.
  const std::uint8_t expected[28] = {0, 0, 0, 0, 0,  1, 1, 1, 1, 0,  0, 0, 0, 0, 0,  0,
                                     12, 0, 0, 0,  34, 0, 0, 0,  1, 1, 0, 0};
  EXPECT_EQ(std::memcmp(data, expected, 28), 0);

  Core::SmartPtr<Input::Mouse> remote = Input::Mouse::CreateRemote();
  // Creating a remote mouse must leave the local one as the current mouse.
  EXPECT_EQ(Input::Mouse::GetCurrent(), mouse.Get());
  remote->SetNetworkState(data, size);
  EXPECT_EQ(remote->GetPositionX(), 12);
  EXPECT_EQ(remote->GetPositionY(), 34);
  EXPECT_TRUE(remote->IsInWindow());
  EXPECT_TRUE(remote->IsMoved());
  EXPECT_FALSE(remote->IsCursorVisible());
  EXPECT_TRUE(remote->IsTriggered(1));
  EXPECT_FALSE(remote->IsPressed(0));

  // Wrong sizes and null packets are ignored; padding bytes are not read.
  std::uint8_t changed[29];
  std::memcpy(changed, expected, 28);
  // Byte 16 is the low byte of x, so a packet that is wrongly accepted shows at once as position
  // 99 instead of 12.
  changed[16] = 99;
  changed[15] = changed[27] = 0xEE;
  // Unlike the keyboard's packet, this one has a single fixed size, so one byte more is refused
  // just like one byte less.
  remote->SetNetworkState(changed, 27);
  remote->SetNetworkState(changed, 29);
  remote->SetNetworkState(nullptr, 28);
  EXPECT_EQ(remote->GetPositionX(), 12);
  remote->SetNetworkState(changed, 28);
  EXPECT_EQ(remote->GetPositionX(), 99);

  // A remote mouse neither polls, sends, warps nor keeps a window.
  remote->Update();
  remote->SetWindow(FakeWindow());
  EXPECT_EQ(remote->GetWindow(), nullptr);
  remote->SetPosition(1, 1);
  // The local mouse has not warped in this test either, so the count also covers the remote call
  // just made.
  EXPECT_EQ(source.warps, 0);
  remote->GetNetworkState(data, size);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  // And a local mouse ignores packets.
  mouse->SetNetworkState(changed, 28);
  EXPECT_EQ(mouse->GetPositionX(), 12);
}

TEST_F(MouseTest, CursorVisibilityGoesThroughTheSource) {
  // Visibility is kept by the source, not by the mouse, so the change can be seen there without a
  // poll.
  mouse->ShowCursor(false);
  EXPECT_FALSE(source.cursorVisible);
  EXPECT_FALSE(mouse->IsCursorVisible());
  mouse->ShowCursor(true);
  EXPECT_TRUE(mouse->IsCursorVisible());
}

TEST_F(MouseTest, FrameInputRoundTripsThroughARecord) {
  source.cursorX += 4;
  mouse->Update();  // movement only
  Input::MouseFrameRecord record;
  std::vector<std::uint8_t> events = {9};
  std::vector<KeyState> states(1);
  ASSERT_TRUE(mouse->GetFrameInput(record, events, states));
  EXPECT_EQ(events, std::vector<std::uint8_t>{9}) << "movement alone leaves the lists alone";
  EXPECT_EQ(record.moved, 1);
  // The record holds the raw screen cursor, not the window position that GetPositionX returns, so
  // it does not depend on where the window is.
  EXPECT_EQ(record.x, source.cursorX);
  EXPECT_EQ(record.y, source.cursorY);

  mouse->Update();
  // A frame with neither movement nor an active button has nothing to record, and the result says
  // so.
  EXPECT_FALSE(mouse->GetFrameInput(record, events, states));

  source.buttons = PAL::kMouseMiddle;
  mouse->Update();
  ASSERT_TRUE(mouse->GetFrameInput(record, events, states));
  // Middle brings right with it, as its later neighbour. The right button's state has no flag set,
  // which is why it is not pressed after the replay below.
  EXPECT_EQ(events, (std::vector<std::uint8_t>{1, 2}));

  std::uint8_t wire[Input::kMouseFrameRecordSize];
  std::memset(wire, 0xCC, sizeof(wire));
  Input::EncodeMouseFrameRecord(record, wire);
  // Moved takes byte 8, after the two previous coordinates, and the next three bytes only align x.
  EXPECT_EQ(wire[9] | wire[10] | wire[11], 0) << "padding goes out as zero";
  const Input::MouseFrameRecord decoded = Input::DecodeMouseFrameRecord(wire);

  source.cursorX = 0;  // where the replaying mouse starts
  Core::SmartPtr<Input::Mouse> replay = Input::Mouse::CreateRemote();
  ASSERT_TRUE(replay->SetFrameInput(decoded, events, states));
  EXPECT_TRUE(replay->IsTriggered(1));
  EXPECT_FALSE(replay->IsPressed(2));
  // Replay works out movement itself by comparing the recorded position with its own. The cursor
  // stood still in the recorded frame, but this mouse starts from x 0.
  EXPECT_TRUE(replay->IsMoved());
  Input::MouseFrameRecord again;
  std::vector<std::uint8_t> replayEvents;
  std::vector<KeyState> replayStates;
  replay->GetFrameInput(again, replayEvents, replayStates);
  EXPECT_EQ(again.x, record.x);
  EXPECT_EQ(again.y, record.y);
  // Replayed input is not a poll: it enters nothing of its own.
  EXPECT_TRUE(replayEvents.empty());

  // Replaying the same frame again leaves the position as it was, so this time there is no
  // movement to report.
  ASSERT_TRUE(replay->SetFrameInput(decoded, events, states));
  EXPECT_FALSE(replay->IsMoved()) << "same position as the frame before";
}

TEST_F(MouseTest, DamagedReplayFramesAreRefusedOrTrimmed) {
  Input::MouseFrameRecord record;
  record.x = 5;
  record.y = 6;
  KeyState pressed;
  pressed.pressed = pressed.triggered = pressed.held = pressed.down = 1;

  // Replay works on a local mouse too, unlike packets, which it ignores.
  ASSERT_TRUE(mouse->SetFrameInput(record, {0}, {pressed}));
  // Unequal lists: refused, nothing changes.
  Input::MouseFrameRecord elsewhere = record;
  elsewhere.x = 500;
  EXPECT_FALSE(mouse->SetFrameInput(elsewhere, {0, 1}, {pressed}));
  EXPECT_TRUE(mouse->IsPressed(0));
  Input::MouseFrameRecord now;
  std::vector<std::uint8_t> events;
  std::vector<KeyState> states;
  mouse->GetFrameInput(now, events, states);
  // The refused frame had x 500, so 5 shows that the lists are checked before the position is
  // taken.
  EXPECT_EQ(now.x, 5);
  // Button indices past the third are skipped, the rest is applied.
  EXPECT_TRUE(mouse->SetFrameInput(elsewhere, {3, 255, 2}, {pressed, pressed, pressed}));
  // An applied frame replaces the buttons as a whole: button 0 is not listed, so it is cleared,
  // and the skipped indices do not shift the states, since index 2 still gets the third one.
  EXPECT_FALSE(mouse->IsPressed(0));
  EXPECT_TRUE(mouse->IsPressed(2));
  EXPECT_TRUE(mouse->IsMoved());
}

// As with keyboards, destroying the second mouse leaves no current one; the first does not come
// back although it is still alive.
TEST(MouseLifetime, CurrentMouseIsTheLastLocalOneAlive) {
  FakeInputSource source;
  // Set before the mouse is created, because the mouse reads the cursor once as it starts.
  source.cursorX = 42;
  source.cursorY = 43;
  {
    Core::SmartPtr<Input::Mouse> first = Input::Mouse::Create();
    EXPECT_EQ(Input::Mouse::GetCurrent(), first.Get());
    Input::MouseFrameRecord record;
    std::vector<std::uint8_t> events;
    std::vector<KeyState> states;
    // Current and previous position both start at the cursor, so there is no movement to record.
    // The record is filled in even though the result is false.
    EXPECT_FALSE(first->GetFrameInput(record, events, states));
    EXPECT_EQ(record.x, 42);
    EXPECT_EQ(record.previousY, 43);
    {
      Core::SmartPtr<Input::Mouse> second = Input::Mouse::Create();
      EXPECT_EQ(Input::Mouse::GetCurrent(), second.Get());
    }
    EXPECT_EQ(Input::Mouse::GetCurrent(), nullptr);
  }
  EXPECT_EQ(Input::Mouse::GetCurrent(), nullptr);
}

}  // namespace
