#pragma once
// The GUI's own mouse cursor: a 32 x 32 textured quad with a hot spot, drawn
// on top of every other screen object, and the manager that holds the
// cursor to draw this frame.

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_ScreenObject.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Texture.h"

namespace GUI {

class Cursor : public Core::Object {
  HVX_DECLARE_CLASS(Cursor)
public:
  Cursor();
  explicit Cursor(const Core::String& picturePath);
  ~Cursor() override;

  static Core::Object* Create();

  void SetHotSpot(const Math::Vector2D& hotSpot) { hotSpot_ = hotSpot; }
  const Math::Vector2D& GetHotSpot() const { return hotSpot_; }
  const Core::String& GetPicturePath() const { return picturePath_; }
  const Core::SmartPtr<Renderer::ITexture>& GetTexture() const { return texture_; }
  const Core::SmartPtr<Engine::TextRenderContext>& GetContext() const { return context_; }

  // Queues the quad with the hot spot on position; the elapsed time is not
  // used by a still cursor.
  void Draw(const Math::Vector2D& position, float elapsed);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

private:
  void LoadPicture();

  Math::Vector2D hotSpot_;
  Core::String picturePath_;
  Core::SmartPtr<Renderer::ITexture> texture_;
  Core::SmartPtr<Engine::TextRenderContext> context_;
};

class CursorManager : public Core::Object {
  HVX_DECLARE_CLASS(CursorManager)
public:
  // The manager built last becomes the global one.
  CursorManager();
  ~CursorManager() override;

  static Core::Object* Create();
  static CursorManager* GetInstance();

  void SetCursor(Core::SmartPtr<Cursor> cursor) { current_ = std::move(cursor); }
  const Core::SmartPtr<Cursor>& GetCursor() const { return current_; }
  void Draw(float elapsed);

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

private:
  Core::SmartPtr<Cursor> current_;
};

}  // namespace GUI
