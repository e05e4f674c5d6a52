/*
 * Runs a framed window whose four skinned images are not child controls, so the form itself sizes,
 * places, tints and draws them, while the close button is a child. A size or border change resizes
 * these parts and passes the unchanged position to SetPosition so that the frame follows. A press
 * on the caption stores the distance between mouse and form, which UpdateSelf subtracts on later
 * updates until the mouse button is released. Modal state lives both in the HUD and in the form's
 * flag, and SetModal changes the two together.
 */
#include "gui/Gui_Form.h"

#include "core/Core_File.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_ResourceFolders.h"
#include "renderer/Renderer_Texture.h"
#include "gui/Internal_Streams.h"
#include "input/Input_Mouse.h"

namespace GUI {

using Internal::kMaxPathLength;

namespace {

const Math::Color kActiveColor(2.0f / 255.0f, 106.0f / 255.0f, 254.0f / 255.0f, 1.0f);
const Math::Color kInactiveColor(129.0f / 255.0f, 169.0f / 255.0f, 232.0f / 255.0f, 1.0f);

bool IsHudLoading() {
  HUD* hud = HUD::GetInstance();
  return hud && hud->IsLoading();
}

}  // namespace

HVX_REGISTER_CLASS(Form, "GUI::Form")

Form::Form() : Control(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f) {
  // While the HUD loads, the images and the close button stay null and the borders 0, because Load
  // takes them from the stream. This is why the layout and drawing code tests these pointers.
  if (IsHudLoading()) return;
  captionHeight_ = 32.0f;
  bottomBorderHeight_ = leftBorderWidth_ = rightBorderWidth_ = 8.0f;
  modal_ = 0;
  // Replaces the 64 x 64 given to the base before any part is measured: the side images become 256
  // - 32 - 8 = 216 high.
  width_ = height_ = 256.0f;

  const Core::String skin = GetSkinPath("DefaultFormSkin");
  const float sideHeight = height_ - captionHeight_ - bottomBorderHeight_;
  captionImage_ = HVX_NEW GuiImage(skin, width_, captionHeight_);
  bottomImage_ = HVX_NEW GuiImage(skin, width_, bottomBorderHeight_);
  leftImage_ = HVX_NEW GuiImage(skin, leftBorderWidth_, sideHeight);
  rightImage_ = HVX_NEW GuiImage(skin, rightBorderWidth_, sideHeight);
  captionImage_->SetFrame(0);
  bottomImage_->SetFrame(3);
  leftImage_->SetFrame(1);
  rightImage_->SetFrame(2);
  dragging_ = 0;

  closeButton_ = HVX_NEW Button();
  // Sizing goes first because placing reads the button's width and height.
  SizeCloseButton();
  PlaceCloseButton();
  closeButton_->SetSkin("DefaultFormSkin");
  closeButton_->SetNormalFrame(4);
  closeButton_->SetPressedFrame(5);
  closeButton_->SetHoverFrame(6);
  closeButton_->SetDisabledFrame(4);
  closeButton_->SetFocusedFrame(4);
  closeButton_->RefreshImage();
  closeButton_->SetTabStop(false);
  closeButton_->SetClipMode(kClipToParent);
  closeButton_->SetName("CloseCloseClose");
  closeButton_->SetClickOnEnter(false);
  closeButton_->clickHandlers.Add(this, &Form::OnCloseButtonClick);
  AddControl(closeButton_);

  SetPicture(GetSkinsFilePath("Gray.png"));
  SetPosition(Math::Vector2D(0.0f, 0.0f));
  SetFont("DefaultFont");

  flashPhaseTimer_ = flashTimer_ = 0.0f;
  closeButtonVisible_ = 1;
  showOnlyControls_ = 0;
  flashing_ = 0;
  flashPhase_ = 1;
  modulationColor_ = kActiveColor;
  inactiveModulationColor_ = kInactiveColor;
}

Form::~Form() = default;

Core::Object* Form::Create() { return HVX_NEW Form(); }

// ---- Geometry -------------------------------------------------------------------

void Form::UpdateClientRectangle() {
  clientRectangle_ = NRectangle(rectangle_.left + leftBorderWidth_, rectangle_.bottom + bottomBorderHeight_,
                                width_ - leftBorderWidth_ - rightBorderWidth_,
                                height_ - captionHeight_ - bottomBorderHeight_);
}

void Form::SizeFrameImages() {
  const float sideHeight = height_ - captionHeight_ - bottomBorderHeight_;
  if (captionImage_) {
    captionImage_->SetWidth(width_);
    captionImage_->SetHeight(captionHeight_);
  }
  if (bottomImage_) {
    bottomImage_->SetWidth(width_);
    bottomImage_->SetHeight(bottomBorderHeight_);
  }
  if (leftImage_) {
    leftImage_->SetWidth(leftBorderWidth_);
    leftImage_->SetHeight(sideHeight);
  }
  if (rightImage_) {
    rightImage_->SetWidth(rightBorderWidth_);
    rightImage_->SetHeight(sideHeight);
  }
}

// The images hold absolute positions, so they must be set again when the form moves. Y grows
// upwards: the default caption starts 256 - 32 = 224 above the form's lower edge.
void Form::PlaceFrame() {
  const Math::Vector2D p = GetAbsolutePosition();
  if (captionImage_) captionImage_->SetPosition(Math::Vector2D(p.x, p.y + height_ - captionHeight_));
  if (bottomImage_) bottomImage_->SetPosition(p);
  if (leftImage_) leftImage_->SetPosition(Math::Vector2D(p.x, p.y + bottomBorderHeight_));
  if (rightImage_) rightImage_->SetPosition(Math::Vector2D(p.x + width_ - rightBorderWidth_, p.y + bottomBorderHeight_));
}

// Leaves 2 units of the caption free and keeps the side between 2 and 20: a caption of 32 gives
// 30, cut to 20; one of 10 gives 8; one of 3 gives 1, raised to 2.
void Form::SizeCloseButton() {
  if (!closeButton_) return;
  float side = captionHeight_ - 2.0f;
  if (side < 2.0f) side = 2.0f;
  if (side > 20.0f) side = 20.0f;
  closeButton_->SetControlSize(side, side);
}

// Subtracts the left and bottom borders because GetClientOffset returns the same amounts. By
// default both coordinates are 256 - 8 - 20 - 2 = 226; with the offset of 8 added, the button's
// far edges lie at 254, 2 units inside the form.
void Form::PlaceCloseButton() {
  if (!closeButton_) return;
  const float bw = closeButton_->GetWidth();
  const float bh = closeButton_->GetHeight();
  closeButton_->SetPosition(
      Math::Vector2D(width_ - leftBorderWidth_ - bw - 2.0f, height_ - bottomBorderHeight_ - bh - 2.0f));
}

// The base stores the position first, since PlaceFrame works from the absolute position.
void Form::SetPosition(const Math::Vector2D& position) {
  Control::SetPosition(position);
  PlaceFrame();
}

void Form::UpdatePosition() {
  PlaceFrame();
  Control::UpdatePosition();
}

void Form::OnSizeChanged() {
  SizeFrameImages();
  SizeCloseButton();
  PlaceCloseButton();
  // The caption and the right border hang from the height and width, so a new size moves them even
  // though position_ is the same.
  SetPosition(position_);
  Control::OnSizeChanged();
}

// Shared tail of the four border setters, which store their value first because the steps here
// read the members. A caption cut from 32 to 20 makes the default side images 228 high instead of
// 216.
void Form::AfterBordersChanged() {
  SetPosition(position_);
  SizeFrameImages();
  SizeCloseButton();
  PlaceCloseButton();
  UpdatePosition();
}

void Form::SetCaptionHeight(float height) {
  captionHeight_ = height;
  AfterBordersChanged();
}

void Form::SetBottomBorderHeight(float height) {
  bottomBorderHeight_ = height;
  AfterBordersChanged();
}

void Form::SetLeftBorderWidth(float width) {
  leftBorderWidth_ = width;
  AfterBordersChanged();
}

void Form::SetRightBorderWidth(float width) {
  rightBorderWidth_ = width;
  AfterBordersChanged();
}

bool Form::IsMouseOnCaption() const {
  const Math::Vector2D p = GetAbsolutePosition();
  NRectangle caption(p.x, p.y + height_ - captionHeight_, width_, captionHeight_);
  if (parent_) {
    NRectangle inside;
    // Only the part of the caption within the parent's visible client area can be grabbed.
    NRectangle::Intersect(inside, caption, parent_->GetVisibleClientRectangle());
    caption = inside;
  }
  const Math::Vector2D mouse = GetMousePosition();
  return caption.IsInside(mouse.x, mouse.y);
}

// ---- Dragging ---------------------------------------------------------------------

void Form::OnMouseDown(MouseEventArgs* args) {
  if (IsMouseOnCaption() && !showOnlyControls_) {
    dragging_ = 1;
    // Keeps the grabbed point under the mouse: with the form at (100, 50) and the mouse at (120,
    // 280) the offset is (20, 230), so a mouse moved to (130, 285) puts the form at (110, 55).
    dragOffset_ = GetMousePosition() - position_;
  } else {
    dragging_ = 0;
    dragOffset_ = Math::Vector2D(0.0f, 0.0f);
  }
  Control::OnMouseDown(args);
}

void Form::OnMouseUp(MouseEventArgs* args) {
  if (dragging_) {
    dragging_ = 0;
    dragOffset_ = Math::Vector2D(0.0f, 0.0f);
  }
  Control::OnMouseUp(args);
}

void Form::UpdateSelf(float) {
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (dragging_ && mouse && mouse->IsMoved()) SetPosition(GetMousePosition() - dragOffset_);
}

// ---- Modal mode, closing, flags -------------------------------------------------------

void Form::Close() {
  // The hook runs before Destroy, so an override still works on a live form.
  OnClose();
  Destroy();
}

// The HUD keeps a single modal form, and modal_ mirrors that. A repeated call with the same value
// does nothing; without a HUD only the flag changes.
void Form::SetModal(bool modal) {
  const std::uint8_t flag = modal ? 1 : 0;
  if (flag == modal_) return;
  HUD* hud = HUD::GetInstance();
  modal_ = flag;
  if (!hud) return;
  if (modal) {
    // The replaced form loses just its flag here; the HUD's own pointer is overwritten by the next
    // statement.
    if (auto* previous = dynamic_cast<Form*>(hud->GetModalForm()); previous && previous != this) previous->modal_ = 0;
    hud->SetModalForm(this);
  } else if (hud->GetModalForm() == this) {
    // Cleared only when it points at this form, so that leaving modal mode cannot cancel another
    // form's.
    hud->SetModalForm(nullptr);
  }
}

void Form::StartFlash() {
  if (IsActiveForm() && !flashing_) flashing_ = 1;
}

void Form::SetPicture(const Core::String& picture) {
  picture_ = picture;
  pictureTexture_ = Renderer::GetTexture(picture_, true);
  pictureContext_ = HVX_NEW Engine::TextRenderContext();
}

void Form::SetCloseButtonVisible(bool visible) {
  closeButtonVisible_ = visible ? 1 : 0;
  UpdateCloseButtonVisibility();
}

void Form::SetShowOnlyControls(bool showOnly) {
  showOnlyControls_ = showOnly ? 1 : 0;
  UpdateCloseButtonVisibility();
}

// closeButtonVisible_ keeps the caller's wish, while the button also follows the form's visibility
// and showOnlyControls_. Hiding the form and showing it again thus brings the button back only if
// it was wanted.
void Form::UpdateCloseButtonVisibility() {
  if (!closeButton_) return;
  closeButton_->SetVisible(IsVisible() && !showOnlyControls_ ? closeButtonVisible_ != 0 : false);
}

void Form::SetVisible(bool visible) {
  Control::SetVisible(visible);
  UpdateCloseButtonVisibility();
}

void Form::OnOpacityChanged() {
  const float o = GetOpacity();
  for (GuiImage* image : {captionImage_.Get(), bottomImage_.Get(), leftImage_.Get(), rightImage_.Get()}) {
    if (image) image->SetOpacity(o);
  }
  if (closeButton_) closeButton_->SetOpacity(o);
}

void Form::Unfocus() {
  if (!IsEnabled()) return;
  ResetTabSelection();
  for (const auto& child : children_) child->Unfocus();
}

void Form::ApplySkin() {
  // The images take the resolved path, the button the plain skin name.
  const Core::String skin = GetSkinPath(skinName_);
  for (Core::SmartPtr<GuiImage>* image : {&captionImage_, &bottomImage_, &leftImage_, &rightImage_}) {
    if (*image) *image = (*image)->CloneWithSkin(skin);
  }
  if (closeButton_) closeButton_->SetSkin(skinName_);
  SetPosition(position_);
}

// ---- Drawing ------------------------------------------------------------------------

void Form::Draw(float dt) {
  // Returning here also stops the flash timers, so a hidden form resumes its flash where it left
  // off.
  if (showOnlyControls_ || !IsVisible()) return;
  Math::Color color = IsActiveForm() ? modulationColor_ : inactiveModulationColor_;
  // Time counts only while the form is active. With a dt of 0.03 the phase flips on every fourth
  // draw, at 0.12, since the remainder is dropped, and the flash ends on draw 27, at 0.81.
  if (IsActiveForm() && flashing_) {
    flashPhaseTimer_ += dt;
    if (flashPhaseTimer_ > 0.1f) {
      flashPhaseTimer_ = 0.0f;
      flashPhase_ = flashPhase_ ? 0 : 1;
    }
    color = flashPhase_ ? inactiveModulationColor_ : modulationColor_;
    flashTimer_ += dt;
    if (flashTimer_ > 0.8f) {
      // Restores the timers and phase that StartFlash relies on, since it sets only flashing_.
      flashTimer_ = flashPhaseTimer_ = 0.0f;
      color = modulationColor_;
      flashing_ = 0;
      flashPhase_ = 1;
    }
  }
  drawnColor_ = color;

  const NRectangle clip = parent_ ? parent_->GetClientRectangle() : Graphics::GetScreenRectangle();
  for (GuiImage* image : {captionImage_.Get(), bottomImage_.Get(), leftImage_.Get(), rightImage_.Get()}) {
    if (!image) continue;
    image->SetDepth(depth_);
    image->SetModulationColor(color);
    image->Draw(clip);
  }

  Graphics* graphics = Graphics::GetInstance();
  if (!graphics) return;
  graphics->Reset();
  graphics->SetOpacity(captionImage_ ? captionImage_->GetOpacity() : GetOpacity());
  graphics->SetDepth(depth_);
  graphics->SetSmoothImages(true);
  graphics->PrepareImage(pictureContext_, TRectangle(visibleClientRectangle_), pictureTexture_);
  graphics->DrawImage(pictureContext_);
  graphics->SetSmoothImages(false);

  if (!captionImage_) return;
  const TRectangle& centre = captionImage_->GetPart(kCentrePart);
  graphics->SetClipRectangle(centre);
  graphics->SetFont(font_);
  graphics->SetDepth(depth_ + 0.1f);
  graphics->SetModulationColor(textModulationColor_);
  float y = centre.bottom;
  if (font_) {
    const float lineHeight = font_->GetLineHeight();
    // Centres the line: a centre part 24 high with a line of 16 adds 4. A taller line stays at the
    // bottom edge and loses its top to the clip.
    if (lineHeight < centre.height) y += (centre.height - lineHeight) * 0.5f;
  }
  graphics->PrepareText(stringContext_, centre.left, y, text_, font_);
  graphics->DrawText(stringContext_);
}

// ---- Streams -------------------------------------------------------------------------

void Form::Save(Core::File& file) {
  // Load reads the same fields in this order, so both must change together.
  Control::Save(file);
  for (GuiImage* image : {captionImage_.Get(), bottomImage_.Get(), leftImage_.Get(), rightImage_.Get()})
    file.WriteObject(image);
  file.WriteObject(closeButton_.Get());
  file << picture_;
  for (std::uint8_t flag : {closeButtonVisible_, showOnlyControls_, flashing_, flashPhase_, modal_})
    Core::WriteU8(file, flag);
  Core::WriteF32(file, flashPhaseTimer_);
  Core::WriteF32(file, flashTimer_);
  Core::WriteF32(file, captionHeight_);
  Core::WriteF32(file, bottomBorderHeight_);
  Core::WriteF32(file, leftBorderWidth_);
  Core::WriteF32(file, rightBorderWidth_);
  file << inactiveModulationColor_;
  Core::WriteU8(file, dragging_);
  Math::WriteVector2D(file, dragOffset_);
}

void Form::Load(Core::File& file) {
  Internal::StagedRecord record(file);
  ReadControlPart(record);
  for (Core::SmartPtr<GuiImage>* image : {&captionImage_, &bottomImage_, &leftImage_, &rightImage_})
    record.Read(*image);
  record.Read(closeButton_);
  Core::String picture;
  file >> picture;
  if (picture.size() > kMaxPathLength) file.SetFailed();
  for (std::uint8_t* flag : {&closeButtonVisible_, &showOnlyControls_, &flashing_, &flashPhase_, &modal_})
    record.Read(*flag);
  for (float* value : {&flashPhaseTimer_, &flashTimer_, &captionHeight_, &bottomBorderHeight_, &leftBorderWidth_,
                       &rightBorderWidth_})
    record.Read(*value);
  record.Read(inactiveModulationColor_);
  record.Read(dragging_);
  record.Read(dragOffset_);
  if (!record.Commit()) return;
  ControlPartLoaded();
  SetPicture(picture);
  // The button from the stream may not be the one wired in the constructor, so the click is bound
  // again; the handler list drops an identical second binding.
  if (closeButton_) closeButton_->clickHandlers.Add(this, &Form::OnCloseButtonClick);
}

}  // namespace GUI
