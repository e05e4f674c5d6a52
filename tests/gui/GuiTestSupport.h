#pragma once
// GUI tests without a GL context: textures of known sizes from a fake
// loader, a fake input source driving a real polled mouse and keyboard,
// a render queue that collects the screen objects of a frame, and skin
// fixtures written by the tests themselves.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Events.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Skin.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace GuiTest {

using FakeTexture = HalvexTest::FakeTexture;

// Size of the fake picture of a file name (32 x 32 unless set).
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>& FakeTextureSizes();
Core::SmartPtr<Renderer::ITexture> FakeTextureLoader(const Core::String& fileName, bool mipmaps);
// Pictures of known sizes, no files read, for as long as the scope lives.
struct FakePictures {
  FakePictures() { Renderer::SetTextureSource(&FakeTextureLoader); }
  ~FakePictures() { Renderer::SetTextureSource(nullptr); }
  FakePictures(const FakePictures&) = delete;
  FakePictures& operator=(const FakePictures&) = delete;
};

// Writes basePath + ".gui" and, when asked, a placeholder basePath + ".png".
void WriteSkin(const std::string& basePath, const std::vector<GUI::SkinRecord>& frames, bool withPicture = true);
// Writes a skin of that name into the executable's skins folder (the
// names used by tests do not collide with the game's skins).
void WriteSkinResource(const std::string& skinName, const std::vector<GUI::SkinRecord>& frames);
// n frames of size w x h stacked upwards with 2-pixel borders.
std::vector<GUI::SkinRecord> StackedFrames(std::uint32_t n, float w, float h);

// Window client area of the fake input source: 640 x 480.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr float kDt = 0.05f;

// The GUI's surroundings: pictures from the fake loader, a real mouse and
// keyboard polled from the fake input source (the cursor inside the
// client area), a render queue and a HUD. Start makes them, Stop lets them
// go in the opposite order.
struct GuiRig {
  void Start();
  void Stop();

  InputTest::FakeInputSource source;
  Core::SmartPtr<Input::Mouse> mouse;
  Core::SmartPtr<Input::Keyboard> keyboard;
  std::unique_ptr<Engine::RenderQueue> queue;
  std::unique_ptr<GUI::HUD> hud;
};

class GuiFixture : public ::testing::Test, protected GuiRig {
protected:
  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  // Puts the cursor at a client point (y up), sets the buttons (PAL bits)
  // and keys (virtual-key codes held), polls, and runs one HUD update.
  void Frame(float x, float y, std::uint32_t buttons = 0, std::vector<std::uint8_t> keys = {}, float dt = kDt);
  // The same, without the HUD update.
  void Poll(float x, float y, std::uint32_t buttons = 0, std::vector<std::uint8_t> keys = {});
  // Down at (x, y), then up: two frames.
  void Click(float x, float y);
};

// Counts the events a control fires.
struct EventRecorder {
  void Click(GUI::Control*) { ++clicks; }
  void DoubleClick(GUI::Control*) { ++doubleClicks; }
  void MouseClick(GUI::Control*) { ++mouseClicks; }
  void Enter(GUI::Control*) { ++enters; }
  void Leave(GUI::Control*) { ++leaves; }
  void Down(GUI::Control*, GUI::MouseEventArgs* args) {
    ++downs;
    lastButton = args ? args->button : 99;
  }
  void Up(GUI::Control*, GUI::MouseEventArgs*) { ++ups; }
  void Move(GUI::Control*, GUI::MouseEventArgs* args) {
    ++moves;
    lastButton = args ? args->button : 99;
  }
  void Checked(GUI::Control*) { ++checked; }
  void Watch(GUI::Control& control);

  int clicks = 0, doubleClicks = 0, mouseClicks = 0, enters = 0, leaves = 0, downs = 0, ups = 0, moves = 0,
      checked = 0;
  std::uint32_t lastButton = 99;
};

}  // namespace GuiTest
