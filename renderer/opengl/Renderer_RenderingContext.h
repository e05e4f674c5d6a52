#pragma once
// The renderer's OpenGL context on its window. Destroying it unbinds it
// when it is still current and deletes it.

#include "core/Core_Object.h"

namespace PAL {
class Window;
}

namespace Renderer {

class RenderingContext : public Core::Object {
public:
  explicit RenderingContext(PAL::Window* window);
  ~RenderingContext() override;
  RenderingContext(const RenderingContext&) = delete;
  RenderingContext& operator=(const RenderingContext&) = delete;

  // With a new window, moves the context there first. Loads the extension
  // entry points on success.
  bool MakeCurrent(PAL::Window* newWindow = nullptr);
  bool IsValid() const { return context_ != nullptr; }
  bool IsCurrent() const;
  PAL::Window* GetWindow() const { return window_; }

private:
  PAL::Window* window_;
  void* context_ = nullptr;  // the platform's context handle
};

}  // namespace Renderer
