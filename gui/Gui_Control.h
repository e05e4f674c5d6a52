#pragma once
// The base of every GUI element: a rectangle placed relative to its parent,
// a tree of children, text, font, skin name, colours, opacity, visibility,
// enabled state, tab order, a cursor, a depth that orders drawing and
// picking, and thirteen event lists. Once per frame the HUD runs Update on
// every form, which turns mouse and keyboard state into events down the
// tree. Coordinates are window pixels, origin bottom-left, y up.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_BitmapFont.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Events.h"
#include "gui/Gui_Rectangle.h"
#include "gui/Gui_StringRenderContext.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace GUI {

namespace Internal {
class StagedRecord;
}  // namespace Internal

class Control : public Core::Object {
  HVX_DECLARE_CLASS(Control)
public:
  enum ClipMode : std::uint32_t { kClipNone = 0, kClipToParent = 1, kClipToParentClient = 2 };

  // Registry creator: at (0, 0), 64 x 64.
  Control();
  Control(const Math::Vector2D& position, float width, float height);
  ~Control() override;

  static Core::Object* Create();

  // ---- Virtual operations -------------------------------------------------
  virtual void SetPosition(const Math::Vector2D& position);
  virtual void SetText(const Core::String& text) { text_ = text; }
  virtual Core::String GetText() const { return text_; }
  virtual void SetVisible(bool visible);
  virtual void SetFont(const Core::String& fontName);
  virtual void SetModulationColor(const Math::Color& color) { modulationColor_ = color; }
  virtual void SetOpacity(float opacity);
  virtual void SetEnabled(bool enabled);
  virtual void OnClick();
  virtual void OnDoubleClick();
  virtual void OnNotify();
  virtual void OnMouseClick();
  virtual void OnMouseDoubleClick();
  virtual void OnMouseEnter();
  virtual void OnMouseHover();
  virtual void OnMouseLeave();
  virtual void OnMouseMove(MouseEventArgs* args);
  virtual void OnMouseUp(MouseEventArgs* args);
  virtual void OnMouseDown(MouseEventArgs* args);
  virtual void OnMouseNotify(MouseEventArgs* args);
  virtual void OnSizeChanged();
  virtual void ApplySkin() {}
  virtual void ApplyFont() {}
  virtual void OnTopLevelMouseDown() {}
  virtual void UpdateSelf(float) {}
  virtual void Draw(float) {}
  virtual bool IsMouseOver() const { return mouseOver_ != 0; }
  virtual Math::Vector2D GetClientOffset() const { return Math::Vector2D(0.0f, 0.0f); }
  virtual void UpdatePosition();
  virtual void UpdateDepth();
  virtual void OnEnabledChanged() {}
  virtual void OnOpacityChanged() {}
  virtual void Focus();
  virtual void Unfocus();
  virtual void FocusNextTabStop();
  virtual bool SelectNextTabStop();
  virtual bool SelectTabStop(std::uint32_t index);
  virtual void FocusSelectedTabStop();
  virtual void FocusFirstTabStop();
  virtual void LateUpdate(float) {}
  virtual void UpdateClientRectangle() { clientRectangle_ = rectangle_; }

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // ---- Geometry -----------------------------------------------------------
  const Math::Vector2D& GetPosition() const { return position_; }
  Math::Vector2D GetAbsolutePosition() const;
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  void GetControlSize(float& width, float& height) const {
    width = width_;
    height = height_;
  }
  void SetControlSize(float width, float height);
  const NRectangle& GetRectangle() const { return rectangle_; }
  const NRectangle& GetClientRectangle() const { return clientRectangle_; }
  const NRectangle& GetVisibleRectangle() const { return visibleRectangle_; }
  const NRectangle& GetVisibleClientRectangle() const { return visibleClientRectangle_; }
  void UpdateRectangles();
  void UpdateClipRectangles();
  void SetClipMode(std::uint32_t mode) { clipMode_ = mode; }
  std::uint32_t GetClipMode() const { return clipMode_; }
  bool HitTest() const;

