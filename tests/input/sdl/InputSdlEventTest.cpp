// Input the way a player's X server delivers it: a pointer placed at an
// absolute position by another client (as a remote desktop, a tablet or
// xdotool do), and presses shorter than a frame. Another X connection makes
// the events through XTEST, so they take the real path into SDL; the server
// is the test's own, so nothing else moves the pointer meanwhile.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "input/Input_KeyCodes.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/OwnXServerSupport.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/common/WindowSettleSupport.h"

namespace InputSdlEventTest {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using OtherClient = std::unique_ptr<Display, DisplayCloser>;

class InputSdlEvents : public testing::Test {
protected:
  void SetUp() override {
    // Each test is a process of its own: SDL opens this display when the
    // window below starts its video.
    HALVEX_REQUIRE_DISPLAY(!server_.Name().empty(), "needs Xvfb");
    if (const char* display = std::getenv("DISPLAY")) previousDisplay_ = display;
    displaySwitched_ = true;
    setenv("DISPLAY", server_.Name().c_str(), 1);
    window_ = std::make_unique<PAL::Window>(kWidth, kHeight);
    HALVEX_REQUIRE_DISPLAY(window_->IsValid() && SDL_GetCurrentVideoDriver() &&
                               std::string(SDL_GetCurrentVideoDriver()) == "x11",
                           "needs an X server");
    other_.reset(XOpenDisplay(nullptr));
    int event = 0, error = 0, major = 0, minor = 0;
    HALVEX_REQUIRE_DISPLAY(other_ && XTestQueryExtension(other_.get(), &event, &error, &major, &minor),
                           "needs the XTEST extension");
    window_->SetPosition(60, 50);
    window_->Show(true);
    PAL::ProcessMessages();
    ASSERT_TRUE(window_->GetGrantedArea(originX_, originY_, width_, height_));
    // Keys go to the window under the pointer, or to the focus: give it both.
    MovePointer(kWidth / 2, kHeight / 2);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window_->GetHWND(), &info), SDL_TRUE);
    // SDL drops a click that comes within 10 ms of the window's gaining
    // the focus, taking it for the click that gave it. Here another client
    // gives the focus before any click, so every click counts, however soon
    // after it a fast machine makes it.
    if (const char* clickThrough = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH)) previousClickThrough_ = clickThrough;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    hintSet_ = true;
    XSetInputFocus(other_.get(), info.info.x11.window, RevertToParent, CurrentTime);
    XSync(other_.get(), False);
    Pump();
  }

  // The suite's other tests, run in the same process, use the shared display.
  void TearDown() override {
    if (hintSet_) {
      SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH,
                  previousClickThrough_.empty() ? nullptr : previousClickThrough_.c_str());
    }
    other_.reset();
    window_.reset();
    if (!displaySwitched_) return;
    if (previousDisplay_.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", previousDisplay_.c_str(), 1);
    }
  }

  // An absolute move, as a warp by another client: no relative device
  // motion comes with it.
  void MovePointer(int clientX, int clientY) {
    XWarpPointer(other_.get(), None, DefaultRootWindow(other_.get()), 0, 0, 0, 0, originX_ + clientX,
                 originY_ + clientY);
    XSync(other_.get(), False);
  }

  // The frame's pump: whatever the server sent by now is taken. The other
  // client's events reached the server before its XSync came back, and a
  // round trip on SDL's own connection then brings in every event the
  // server sent SDL before it.
  void Pump() {
    HalvexTest::RoundTrip(window_->GetHWND());
    PAL::ProcessMessages();
  }

  void Key(KeySym sym, bool down) {
    XTestFakeKeyEvent(other_.get(), XKeysymToKeycode(other_.get(), sym), down ? True : False, CurrentTime);
    XSync(other_.get(), False);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(other_.get(), button, down ? True : False, CurrentTime);
    XSync(other_.get(), False);
  }

  HalvexTest::OwnXServer server_;
  std::string previousDisplay_;
  bool displaySwitched_ = false;
  std::string previousClickThrough_;
  bool hintSet_ = false;
  std::unique_ptr<PAL::Window> window_;
  OtherClient other_;
  int originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;
};

