#pragma once
// The graphics adapter: its display modes, the choice of the mode nearest a
// request, and the switch of the renderer's window into and out of
// fullscreen. The display itself is reached through a backend (the
// platform layer's display in production, a fake in tests).

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/Core_Object.h"

namespace PAL {
class Window;
}

namespace Renderer {

struct DisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t colorBits = 0;
  std::uint32_t refreshRate = 0;
  bool operator==(const DisplayMode&) const = default;
};

struct PixelFormatInfo {
  std::uint32_t colorBits = 32, redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 24,
                stencilBits = 8;
  std::uint32_t samples = 0;
  bool sampleBuffers = false;
  std::uint32_t swapMethod = 1;  // 0 unspecified, 1 exchange, 2 copy, 3 undefined
};

// The modes in enumeration order and an index by colour bits, then size
// (width, then height), then refresh rate.
class DisplayModes {
public:
  DisplayModes() = default;
  explicit DisplayModes(const std::vector<DisplayMode>& modes) { SetModes(modes); }
  void SetModes(const std::vector<DisplayMode>& modes);

  const std::vector<DisplayMode>& GetModes() const { return all_; }
  std::vector<std::uint32_t> GetColorDepths() const;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> GetResolutions(std::uint32_t colorBits) const;
  std::vector<std::uint32_t> GetRefreshRates(std::uint32_t colorBits, std::uint32_t width, std::uint32_t height) const;

  // Depth: the first at least the wanted bits, else the largest. Size: the
  // first not below the wanted one in (width, height) order, else the
  // largest. Rate: the first at least the wanted rate, else the largest;
  // 60 when none is known. Without any mode the wanted mode is returned.
  DisplayMode ChooseDisplayMode(const DisplayMode& wanted) const;

private:
  using Sizes = std::map<std::pair<std::uint32_t, std::uint32_t>, std::set<std::uint32_t>>;
  std::vector<DisplayMode> all_;
  std::map<std::uint32_t, Sizes> index_;
};

class DisplayBackend {
public:
  virtual ~DisplayBackend() = default;
  virtual std::vector<DisplayMode> EnumerateModes() = 0;
  virtual bool GetDesktopMode(DisplayMode& mode) = 0;
  virtual bool TestMode(const DisplayMode& mode) = 0;
  virtual bool EnterFullScreen(PAL::Window* window, const DisplayMode& mode) = 0;
  virtual bool LeaveFullScreen(PAL::Window* window) = 0;
};

DisplayBackend& GetSdlDisplayBackend();

class Adapter : public Core::Object {
public:
  // The one adapter; the backend is kept (not owned) and defaults to the
  // platform layer's display.
  static Core::SmartPtr<Adapter> CreateInstance(DisplayBackend* backend = nullptr);
  static Core::SmartPtr<Adapter> GetInstance();
  ~Adapter() override;

  const DisplayModes& GetDisplayModes() const { return modes_; }
  DisplayMode GetCurrentDisplayMode() const;

  void SetRequestedDisplayMode(const DisplayMode& mode) { requested_ = mode; }
  const DisplayMode& GetRequestedDisplayMode() const { return requested_; }
  // Whether the mode nearest the request can be switched to; nothing changes.
  bool TestDisplayMode();
  bool ChangeDisplayMode(const DisplayMode& wanted, PAL::Window* window);
  // On: switches to the requested mode unless one is in force. Off: the
  // desktop returns when a mode is in force.
  void SetFullScreen(bool on, PAL::Window* window);
  bool IsDisplaySwitched() const { return switched_; }
  // The window's format is fixed when it is made; the token is 1.
  int ChoosePixelFormat(const PixelFormatInfo& request) const;
  bool IsMultisampleAvailable() const;

private:
  explicit Adapter(DisplayBackend* backend);

  DisplayBackend* backend_;
  bool switched_ = false;
  PAL::Window* switchedWindow_ = nullptr;
  DisplayModes modes_;
  DisplayMode requested_{100, 100, 16, 60};
};

// Holding a handle keeps the one adapter alive; the first handle makes it.
class AdapterHandle {
public:
  explicit AdapterHandle(DisplayBackend* backend = nullptr);
  ~AdapterHandle();
  AdapterHandle(const AdapterHandle&) = delete;
  AdapterHandle& operator=(const AdapterHandle&) = delete;
  Adapter* operator->() const { return adapter_.Get(); }
  Adapter* Get() const { return adapter_.Get(); }

private:
  Core::SmartPtr<Adapter> adapter_;
};

}  // namespace Renderer
