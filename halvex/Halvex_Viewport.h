#pragma once
// The game-facing handle on one rectangle of the window into which a level
// is drawn through one camera. It wraps an engine viewport, names the camera
// whose view it shows (not counted: the camera is an object of the same
// level and outlives the viewport's use of it) and keeps a name and the path
// of an optional background picture.
//
// Backgrounds live in one folder per level under
// "\Resources\Viewports Backgrounds\"; a saved viewport keeps only the
// picture's file name and rebuilds the path when it is read.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_Viewport.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Halvex {

class Camera;

class Viewport : public Core::Object {
  HVX_DECLARE_CLASS(Viewport)

public:
  static constexpr std::int32_t kDefaultWidth = 800;
  static constexpr std::int32_t kDefaultHeight = 600;

  // The class registry's viewport: 800 x 600 at the origin.
  Viewport();
  // A negative width or height is stored as 0.
  Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  ~Viewport() override;

  int PushToScript(lua_State* state) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Null is allowed: the viewport then draws nothing.
  void SetCamera(Camera* camera) { camera_ = camera; }
  Camera* GetCamera() const { return camera_; }

  void SetClearColor(const Math::Color& color) { viewport_->SetClearColor(color); }
  const Math::Color& GetClearColor() const { return viewport_->GetClearColor(); }

  // ---- The rectangle (window pixels, lower-left corner) ------------------------
  // Negative widths and heights are stored as 0 by every setter.
  void Set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  void SetPosition(std::int32_t x, std::int32_t y);
  void SetPositionX(std::int32_t x) { viewport_->SetX(x); }
  void SetPositionY(std::int32_t y) { viewport_->SetY(y); }
  std::int32_t GetWidth() const { return viewport_->GetWidth(); }
  std::int32_t GetHeight() const { return viewport_->GetHeight(); }
  std::int32_t GetPositionX() const { return viewport_->GetX(); }
  std::int32_t GetPositionY() const { return viewport_->GetY(); }
  Math::Vector2D GetPosition() const;

  void SetName(const Core::String& name) { name_ = name; }
  const Core::String& GetName() const { return name_; }

  // Stores the path and takes the picture from that very path. A picture
  // that is not there leaves the viewport without a background (one line on
  // stderr) and answers false; the path is kept either way.
  bool SetBackground(const Core::String& path);
  const Core::String& GetBackground() const { return background_; }
  bool HasBackgroundPicture() const { return static_cast<bool>(viewport_->GetBackground()); }

  // Draws the game's scene graph through the camera into the rectangle;
  // nothing at all (not even a clear) without a camera. dt is not used.
  void Render(float dt);

  Engine::Viewport* GetEngineViewport() const { return viewport_.Get(); }

  // Whether a name read from outside may be joined to a folder: not empty,
  // no separator of either kind, not "." or "..".
  static bool IsBareFileName(const Core::String& name);

private:
  void DropBackground(const Core::String& shown, const char* why);

  Core::SmartPtr<Engine::Viewport> viewport_;
  Core::String name_;
  Core::String background_;
  Camera* camera_ = nullptr;
};

}  // namespace Halvex