  // ---- Look and state -----------------------------------------------------
  const Core::String& GetName() const { return name_; }
  void SetName(const Core::String& name) { name_ = name; }
  void SetSkin(const Core::String& skinName);
  const Core::String& GetSkin() const { return skinName_; }
  const Core::String& GetFontName() const { return fontName_; }
  const Core::SmartPtr<Engine::BitmapFont>& GetFontObject() const { return font_; }
  const Math::Color& GetModulationColor() const { return modulationColor_; }
  void SetTextModulationColor(const Math::Color& color) { textModulationColor_ = color; }
  const Math::Color& GetTextModulationColor() const { return textModulationColor_; }
  // Effective: own opacity, times the parent's when that is below 1.
  float GetOpacity() const;
  float GetOwnOpacity() const { return opacity_; }
  // Effective: own flag and every ancestor's.
  bool IsVisible() const;
  bool IsEnabled() const;
  bool GetOwnVisible() const { return visible_ != 0; }
  bool GetOwnEnabled() const { return enabled_ != 0; }
  bool IsFocused() const { return focused_ != 0; }
  float GetDepth() const { return depth_; }
  void ResetDepth();
  void SetClickOnEnter(bool clicks) { enterClicks_ = clicks ? 1 : 0; }
  bool DelegatesFocusToParent() const { return delegatesFocusToParent_ != 0; }
  void SetDelegatesFocusToParent(bool delegates) { delegatesFocusToParent_ = delegates ? 1 : 0; }
  void SetCursor(Core::SmartPtr<Cursor> cursor) { cursor_ = std::move(cursor); }
  const Core::SmartPtr<Cursor>& GetCursor() const { return cursor_; }
  void SetUserData(Core::Object* data) { userData_ = data; }
  Core::Object* GetUserData() const { return userData_; }
  const Core::SmartPtr<Engine::StringRenderContext>& GetStringContext() const { return stringContext_; }
  void SetDoubleClickWindow(float minimum, float maximum) {
    doubleClickMinimum_ = minimum;
    doubleClickMaximum_ = maximum;
  }

  // ---- Tree ---------------------------------------------------------------
  Control* GetParent() const { return parent_; }
  void AddControl(Core::SmartPtr<Control> child);
  Control* GetControl(std::uint32_t index) const;
  Control* FindControl(const Core::String& name) const;
  std::uint32_t GetControlsCount() const { return static_cast<std::uint32_t>(children_.size()); }
  Control* GetLastAddedChild() const { return lastAddedChild_; }
  Control* GetLastSelectedChild() const { return lastSelectedChild_; }
  void BringToFront(Core::SmartPtr<Control> child) { childToFront_ = std::move(child); }

  // ---- Tab order ----------------------------------------------------------
  void SetTabStop(bool tabStop);
  bool GetTabStop() const { return tabStop_ != 0; }
  void SetTabIndex(std::uint32_t index) { tabIndex_ = index; }
  std::uint32_t GetTabIndex() const { return tabIndex_; }
  void SortTabStops();
  void ResetTabSelection();
  std::int32_t GetTabCursor() const { return tabCursor_; }
  const std::vector<Core::SmartPtr<Control>>& GetTabStops() const { return tabStops_; }

  // ---- Life ---------------------------------------------------------------
  // Queues the control; the HUD destroys it at the end of its next update.
  void Destroy();
  void DestroyNow();
  void ReleaseSubtree();
  void ProcessRemovals();

  // ---- Activation, selection, picking ------------------------------------
  void ActivateRootForm();
  void Select();
  void SelectLastChild();
  void InitRadioGroup();
  bool IsHovered() const;
  bool IsTopLevel() const { return parent_ == nullptr; }
  bool IsActiveForm() const;

  void Update(float dt);

  static Math::Vector2D GetMousePosition();
  static void SetMousePosition(const Math::Vector2D& position);
  // The depth counter of the current update pass, shared by every control.
  static float& DepthCounter();

