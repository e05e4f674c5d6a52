#pragma once
// The running program: the abstract application whose frame operations the
// main loop calls, and the rendering application that owns the window, the
// renderer, the local keyboard and mouse, the font cache and the frame
// timing with its frame-rate lock. The game derives from the latter.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "core/Core_Time.h"
#include "engine/Engine_BitmapFont.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

struct ApplicationSettings {
  std::uint32_t width = 1024;
  std::uint32_t height = 768;
  std::uint32_t refreshRate = 85;  // asked for when fullscreen
  std::uint32_t multisampleCount = 0;
  std::uint8_t fullscreen = 0;
  std::uint8_t verticalSync = 0;
};

class Application : public Core::Object {
public:
  ~Application() override = 0;

  virtual void BeginFrame() {}
  virtual void RunFrame() {}
  virtual void EndFrame() {}
  // Runs once, after the main loop.
  virtual void Shutdown() {}

  // Posts the quit message; the loop ends at its next pump.
  static void Quit();
  // The application constructed last (kept after its destruction).
  static Application* GetInstance();

protected:
  Application();
};

class RenderingWindow : public PAL::Window {
public:
  RenderingWindow(int width, int height, const PAL::SurfaceRequest& request);
  ~RenderingWindow() override;
};

class RenderingApplication : public Application {
public:
  explicit RenderingApplication(const ApplicationSettings& settings);
  ~RenderingApplication() override;

  void BeginFrame() override;
  void EndFrame() override;
  // How the frame-rate lock waits: a zero-length sleep, so it yields the
  // processor and comes straight back.
  virtual void Idle();

  void SetDesiredFrameRate(double framesPerSecond);
  double GetDesiredFrameRate() const { return targetFrameRate_; }
  double GetTargetFrameTime() const { return targetFrameTime_; }
  double GetCurrentFrameRate() const { return measuredFrameRate_; }
  void LockFrameRate(bool lock) { frameRateLocked_ = lock; }
  bool IsFrameRateLocked() const { return frameRateLocked_ != 0; }

  void ToggleFullScreen(bool fullscreen);
  bool IsFullScreen() const;
  void AutoToggleFullScreen();
  void SetVSync(bool enabled);
  bool IsVSync() const;

  Renderer::IRenderer* GetRenderer() const { return renderer_.Get(); }
  Input::Keyboard* GetKeyboard() const { return keyboard_.Get(); }
  Input::Mouse* GetMouse() const { return mouse_.Get(); }
  RenderingWindow& GetWindow() { return window_; }
  FontCache& GetFontCache() { return fontCache_; }
  const Core::Timer& GetFrameTimer() const { return frameTimer_; }

  // Put in front of texture names by the sprite-animation loader.
  void SetDataFolder(const Core::String& folder) { dataFolder_ = folder; }
  const Core::String& GetDataFolder() const { return dataFolder_; }

  // The rendering application constructed last, or null.
  static RenderingApplication* GetInstance();

protected:
  // Whether the frame ending now drew anything. One whose drawing was
  // skipped left the back buffer as it was: presenting it would show
  // nothing new and cost a whole buffer copy.
  virtual bool HasFrameToPresent() const { return true; }

private:
  static void OnWindowClose(PAL::Window* window, bool* cancel);

  Renderer::AdapterHandle adapter_;
  Core::Timer frameTimer_;
  RenderingWindow window_;
  FontCache fontCache_;
  Core::SmartPtr<Input::Mouse> mouse_;
  Core::SmartPtr<Input::Keyboard> keyboard_;
  Core::SmartPtr<Renderer::IRenderer> renderer_;
  Core::String dataFolder_;
  double targetFrameTime_ = 1.0;
  double targetFrameRate_ = 1000.0;
  double measuredFrameRate_ = 0.0;
  std::uint8_t frameRateLocked_ = 0;
};

// Start-up, the main loop and shutdown around the program's application.
int Main(const char* commandLine);

}  // namespace Engine

// Supplied by the program: makes its application and stores a counted
// reference in out. The command line is handed over unread.
void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char* commandLine);
