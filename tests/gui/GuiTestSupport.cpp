/*
 * Sets up the surroundings of a GUI test and feeds input into them. Start installs a texture
 * loader that takes sizes from a shared map, then makes the input devices, the render queue and
 * the HUD. From then on each Frame writes a full input state into the fake source, polls the
 * devices and updates the HUD. The skin writers put real files on disk, because skins are loaded
 * by name while pictures are faked.
 */
#include "tests/gui/GuiTestSupport.h"

#include <unistd.h>

#include <filesystem>

#include "core/Core_File.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_ResourceFolders.h"
#include "renderer/Renderer_Texture.h"
#include "pal/PAL_System.h"

namespace GuiTest {

// One map serves the whole process, so a size set by one test stays for the next unless it is
// erased.
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>& FakeTextureSizes() {
  static std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> sizes;
  return sizes;
}

Core::SmartPtr<Renderer::ITexture> FakeTextureLoader(const Core::String& fileName, bool) {
  std::uint32_t w = 32, h = 32;
  // The key is the file name without its folder, so a size set for "F.png" holds wherever the
  // picture is said to lie.
  const auto found = FakeTextureSizes().find(Core::ToStdString(Core::GetFileName(fileName)));
  if (found != FakeTextureSizes().end()) {
    w = found->second.first;
    h = found->second.second;
  }
  return Core::SmartPtr<Renderer::ITexture>(HVX_NEW FakeTexture(w, h, fileName));
}

void WriteSkin(const std::string& basePath, const std::vector<GUI::SkinRecord>& frames, bool withPicture) {
  std::filesystem::create_directories(std::filesystem::path(basePath).parent_path());
  // Test processes run in parallel and share these files: each writes a
  // private copy and renames it into place, so no reader sees half a file.
  const std::string unique = "." + std::to_string(getpid()) + ".tmp";
  {
    // The inner block destroys the file object before the rename, so the finished file gets the
    // final name.
    Core::DiskFile file(Core::ToCoreString(basePath + ".gui" + unique), Core::DiskFile::kWrite);
    GUI::WriteSkinFrames(file, frames);
  }
  std::filesystem::rename(basePath + ".gui" + unique, basePath + ".gui");
  if (withPicture) {
    {
      Core::DiskFile picture(Core::ToCoreString(basePath + ".png" + unique), Core::DiskFile::kWrite);
      // One byte is enough, since the fake loader makes its texture from the name and never opens
      // the picture.
      Core::WriteU8(picture, 0);
    }
    std::filesystem::rename(basePath + ".png" + unique, basePath + ".png");
  }
}

void WriteSkinResource(const std::string& skinName, const std::vector<GUI::SkinRecord>& frames) {
  WriteSkin(PAL::ResolvePath(Core::ToStdString(GUI::GetSkinPath(Core::ToCoreString(skinName)))), frames);
}

std::vector<GUI::SkinRecord> StackedFrames(std::uint32_t n, float w, float h) {
  std::vector<GUI::SkinRecord> frames;
  // Frame 3 of 20 x 10 frames is {0, 30, 20, 10, 2, 18, 2, 8}. Both sizes must exceed 4, or the
  // borders leave no middle.
  for (std::uint32_t k = 0; k < n; ++k) frames.push_back(GUI::SkinRecord{0, h * k, w, h, 2, w - 2, 2, h - 2});
  return frames;
}

void GuiRig::Start() {
  // This comes before the HUD is made, so that pictures loaded from here on are already fake ones.
  Renderer::SetTextureSource(&FakeTextureLoader);
  source.cursorX = source.clientX + 5;
  source.cursorY = source.clientY + 5;
  mouse = Input::Mouse::Create();
  mouse->SetWindow(InputTest::FakeWindow());
  // The reset wait ends after two still polls without buttons.
  mouse->Update();
  mouse->Update();
  keyboard = Input::Keyboard::Create();
  queue = std::make_unique<Engine::RenderQueue>();
  hud = std::make_unique<GUI::HUD>();
}

void GuiRig::Stop() {
  // The HUD goes first, while the queue and the input devices still exist.
  hud.reset();
  queue.reset();
  keyboard.Reset();
  mouse.Reset();
  Renderer::SetTextureSource(nullptr);
}

void GuiFixture::Poll(float x, float y, std::uint32_t buttons, std::vector<std::uint8_t> keys) {
  source.cursorX = source.clientX + static_cast<int>(x);
  // The source counts y downwards from the top of the client area: with a height of 480, y = 0
  // becomes row 479 and y = 340 row 139.
  source.cursorY = source.clientY + (source.clientHeight - 1 - static_cast<int>(y));
  source.buttons = buttons;
  // Nothing carries over from the last poll, so a key or button held over several frames must be
  // passed in each of them.
  source.ReleaseAll();
  for (std::uint8_t key : keys) source.down[key] = 1;
  // Mouse buttons have virtual-key codes of their own, 1, 2 and 4, so the keyboard sees them held
  // too.
  if (buttons & PAL::kMouseLeft) source.down[0x01] = 1;
  if (buttons & PAL::kMouseRight) source.down[0x02] = 1;
  if (buttons & PAL::kMouseMiddle) source.down[0x04] = 1;
  mouse->Update();
  keyboard->Update();
}

void GuiFixture::Frame(float x, float y, std::uint32_t buttons, std::vector<std::uint8_t> keys, float dt) {
  Poll(x, y, buttons, std::move(keys));
  // Clearing before the update leaves only this frame's screen objects in the queue for the test
  // to look at.
  queue->ClearScreenObjects();
  hud->Update(dt);
}

void GuiFixture::Click(float x, float y) {
  Frame(x, y, PAL::kMouseLeft);
  Frame(x, y, 0);
}

// The control keeps this recorder's address, so the recorder must stay in place while events can
// fire. Checked is not hooked up here; a test adds it to a radio button itself.
void EventRecorder::Watch(GUI::Control& control) {
  control.clickHandlers.Add(this, &EventRecorder::Click);
  control.doubleClickHandlers.Add(this, &EventRecorder::DoubleClick);
  control.mouseClickHandlers.Add(this, &EventRecorder::MouseClick);
  control.mouseEnterHandlers.Add(this, &EventRecorder::Enter);
  control.mouseLeaveHandlers.Add(this, &EventRecorder::Leave);
  control.mouseDownHandlers.Add(this, &EventRecorder::Down);
  control.mouseUpHandlers.Add(this, &EventRecorder::Up);
  control.mouseMoveHandlers.Add(this, &EventRecorder::Move);
}

}  // namespace GuiTest