  // Lists, in the order of the event operations.
  EventHandlerList clickHandlers;
  EventHandlerList doubleClickHandlers;
  EventHandlerList notifyHandlers;
  EventHandlerList mouseClickHandlers;
  EventHandlerList mouseDoubleClickHandlers;
  EventHandlerList mouseEnterHandlers;
  EventHandlerList mouseHoverHandlers;
  EventHandlerList mouseLeaveHandlers;
  EventHandlerList mouseMoveHandlers;
  EventHandlerList mouseUpHandlers;
  EventHandlerList mouseDownHandlers;
  EventHandlerList mouseNotifyHandlers;
  EventHandlerList sizeChangedHandlers;

protected:
  // A derived class's record is this part, then its own fields, read into
  // one staged record that is handed over whole or not at all; once it is,
  // ControlPartLoaded finds the font again.
  void ReadControlPart(Internal::StagedRecord& record);
  void ControlPartLoaded();
  // True when a modal form exists and it is neither this control nor its
  // parent.
  bool IsBlocked() const;
  void UpdateCursor();
  void HandleMouseHover();
  void HandleMouseMove();
  void HandleMouseDown();
  void HandleMouseUp();
  // The clip a drawing control uses for its pictures: the screen without a
  // parent, else the parent's visible client rectangle (clip mode 2) or
  // visible rectangle.
  NRectangle GetDrawClip() const;
  // Forgets every link to other controls (used to break cycles of a
  // malformed stream before its objects are released).
  void DropLinks();
  // Makes plain links agree with the counted tree after a load.
  friend class HUD;

  Math::Vector2D position_;
  NRectangle rectangle_;
  NRectangle clientRectangle_;
  NRectangle visibleRectangle_;
  NRectangle visibleClientRectangle_;
  std::vector<Core::SmartPtr<Control>> children_;
  std::vector<Core::SmartPtr<Control>> childrenToRemove_;
  Control* parent_ = nullptr;
  Control* lastAddedChild_ = nullptr;
  Control* lastSelectedChild_ = nullptr;
  Core::String name_;
  Core::SmartPtr<Cursor> cursor_;
  Math::Color modulationColor_{1.0f, 1.0f, 1.0f, 1.0f};
  Math::Color textModulationColor_{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity_ = 1.0f;
  std::uint8_t visible_ = 1;
  std::uint8_t enabled_ = 1;
  std::uint8_t tabStop_ = 1;
  std::uint8_t focused_ = 0;
  std::uint8_t needsFirstUpdate_ = 1;
  std::uint32_t tabIndex_ = 0;
  Core::String text_;
  Core::String fontName_;
  Core::SmartPtr<Engine::BitmapFont> font_;
  Core::SmartPtr<Engine::StringRenderContext> stringContext_;
  Core::String skinName_;
  float depth_ = 0.0f;
  std::uint32_t clipMode_ = kClipToParentClient;
  std::int32_t tabCursor_ = -1;
  std::int32_t previousTabCursor_ = -1;
  Core::Object* userData_ = nullptr;
  std::vector<Core::SmartPtr<Control>> tabStops_;
  float width_ = 64.0f;
  float height_ = 64.0f;
  Math::Vector2D previousMousePosition_;
  std::uint8_t entered_ = 0;
  std::uint8_t pressed_ = 0;
  std::uint8_t delegatesFocusToParent_ = 0;
  std::uint8_t clickPending_ = 0;
  float doubleClickMinimum_ = 0.1f;
  float doubleClickMaximum_ = 0.5f;
  float clickTimer_ = 0.0f;
  std::uint8_t enterClicks_ = 1;
  std::uint8_t mouseOver_ = 0;
  Math::Vector2D mousePosition_;
  Core::SmartPtr<Control> childToFront_;
};

// Reads an object reference that must be a T (or null); anything else
// fails the stream. Every object read while a HUD loads is held until the
// load ends, so plain links can be checked before anything is released.
void KeepDuringLoad(Core::Object* object);
template <class T>
T* ReadLinked(Core::File& file) {
  T* object = file.ReadObjectAs<T>();
  KeepDuringLoad(object);
  return object;
}

}  // namespace GUI
