#pragma once
// The push button: a control drawn as a skinned image whose frame follows
// its look (normal, pressed, hover, disabled, focused), with its text
// centred on it and, when it passes presses to its parent, a drop-down
// arrow. Mouse and click events reach its handlers only while it is enabled.

#include <cstdint>

#include "engine/Engine_ScreenObject.h"
#include "gui/Gui_ImageControl.h"

namespace GUI {

enum ButtonState : std::uint32_t { kButtonNormal = 0, kButtonPressed = 1, kButtonHover = 2, kButtonDisabled = 3, kButtonFocused = 4 };

class Button : public ImageControl {
  HVX_DECLARE_CLASS(Button)
public:
  Button();
  ~Button() override;

  static Core::Object* Create();

  void SetNormalFrame(std::uint32_t frame) { normalFrame_ = frame; }
  void SetPressedFrame(std::uint32_t frame) { pressedFrame_ = frame; }
  void SetHoverFrame(std::uint32_t frame) { hoverFrame_ = frame; }
  void SetDisabledFrame(std::uint32_t frame) { disabledFrame_ = frame; }
  void SetFocusedFrame(std::uint32_t frame) { focusedFrame_ = frame; }
  std::uint32_t GetState() const { return state_; }
  std::uint32_t GetStateFrame() const;
  const Core::SmartPtr<Engine::TextRenderContext>& GetArrowContext() const { return arrowContext_; }

  void ApplyStateFrame();
  void RefreshImage();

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

  // The caption colour of a disabled button: (172, 168, 153).
  static const Math::Color kDisabledTextColor;

private:
  void LoadArrows();

  std::uint32_t normalFrame_ = 0;
  std::uint32_t pressedFrame_ = 1;
  std::uint32_t hoverFrame_ = 2;
  std::uint32_t disabledFrame_ = 4;
  std::uint32_t focusedFrame_ = 3;
  std::uint32_t state_ = kButtonNormal;
  Core::SmartPtr<Engine::TextRenderContext> arrowContext_;
  Core::SmartPtr<Renderer::ITexture> arrowPicture_;
  Core::SmartPtr<Renderer::ITexture> arrowDisabledPicture_;
};

}  // namespace GUI
