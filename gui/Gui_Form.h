#pragma once
// The window of the GUI: a control framed by a skinned caption bar, bottom
// border and side borders, with a close button in the top-right corner, an
// optional picture over its client area, its text as the title, dragging by
// the caption, an active and an inactive tint, and a modal mode that makes
// it flash when the user presses elsewhere.

#include <cstdint>

#include "engine/Engine_ScreenObject.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_GuiImage.h"

namespace GUI {

class Form : public Control {
  HVX_DECLARE_CLASS(Form)
public:
  Form();
  ~Form() override;

  static Core::Object* Create();

  void SetPosition(const Math::Vector2D& position) override;
  void SetVisible(bool visible) override;
  void SetOpacity(float opacity) override { Control::SetOpacity(opacity); }
  void OnMouseMove(MouseEventArgs* args) override { Control::OnMouseMove(args); }
  void OnMouseUp(MouseEventArgs* args) override;
  void OnMouseDown(MouseEventArgs* args) override;
  void OnSizeChanged() override;
  void ApplySkin() override;
  void UpdateSelf(float dt) override;
  void Draw(float dt) override;
  Math::Vector2D GetClientOffset() const override { return Math::Vector2D(leftBorderWidth_, bottomBorderHeight_); }
  void UpdatePosition() override;
  void OnOpacityChanged() override;
  void Unfocus() override;
  void UpdateClientRectangle() override;

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Called by the HUD when the form is added, and before a close.
  virtual void OnAdded() {}
  virtual void OnClose() {}

  void Close();
  void SetModal(bool modal);
  bool IsModal() const { return modal_ != 0; }
  void StartFlash();
  bool IsFlashing() const { return flashing_ != 0; }
  void SetPicture(const Core::String& picture);
  const Core::String& GetPicture() const { return picture_; }
  void SetCloseButtonVisible(bool visible);
  bool GetCloseButtonVisible() const { return closeButtonVisible_ != 0; }
  void SetShowOnlyControls(bool showOnly);
  bool GetShowOnlyControls() const { return showOnlyControls_ != 0; }
  void UpdateCloseButtonVisibility();
  void SetCaptionHeight(float height);
  void SetBottomBorderHeight(float height);
  void SetLeftBorderWidth(float width);
  void SetRightBorderWidth(float width);
  float GetCaptionHeight() const { return captionHeight_; }
  float GetBottomBorderHeight() const { return bottomBorderHeight_; }
  float GetLeftBorderWidth() const { return leftBorderWidth_; }
  float GetRightBorderWidth() const { return rightBorderWidth_; }
  void SetInactiveModulationColor(const Math::Color& color) { inactiveModulationColor_ = color; }
  const Math::Color& GetInactiveModulationColor() const { return inactiveModulationColor_; }
  bool IsDragging() const { return dragging_ != 0; }
  bool IsMouseOnCaption() const;

  Button* GetCloseButton() const { return closeButton_.Get(); }
  GuiImage* GetCaptionImage() const { return captionImage_.Get(); }
  GuiImage* GetBottomImage() const { return bottomImage_.Get(); }
  GuiImage* GetLeftImage() const { return leftImage_.Get(); }
  GuiImage* GetRightImage() const { return rightImage_.Get(); }
  const Core::SmartPtr<Engine::TextRenderContext>& GetPictureContext() const { return pictureContext_; }
  // The frame colour of the last draw.
  const Math::Color& GetDrawnColor() const { return drawnColor_; }

  void SizeFrameImages();
  void SizeCloseButton();
  void PlaceCloseButton();

private:
  void PlaceFrame();
  void OnCloseButtonClick(Control*) { Close(); }
  void AfterBordersChanged();

  Core::SmartPtr<GuiImage> captionImage_;
  Core::SmartPtr<GuiImage> bottomImage_;
  Core::SmartPtr<GuiImage> leftImage_;
  Core::SmartPtr<GuiImage> rightImage_;
  Core::SmartPtr<Button> closeButton_;
  Core::String picture_;
  Core::SmartPtr<Engine::TextRenderContext> pictureContext_;
  Core::SmartPtr<Renderer::ITexture> pictureTexture_;
  std::uint8_t closeButtonVisible_ = 1;
  std::uint8_t showOnlyControls_ = 0;
  std::uint8_t flashing_ = 0;
  std::uint8_t flashPhase_ = 1;
  std::uint8_t modal_ = 0;
  float flashPhaseTimer_ = 0.0f;
  float flashTimer_ = 0.0f;
  float captionHeight_ = 0.0f;
  float bottomBorderHeight_ = 0.0f;
  float leftBorderWidth_ = 0.0f;
  float rightBorderWidth_ = 0.0f;
  Math::Color inactiveModulationColor_{0.0f, 0.0f, 0.0f, 1.0f};
  std::uint8_t dragging_ = 0;
  Math::Vector2D dragOffset_;
  Math::Color drawnColor_;
};

}  // namespace GUI
