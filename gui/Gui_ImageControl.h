#pragma once
// The common base of the controls drawn as one skinned image (the push
// button and the radio button): the image follows the control's position,
// size, visibility, tint and opacity, and the plain mouse and notify events
// reach the handlers only while the control is enabled. Each control still
// picks its own frames, draws itself and streams the image where its record
// puts it.

#include "gui/Gui_Control.h"
#include "gui/Gui_GuiImage.h"

namespace GUI {

class ImageControl : public Control {
public:
  GuiImage* GetImage() const { return image_.Get(); }

  void SetPosition(const Math::Vector2D& position) override;
  void SetVisible(bool visible) override;
  void SetModulationColor(const Math::Color& color) override;
  void OnNotify() override;
  void OnMouseClick() override;
  void OnMouseDoubleClick() override;
  void OnMouseHover() override;
  void OnMouseMove(MouseEventArgs* args) override;
  void OnSizeChanged() override;
  // A new skin keeps the image's layout and frame (a fresh image at the
  // control's size when there was none).
  void ApplySkin() override;
  void UpdatePosition() override;
  void OnOpacityChanged() override;

protected:
  ImageControl(const Math::Vector2D& position, float width, float height) : Control(position, width, height) {}

  Core::SmartPtr<GuiImage> image_;
};

}  // namespace GUI
