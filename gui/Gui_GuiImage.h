#pragma once
// The nine-slice skinned picture of forms, buttons and radio buttons: the
// frames of a .gui skin over one picture, laid out at any size and drawn as
// nine clipped screen quads. The quads are prepared again only when
// something changed (the dirty flag and the last clip).

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "gui/Gui_ImageRenderContext.h"
#include "gui/Gui_Rectangle.h"
#include "gui/Gui_Skin.h"
#include "math/Math_Color.h"
#include "renderer/Renderer_Texture.h"

namespace GUI {

class GuiImage : public Core::Object {
  HVX_DECLARE_CLASS(GuiImage)
public:
  // An empty image (no frames, picture or contexts): the target of Load.
  GuiImage();
  // Reads skinPath + ".gui" and loads skinPath + ".png". An empty path reads
  // nothing.
  GuiImage(const Core::String& skinPath, float width, float height);
  // A new skin with the look of source: visibility, opacity, size, depth,
  // colour, and the frame when the new skin has it. The position is not
  // taken.
  GuiImage(const Core::String& skinPath, const GuiImage& source);
  ~GuiImage() override;

  static Core::Object* Create();
  Core::SmartPtr<GuiImage> CloneWithSkin(const Core::String& skinPath) const;

  // False when the skin file or its picture could not be read (the image
  // then shows the texture service's fallback, or nothing without frames).
  bool IsLoaded() const { return loaded_; }

  void SetFrame(std::uint32_t index);
  void SetWidth(float width);
  void SetHeight(float height);
  void SetPosition(const Math::Vector2D& position);
  void SetDepth(float depth);
  void SetOpacity(float opacity);
  void SetModulationColor(const Math::Color& color);
  void SetVisible(bool visible) { visible_ = visible ? 1 : 0; }

  float GetOpacity() const { return opacity_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetDepth() const { return depth_; }
  bool GetVisible() const { return visible_ != 0; }
  const Math::Color& GetModulationColor() const { return modulationColor_; }
  const Math::Vector2D& GetPosition() const { return position_; }
  std::uint32_t GetCurrentFrame() const { return currentFrame_; }
  std::uint32_t GetFrameCount() const { return static_cast<std::uint32_t>(frames_.size()); }
  const Core::String& GetSkinPath() const { return skinPath_; }
  const TRectangle& GetPart(unsigned index) const { return parts_[index < kSkinPartCount ? index : 0]; }
  const SkinBorders& GetBorders() const { return borders_; }
  const Core::SmartPtr<Renderer::ITexture>& GetTexture() const { return texture_; }
  const Core::SmartPtr<ImageRenderContext>& GetContext(unsigned index) const { return contexts_[index % kSkinPartCount]; }
  bool IsDirty() const { return dirty_ != 0; }
  const NRectangle& GetLastClip() const { return lastClip_; }

  void Draw(const NRectangle& clip);

  // Part sizes and texture coordinates from the current frame; nothing
  // without frames.
  void ApplyFrame();
  // Part positions from the image position and the borders.
  void LayoutParts();

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

private:
  void ReadSkin(const Core::String& skinPath);
  void LoadPicture();
  void MakeContexts();

  Core::String skinPath_;
  TRectangle parts_[kSkinPartCount];
  SkinBorders borders_;
  Core::SmartPtr<Renderer::ITexture> texture_;
  float textureWidth_ = 0.0f;
  float textureHeight_ = 0.0f;
  std::uint8_t visible_ = 1;
  Math::Color modulationColor_{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity_ = 1.0f;
  float width_ = 0.0f;
  float height_ = 0.0f;
  float depth_ = 0.0f;
  Math::Vector2D position_;
  std::uint32_t currentFrame_ = 0;
  std::vector<SkinRecord> frames_;
  Core::SmartPtr<ImageRenderContext> contexts_[kSkinPartCount];
  std::uint8_t dirty_ = 1;
  NRectangle lastClip_;
  bool loaded_ = false;
};

}  // namespace GUI
