/*
 * Keeps a tree of controls in which children are held by counted references and parents by plain
 * pointers, and runs its input, focus, layout and drawing. Update drives a frame: it settles
 * pending reordering and removals, takes a depth, turns the mouse and keyboard state into virtual
 * On... events, then updates the children and draws. The base events fire handler lists, so an
 * override such as Button's decides whether they are reached. The HUD holds the shared state:
 * hovered, pressed, focused and modal control. Destruction is queued there, and a parent drops a
 * destroyed child at its next Update.
 */
#include "gui/Gui_Control.h"

#include <algorithm>

#include "gui/Gui_Graphics.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_ControlLists.h"
#include "input/Input_KeyCodes.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace GUI {

using namespace Internal;

HVX_REGISTER_CLASS(Control, "GUI::Control")

void KeepDuringLoad(Core::Object* object) {
  if (HUD* hud = Hud()) hud->KeepDuringLoad(object);
}

// One counter shared by all controls. Update raises it before UpdateDepth copies it, so a control
// updated later gets a greater depth. It is returned by reference so that callers can also set it.
float& Control::DepthCounter() {
  static float counter = 0.0f;
  return counter;
}

Control::Control() : Control(Math::Vector2D(0.0f, 0.0f), 64.0f, 64.0f) {}

Control::Control(const Math::Vector2D& position, float width, float height)
    : position_(position), width_(width), height_(height) {
  cursor_ = HVX_NEW Cursor(GetCursorPath("Arrow.png"));
  cursor_->SetHotSpot(Math::Vector2D(0.0f, 32.0f));
  stringContext_ = HVX_NEW Engine::StringRenderContext();
  UpdateRectangles();
  depth_ = 0.0f;
}

Control::~Control() {
  // Children that outlive their parent (held elsewhere) must not point back.
  for (const auto& child : children_) {
    if (child && child->parent_ == this) child->parent_ = nullptr;
  }
  // A control can go without passing through Destroy (a form released with
  // the HUD's list, a reset): the registry and the role pointers never keep
  // it.
  if (HUD* hud = Hud()) hud->UnregisterControl(this);
}

Core::Object* Control::Create() { return HVX_NEW Control(); }

// ---- Effective state --------------------------------------------------------

