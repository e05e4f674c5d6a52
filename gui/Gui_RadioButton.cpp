/*
 * Turns focus, the enabled state, mouse events and the checked flag into a frame number of the
 * skin image. The mouse and focus handlers name their frame directly through ShowFrame, while
 * ChooseFrame works it out from the current state. A click goes through SetChecked, which unchecks
 * the siblings under the same parent before the base class handles the click.
 */
#include "gui/Gui_RadioButton.h"

#include "core/Core_File.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_Streams.h"

namespace GUI {

HVX_REGISTER_CLASS(RadioButton, "GUI::RadioButton")

RadioButton::RadioButton() : ImageControl(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f) {
  // During a HUD load image_ stays null here, because Load reads it from the record; ShowFrame and
  // Draw test for that.
  if (HUD* hud = HUD::GetInstance(); hud && hud->IsLoading()) return;
  width_ = height_ = 13.0f;
  checked_ = 0;
  image_ = HVX_NEW GuiImage(GetSkinPath("DefaultRadioButtonSkin"), 13.0f, 13.0f);
  image_->SetPosition(Math::Vector2D(0.0f, 0.0f));
  ChooseFrame();
}

RadioButton::~RadioButton() = default;

Core::Object* RadioButton::Create() { return HVX_NEW RadioButton(); }

void RadioButton::ShowFrame(std::uint32_t uncheckedFrame) {
  // A checked button under the mouse shows 3 + 5 = frame 8.
  if (image_) image_->SetFrame(uncheckedFrame + (checked_ ? 5u : 0u));
}

void RadioButton::ChooseFrame() {
  // Focus is tested first, so it decides the frame even over the disabled state.
  if (focused_) {
    ShowFrame(0);
  } else if (IsEnabled()) {
    ShowFrame(1);
  } else {
    ShowFrame(2);
  }
}

void RadioButton::SetChecked(bool checked) {
  // Only the step from unchecked to checked fires the handlers; unchecking, or checking again, is
  // silent. The flag is set before they run, so they already see the new state.
  if (!checked_ && checked) {
    checked_ = 1;
    OnCheckedChanged();
    if (Control* parent = parent_) {
      // The count is read again on each step: a handler may change the
      // parent's children.
      for (std::uint32_t i = 0; i < parent->GetControlsCount(); ++i) {
        auto* sibling = dynamic_cast<RadioButton*>(parent->GetControl(i));
        // Passing false leads the sibling into the else branch below, so it neither fires handlers
        // nor walks the group again.
        if (sibling && sibling != this && sibling->GetChecked()) sibling->SetChecked(false);
      }
    }
  } else {
    checked_ = checked ? 1 : 0;
  }
  ChooseFrame();
}

void RadioButton::OnCheckedChanged() { checkedChangedHandlers.Fire(this); }

void RadioButton::OnClick() {
  if (!IsEnabled()) return;
  SetChecked(true);
  Control::OnClick();
}

void RadioButton::OnMouseEnter() {
  if (!IsEnabled()) return;
  ShowFrame(3);
  Control::OnMouseEnter();
}

void RadioButton::OnMouseLeave() {
  if (!IsEnabled()) return;
  ShowFrame(focused_ ? 0 : 1);
  Control::OnMouseLeave();
}

void RadioButton::OnMouseUp(MouseEventArgs* args) {
  if (!IsEnabled()) return;
  ShowFrame(3);
  Control::OnMouseUp(args);
}

void RadioButton::OnMouseDown(MouseEventArgs* args) {
  if (!IsEnabled()) return;
  ShowFrame(4);
  Control::OnMouseDown(args);
}

void RadioButton::Draw(float) {
  if (!IsVisible() || !image_) return;
  image_->SetDepth(depth_);
  image_->Draw(GetDrawClip());
}

void RadioButton::OnEnabledChanged() { ShowFrame(IsEnabled() ? 1 : 2); }

void RadioButton::Focus() {
  if (!IsEnabled()) return;
  Control::Focus();
  ShowFrame(0);
}

void RadioButton::Unfocus() {
  if (!IsEnabled()) return;
  Control::Unfocus();
  ShowFrame(1);
}

void RadioButton::Save(Core::File& file) {
  Control::Save(file);
  file.WriteObject(image_.Get());
  Core::WriteU8(file, checked_);
}

void RadioButton::Load(Core::File& file) {
  // The reads follow the order in which Save writes: control part, image, checked flag.
  // ControlPartLoaded runs only when Commit succeeds.
  Internal::StagedRecord record(file);
  ReadControlPart(record);
  record.Read(image_);
  record.Read(checked_);
  if (record.Commit()) ControlPartLoaded();
}

}  // namespace GUI
