#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"

namespace {

#define REQUIRE_WINDOW(window) HALVEX_REQUIRE_DISPLAY((window).IsValid(), std::string("no window: ") + SDL_GetError())

struct CloseLog {
  static int calls;
  static bool cancel;
  static PAL::Window* last;
  static void Handler(PAL::Window* window, bool* cancelFlag) {
    ++calls;
    last = window;
    *cancelFlag = cancel;
  }
};
int CloseLog::calls = 0;
bool CloseLog::cancel = false;
PAL::Window* CloseLog::last = nullptr;

// A sum of wheel turns as a listener that sums in 16 bits keeps it.
std::uint16_t Low16(const std::vector<int>& turns) {
  std::uint16_t sum = 0;
  for (int delta : turns) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(delta));
  return sum;
}

class PalMessagePump : public ::testing::Test {
protected:
  void SetUp() override {
    CloseLog::calls = 0;
    CloseLog::cancel = false;
    CloseLog::last = nullptr;
  }
  // Events already waiting (window shown, focus) must not count.
  static void Drain() {
    while (PAL::ProcessMessages()) {
      SDL_Event probe;
      if (SDL_PeepEvents(&probe, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0) break;
    }
  }
  static void PushClose(PAL::Window& window) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(window.GetHWND());
    SDL_PushEvent(&event);
  }
  static void PushWheel(int y, bool flipped) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
  }
};

TEST_F(PalMessagePump, AnEmptyQueueReturnsTrue) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  Drain();
  EXPECT_TRUE(PAL::ProcessMessages());
  EXPECT_TRUE(PAL::ProcessMessages());
}

TEST_F(PalMessagePump, CloseWithoutHandlerQuitsAndACancellingHandlerKeepsRunning) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  Drain();

  PushClose(window);
  EXPECT_FALSE(PAL::ProcessMessages());
  EXPECT_TRUE(PAL::ProcessMessages());  // the quit is taken once

  window.SetOnClose(&CloseLog::Handler);
  CloseLog::cancel = true;
  PushClose(window);
  EXPECT_TRUE(PAL::ProcessMessages());
  EXPECT_EQ(CloseLog::calls, 1);
  EXPECT_EQ(CloseLog::last, &window);
  EXPECT_TRUE(window.IsValid());

  CloseLog::cancel = false;
  PushClose(window);
  EXPECT_FALSE(PAL::ProcessMessages());
  EXPECT_EQ(CloseLog::calls, 2);
  EXPECT_TRUE(window.IsValid());  // closing never destroys the window
}

TEST_F(PalMessagePump, SystemQuitIsACloseRequestOfTheMainWindow) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  Drain();
  window.SetOnClose(&CloseLog::Handler);
  CloseLog::cancel = true;
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  EXPECT_TRUE(PAL::ProcessMessages());
  EXPECT_EQ(CloseLog::calls, 1);
}

TEST_F(PalMessagePump, EventsBeforeAPostedQuitAreDispatchedFirst) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  Drain();
  std::vector<int> deltas;
  const auto handle = PAL::AddWheelListener([&](int delta) { deltas.push_back(delta); });
  ASSERT_NE(handle, 0u);
  PushWheel(1, false);
  PushWheel(2, true);
  PAL::PostQuit();
  PushWheel(-1, false);  // behind the quit: waits for the next pump
  EXPECT_FALSE(PAL::ProcessMessages());
  EXPECT_EQ(deltas, (std::vector<int>{120, -240}));
  EXPECT_TRUE(PAL::ProcessMessages());
  EXPECT_EQ(deltas, (std::vector<int>{120, -240, -120}));

  PAL::RemoveWheelListener(handle);
  PushWheel(1, false);
  EXPECT_TRUE(PAL::ProcessMessages());
  EXPECT_EQ(deltas.size(), 3u);
}

// SDL counts notches in a full int. A count whose 120 per notch leaves the
// int range still turns the way it was turned, by the same amount modulo
// 65,536 (all the game's 16-bit sum keeps) and by whole notches, as close
// to the range's end as a whole step of 983,040 (the least that is both)
// allows. The heard list, which adds the turns past its last entry to it,
// keeps the same: whole notches and the sum the listeners heard in 16 bits.
TEST_F(PalMessagePump, ANotchCountPastTheIntRangeKeepsItsDirectionAndItsLow16Bits) {
  PAL::Window window(64, 64);
  REQUIRE_WINDOW(window);
  Drain();
  const struct {
    const char* what;
    int away, towards;  // single notches before the counts
    std::vector<int> notches;
    bool flipped;
    std::vector<int> deltas;  // what the listeners hear of the counts
  } cases[] = {
      // Each: 120 per notch (the other way when flipped), less whole steps.
      {"one notch past the largest whole turn", 0, 0, {17895698}, false, {2147483760 - 983040}},
      {"the same, flipped", 0, 0, {17895698}, true, {-(2147483760 - 983040)}},
      {"the most SDL counts", 0, 0, {2147483647}, false, {2146959240}},  // 257698037640 - 259960 * 983040
      {"the least SDL counts, flipped: 0 in 32 bits", 0, 0, {-2147483647 - 1}, true,
       {2146959360}},  // 257698037760 - 259960 * 983040
      // Live, the 16-bit sum ends at -16, a turn towards the user. The two
      // counts merge in the heard list's last entry: had the first come back
      // by a step short of whole notches, that entry would be +104, which a
      // recording keeps as a notch away.
      {"127 away, 128 towards, then counts past the range away and just inside it towards", 127, 128,
       {17895698, -17895151}, false, {2147483760 - 983040, -17895151 * 120}},
  };
  for (const auto& c : cases) {
    std::vector<int> heard;
    PAL::TakeHeardWheelTurns(heard);
    std::vector<int> deltas;
    const auto handle = PAL::AddWheelListener([&](int delta) { deltas.push_back(delta); });
    for (int i = 0; i < c.away; ++i) PushWheel(1, false);
    for (int i = 0; i < c.towards; ++i) PushWheel(-1, false);
    for (int notches : c.notches) PushWheel(notches, c.flipped);
    EXPECT_TRUE(PAL::ProcessMessages());
    PAL::RemoveWheelListener(handle);
    const auto singles = static_cast<std::ptrdiff_t>(std::min(deltas.size(), static_cast<std::size_t>(c.away + c.towards)));
    EXPECT_EQ(std::vector<int>(deltas.begin() + singles, deltas.end()), c.deltas) << c.what;
    PAL::TakeHeardWheelTurns(heard);
    for (int delta : heard) EXPECT_EQ(delta % 120, 0) << c.what << ": " << delta << " is not whole notches";
    EXPECT_EQ(Low16(heard), Low16(deltas)) << c.what;
  }
}

