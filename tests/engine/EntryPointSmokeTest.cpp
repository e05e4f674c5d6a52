// A whole program on the engine's own entry point: main hands over to
// Engine::Main, which runs this application for three frames at the locked
// rate and ends with exit code 0.
#include <cstdio>

#include "engine/Engine_Application.h"

namespace {

class ThreeFrames : public Engine::RenderingApplication {
public:
  ThreeFrames() : RenderingApplication(Settings()) {
    SetDesiredFrameRate(60);
    LockFrameRate(true);
  }
  void RunFrame() override {
    if (++frames_ == 3) Quit();
  }
  void EndFrame() override {
    RenderingApplication::EndFrame();
    if (GetCurrentFrameRate() > 60.0) std::fprintf(stderr, "frame faster than the lock: %f\n", GetCurrentFrameRate());
  }
  void Shutdown() override { std::printf("shut down after %d frames\n", frames_); }

private:
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 64;
    settings.height = 48;
    return settings;
  }
  int frames_ = 0;
};

}  // namespace

void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char*) { out = new ThreeFrames(); }
