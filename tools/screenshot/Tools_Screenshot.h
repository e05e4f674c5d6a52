#pragma once
// Pictures of the running game: the real game with its generated Resources,
// in a window of an X server (Xvfb when there is no screen), taken to a
// level and run for a number of frames at a fixed dt; the last frame's back
// buffer is read after it is drawn and before it is presented.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "tools/resources/Tools_Image.h"

namespace Brenlow {
class MyGame;
}
namespace Renderer {
class IRenderer;
}

namespace Tools {

// One picture the tool takes: the level index and the file it is saved as.
struct Shot {
  std::uint32_t level;
  const char* file;
};

// The menu and the first stage of each world.
inline constexpr Shot kShots[] = {
    {0, "menu.png"},
    {1, "level11.png"},
    {5, "level21.png"},
    {9, "level31.png"},
};

// Updates run after the switch before the picture is taken: the stage's
// camera has settled on the player and the HUD texts are written by then.
inline constexpr int kFramesPerShot = 60;

// Rows as glReadPixels gives them (bottom first, RGB, each row padded to a
// multiple of 4 bytes) turned into an opaque picture, rows top first.
Image FromBottomUpRgb(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height);

// The renderer's back buffer at its own size, rows top first.
Image ReadBackBuffer(Renderer::IRenderer& renderer);

// A smaller copy: every pixel the mean of the source area it covers, so
// thin text strokes fade instead of vanishing. Width and height are
// clamped to 1 .. the source's.
Image ScaleDown(const Image& image, std::uint32_t width, std::uint32_t height);

// The number of distinct RGB values: a frame nothing was drawn into has
// one or two.
std::size_t CountColours(const Image& image);

// The game set up for pictures: a temporary working folder with a windowed
// options.txt, a fixed clock that moves 1/60 s per frame, the frame-rate
// lock off, and no keys held with the pointer resting at a fixed place.
// One session at a time per process; the caller starts the engine core.
class ScreenshotSession {
public:
  ScreenshotSession();
  ~ScreenshotSession();
  ScreenshotSession(const ScreenshotSession&) = delete;
  ScreenshotSession& operator=(const ScreenshotSession&) = delete;

  // False with the reason in Error() when the game could not be started.
  bool Ready() const { return game_.Get() != nullptr; }
  const std::string& Error() const { return error_; }

  // Switches to the level, runs frames updates there and answers the last
  // one's picture; an empty picture (and Error()) when the level did not
  // come up.
  Image Take(std::uint32_t level, int frames = kFramesPerShot);
  // Runs frames more updates in the level at hand and answers the last
  // one's picture.
  Image Run(int frames = 1);

  Brenlow::MyGame* Game() const { return game_.Get(); }

private:
  Image Frame(bool capture);

  std::string folder_;
  std::string previousFolder_;
  std::string error_;
  Core::SmartPtr<Brenlow::MyGame> game_;
  int frames_ = 0;
};

// Takes every shot of kShots into folder (made when missing), scaled down
// to width x height when that is smaller than the window. Answers the files
// written; false with a message in error at the first failure.
bool WriteShots(const std::string& folder, std::uint32_t width, std::uint32_t height,
                std::vector<std::string>& written, std::string& error);

}  // namespace Tools