TEST_F(InputSdlEvents, AnAbsoluteMoveAloneIsSeenAtTheNextPoll) {
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
  mouse->SetWindow(window_->GetHWND());
  // The wait after creation ends at the first poll that finds the pointer
  // where the one before left it.
  mouse->Update();
  mouse->Update();
  const struct {
    int clientX, clientY;
  } places[] = {{20, 30}, {150, 100}, {5, 140}, {190, 2}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place.clientX << "," << place.clientY);
    MovePointer(place.clientX, place.clientY);
    Pump();
    mouse->Update();
    EXPECT_EQ(mouse->GetPositionX(), place.clientX);
    EXPECT_EQ(mouse->GetPositionY(), kHeight - 1 - place.clientY);  // y from the bottom
    EXPECT_TRUE(mouse->IsMoved());
    EXPECT_TRUE(mouse->IsInWindow());
  }
}

TEST_F(InputSdlEvents, ATapBetweenTwoPollsCountsAsOneFramePressed) {
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::Create();
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
  mouse->SetWindow(window_->GetHWND());
  keyboard->Update();  // ends the wait after creation: nothing is held
  mouse->Update();
  mouse->Update();

  // Down and up a moment apart, with the server's stamps on them apart, as
  // a finger makes a tap; the pause waits for nothing.
  Key(XK_a, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Key(XK_a, false);
  Button(1, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Button(1, false);
  Pump();
  keyboard->Update();
  mouse->Update();
  EXPECT_TRUE(keyboard->IsPressed(Input::EngineKey::kLetterA));
  EXPECT_TRUE(keyboard->IsTriggered(Input::EngineKey::kLetterA));
  EXPECT_TRUE(mouse->IsPressed(Input::kMouseLeft));
  EXPECT_TRUE(mouse->IsTriggered(Input::kMouseLeft));

  Pump();
  keyboard->Update();
  mouse->Update();
  EXPECT_FALSE(keyboard->IsPressed(Input::EngineKey::kLetterA));
  EXPECT_TRUE(keyboard->IsUp(Input::EngineKey::kLetterA));
  EXPECT_FALSE(mouse->IsPressed(Input::kMouseLeft));
  EXPECT_TRUE(mouse->IsUp(Input::kMouseLeft));

  Pump();
  keyboard->Update();
  mouse->Update();
  EXPECT_FALSE(keyboard->IsUp(Input::EngineKey::kLetterA));
  EXPECT_FALSE(mouse->IsUp(Input::kMouseLeft));
}

TEST_F(InputSdlEvents, AHeldKeyStaysPressedUntilReleased) {
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::Create();
  keyboard->Update();
  Key(XK_d, true);
  Pump();
  keyboard->Update();
  EXPECT_TRUE(keyboard->IsPressed(Input::EngineKey::kLetterA + 3));
  EXPECT_TRUE(keyboard->IsTriggered(Input::EngineKey::kLetterA + 3));
  for (int frame = 0; frame < 3; ++frame) {
    Pump();
    keyboard->Update();
    EXPECT_TRUE(keyboard->IsPressed(Input::EngineKey::kLetterA + 3)) << "frame " << frame;
    EXPECT_FALSE(keyboard->IsTriggered(Input::EngineKey::kLetterA + 3)) << "frame " << frame;
  }
  Key(XK_d, false);
  Pump();
  keyboard->Update();
  EXPECT_FALSE(keyboard->IsPressed(Input::EngineKey::kLetterA + 3));
  EXPECT_TRUE(keyboard->IsUp(Input::EngineKey::kLetterA + 3));
}

}  // namespace
}  // namespace InputSdlEventTest
