#include "engine/Engine_Application.h"

#include "pal/PAL_ThreadManager.h"

namespace Engine {

namespace {

Application* applicationInstance = nullptr;
RenderingApplication* renderingInstance = nullptr;

PAL::SurfaceRequest SurfaceFor(const ApplicationSettings& settings) {
  PAL::SurfaceRequest request;
  request.depthBits = 24;
  request.stencilBits = 8;
  request.multisampleSamples = static_cast<int>(settings.multisampleCount);
  return request;
}

}  // namespace

// ---- Application ------------------------------------------------------------

Application::Application() { applicationInstance = this; }

// Forgetting the instance keeps a late close or quit from reaching a
// destroyed application.
Application::~Application() {
  if (applicationInstance == this) applicationInstance = nullptr;
}

void Application::Quit() { PAL::PostQuit(); }

Application* Application::GetInstance() { return applicationInstance; }

// ---- RenderingWindow ----------------------------------------------------------

RenderingWindow::RenderingWindow(int width, int height, const PAL::SurfaceRequest& request)
    : PAL::Window(width, height, request) {}

RenderingWindow::~RenderingWindow() = default;

// ---- RenderingApplication -----------------------------------------------------

RenderingApplication::RenderingApplication(const ApplicationSettings& settings)
    : adapter_(),
      frameTimer_(),
      window_(static_cast<int>(settings.width), static_cast<int>(settings.height), SurfaceFor(settings)) {
  renderingInstance = this;
  FontCache::SetInstance(&fontCache_);

  if (settings.fullscreen) {
    window_.SetDecorated(false);
    window_.SetPosition(0, 0);
    window_.SetClientSize(static_cast<int>(settings.width), static_cast<int>(settings.height));
    window_.SetTopMost(true);
  }
  window_.SetSizable(false);
  window_.SetMaximizeBox(false);
  window_.Show(true);
  window_.SetOnClose(&RenderingApplication::OnWindowClose);

  mouse_ = Input::Mouse::Create();
  mouse_->SetWindow(window_.GetHWND());
  // Positions stay in the game's own pixels when fullscreen scales them.
  mouse_->SetLogicalSize(static_cast<int>(settings.width), static_cast<int>(settings.height));
  keyboard_ = Input::Keyboard::Create();

  Renderer::RendererSettings rendererSettings;
  rendererSettings.width = settings.width;
  rendererSettings.height = settings.height;
  const Renderer::DisplayMode desktop = adapter_->GetCurrentDisplayMode();
  if (desktop.colorBits) rendererSettings.colorBits = desktop.colorBits;
  rendererSettings.multisampleCount = 0;
  rendererSettings.depthBits = 24;
  rendererSettings.stencilBits = 8;
  rendererSettings.refreshRate = settings.refreshRate;
  rendererSettings.multisampleCount = settings.multisampleCount;
  rendererSettings.fullscreen = settings.fullscreen != 0;
  rendererSettings.verticalSync = settings.verticalSync != 0;
  rendererSettings.window = &window_;
  Renderer::CreateOGLRenderer(renderer_, rendererSettings);
}

// The font textures go while the renderer and its context still exist; the
// renderer goes before the window it draws on (member order does the rest).
RenderingApplication::~RenderingApplication() {
  fontCache_.Clear();
  if (FontCache::GetInstance() == &fontCache_) FontCache::SetInstance(nullptr);
  if (renderingInstance == this) renderingInstance = nullptr;
  window_.SetOnClose(nullptr);
}

RenderingApplication* RenderingApplication::GetInstance() { return renderingInstance; }

// The window would post the quit itself as well; one quit request is
// enough, so the handler posts it and keeps the window from doing it again.
void RenderingApplication::OnWindowClose(PAL::Window* window, bool* cancel) {
  (void)window;
  Application::Quit();
  if (cancel) *cancel = true;
}

void RenderingApplication::BeginFrame() { frameTimer_.Start(); }

void RenderingApplication::EndFrame() {
  if (renderer_ && HasFrameToPresent()) renderer_->Present();
  if (frameRateLocked_) {
    // Double-precision milliseconds throughout; a NaN ends the wait too.
    double elapsed = frameTimer_.GetElapsedTime();
    while (elapsed < targetFrameTime_) {
      Idle();
      elapsed = frameTimer_.GetElapsedTime();
    }
  }
  measuredFrameRate_ = 1000.0 / frameTimer_.GetElapsedTime();
  frameTimer_.Reset();
}

void RenderingApplication::Idle() { PAL::ThreadManager::Sleep(0); }

void RenderingApplication::SetDesiredFrameRate(double framesPerSecond) {
  targetFrameRate_ = framesPerSecond;
  targetFrameTime_ = 1000.0 / framesPerSecond;
}

void RenderingApplication::ToggleFullScreen(bool fullscreen) {
  if (fullscreen != IsFullScreen()) renderer_->ToggleFullScreen();
}

bool RenderingApplication::IsFullScreen() const {
  Renderer::RendererSettings settings;
  return renderer_->GetSettings(settings).fullscreen;
}

void RenderingApplication::AutoToggleFullScreen() { renderer_->ToggleFullScreen(); }

void RenderingApplication::SetVSync(bool enabled) { renderer_->SetVSync(enabled); }

bool RenderingApplication::IsVSync() const { return renderer_->GetVSync(); }

}  // namespace Engine
