#pragma once
// A small skinned image that shows whether it is checked. Radio buttons
// sharing a parent form one group: checking one unchecks the others.
// Frames: unchecked 0 focused, 1 normal, 2 disabled, 3 hover, 4 pressed;
// checked adds 5.

#include <cstdint>

#include "gui/Gui_ImageControl.h"

namespace GUI {

class RadioButton : public ImageControl {
  HVX_DECLARE_CLASS(RadioButton)
public:
  RadioButton();
  ~RadioButton() override;

  static Core::Object* Create();

  void SetChecked(bool checked);
  bool GetChecked() const { return checked_ != 0; }

  void OnClick() override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseUp(MouseEventArgs* args) override;
  void OnMouseDown(MouseEventArgs* args) override;
  void Draw(float dt) override;
  void OnEnabledChanged() override;
  void Focus() override;
  void Unfocus() override;

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  virtual void OnCheckedChanged();

  EventHandlerList checkedChangedHandlers;

private:
  // Unchecked frame; the checked one is 5 further on.
  void ShowFrame(std::uint32_t uncheckedFrame);
  void ChooseFrame();

  std::uint8_t checked_ = 0;
};

}  // namespace GUI
