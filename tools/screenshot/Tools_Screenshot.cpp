#include "tools/screenshot/Tools_Screenshot.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "core/Core_Time.h"
#include "game/brenlow_MyGame.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_IRenderer.h"

namespace Tools {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// The options the game writes with its defaults, but windowed: without a
// file it would ask for fullscreen.
constexpr const char* kWindowedOptions = "blheader\n0\n1\n0\n5\n0\n";

// Where the pointer rests, in the window's client area (y down): right of
// and a little above the middle, where a stage's player aims its gun, and
// clear of the menu's items.
constexpr int kPointerX = 800;
constexpr int kPointerY = 300;

double clockNow = 0.0;
double FixedClock() { return clockNow; }

// No keys, no buttons, the pointer at rest. The window is taken to sit at
// the desktop's origin, so the pointer's place does not hang on where the
// window manager (if any) put it.
class StillInput : public PAL::InputSource {
public:
  void ReadKeyboard(std::uint8_t down[256]) override { std::memset(down, 0, 256); }
  bool IsCapsLockOn() override { return false; }
  bool IsNumLockOn() override { return false; }
  void GetCursorScreenPosition(int& x, int& y) override {
    x = kPointerX;
    y = kPointerY;
  }
  void SetCursorScreenPosition(int x, int y) override {
    (void)x;
    (void)y;
  }
  std::uint32_t GetButtons() override { return 0; }
  void ShowCursor(bool visible) override { visible_ = visible; }
  bool IsCursorVisible() override { return visible_; }
  bool GetClientArea(SDL_Window* window, int& x, int& y, int& width, int& height) override {
    const bool ok = PAL::InputSource::GetClientArea(window, x, y, width, height);
    x = 0;
    y = 0;
    return ok;
  }

private:
  bool visible_ = true;
};

StillInput stillInput;

std::size_t RowBytes(std::uint32_t width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

}  // namespace

Image FromBottomUpRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height) {
  Image image(width, height);
  const std::size_t stride = RowBytes(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgb + static_cast<std::size_t>(height - 1 - y) * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      image.Set(x, y, Rgba{row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
    }
  }
  return image;
}

Image ReadBackBuffer(Renderer::IRenderer& renderer) {
  Renderer::RendererSettings settings;
  renderer.GetSettings(settings);
  if (settings.width == 0 || settings.height == 0) return Image();
  std::vector<std::uint8_t> rgb(RowBytes(settings.width) * settings.height);
  renderer.ReadBackBuffer(rgb.data());
  return FromBottomUpRgb(rgb.data(), settings.width, settings.height);
}

Image ScaleDown(const Image& image, std::uint32_t width, std::uint32_t height) {
  if (image.Width() == 0 || image.Height() == 0) return Image();
  width = std::clamp<std::uint32_t>(width, 1, image.Width());
  height = std::clamp<std::uint32_t>(height, 1, image.Height());
  // Each output pixel covers [i * scale, (i + 1) * scale) of the source on
  // each axis; a source pixel cut by that span counts by the part inside.
  struct Tap {
    std::uint32_t index;
    float weight;
  };
  const auto taps = [](std::uint32_t from, std::uint32_t to) {
    std::vector<std::vector<Tap>> out(to);
    const double scale = static_cast<double>(from) / to;
    for (std::uint32_t i = 0; i < to; ++i) {
      const double begin = i * scale;
      const double end = (i + 1) * scale;
      for (auto s = static_cast<std::uint32_t>(begin); s < from && s < end; ++s) {
        const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
        if (covered > 0) out[i].push_back({s, static_cast<float>(covered / scale)});
      }
    }
    return out;
  };
  const auto across = taps(image.Width(), width);
  const auto down = taps(image.Height(), height);

  // Across first, into floats, then down.
  std::vector<float> rows(static_cast<std::size_t>(width) * image.Height() * 4, 0.0f);
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* sum = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
      for (const Tap& tap : across[x]) {
        const Rgba c = image.At(tap.index, y);
        sum[0] += c.r * tap.weight;
        sum[1] += c.g * tap.weight;
        sum[2] += c.b * tap.weight;
        sum[3] += c.a * tap.weight;
      }
    }
  }
  Image out(width, height);
  const auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float sum[4] = {};
      for (const Tap& tap : down[y]) {
        const float* row = &rows[(static_cast<std::size_t>(tap.index) * width + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += row[c] * tap.weight;
      }
      out.Set(x, y, Rgba{channel(sum[0]), channel(sum[1]), channel(sum[2]), channel(sum[3])});
    }
  }
  return out;
}

