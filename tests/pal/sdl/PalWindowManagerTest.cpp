// The window on a desktop with a window manager that takes a requested
// position as its frame's (twm), and on one without any: the client area
// lands where it is put, a window put back where it is stays there, and
// neither desktop is taken for one that carries fullscreen out. Each runs
// on an X server of the test's own.

#include <string>

#include "pal/PAL_Display.h"
#include "pal/PAL_Window.h"

// Last: Xlib defines macros (None, AnyKey, ...) that the engine's own names use.
#include "tests/common/OwnWindowManagerSupport.h"

namespace PalWindowManagerTest {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class PalWindowManager : public HalvexTest::ManagedDesktopTest {
protected:
  PalWindowManager() : ManagedDesktopTest(kWidth, kHeight) {}
  void ExpectClientAt(int x, int y) {
    int serverX = -1, serverY = -1;
    ASSERT_TRUE(HalvexTest::ClientOrigin(display_, handle_, serverX, serverY));
    EXPECT_EQ(serverX, x);
    EXPECT_EQ(serverY, y);
    int reportedX = -1, reportedY = -1;
    window_->GetPosition(reportedX, reportedY);
    EXPECT_EQ(reportedX, x);
    EXPECT_EQ(reportedY, y);
  }

};

TEST_P(PalWindowManager, TheClientAreaLandsWhereItIsPutAndStaysWhenPutBack) {
  const struct {
    int x, y;
  } places[] = {{200, 150}, {40, 60}, {300, 320}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place.x << "," << place.y);
    window_->SetPosition(place.x, place.y);
    Settle();
    ExpectClientAt(place.x, place.y);
    // As the leaving of fullscreen does with the place it saved.
    for (int again = 0; again < 4; ++again) {
      int x = 0, y = 0;
      window_->GetPosition(x, y);
      window_->SetPosition(x, y);
      Settle();
    }
    ExpectClientAt(place.x, place.y);
  }
}

// Neither desktop makes a window cover the display when asked, whatever
// SDL then reports.
TEST_P(PalWindowManager, FullscreenIsNotOffered) { EXPECT_FALSE(PAL::CanGoFullScreen()); }

INSTANTIATE_TEST_SUITE_P(Desktops, PalWindowManager, ::testing::Values(false, true), HalvexTest::DesktopName);

}  // namespace
}  // namespace PalWindowManagerTest