bool Control::IsVisible() const {
  // The control and its whole chain of ancestors must be visible, so hiding a form hides its tree
  // while the children keep their own flags.
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool Control::IsEnabled() const {
  // The same walk as IsVisible: a child's own flag survives while an ancestor is disabled.
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

float Control::GetOpacity() const {
  if (!parent_) return opacity_;
  const float p = parent_->GetOpacity();
  // Opacity multiplies down the tree: 0.5 inside a parent of 0.5 gives 0.25.
  return p < 1.0f ? opacity_ * p : opacity_;
}

bool Control::IsHovered() const {
  HUD* hud = Hud();
  return hud && hud->GetHoveredControl() == this;
}

bool Control::IsActiveForm() const {
  HUD* hud = Hud();
  return hud && hud->GetActiveForm() == this;
}

bool Control::IsBlocked() const {
  HUD* hud = Hud();
  if (!hud || !hud->GetModalForm()) return false;
  const Control* modal = hud->GetModalForm();
  // While a modal form is open, only that form and its direct children are unblocked.
  return modal != this && modal != parent_;
}

// ---- Geometry -----------------------------------------------------------------

Math::Vector2D Control::GetAbsolutePosition() const {
  if (!parent_) return position_;
  // A position is relative to the parent's client area: a form at (100, 50) with client offset (4,
  // 4) puts a child at (10, 10) on (114, 64).
  return parent_->GetAbsolutePosition() + parent_->GetClientOffset() + position_;
}

void Control::UpdateRectangles() {
  const Math::Vector2D absolute = GetAbsolutePosition();
  rectangle_ = NRectangle(absolute.x, absolute.y, width_, height_);
  UpdateClientRectangle();
  UpdateClipRectangles();
  // Children come last because their clipping reads the visible rectangles just computed here.
  for (const auto& child : children_) child->UpdateRectangles();
}

// Cuts against the parent's already cut rectangles, so the limits of clipping ancestors carry down
// the tree. A control wholly outside gets a default rectangle. Parents must therefore be updated
// before their children.
void Control::UpdateClipRectangles() {
  visibleRectangle_ = rectangle_;
  visibleClientRectangle_ = clientRectangle_;
  if (clipMode_ == kClipNone || !parent_) return;
  NRectangle clip;
  if (clipMode_ == kClipToParentClient) {
    clip = parent_->visibleClientRectangle_;
  } else if (clipMode_ == kClipToParent) {
    clip = parent_->visibleRectangle_;
  }
  NRectangle out;
  visibleRectangle_ = NRectangle::Intersect(out, rectangle_, clip) ? out : NRectangle();
  visibleClientRectangle_ = NRectangle::Intersect(out, clientRectangle_, clip) ? out : NRectangle();
}

void Control::SetPosition(const Math::Vector2D& position) {
  position_ = position;
  // position_ is already new here, so children that place themselves by their absolute position
  // get the moved one.
  for (const auto& child : children_) child->UpdatePosition();
  const Math::Vector2D absolute = GetAbsolutePosition();
  rectangle_ = NRectangle(absolute.x, absolute.y, width_, height_);
  UpdateClientRectangle();
  UpdateClipRectangles();
  for (const auto& child : children_) child->UpdateRectangles();
}

void Control::UpdatePosition() {
  // A plain control has no pictures to move; its rectangles follow at the
  // HUD's rectangle pass.
  for (const auto& child : children_) child->UpdatePosition();
}

void Control::UpdateDepth() { depth_ = DepthCounter(); }

void Control::ResetDepth() {
  depth_ = 0.0f;
  for (const auto& child : children_) child->ResetDepth();
}

void Control::SetControlSize(float width, float height) {
  width_ = width;
  height_ = height;
  OnSizeChanged();
}

bool Control::HitTest() const {
  if (!IsVisible()) return false;
  const Math::Vector2D absolute = GetAbsolutePosition();
  NRectangle r(absolute.x, absolute.y, width_, height_);
  // The control's own rectangle is computed afresh from its position and size, but the parent's
  // clip is the stored one from the last rectangle update.
  if (parent_ && (clipMode_ == kClipToParent || clipMode_ == kClipToParentClient)) {
    const NRectangle& clip =
        clipMode_ == kClipToParent ? parent_->visibleRectangle_ : parent_->visibleClientRectangle_;
    NRectangle inside;
    if (!NRectangle::Intersect(inside, r, clip)) return false;
    r = inside;
  }
  const Math::Vector2D mouse = GetMousePosition();
  return r.IsInside(mouse.x, mouse.y);
}

NRectangle Control::GetDrawClip() const {
  // A control without a parent is limited only by the screen.
  if (!parent_) return Graphics::GetScreenRectangle();
  return clipMode_ == kClipToParentClient ? parent_->GetVisibleClientRectangle() : parent_->GetVisibleRectangle();
}

// ---- Setters with side effects -----------------------------------------------

void Control::SetVisible(bool visible) {
  visible_ = visible ? 1 : 0;
  if (parent_ && focused_ && IsEnabled() && parent_->IsEnabled()) {
    if (parent_->SelectNextTabStop()) parent_->FocusSelectedTabStop();
  }
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled ? 1 : 0;
  if (parent_ && focused_) {
    // Enabling a control under a disabled parent still leaves it unusable, so focus moves on in
    // that case too.
    if (!(enabled && parent_->IsEnabled())) {
      if (parent_->SelectNextTabStop()) parent_->FocusSelectedTabStop();
      // Unfocus acts only on enabled controls, so a control that was just
      // disabled would keep its focus flag (and answer Enter): drop it here.
      if (!IsEnabled()) {
        focused_ = 0;
        if (HUD* hud = Hud(); hud && hud->GetFocusedControl() == this) hud->SetFocusedControl(nullptr);
      }
    }
  }
  // Effective enabling depends on ancestors, so the whole subtree is told, each parent before its
  // children. An explicit stack replaces recursion.
  std::vector<Control*> pending{this};
  while (!pending.empty()) {
    Control* c = pending.back();
    pending.pop_back();
    c->OnEnabledChanged();
    // Pushed in reverse so that the first child is popped first.
    for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) pending.push_back(it->Get());
  }
}

void Control::SetOpacity(float opacity) {
  // Clamping to 0..1 keeps the product in GetOpacity from exceeding any ancestor's value: 1.5 is
  // stored as 1.
  if (opacity < 0.0f) opacity = 0.0f;
  if (opacity > 1.0f) opacity = 1.0f;
  opacity_ = opacity;
  // Descendants multiply this value into their own opacity, so they are told as well, in the same
  // order as in SetEnabled.
  std::vector<Control*> pending{this};
  while (!pending.empty()) {
    Control* c = pending.back();
    pending.pop_back();
    c->OnOpacityChanged();
    for (auto it = c->children_.rbegin(); it != c->children_.rend(); ++it) pending.push_back(it->Get());
  }
}

void Control::SetFont(const Core::String& fontName) {
  if (fontName == fontName_) return;
  fontName_ = fontName;
  // Without a font cache font_ stays null, yet the new name is kept and ApplyFont still runs.
  font_ = nullptr;
  if (Engine::FontCache* cache = Engine::FontCache::GetInstance()) font_ = cache->GetFont(GetFontPath(fontName));
  ApplyFont();
}

void Control::SetSkin(const Core::String& skinName) {
  if (skinName == skinName_) return;
  skinName_ = skinName;
  ApplySkin();
}

// ---- Events -------------------------------------------------------------------

void Control::OnClick() { clickHandlers.Fire(this); }
void Control::OnDoubleClick() { doubleClickHandlers.Fire(this); }
void Control::OnNotify() { notifyHandlers.Fire(this); }
void Control::OnMouseClick() { mouseClickHandlers.Fire(this); }
void Control::OnMouseDoubleClick() { mouseDoubleClickHandlers.Fire(this); }
void Control::OnMouseEnter() { mouseEnterHandlers.Fire(this); }
void Control::OnMouseHover() { mouseHoverHandlers.Fire(this); }
void Control::OnMouseLeave() { mouseLeaveHandlers.Fire(this); }
void Control::OnMouseMove(MouseEventArgs* args) { mouseMoveHandlers.Fire(this, args); }
void Control::OnMouseUp(MouseEventArgs* args) { mouseUpHandlers.Fire(this, args); }
void Control::OnMouseNotify(MouseEventArgs* args) { mouseNotifyHandlers.Fire(this, args); }
void Control::OnSizeChanged() { sizeChangedHandlers.Fire(this); }

void Control::OnMouseDown(MouseEventArgs* args) {
  HUD* hud = Hud();
  // A part that delegates focus stands in for its parent, so the tab stop selected is the parent's
  // own, which belongs to the grandparent.
  if (delegatesFocusToParent_) {
    Control* p = parent_;
    if (p && p->parent_ && p->parent_->SelectTabStop(p->tabIndex_)) p->parent_->FocusSelectedTabStop();
  } else if (parent_) {
    if (parent_->SelectTabStop(tabIndex_)) parent_->FocusSelectedTabStop();
  } else if (hud && hud->GetFocusedControl()) {
    hud->GetFocusedControl()->OnTopLevelMouseDown();
  }
  // Activation and selection follow the same rule as focus: a delegating part selects its parent,
  // not itself.
  Control* target = delegatesFocusToParent_ ? parent_ : this;
  if (target) {
    target->ActivateRootForm();
    if (target->parent_) {
      target->Select();
    } else {
      target->SelectLastChild();
    }
  }
  // Handlers fire last, when focus, active form and selection have already changed.
  mouseDownHandlers.Fire(this, args);
}

// ---- Children -------------------------------------------------------------------

void Control::AddControl(Core::SmartPtr<Control> child) {
  // Refused children are ignored silently; the caller gets no result.
  if (!child || child.Get() == this) return;
  if (child->parent_) return;  // not taken from another parent, nor added twice
  // Nor an ancestor of this control: the tree must stay a tree.
  for (const Control* c = this; c; c = c->parent_) {
    if (c == child.Get()) return;
  }
  child->parent_ = this;
  children_.push_back(child);
  // Tab stops form a second list holding the same children. It is sorted after each addition and
  // removal, since the tab order can differ from the child order.
  if (child->tabStop_) tabStops_.push_back(child);
  SortTabStops();
  child->UpdatePosition();
  lastAddedChild_ = child.Get();
  if (HUD* hud = Hud()) hud->RegisterControl(child.Get());
}

Control* Control::GetControl(std::uint32_t index) const {
  return index < children_.size() ? children_[index].Get() : nullptr;
}

// Searches direct children only and returns the first match, so with duplicate names the one
// earlier in the list wins.
Control* Control::FindControl(const Core::String& name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.Get();
  }
  return nullptr;
}

