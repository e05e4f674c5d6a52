/*
 * Shows one GuiImage as a control by passing on each change of position, size, visibility, colour
 * and opacity. The image exists only after ApplySkin, so every forward tests it first.
 * Notifications and mouse events go on to Control only while the control is enabled.
 */
#include "gui/Gui_ImageControl.h"

#include "gui/Gui_ResourceFolders.h"

namespace GUI {

void ImageControl::SetPosition(const Math::Vector2D& position) {
  Control::SetPosition(position);
  // Read after the base call so that it includes the new position; the image is placed in absolute
  // coordinates.
  if (image_) image_->SetPosition(GetAbsolutePosition());
}

void ImageControl::SetVisible(bool visible) {
  Control::SetVisible(visible);
  if (image_) image_->SetVisible(visible);
}

void ImageControl::SetModulationColor(const Math::Color& color) {
  Control::SetModulationColor(color);
  if (image_) image_->SetModulationColor(color);
}

void ImageControl::OnNotify() {
  if (IsEnabled()) Control::OnNotify();
}
void ImageControl::OnMouseClick() {
  if (IsEnabled()) Control::OnMouseClick();
}
void ImageControl::OnMouseDoubleClick() {
  if (IsEnabled()) Control::OnMouseDoubleClick();
}
void ImageControl::OnMouseHover() {
  if (IsEnabled()) Control::OnMouseHover();
}
void ImageControl::OnMouseMove(MouseEventArgs* args) {
  if (IsEnabled()) Control::OnMouseMove(args);
}

void ImageControl::OnSizeChanged() {
  if (image_) {
    image_->SetWidth(width_);
    image_->SetHeight(height_);
  }
  Control::OnSizeChanged();
}

// A replacement image takes its look from the old one but not its position, which arrives with the
// next SetPosition or UpdatePosition.
void ImageControl::ApplySkin() {
  const Core::String path = GetSkinPath(skinName_);
  image_ = image_ ? image_->CloneWithSkin(path) : Core::SmartPtr<GuiImage>(HVX_NEW GuiImage(path, width_, height_));
}

void ImageControl::UpdatePosition() {
  if (image_) image_->SetPosition(GetAbsolutePosition());
  Control::UpdatePosition();
}

void ImageControl::OnOpacityChanged() {
  if (image_) image_->SetOpacity(GetOpacity());
}

}  // namespace GUI
