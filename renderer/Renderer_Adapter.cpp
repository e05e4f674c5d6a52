/*
 * Keeps one graphics adapter for the renderer, matches requested display modes against those a
 * backend reports, and moves a window into and out of fullscreen. The adapter reads the mode list
 * once, when it is built, and later choices search that copy. A fullscreen request goes through
 * the chosen mode, the backend's test and then the backend's switch, and the adapter remembers a
 * success so that it can be undone. Handles share the adapter through a file-wide pointer and a
 * count of live handles.
 */
#include "renderer/Renderer_Adapter.h"

#include "core/Core_Memory.h"
#include "pal/PAL_Display.h"
#include "pal/PAL_GLContext.h"
#include "pal/PAL_Window.h"

namespace Renderer {

namespace {

// A plain pointer that holds no reference: the smart pointers given out keep the adapter alive,
// and its destructor clears this.
Adapter* theAdapter = nullptr;
int handleCount = 0;

DisplayMode FromPal(const PAL::DisplayModeInfo& info) {
  return DisplayMode{info.width, info.height, info.colorBits, info.refreshRate};
}
PAL::DisplayModeInfo ToPal(const DisplayMode& mode) {
  PAL::DisplayModeInfo info;
  info.width = mode.width;
  info.height = mode.height;
  info.colorBits = mode.colorBits;
  info.refreshRate = mode.refreshRate;
  return info;
}

class SdlDisplayBackend final : public DisplayBackend {
public:
  std::vector<DisplayMode> EnumerateModes() override {
    std::vector<DisplayMode> modes;
    for (const auto& info : PAL::EnumerateDisplayModes()) modes.push_back(FromPal(info));
    return modes;
  }
  bool GetDesktopMode(DisplayMode& mode) override {
    PAL::DisplayModeInfo info;
    if (!PAL::GetDesktopDisplayMode(info)) return false;
    mode = FromPal(info);
    return true;
  }
  // A window system that would leave the window a window while SDL calls
  // it fullscreen offers no mode: the game stays windowed and says so.
  bool TestMode(const DisplayMode& mode) override {
    return PAL::TestDisplayMode(ToPal(mode)) && PAL::CanGoFullScreen();
  }
  bool EnterFullScreen(PAL::Window* window, const DisplayMode& mode) override {
    // A null window is a plain failure, tested before it is dereferenced.
    return window && PAL::EnterFullScreen(*window, ToPal(mode));
  }
  bool LeaveFullScreen(PAL::Window* window) override { return window && PAL::LeaveFullScreen(*window); }
};

}  // namespace

void DisplayModes::SetModes(const std::vector<DisplayMode>& modes) {
  all_ = modes;
  index_.clear();
  // Modes listed twice merge here, while all_ keeps both. Every size entered has at least one
  // rate.
  for (const auto& mode : all_) index_[mode.colorBits][{mode.width, mode.height}].insert(mode.refreshRate);
}

std::vector<std::uint32_t> DisplayModes::GetColorDepths() const {
  std::vector<std::uint32_t> depths;
  for (const auto& entry : index_) depths.push_back(entry.first);
  return depths;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> DisplayModes::GetResolutions(std::uint32_t colorBits) const {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  auto depth = index_.find(colorBits);
  // Only an exact depth matches; an unknown one gives an empty list, not the nearest depth's
  // sizes.
  if (depth == index_.end()) return sizes;
  for (const auto& entry : depth->second) sizes.push_back(entry.first);
  return sizes;
}

std::vector<std::uint32_t> DisplayModes::GetRefreshRates(std::uint32_t colorBits, std::uint32_t width,
                                                         std::uint32_t height) const {
  std::vector<std::uint32_t> rates;
  auto depth = index_.find(colorBits);
  if (depth == index_.end()) return rates;
  auto size = depth->second.find({width, height});
  if (size == depth->second.end()) return rates;
  rates.assign(size->second.begin(), size->second.end());
  return rates;
}

DisplayMode DisplayModes::ChooseDisplayMode(const DisplayMode& wanted) const {
  if (index_.empty()) return wanted;
  auto depth = index_.lower_bound(wanted.colorBits);
  if (depth == index_.end()) depth = std::prev(index_.end());
  const Sizes& sizes = depth->second;
  // Pairs compare by width first, so height decides only between equal widths. With 800x600 and
  // 1280x720 on offer, a wish for 1024x768 yields 1280x720, though 720 is below 768. Searching
  // inside the chosen depth, then the chosen size, keeps the result a mode that was really
  // enumerated.
  auto size = sizes.lower_bound({wanted.width, wanted.height});
  if (size == sizes.end()) size = std::prev(sizes.end());
  const std::set<std::uint32_t>& rates = size->second;
  std::uint32_t rate = 60;
  if (!rates.empty()) {
    auto found = rates.lower_bound(wanted.refreshRate);
    rate = found != rates.end() ? *found : *rates.rbegin();
  }
  return DisplayMode{size->first.first, size->first.second, depth->first, rate};
}

DisplayBackend& GetSdlDisplayBackend() {
  static SdlDisplayBackend backend;
  return backend;
}

Adapter::Adapter(DisplayBackend* backend) : backend_(backend ? backend : &GetSdlDisplayBackend()) {
  modes_.SetModes(backend_->EnumerateModes());
}

Adapter::~Adapter() {
  // Never leave the desktop in a game's mode.
  if (switched_) backend_->LeaveFullScreen(switchedWindow_);
  // A later CreateInstance may have put another adapter here, which must stay registered.
  if (theAdapter == this) theAdapter = nullptr;
}

Core::SmartPtr<Adapter> Adapter::CreateInstance(DisplayBackend* backend) {
  auto* adapter = HVX_NEW Adapter(backend);
  theAdapter = adapter;
  return Core::SmartPtr<Adapter>(adapter);
}

Core::SmartPtr<Adapter> Adapter::GetInstance() { return Core::SmartPtr<Adapter>(theAdapter); }

DisplayMode Adapter::GetCurrentDisplayMode() const {
  DisplayMode mode;
  // If the desktop mode can't be read, the first enumerated mode stands in; with no modes either,
  // all fields stay 0.
  if (!backend_->GetDesktopMode(mode) && !modes_.GetModes().empty()) mode = modes_.GetModes().front();
  return mode;
}

bool Adapter::TestDisplayMode() { return backend_->TestMode(modes_.ChooseDisplayMode(requested_)); }

bool Adapter::ChangeDisplayMode(const DisplayMode& wanted, PAL::Window* window) {
  const DisplayMode chosen = modes_.ChooseDisplayMode(wanted);
  // A mode that fails the test returns before the window is touched. The switched state is
  // recorded by SetFullScreen, not here.
  if (!backend_->TestMode(chosen)) return false;
  return backend_->EnterFullScreen(window, chosen);
}

void Adapter::SetFullScreen(bool on, PAL::Window* window) {
  if (on) {
    // A newly requested mode has no effect while one is in force; switch off first, then on.
    if (switched_) return;
    if (ChangeDisplayMode(requested_, window)) {
      switched_ = true;
      switchedWindow_ = window;
    }
  } else {
    if (!switched_) return;
    // A null window means the one that was switched. If leaving fails, the record stays, so a
    // later call or the destructor tries again.
    if (backend_->LeaveFullScreen(window ? window : switchedWindow_)) {
      switched_ = false;
      switchedWindow_ = nullptr;
    }
  }
}

int Adapter::ChoosePixelFormat(const PixelFormatInfo&) const { return 1; }

bool Adapter::IsMultisampleAvailable() const {
  return PAL::IsGLExtensionSupported("GL_ARB_multisample");
}

AdapterHandle::AdapterHandle(DisplayBackend* backend) {
  // The count rises whichever branch runs. The backend argument matters only to a handle that
  // creates the adapter; later ones share what exists.
  if (handleCount++ == 0 || !theAdapter) {
    adapter_ = Adapter::CreateInstance(backend);
  } else {
    adapter_ = Adapter::GetInstance();
  }
}

AdapterHandle::~AdapterHandle() {
  --handleCount;
  adapter_.Reset();
}

}  // namespace Renderer
