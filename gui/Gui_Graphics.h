#pragma once
// The GUI's one drawing state: callers set a clip, colour, opacity and depth,
// prepare a quad or string context from it (clipping geometry and texture
// coordinates once, here) and queue the prepared context for this frame.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_ScreenObject.h"
#include "gui/Gui_ImageEffect.h"
#include "gui/Gui_Rectangle.h"
#include "gui/Gui_StringRenderContext.h"
#include "math/Math_Color.h"

namespace Core {
class File;
}

namespace GUI {

class Graphics {
public:
  Graphics();
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The HUD's graphics object, or null without a HUD.
  static Graphics* GetInstance();
  static void SetInstance(Graphics* graphics);

  void Reset();
  void SetClipRectangle(const NRectangle& clip) { clip_ = clip; }
  void SetModulationColor(const Math::Color& color) { modulationColor_ = color; }
  void SetOpacity(float opacity) { opacity_ = opacity; }
  void SetDepth(float depth) { depth_ = depth; }
  void SetFont(Core::SmartPtr<Engine::BitmapFont> font) { font_ = std::move(font); }
  void SetSmoothImages(bool smooth) { smoothImages_ = smooth ? 1 : 0; }
  void SetFlipHorizontal(bool flip) { flipHorizontal_ = flip ? 1 : 0; }
  void SetFlipVertical(bool flip) { flipVertical_ = flip ? 1 : 0; }

  const NRectangle& GetClipRectangle() const { return clip_; }
  const Math::Color& GetModulationColor() const { return modulationColor_; }
  float GetOpacity() const { return opacity_; }
  float GetDepth() const { return depth_; }
  Core::SmartPtr<Engine::BitmapFont> GetFont() const { return font_; }
  const Core::SmartPtr<ImageEffect>& GetImageEffect() const { return imageEffect_; }
  const Core::SmartPtr<ImageEffect>& GetSmoothImageEffect() const { return smoothImageEffect_; }

  // The renderer's window size; the default window's without a renderer.
  static std::int32_t GetScreenWidth();
  static std::int32_t GetScreenHeight();
  static NRectangle GetScreenRectangle();

  void PrepareImage(const Core::SmartPtr<Engine::TextRenderContext>& context, const TRectangle& rectangle,
                    const Core::SmartPtr<Renderer::ITexture>& texture);
  // Queues the context on the current render queue when it is visible.
  void DrawImage(const Core::SmartPtr<Engine::TextRenderContext>& context);
  void PrepareText(const Core::SmartPtr<Engine::StringRenderContext>& context, float x, float y,
                   const Core::String& text, const Core::SmartPtr<Engine::BitmapFont>& font);
  void DrawText(const Core::SmartPtr<Engine::StringRenderContext>& context);

  void Save(Core::File& file);
  void Load(Core::File& file);

private:
  Math::Color modulationColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Core::SmartPtr<ImageEffect> imageEffect_;
  Core::SmartPtr<ImageEffect> smoothImageEffect_;
  Core::SmartPtr<Engine::BitmapFont> font_;
  NRectangle clip_;
  float depth_ = 0.0f;
  float opacity_ = 1.0f;
  std::uint32_t stippleFactor_ = 1;
  std::uint16_t stipplePattern_ = 0xAAAA;
  std::uint8_t stippleEnabled_ = 0;
  std::uint8_t flipHorizontal_ = 0;
  std::uint8_t flipVertical_ = 0;
  std::uint8_t smoothImages_ = 0;
  // Built as the drawing state always has been; nothing in the GUI reads them.
  Core::SmartPtr<Renderer::Effect> textEffect_;
  Core::SmartPtr<Renderer::ITexture> whiteTexture_;
};

}  // namespace GUI