// Completes what DestroyNow asked for. Waiting until the parent's own Update keeps a child from
// vanishing from the list in the middle of another operation on it.
void Control::ProcessRemovals() {
  if (childrenToRemove_.empty()) return;
  std::vector<Core::SmartPtr<Control>> removals;
  // The swap gives the loop a list of its own: a removal queued meanwhile waits for the next call.
  // The counted references in it keep each child alive until the method ends.
  removals.swap(childrenToRemove_);
  HUD* hud = Hud();
  for (const auto& entry : removals) {
    Control* child = entry.Get();
    if (!child || child == this) continue;
    EraseFirst(children_, static_cast<const Control*>(child));
    EraseFirst(tabStops_, static_cast<const Control*>(child));
    SortTabStops();
    if (hud) hud->UnregisterControl(child);
    // Links that a save would otherwise write as references to a freed child.
    if (lastAddedChild_ == child) lastAddedChild_ = nullptr;
    if (lastSelectedChild_ == child) lastSelectedChild_ = nullptr;
    if (childToFront_.Get() == child) childToFront_ = nullptr;
    if (child->parent_ == this) child->parent_ = nullptr;
  }
}

// Takes the tree apart from the leaves up, removing each control from the HUD's registry before
// its links are cleared.
void Control::ReleaseSubtree() {
  HUD* hud = Hud();
  for (const auto& child : children_) child->ReleaseSubtree();
  if (hud) hud->UnregisterControl(this);
  std::vector<Core::SmartPtr<Control>> released;
  // The local list keeps the children alive while the other links to them are cleared; its
  // references are dropped on return.
  released.swap(children_);
  tabStops_.clear();
  childToFront_ = nullptr;
  lastAddedChild_ = nullptr;
  lastSelectedChild_ = nullptr;
  ResetTabSelection();
  for (const auto& child : released) {
    if (child->parent_ == this) child->parent_ = nullptr;
  }
}