TEST(PalWheelListeners, EveryListenerHearsEachTurnAndMayRemoveItself) {
  int a = 0, b = 0;
  PAL::WheelListenerHandle self = 0;
  self = PAL::AddWheelListener([&](int delta) {
    a += delta;
    PAL::RemoveWheelListener(self);
  });
  const auto other = PAL::AddWheelListener([&](int delta) { b += delta; });
  EXPECT_EQ(PAL::AddWheelListener(nullptr), 0u);
  PAL::DispatchWheel(120);
  PAL::DispatchWheel(-120);
  EXPECT_EQ(a, 120);
  EXPECT_EQ(b, 0);
  PAL::RemoveWheelListener(other);
  PAL::RemoveWheelListener(12345);  // unknown handles are ignored
}

TEST(PalWheelListeners, ARecordingHearsWhatListenersHeardAndAPlaybackHoldsTheLiveWheel) {
  std::vector<int> heard;
  PAL::TakeHeardWheelTurns(heard);
  PAL::DispatchWheel(120);  // nobody listens: nothing changed, nothing to keep
  PAL::TakeHeardWheelTurns(heard);
  EXPECT_TRUE(heard.empty());

  std::vector<int> got;
  const auto handle = PAL::AddWheelListener([&](int delta) { got.push_back(delta); });
  PAL::DispatchWheel(360);
  PAL::DispatchWheel(-120);
  PAL::TakeHeardWheelTurns(heard);
  EXPECT_EQ(heard, (std::vector<int>{360, -120}));
  PAL::TakeHeardWheelTurns(heard);
  EXPECT_TRUE(heard.empty()) << "a turn is handed over once";

  // A playback: the live wheel reaches nobody, the played turns everybody,
  // and those are not heard again as if turned.
  PAL::SetWheelPlayback(true);
  EXPECT_TRUE(PAL::IsWheelPlayback());
  PAL::DispatchWheel(120);
  PAL::DispatchPlayedWheel(-240);
  PAL::TakeHeardWheelTurns(heard);
  EXPECT_TRUE(heard.empty());
  PAL::SetWheelPlayback(false);
  PAL::DispatchWheel(120);
  EXPECT_EQ(got, (std::vector<int>{360, -120, -240, 120}));

  // Unclaimed turns stay bounded and keep their sum.
  for (std::size_t i = 0; i < PAL::kMaxHeardWheelTurns + 50; ++i) PAL::DispatchWheel(-120);
  PAL::TakeHeardWheelTurns(heard);
  ASSERT_EQ(heard.size(), PAL::kMaxHeardWheelTurns);
  long long sum = 0;
  for (int turn : heard) sum += turn;
  EXPECT_EQ(sum, 120 - 120LL * static_cast<long long>(PAL::kMaxHeardWheelTurns + 50));
  PAL::RemoveWheelListener(handle);
}

class FakeSource : public PAL::InputSource {
public:
  void ReadKeyboard(std::uint8_t down[256]) override {
    for (int i = 0; i < 256; ++i) down[i] = (i == 0x41);
  }
  bool IsCapsLockOn() override { return true; }
  bool IsNumLockOn() override { return false; }
  void GetCursorScreenPosition(int& x, int& y) override { x = 7, y = 9; }
  void SetCursorScreenPosition(int, int) override {}
  std::uint32_t GetButtons() override { return PAL::kMouseRight; }
  void ShowCursor(bool) override {}
  bool IsCursorVisible() override { return false; }
};

TEST(PalInputSource, AnInstalledSourceReplacesSdlUntilRemoved) {
  FakeSource fake;
  PAL::SetInputSource(&fake);
  std::uint8_t down[256];
  PAL::GetInputSource().ReadKeyboard(down);
  EXPECT_EQ(down[0x41], 1);
  int x = 0, y = 0;
  PAL::GetInputSource().GetCursorScreenPosition(x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(PAL::GetInputSource().GetButtons(), PAL::kMouseRight);
  PAL::SetInputSource(nullptr);
  EXPECT_NE(&PAL::GetInputSource(), static_cast<PAL::InputSource*>(&fake));
}

}  // namespace
