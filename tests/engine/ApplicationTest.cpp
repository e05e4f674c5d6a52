/*
 * Tests the application's main loop, its frame-rate lock and what its constructor sets up. The
 * first tests install a factory in g_makeApplication and call Engine::Main, which obtains the
 * application through CreateApplication; the application writes its calls and timings to static
 * storage, which is read after Main has returned and the application is gone. The later tests
 * build an application directly and call it by hand, the lock test with a clock that moves only
 * when the test moves it. The fixture asks for a display and clears the shared records before each
 * test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Core_Time.h"
#include "engine/Engine_Application.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_IRenderer.h"
#include "tests/common/DisplaySupport.h"

// The program's application factory, as a game supplies it; each test
// installs what it should make.
namespace {
std::function<Core::SmartPtr<Engine::Application>()> g_makeApplication;
}

void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char* commandLine) {
  (void)commandLine;
  out = g_makeApplication ? g_makeApplication() : nullptr;
}

namespace {

constexpr double kTargetMs = 1000.0 / 60.0;

// Only the presence of either variable counts, so one that is set but empty still passes as a
// display.
bool HasDisplay() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

// Vertical sync is off so that waiting for the screen does not add to the frame times the tests
// measure.
Engine::ApplicationSettings SmallWindow() {
  Engine::ApplicationSettings settings;
  settings.width = 128;
  settings.height = 96;
  settings.refreshRate = 85;
  settings.verticalSync = 0;
  return settings;
}

// A game stand-in: records the loop's calls and each frame's timing, quits
// after a number of frames (or closes its window instead).
class RecordingApplication : public Engine::RenderingApplication {
public:
  // Static, so the log outlives the application and can still take the "destroyed" entry its
  // destructor writes.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }

  explicit RecordingApplication(int frames, bool closeWindow = false)
      : RenderingApplication(SmallWindow()), frames_(frames), closeWindow_(closeWindow) {
    SetDesiredFrameRate(60);
    LockFrameRate(true);
    GetWindow().SetTitle("Halvex test");
  }
  ~RecordingApplication() override { Log().push_back("destroyed"); }

  void BeginFrame() override {
    Log().push_back("begin");
    // Taken before the base class begins its frame, and read again after the base class ends it,
    // so the wall time encloses the whole span that the base class handles.
    frameStart_ = Core::GetTime();
    RenderingApplication::BeginFrame();
  }
  void RunFrame() override {
    Log().push_back("run");
    // Counts first, then compares: with 6 frames, the sixth call is the one that asks to stop.
    // That frame still reaches EndFrame, so its "end" entry is logged.
    if (++frame_ < frames_) return;
    if (!closeWindow_) {
      Quit();
      return;
    }
    // Sends the close request through SDL's event queue, as a user's click would arrive, with the
    // ID of this window. The loop only learns of it when it next processes messages.
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(GetWindow().GetHWND());
    SDL_PushEvent(&event);
  }
  void EndFrame() override {
    Log().push_back("end");
    RenderingApplication::EndFrame();
    wallMs.push_back(Core::GetTime() - frameStart_);
    rates.push_back(GetCurrentFrameRate());
  }
  void Shutdown() override { Log().push_back("shutdown"); }

  static inline std::vector<double> wallMs;
  static inline std::vector<double> rates;

private:
  int frames_;
  bool closeWindow_;
  int frame_ = 0;
  double frameStart_ = 0.0;
};

class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    HALVEX_REQUIRE_DISPLAY(HasDisplay(), "DISPLAY is not set");
    RecordingApplication::Log().clear();
    RecordingApplication::wallMs.clear();
    RecordingApplication::rates.clear();
  }
  // Drops the factory so that the next test cannot build this test's application by accident.
  void TearDown() override { g_makeApplication = nullptr; }

  // The log expected from a full run: for n = 1 it is begin, run, end, shutdown, destroyed.
  static std::vector<std::string> Frames(int n, bool shutdown = true) {
    std::vector<std::string> log;
    for (int i = 0; i < n; ++i) log.insert(log.end(), {"begin", "run", "end"});
    if (shutdown) log.push_back("shutdown");
    log.push_back("destroyed");
    return log;
  }
};

TEST_F(ApplicationTest, CreateApplication) {
  const int kFrames = 6;
  g_makeApplication = [] { return Core::SmartPtr<Engine::Application>(new RecordingApplication(kFrames)); };
  EXPECT_EQ(Engine::Main("ignored --arguments"), 0);
  EXPECT_EQ(RecordingApplication::Log(), Frames(kFrames));
  // Everything the application built is gone with it.
  EXPECT_EQ(Engine::RenderingApplication::GetInstance(), nullptr);
  EXPECT_EQ(Engine::FontCache::GetInstance(), nullptr);
  EXPECT_FALSE(Renderer::GetRenderer());
  // The lock holds every frame to at least the target time.
  ASSERT_EQ(RecordingApplication::rates.size(), static_cast<std::size_t>(kFrames));
  // Both limits are one-sided because a busy machine can make a frame longer than 1000 / 60, about
  // 16.67 ms, but the lock must never let one be shorter.
  for (int i = 0; i < kFrames; ++i) {
    EXPECT_LE(RecordingApplication::rates[i], 60.0) << "frame " << i;
    EXPECT_GE(RecordingApplication::wallMs[i], kTargetMs) << "frame " << i;
  }
}

TEST_F(ApplicationTest, ClosingTheWindowEndsTheLoopBeforeAnotherFrame) {
  g_makeApplication = [] { return Core::SmartPtr<Engine::Application>(new RecordingApplication(2, true)); };
  EXPECT_EQ(Engine::Main(""), 0);
  EXPECT_EQ(RecordingApplication::Log(), Frames(2));
  // The close asked for one quit only: the queue holds nothing more.
  EXPECT_TRUE(PAL::ProcessMessages());
}

TEST_F(ApplicationTest, QuitBeforeTheFirstPassRunsNoFrameButShutsDown) {
  g_makeApplication = [] {
    Core::SmartPtr<Engine::Application> application = new RecordingApplication(100);
    // Quit comes while the factory is still running, before the loop starts. None of the 100
    // frames may run, yet shutdown and destruction must still be logged.
    Engine::Application::Quit();
    return application;
  };
  EXPECT_EQ(Engine::Main(""), 0);
  EXPECT_EQ(RecordingApplication::Log(), Frames(0));
}

// ---- The frame-rate lock against a clock only the test moves --------------------

double g_fakeNow = 0.0;
double FakeClock() { return g_fakeNow; }

class SteppedApplication : public Engine::RenderingApplication {
public:
  SteppedApplication() : RenderingApplication(SmallWindow()) {}
  void RunFrame() override { g_fakeNow += workMs; }
  // Each idle call moves the fake clock on by 1 ms. Without that step, time would stand still and
  // the lock's wait would never end.
  void Idle() override {
    ++idles;
    g_fakeNow += 1.0;
  }
  double workMs = 0.0;
  int idles = 0;
};

TEST_F(ApplicationTest, FrameRateLockWaitsInIdleUntilTheTargetTime) {
  struct Case {
    const char* what;
    bool lock;
    double rate;
    double workMs;
    int idles;
    double measured;
  };
  // At 60 frames per second the target is about 16.67 ms. After 5 ms of work, eleven idle calls
  // reach 16 ms, still too early, and the twelfth reaches 17 ms, giving 1000 / 17, about 58.8. At
  // 50 the target is 20 ms, which the work alone fills. Unlocked, 5 ms gives 1000 / 5 = 200, and 0
  // ms gives infinity.
  const Case cases[] = {
      {"5 ms of work waits to 17 ms", true, 60, 5, 12, 1000.0 / 17},
      {"exactly the target time never idles", true, 50, 20, 0, 50},
      {"lock off never waits", false, 60, 5, 0, 200},
      {"no time at all gives an infinite rate", false, 60, 0, 0, INFINITY},
  };
  // Installed before the application is built and removed after the inner scope destroys it, so
  // the application never sees two different clocks.
  Core::SetClock(&FakeClock);
  {
    Core::SmartPtr<SteppedApplication> app = new SteppedApplication();
    for (const Case& c : cases) {
      app->SetDesiredFrameRate(c.rate);
      app->LockFrameRate(c.lock);
      // Only the idle count starts afresh for each case. The fake time runs on, which is harmless
      // because frames are measured by differences and whole milliseconds add up exactly in a
      // double.
      app->idles = 0;
      app->workMs = c.workMs;
      app->BeginFrame();
      app->RunFrame();
      app->EndFrame();
      EXPECT_EQ(app->idles, c.idles) << c.what;
      EXPECT_DOUBLE_EQ(app->GetCurrentFrameRate(), c.measured) << c.what;
      EXPECT_FALSE(app->GetFrameTimer().IsRunning()) << c.what;
    }
    app->SetDesiredFrameRate(60);
    EXPECT_DOUBLE_EQ(app->GetDesiredFrameRate(), 60.0);
    EXPECT_DOUBLE_EQ(app->GetTargetFrameTime(), 1000.0 / 60.0);
  }
  Core::SetClock(nullptr);
}

TEST_F(ApplicationTest, BuildsWindowInputAndRendererAndTogglesOnlyOnChange) {
  // Built without Engine::Main, so all that is checked here comes from the constructors alone.
  Core::SmartPtr<SteppedApplication> app = new SteppedApplication();
  EXPECT_EQ(Engine::RenderingApplication::GetInstance(), app.Get());
  EXPECT_EQ(Engine::Application::GetInstance(), app.Get());
  EXPECT_EQ(Engine::FontCache::GetInstance(), &app->GetFontCache());
  ASSERT_NE(app->GetRenderer(), nullptr);
  EXPECT_NE(app->GetKeyboard(), nullptr);
  EXPECT_NE(app->GetMouse(), nullptr);
  EXPECT_TRUE(app->GetWindow().IsVisible());
  EXPECT_FALSE(app->GetWindow().IsSizable());
  EXPECT_FALSE(app->IsFrameRateLocked());
  // The rate before any call to SetDesiredFrameRate; with the lock off, it holds no frame back.
  EXPECT_DOUBLE_EQ(app->GetDesiredFrameRate(), 1000.0);
  EXPECT_FALSE(app->IsFullScreen());
  app->ToggleFullScreen(false);  // already windowed: nothing happens
  EXPECT_FALSE(app->IsFullScreen());
  // The test installs no close handler itself, so one found here was set during construction.
  EXPECT_EQ(app->GetWindow().GetOnClose() != nullptr, true);
}

}  // namespace