void Control::Destroy() {
  // Only queues the request, so a handler can destroy the control whose event is still running.
  if (HUD* hud = Hud()) hud->QueueDestroy(this);
}

void Control::DestroyNow() {
  // Whoever queued us holds a counted reference until this returns.
  ReleaseSubtree();
  HUD* hud = Hud();
  // A child stays in its parent's list, with parent_ still set, until ProcessRemovals runs; a form
  // leaves the HUD's list here.
  if (parent_) {
    parent_->childrenToRemove_.emplace_back(this);
  } else if (hud) {
    hud->RemoveForm(this);
  }
  if (hud) hud->ForgetControl(this);
}

// Clears only this control's own links. Unlike ReleaseSubtree it does not recurse, unregister
// anything or reset the children's parent_.
void Control::DropLinks() {
  children_.clear();
  childrenToRemove_.clear();
  tabStops_.clear();
  childToFront_ = nullptr;
  parent_ = nullptr;
  lastAddedChild_ = nullptr;
  lastSelectedChild_ = nullptr;
  userData_ = nullptr;
}

void Control::InitRadioGroup() {
  RadioButton* firstEnabled = nullptr;
  for (const auto& child : children_) {
    auto* radio = dynamic_cast<RadioButton*>(child.Get());
    if (!radio) continue;
    // Any checked button, even a disabled one, settles the group. That is why the first enabled
    // button is only remembered here and checked after the loop.
    if (radio->GetChecked()) return;
    if (!firstEnabled && radio->IsEnabled()) firstEnabled = radio;
  }
  if (firstEnabled) firstEnabled->SetChecked(true);
}

