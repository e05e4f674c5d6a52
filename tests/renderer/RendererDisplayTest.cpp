/*
 * Checks how a display mode is chosen, how one shared adapter switches the display and back, and
 * how the renderer's window follows. A fake backend takes the window system's place, noting what
 * it is asked and answering as its flags say. A toggle goes from the renderer to the adapter,
 * which picks the nearest mode, has the backend test it and only then enters it; the window and
 * the reported settings follow the outcome. The adapter lives as long as a handle holds it, so the
 * fake must outlive the handles.
 */
#include "renderer/Renderer_Adapter.h"
#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;

// One request put to a mode list: `chosen` is what `wanted` must yield from `modes`, and `what`
// names the case when the check fails.
struct ChoiceCase {
  const char* what;
  std::vector<DisplayMode> modes;
  DisplayMode wanted;
  DisplayMode chosen;
};

TEST(RendererDisplayModes, TheChooserPicksTheNearestModeNotBelowTheRequest) {
  const std::vector<DisplayMode> desktop = {{800, 600, 32, 60},   {1024, 768, 32, 60}, {1024, 768, 32, 75},
                                            {1280, 1024, 32, 60}, {1024, 768, 16, 60}, {640, 480, 16, 60}};
  // Depth is settled before size: 4000 x 3000 at 16 bits yields 1024 x 768, the largest 16-bit
  // size, although 1280 x 1024 is there at 32 bits. Where nothing reaches the request, the largest
  // value on offer is taken.
  const ChoiceCase cases[] = {
      {"no rate reaches 85 Hz: the largest", desktop, {1024, 768, 32, 85}, {1024, 768, 32, 75}},
      {"exact", desktop, {1024, 768, 32, 60}, {1024, 768, 32, 60}},
      {"first size at or after 1000 x 700", desktop, {1000, 700, 32, 60}, {1024, 768, 32, 60}},
      {"24 bits: the next depth up", {{1024, 768, 16, 60}, {1024, 768, 32, 60}}, {1024, 768, 24, 60},
       {1024, 768, 32, 60}},
      {"too deep: the largest depth", desktop, {1024, 768, 64, 60}, {1024, 768, 32, 60}},
      {"too large: the largest size", desktop, {4000, 3000, 16, 60}, {1024, 768, 16, 60}},
      {"same width, larger height", {{1024, 600, 32, 60}, {1024, 800, 32, 60}}, {1024, 700, 32, 60},
       {1024, 800, 32, 60}},
      {"no modes: the request", {}, {320, 200, 8, 70}, {320, 200, 8, 70}},
  };
  for (const auto& c : cases) {
    const DisplayModes modes(c.modes);
    EXPECT_EQ(modes.ChooseDisplayMode(c.wanted), c.chosen) << c.what;
  }
  const DisplayModes modes(desktop);
  // The lists come back in ascending order whatever the order of `desktop`: its first mode has 32
  // bits, yet 16 leads here, and 640 x 480, listed last, is the first 16-bit size.
  EXPECT_EQ(modes.GetColorDepths(), (std::vector<std::uint32_t>{16, 32}));
  EXPECT_EQ(modes.GetRefreshRates(32, 1024, 768), (std::vector<std::uint32_t>{60, 75}));
  EXPECT_EQ(modes.GetResolutions(16).front(), (std::pair<std::uint32_t, std::uint32_t>{640, 480}));
}

// Plays the window system: `accept`, `enters` and `leaves` set its answers, and `tested`,
// `entered` and `left` keep what it was asked.
class FakeDisplay : public DisplayBackend {
public:
  std::vector<DisplayMode> EnumerateModes() override { return {{640, 480, 32, 60}, {1024, 768, 32, 60}}; }
  bool GetDesktopMode(DisplayMode& mode) override {
    // Not one of the enumerated modes, so a test can tell the desktop's mode from a chosen one.
    mode = {1280, 1024, 32, 60};
    return true;
  }
  bool TestMode(const DisplayMode& mode) override {
    tested.push_back(mode);
    return accept;
  }
  bool EnterFullScreen(PAL::Window*, const DisplayMode& mode) override {
    // Noted before the answer is given, so a refused switch counts as well; `left` counts attempts
    // in the same way.
    entered.push_back(mode);
    return enters;
  }
  bool LeaveFullScreen(PAL::Window*) override {
    ++left;
    return leaves;
  }
  bool accept = true;
  bool enters = true;
  bool leaves = true;
  std::vector<DisplayMode> tested;
  std::vector<DisplayMode> entered;
  int left = 0;
};

TEST(RendererAdapter, HandlesShareOneAdapterThatSwitchesOnceAndRestoresOnce) {
  // Declared outside the block because the adapter still calls LeaveFullScreen on it when the last
  // handle goes.
  FakeDisplay fake;
  {
    AdapterHandle first(&fake);
    {
      AdapterHandle second;
      EXPECT_EQ(first.Get(), second.Get());
    }
    EXPECT_EQ(Adapter::GetInstance().Get(), first.Get());
    first->SetFullScreen(false, nullptr);  // nothing switched: nothing to do
    EXPECT_EQ(fake.left, 0);
    first->SetRequestedDisplayMode({1000, 700, 32, 60});
    first->SetFullScreen(true, nullptr);
    // Already fullscreen, so this must not reach the backend a second time.
    first->SetFullScreen(true, nullptr);
    ASSERT_EQ(fake.entered.size(), 1u);
    EXPECT_EQ(fake.entered[0], (DisplayMode{1024, 768, 32, 60}));
    EXPECT_TRUE(first->IsDisplaySwitched());
    // The current mode stays the desktop's while the display is switched to 1024 x 768.
    EXPECT_EQ(first->GetCurrentDisplayMode(), (DisplayMode{1280, 1024, 32, 60}));
  }
  // The last handle took the adapter with it, and the desktop came back.
  EXPECT_FALSE(Adapter::GetInstance());
  EXPECT_EQ(fake.left, 1);
}