std::size_t CountColours(const Image& image) {
  std::unordered_set<std::uint32_t> seen;
  const std::vector<std::uint8_t>& bytes = image.Bytes();
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    seen.insert(static_cast<std::uint32_t>(bytes[i]) << 16 | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                bytes[i + 2]);
  }
  return seen.size();
}

ScreenshotSession::ScreenshotSession() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error_ = "no X display (DISPLAY is not set): run under xvfb-run -a";
    return;
  }
  char pattern[] = "/tmp/brenlow_screenshot_XXXXXX";
  if (!::mkdtemp(pattern)) {
    error_ = "cannot make a temporary working folder";
    return;
  }
  folder_ = pattern;
  std::error_code code;
  previousFolder_ = std::filesystem::current_path(code).string();
  // The game reads and writes options.txt in the folder it runs in; the
  // user's own file stays untouched.
  std::filesystem::current_path(folder_, code);
  if (code) {
    error_ = "cannot enter " + folder_ + ": " + code.message();
    return;
  }
  {
    std::ofstream options("options.txt", std::ios::binary);
    options << kWindowedOptions;
    if (!options) {
      error_ = "cannot write " + folder_ + "/options.txt";
      return;
    }
  }
  clockNow = 1000.0;
  Core::SetClock(&FixedClock);
  PAL::SetInputSource(&stillInput);
  game_ = Brenlow::MakeApplication();
  game_->LockFrameRate(false);
}

ScreenshotSession::~ScreenshotSession() {
  if (game_) game_->Shutdown();
  game_.Reset();
  if (!folder_.empty()) {
    PAL::SetInputSource(nullptr);
    Core::SetClock(nullptr);
    std::error_code code;
    if (!previousFolder_.empty()) std::filesystem::current_path(previousFolder_, code);
    std::filesystem::remove_all(folder_, code);
  }
}

Image ScreenshotSession::Frame(bool capture) {
  ++frames_;
  PAL::ProcessMessages();
  clockNow += 1000.0 / 60.0;
  game_->BeginFrame();
  // The first frame builds the starting level as the main loop's does;
  // later ones update with the fixed dt (the game's own measure would give
  // 0 after a level switch under a clock that stands still within a frame).
  if (frames_ == 1) {
    game_->RunFrame();
  } else {
    game_->Update(kFrameTime);
  }
  Image picture;
  if (capture && game_->GetRenderer()) picture = ReadBackBuffer(*game_->GetRenderer());
  game_->EndFrame();
  return picture;
}

Image ScreenshotSession::Take(std::uint32_t level, int frames) {
  if (!game_) return Image();
  if (frames_ == 0) Frame(false);
  game_->GoToLevel(level);
  Image picture = Run(frames);
  if (game_->GetCurrentLevelIndex() != level) {
    error_ = "level " + std::to_string(level) + " did not come up (the game is at level " +
             std::to_string(game_->GetCurrentLevelIndex()) + ")";
    return Image();
  }
  if (picture.Width() == 0) error_ = "the renderer gave no picture";
  return picture;
}

Image ScreenshotSession::Run(int frames) {
  if (!game_) return Image();
  Image picture;
  for (int i = 0; i < std::max(frames, 1); ++i) picture = Frame(i + 1 >= frames);
  return picture;
}

bool WriteShots(const std::string& folder, std::uint32_t width, std::uint32_t height,
                std::vector<std::string>& written, std::string& error) {
  written.clear();
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code) {
    error = "cannot make " + folder + ": " + code.message();
    return false;
  }
  // Absolute, because the session works in a folder of its own.
  const std::filesystem::path target = std::filesystem::absolute(folder, code);
  ScreenshotSession session;
  if (!session.Ready()) {
    error = session.Error();
    return false;
  }
  for (const Shot& shot : kShots) {
    Image picture = session.Take(shot.level);
    if (picture.Width() == 0) {
      error = shot.file + std::string(": ") + session.Error();
      return false;
    }
    // A window nothing was drawn into reads back as one or two colours;
    // such a picture is not worth a file that looks like a screenshot.
    if (CountColours(picture) < 16) {
      error = shot.file + std::string(": the frame came out blank (nothing was drawn into the window)");
      return false;
    }
    if (width < picture.Width() || height < picture.Height()) picture = ScaleDown(picture, width, height);
    std::vector<std::uint8_t> png;
    if (!EncodePng(picture, png, error)) {
      error = shot.file + std::string(": ") + error;
      return false;
    }
    const std::filesystem::path path = target / shot.file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
    written.push_back(path.string());
  }
  return true;
}

}  // namespace Tools