// ---- Mouse ----------------------------------------------------------------------

Math::Vector2D Control::GetMousePosition() {
  Input::Mouse* mouse = Input::Mouse::GetCurrent();
  // Without a mouse the pointer reads as the origin.
  if (!mouse) return Math::Vector2D(0.0f, 0.0f);
  int x = 0;
  int y = 0;
  mouse->GetPosition(x, y);
  return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

void Control::SetMousePosition(const Math::Vector2D& position) {
  if (Input::Mouse* mouse = Input::Mouse::GetCurrent())
    mouse->SetPosition(static_cast<int>(position.x), static_cast<int>(position.y));
}

void Control::UpdateCursor() {
  if (IsBlocked() || !IsEnabled() || !IsMouseOver()) return;
  if (CursorManager* manager = CursorManager::GetInstance()) manager->SetCursor(cursor_);
}

void Control::HandleMouseHover() {
  if (IsBlocked() || !IsMouseOver()) return;
  // Fires on every frame the pointer rests; HandleMouseMove takes the frames on which it moved, so
  // the two never fire together.
  if (mousePosition_ == previousMousePosition_) OnMouseHover();
}

void Control::HandleMouseMove() {
  if (IsBlocked() || !IsMouseOver() || mousePosition_ == previousMousePosition_) return;
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  MouseEventArgs args;
  // Button codes in the arguments are 0 left, 1 middle, 2 right and 3 none. With several held, a
  // move reports left before right before middle, while press and release put middle before right.
  if (mouse && mouse->IsPressed(Input::kMouseLeft)) {
    args.button = 0;
  } else if (mouse && mouse->IsDown(Input::kMouseRight)) {
    args.button = 2;
  } else if (mouse && mouse->IsDown(Input::kMouseMiddle)) {
    args.button = 1;
  } else {
    args.button = 3;
  }
  args.x = mousePosition_.x;
  args.y = mousePosition_.y;
  OnMouseMove(&args);
}

void Control::HandleMouseDown() {
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (!mouse || !IsMouseOver()) return;
  const bool left = mouse->IsDown(Input::kMouseLeft);
  const bool middle = mouse->IsDown(Input::kMouseMiddle);
  const bool right = mouse->IsDown(Input::kMouseRight);
  if (!left && !middle && !right) return;
  // A press on a blocked control goes no further than flashing the modal form; pressed_ stays 0,
  // so no click can follow.
  if (IsBlocked()) {
    if (HUD* hud = Hud()) hud->FlashModalForm();
    return;
  }
  pressed_ = 1;
  MouseEventArgs args;
  args.button = left ? 0 : (middle ? 1 : 2);
  args.x = mousePosition_.x;
  args.y = mousePosition_.y;
  OnMouseDown(&args);
}

void Control::HandleMouseUp() {
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  // A release counts only if the press began on this control.
  if (!mouse || IsBlocked() || !pressed_) return;
  const bool left = mouse->IsUp(Input::kMouseLeft);
  const bool middle = mouse->IsUp(Input::kMouseMiddle);
  const bool right = mouse->IsUp(Input::kMouseRight);
  if (!left && !middle && !right) return;
  pressed_ = 0;
  // Releasing outside the control gives no click, but OnMouseUp below still runs.
  if (entered_) {
    // The timer holds the time since the last click. With limits of 0.1 and 0.5, for example, a
    // second release at 0.3 is a double click and replaces the single one, while at 0.05 it is
    // another single click and restarts the timer.
    if (clickPending_ && doubleClickMinimum_ <= clickTimer_ && clickTimer_ <= doubleClickMaximum_) {
      clickPending_ = 0;
      OnDoubleClick();
      OnMouseDoubleClick();
    } else {
      clickPending_ = 1;
      OnClick();
      OnMouseClick();
    }
    clickTimer_ = 0.0f;
  }
  MouseEventArgs args;
  args.button = left ? 0 : (middle ? 1 : 2);
  args.x = mousePosition_.x;
  args.y = mousePosition_.y;
  OnMouseUp(&args);
}

// ---- Per-frame update -----------------------------------------------------------

void Control::Update(float dt) {
  HUD* hud = Hud();
  // The child moves to the end of the list, so it is updated after its siblings and gets a greater
  // depth than they do. A request for a control that is not a child stays pending.
  if (childToFront_) {
    Control* front = childToFront_.Get();
    if (Contains(children_, static_cast<const Control*>(front))) {
      Core::SmartPtr<Control> keep = childToFront_;
      EraseFirst(children_, static_cast<const Control*>(front));
      children_.push_back(keep);
      childToFront_ = nullptr;
    }
  }
  // Whole steps leave room for fractional offsets inside one control, such as the 0.1 of a Button
  // caption.
  DepthCounter() += 1.0f;
  UpdateDepth();
  ProcessRemovals();
  // Waits for the first Update because the children are added after construction.
  if (needsFirstUpdate_) {
    FocusFirstTabStop();
    InitRadioGroup();
    needsFirstUpdate_ = 0;
  }
  // The event helpers below rely on these two values, so they are refreshed before any input is
  // handled.
  mouseOver_ = (hud && hud->GetHoveredControl() == this) ? 1 : 0;
  mousePosition_ = GetMousePosition();

  const Input::Keyboard* keyboard = Input::Keyboard::GetCurrent();
  // Only the active form without a parent reacts, so one Tab press moves the focus once and not
  // once per control.
  if (!parent_ && IsActiveForm() && keyboard && keyboard->IsTriggered(Input::EngineKey::kTab)) FocusNextTabStop();
  if (!IsBlocked() && focused_ && enterClicks_ && keyboard && keyboard->IsTriggered(Input::EngineKey::kReturn)) OnClick();

  const bool hovered = IsHovered();
  Control* pressedControl = hud ? hud->GetPressedControl() : nullptr;
  const bool isPressed = pressedControl == this;
  // While another control holds the press, this one gets no enter, leave, hover, move or down
  // events, so a drag across it does not disturb it.
  const bool free = isPressed || !pressedControl;
  if (free) {
    if (hovered) {
      UpdateCursor();
      // entered_ makes enter and leave fire once per crossing and not on each frame.
      if (!IsBlocked() && IsMouseOver() && !entered_) {
        entered_ = 1;
        OnMouseEnter();
      }
    } else if (!IsBlocked() && !IsMouseOver() && entered_) {
      entered_ = 0;
      OnMouseLeave();
    }
  }
  if (hovered && free) {
    HandleMouseHover();
    HandleMouseMove();
    HandleMouseDown();
  }
  // Once the maximum has passed, the waiting click is forgotten and the next one starts a new
  // pair. Time is added before HandleMouseUp, so a release is judged with this frame's dt
  // included.
  if (clickTimer_ > doubleClickMaximum_) {
    clickPending_ = 0;
    clickTimer_ = 0.0f;
  } else if (clickPending_) {
    clickTimer_ += dt;
  }
  // Does not need the pointer to be over the control, so a press that ends elsewhere still clears
  // pressed_.
  if (isPressed) HandleMouseUp();
  // Must follow the hover and move handling, which compares the two positions.
  previousMousePosition_ = mousePosition_;

  UpdateSelf(dt);
  // A handler may add or drop children while they update: run over a
  // counted snapshot.
  const std::vector<Core::SmartPtr<Control>> children = children_;
  for (const auto& child : children) child->Update(dt);
  // The children have already drawn themselves within their own Update. What places them above
  // this control is their greater depth, taken after its own, not the order of the draw calls.
  Draw(dt);
}

}  // namespace GUI