// Puts the fake display under the fixture's renderer, so that its fullscreen toggles end in
// `fake_`.
class RendererFullScreen : public RendererTest::GlFixture {
protected:
  void SetUp() override {
    // The handle comes before the base set-up, so the adapter already has the fake when the
    // fixture builds its renderer; TearDown undoes the two in reverse.
    handle_ = std::make_unique<AdapterHandle>(&fake_);
    GlFixture::SetUp();
  }
  void TearDown() override {
    GlFixture::TearDown();
    handle_.reset();
  }
  FakeDisplay fake_;
  std::unique_ptr<AdapterHandle> handle_;
};

TEST_F(RendererFullScreen, ARejectedModeLeavesTheWindowAsItWas) {
  fake_.accept = false;
  window_->SetPosition(40, 50);
  renderer_->ToggleFullScreen();
  RendererSettings settings;
  renderer_->GetSettings(settings);
  EXPECT_FALSE(settings.fullscreen);
  // A mode that fails TestMode is never entered, so the refusal comes before the window is
  // touched.
  EXPECT_TRUE(fake_.entered.empty());
  EXPECT_TRUE(window_->IsDecorated());
  int x = 0, y = 0;
  window_->GetPosition(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
}

// The mode was offered but the switch itself failed: the window stays a
// window, shown where it was, and says so.
TEST_F(RendererFullScreen, AFailedSwitchLeavesTheWindowShownAndWindowed) {
  fake_.enters = false;
  window_->SetPosition(40, 50);
  renderer_->ToggleFullScreen();
  RendererSettings settings;
  renderer_->GetSettings(settings);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(fake_.entered.size(), 1u);
  EXPECT_TRUE(window_->IsVisible());
  EXPECT_TRUE(window_->IsDecorated());
  EXPECT_FALSE(window_->IsTopMost());
  int x = 0, y = 0;
  window_->GetPosition(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  // The next toggle tries again rather than "leaving" a fullscreen that
  // never was.
  fake_.enters = true;
  renderer_->ToggleFullScreen();
  renderer_->GetSettings(settings);
  EXPECT_TRUE(settings.fullscreen);
  // Zero shows that the second toggle entered and did not try to leave: the failed switch had not
  // been recorded as fullscreen.
  EXPECT_EQ(fake_.left, 0);
}

TEST_F(RendererFullScreen, TogglingTwiceRestoresTheWindow) {
  window_->SetPosition(40, 50);
  renderer_->ToggleFullScreen();
  RendererSettings settings;
  renderer_->GetSettings(settings);
  EXPECT_TRUE(settings.fullscreen);
  ASSERT_EQ(fake_.entered.size(), 1u);
  EXPECT_EQ(fake_.entered[0].width, 640u);  // the first mode not below 128 x 96
  EXPECT_FALSE(window_->IsDecorated());
  EXPECT_TRUE(window_->IsTopMost());
  EXPECT_TRUE(window_->IsVisible());
  // Starts at -1 so that the zeros below can only come from the window, now at the screen's
  // corner.
  int x = -1, y = -1;
  window_->GetPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);

  renderer_->ToggleFullScreen();
  renderer_->GetSettings(settings);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(fake_.left, 1);
  EXPECT_TRUE(window_->IsDecorated());
  EXPECT_FALSE(window_->IsTopMost());
  window_->GetPosition(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  int w = 0, h = 0;
  // The size has to be restored as well as the position, since the mode entered was 640 x 480.
  window_->GetClientSize(w, h);
  EXPECT_EQ(w, RendererTest::kWidth);
  EXPECT_EQ(h, RendererTest::kHeight);
  // The context survived both switches.
  renderer_->ClearColorBuffer(Math::Color(1, 0, 0, 1));
  EXPECT_EQ(PixelAt(ReadBack(), 3, 3), 0xFF0000u);
}

// Whatever the window system grants or keeps is what the renderer reports:
// a renderer made fullscreen on a display that refuses is a decorated
// window, and a window kept fullscreen when asked back stays reported as
// fullscreen.
TEST_F(RendererFullScreen, TheReportedStateFollowsWhatTheDisplayDid) {
  // The fixture's renderer goes first, as a new one is created on the same window below.
  renderer_.Reset();
  fake_.enters = false;
  window_->SetDecorated(false);  // as an application starting fullscreen does
  window_->SetTopMost(true);
  RendererSettings settings;
  settings.width = RendererTest::kWidth;
  settings.height = RendererTest::kHeight;
  settings.fullscreen = true;
  settings.window = window_.get();
  CreateOGLRenderer(renderer_, settings);
  // Overwrites the `fullscreen = true` asked for above with what the renderer really got.
  renderer_->GetSettings(settings);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(fake_.entered.size(), 1u);
  EXPECT_TRUE(window_->IsDecorated());
  EXPECT_FALSE(window_->IsTopMost());

  fake_.enters = true;
  renderer_->ToggleFullScreen();
  EXPECT_TRUE(renderer_->GetSettings(settings).fullscreen);
  fake_.leaves = false;
  renderer_->ToggleFullScreen();
  // The refused leave was attempted and counted, yet the state stays fullscreen, so the next
  // toggle leaves again and brings the count to 2.
  EXPECT_EQ(fake_.left, 1);
  EXPECT_TRUE(renderer_->GetSettings(settings).fullscreen);
  fake_.leaves = true;
  renderer_->ToggleFullScreen();
  EXPECT_FALSE(renderer_->GetSettings(settings).fullscreen);
  EXPECT_EQ(fake_.left, 2);
}

}  // namespace
