// A skinned form drawn by the HUD on top of a cleared window, checked by
// reading pixels back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Gui_Skin.h"
#include "pal/PAL_System.h"
#include "tests/renderer/RendererTestSupport.h"

namespace {

using RendererTest::kHeight;
using RendererTest::kWidth;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kBlack = 0x000000;

std::vector<std::uint8_t> Solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return rgba;
}

class GuiGl : public RendererTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A one-frame red skin under a test-only name, and a blue picture.
    const std::string skin = PAL::ResolvePath(Core::ToStdString(GUI::GetSkinPath("GuiTestGlSkin")));
    std::filesystem::create_directories(std::filesystem::path(skin).parent_path());
    // Another test process may be reading these files: write private copies
    // and rename them into place, so that no reader sees half a file.
    const std::string unique = "." + std::to_string(getpid()) + ".tmp";
    {
      Core::DiskFile file(Core::ToCoreString(skin + ".gui" + unique), Core::DiskFile::kWrite);
      GUI::WriteSkinFrames(file, {GUI::SkinRecord{0, 0, 16, 16, 4, 12, 4, 12}});
    }
    std::filesystem::rename(skin + ".gui" + unique, skin + ".gui");
    // The picture writer picks the format by the extension, which stays last.
    RendererTest::WritePicture(skin + unique + ".png", 16, 16, Solid(16, 16, 255, 0, 0));
    std::filesystem::rename(skin + unique + ".png", skin + ".png");
    picture_ = RendererTest::TempPath("gui_picture.png");
    RendererTest::WritePicture(picture_, 8, 8, Solid(8, 8, 0, 0, 255));
    queue_ = std::make_unique<Engine::RenderQueue>();
    queue_->SetRenderer(renderer_.Get());
    hud_ = std::make_unique<GUI::HUD>();
    hud_->ShowCursor(false);
  }
  void TearDown() override {
    hud_.reset();
    queue_.reset();
    std::filesystem::remove(picture_);
    GlFixture::TearDown();
  }

  std::string picture_;
  std::unique_ptr<Engine::RenderQueue> queue_;
  std::unique_ptr<GUI::HUD> hud_;
};

TEST_F(GuiGl, AFormIsDrawnOverTheSceneWithItsFrameAndPicture) {
  Core::SmartPtr<GUI::Form> form(HVX_NEW GUI::Form());
  form->SetSkin("GuiTestGlSkin");
  form->SetModulationColor(Math::Color(1, 1, 1, 1));
  form->SetPicture(Core::ToCoreString(picture_));
  form->SetControlSize(100, 70);
  form->SetPosition(Math::Vector2D(10, 10));
  hud_->AddForm(form.Get());

  renderer_->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
  hud_->Update(1.0f / 60.0f);
  ASSERT_FALSE(queue_->GetScreenObjects().empty());
  hud_->Render();
  EXPECT_TRUE(queue_->GetScreenObjects().empty()) << "drawn once, then forgotten";
  const auto rgb = ReadBack();
  EXPECT_EQ(PixelAt(rgb, 40, 64), kRed) << "caption";
  EXPECT_EQ(PixelAt(rgb, 12, 30), kRed) << "left border";
  EXPECT_EQ(PixelAt(rgb, 60, 33), kBlue) << "picture over the client area";
  EXPECT_EQ(PixelAt(rgb, 120, 90), kBlack) << "outside the form";
  EXPECT_EQ(PixelAt(rgb, 5, 5), kBlack);

  // Hidden, nothing is queued.
  form->SetVisible(false);
  renderer_->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
  hud_->Update(1.0f / 60.0f);
  hud_->Render();
  EXPECT_EQ(PixelAt(ReadBack(), 40, 64), kBlack);
}

}  // namespace
