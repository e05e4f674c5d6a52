/*
 * Turns mouse, focus and enable events into one look value, state_, which Draw maps to a frame of
 * the skin image just before drawing it. The event overrides set the look first and then pass the
 * event to Control, so handlers and focus changes already see the new look. Arrow pictures are
 * loaded on construction and after a load, because Save does not write them.
 */
#include "gui/Gui_Button.h"

#include <algorithm>

#include "core/Core_File.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_Streams.h"
#include "renderer/Renderer_Texture.h"
#include "input/Input_Mouse.h"

namespace GUI {

HVX_REGISTER_CLASS(Button, "GUI::Button")

const Math::Color Button::kDisabledTextColor(0.6745098f, 0.65882355f, 0.6f, 1.0f);

Button::Button() : ImageControl(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f) {
  // During a HUD load the font, image and arrows stay unset here; Load reads the image and calls
  // LoadArrows itself.
  if (HUD* hud = HUD::GetInstance(); hud && hud->IsLoading()) return;
  SetFont("DefaultFont");
  skinName_ = "DefaultButtonSkin";
  image_ = HVX_NEW GuiImage(GetSkinPath(skinName_), 75.0f, 25.0f);
  image_->SetPosition(Math::Vector2D(0.0f, 0.0f));
  state_ = focused_ ? kButtonFocused : kButtonNormal;
  LoadArrows();
}

Button::~Button() = default;

Core::Object* Button::Create() { return HVX_NEW Button(); }

void Button::LoadArrows() {
  arrowPicture_ = Renderer::GetTexture(GetOverlayPath("ComboDown.png"), true);
  arrowDisabledPicture_ = Renderer::GetTexture(GetOverlayPath("ComboDownDisabled.png"), true);
  arrowContext_ = HVX_NEW Engine::TextRenderContext();
}

// A value outside the enum, which a loaded record could hold, falls back to the normal frame.
std::uint32_t Button::GetStateFrame() const {
  switch (state_) {
    case kButtonPressed: return pressedFrame_;
    case kButtonHover: return hoverFrame_;
    case kButtonDisabled: return disabledFrame_;
    case kButtonFocused: return focusedFrame_;
    default: return normalFrame_;
  }
}

void Button::ApplyStateFrame() {
  if (image_) image_->SetFrame(GetStateFrame());
}

// ApplyStateFrame only picks the frame; this also lays out the image parts and applies the frame
// at once, without waiting for Draw.
void Button::RefreshImage() {
  ApplyStateFrame();
  if (!image_) return;
  image_->LayoutParts();
  image_->ApplyFrame();
}

// Also stops the Enter key, since Control::Update calls this virtual method directly.
void Button::OnClick() {
  if (IsEnabled()) Control::OnClick();
}

void Button::OnMouseEnter() {
  if (!IsEnabled()) return;
  state_ = kButtonHover;
  Control::OnMouseEnter();
}

void Button::OnMouseLeave() {
  if (!IsEnabled()) return;
  state_ = focused_ ? kButtonFocused : kButtonNormal;
  Control::OnMouseLeave();
}

void Button::OnMouseUp(MouseEventArgs* args) {
  if (!IsEnabled()) return;
  state_ = kButtonHover;
  Control::OnMouseUp(args);
}

void Button::OnMouseDown(MouseEventArgs* args) {
  if (!IsEnabled()) return;
  state_ = kButtonPressed;
  Control::OnMouseDown(args);
}

// Control::SetEnabled calls this for descendants too, and IsEnabled looks at the ancestors, so a
// button enabled under a disabled parent still gets the disabled look.
void Button::OnEnabledChanged() { state_ = IsEnabled() ? kButtonNormal : kButtonDisabled; }

void Button::Focus() {
  if (!IsEnabled()) return;
  Control::Focus();
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  // A press can bring focus here through Control::OnMouseDown, after the pressed look was set;
  // returning early keeps that look.
  if (IsHovered() && mouse && mouse->IsPressed(Input::kMouseLeft)) return;
  state_ = kButtonFocused;
}

void Button::Unfocus() {
  if (!IsEnabled()) return;
  Control::Unfocus();
  state_ = kButtonNormal;
}

void Button::Draw(float) {
  if (!IsVisible()) return;
  ApplyStateFrame();
  if (image_) image_->SetDepth(depth_);
  const NRectangle clip = GetDrawClip();
  if (image_) image_->Draw(clip);
  const float opacity = GetOpacity();
  Graphics* graphics = Graphics::GetInstance();
  if (!graphics) return;

  if (!text_.empty() && image_) {
    graphics->Reset();
    graphics->SetOpacity(opacity);
    const TRectangle& centre = image_->GetPart(kCentrePart);
    NRectangle captionClip;
    NRectangle::Intersect(captionClip, centre, clip);
    graphics->SetClipRectangle(captionClip);
    graphics->SetModulationColor(IsEnabled() ? textModulationColor_ : kDisabledTextColor);
    // Depths within one button: image at depth_, arrow 0.01 above it, caption 0.1 above it.
    // Controls lie whole steps apart, so these offsets stay below the next control.
    graphics->SetDepth(depth_ + 0.1f);
    float h = 0.0f;
    float w = 0.0f;
    if (font_) {
      float measuredHeight = 0.0f;
      font_->MeasureText(text_, w, measuredHeight);
      // The line height replaces the measured height, so the caption's vertical place does not
      // depend on its letters.
      h = font_->GetLineHeight();
    }
    float x = centre.left;
    float y = centre.bottom;
    // Centres only what fits: a text 40 wide in a part 100 wide moves right by 30, while one 120
    // wide starts at the left edge and is clipped.
    if (centre.width - w > 0.0f) x += (centre.width - w) * 0.5f;
    if (centre.height - h > 0.0f) y += (centre.height - h) * 0.5f;
    graphics->PrepareText(stringContext_, x + 2.0f, y, text_, font_);
    graphics->DrawText(stringContext_);
  }

  if (delegatesFocusToParent_) {
    graphics->Reset();
    graphics->SetOpacity(opacity);
    graphics->SetClipRectangle(clip);
    graphics->SetDepth(depth_ + 0.01f);
    graphics->SetSmoothImages(true);
    graphics->SetModulationColor(modulationColor_);
    const float pictureWidth = arrowPicture_ ? static_cast<float>(arrowPicture_->GetWidth()) : 0.0f;
    // The arrow stays square and no wider than its picture: a 75 by 25 button with a picture 16
    // wide gives side 16, at offsets 29.5 and 4.5. Without a picture the side is 0.
    const float side = std::min({width_, height_, pictureWidth});
    const Math::Vector2D p = GetAbsolutePosition();
    const TRectangle square(p.x + (width_ - side) * 0.5f, p.y + (height_ - side) * 0.5f, side, side);
    graphics->PrepareImage(arrowContext_, square, IsEnabled() ? arrowPicture_ : arrowDisabledPicture_);
    graphics->DrawImage(arrowContext_);
    graphics->SetSmoothImages(false);
  }
}

void Button::Save(Core::File& file) {
  Control::Save(file);
  // Load must read these six values in this same order, with the image after them.
  for (std::uint32_t value : {normalFrame_, pressedFrame_, hoverFrame_, disabledFrame_, focusedFrame_, state_})
    Core::WriteU32(file, value);
  file.WriteObject(image_.Get());
}

void Button::Load(Core::File& file) {
  Internal::StagedRecord record(file);
  ReadControlPart(record);
  for (std::uint32_t* value : {&normalFrame_, &pressedFrame_, &hoverFrame_, &disabledFrame_, &focusedFrame_, &state_})
    record.Read(*value);
  record.Read(image_);
  // A failed commit skips the follow-up work, so the arrows are not reloaded.
  if (!record.Commit()) return;
  ControlPartLoaded();
  LoadArrows();
}

}  // namespace GUI
