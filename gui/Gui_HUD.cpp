/*
 * Runs the GUI frame by frame and keeps track of its controls. Forms and the removal and destroy
 * queues hold counted references, while the registry and the role pointers are plain, so a control
 * has to be unregistered before it is freed. Update applies queued removals, settles stacking and
 * depths, updates the forms, picks the hovered and pressed controls and destroys queued controls
 * last. Load rebuilds this state from a stream and keeps it only if the controls form a proper
 * tree.
 */
#include "gui/Gui_HUD.h"

#include <algorithm>
#include <set>

#include "core/Core_File.h"
#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_ControlLists.h"
#include "gui/Internal_Streams.h"
#include "input/Input_Mouse.h"

namespace GUI {

using Internal::ReadList;
using Internal::WriteList;

namespace {

// The HUD constructed last is the current one; a destructor clears the pointer only if it still
// names that HUD.
HUD* g_hud = nullptr;

}  // namespace

HUD* HUD::GetInstance() { return g_hud; }

HUD::HUD() {
  g_hud = this;
  graphics_ = new Graphics();
  Graphics::SetInstance(graphics_);
  cursorManager_ = HVX_NEW CursorManager();
  // Agrees with systemCursorShown_, which starts at 0, so Update shows the system cursor again as
  // soon as the mouse is outside the window.
  if (Input::Mouse* mouse = Input::Mouse::GetCurrent()) mouse->ShowCursor(false);
  defaultCursor_ = HVX_NEW Cursor(GetCursorPath("Arrow.png"));
  defaultCursor_->SetHotSpot(Math::Vector2D(0.0f, 32.0f));
}

HUD::~HUD() {
  loadKeepers_.clear();
  controls_.clear();
  ClearRoles();
  {
    // Released while the HUD still answers, with nothing left to look up.
    std::vector<Core::SmartPtr<Control>> forms;
    // Swapping into locals leaves the members empty before any form is released, so a destructor
    // that calls back into the HUD finds valid, empty lists.
    forms.swap(forms_);
    std::vector<Core::SmartPtr<Control>> formsToRemove;
    formsToRemove.swap(formsToRemove_);
    std::vector<Core::SmartPtr<Control>> toDestroy;
    toDestroy.swap(controlsToDestroy_);
  }
  // Code run by the releases above could register a control or set a role again; this second pass
  // drops such plain pointers.
  controls_.clear();
  ClearRoles();
  defaultCursor_ = nullptr;
  cursorManager_ = nullptr;
  if (Graphics::GetInstance() == graphics_) Graphics::SetInstance(nullptr);
  delete graphics_;
  graphics_ = nullptr;
  if (g_hud == this) g_hud = nullptr;
}

void HUD::ClearRoles() {
  activeForm_ = selectedControl_ = focusedControl_ = pressedControl_ = hoveredControl_ = formToFront_ = modalForm_ =
      nullptr;
}

// Null and forms already in the list are ignored. The form is held and registered before OnAdded
// and ActivateRootForm run, so they find it in place.
void HUD::AddForm(Form* form) {
  if (!form || Internal::Contains(forms_, static_cast<const Control*>(form))) return;
  forms_.emplace_back(form);
  RegisterControl(form);
  form->OnAdded();
  form->ActivateRootForm();
}

// The form leaves the registry and the roles at once, so it can no longer be picked, but it stays
// in forms_ until the next Update. A handler can therefore remove its own form while it runs, as
// the queue holds a reference.
void HUD::RemoveForm(Control* form) {
  if (!form) return;
  formsToRemove_.emplace_back(form);
  controls_.erase(std::remove(controls_.begin(), controls_.end(), form), controls_.end());
  ForgetControl(form);
}

// The first match in stacking order is returned, and a form queued for removal is still found
// until the next Update.
Control* HUD::FindForm(const Core::String& name) const {
  for (const auto& form : forms_) {
    if (form->GetName() == name) return form.Get();
  }
  return nullptr;
}

void HUD::RegisterControl(Control* control) {
  if (control) controls_.push_back(control);
}

void HUD::UnregisterControl(Control* control) {
  // Removes every entry for the control, so one registered twice leaves no stale pointer behind.
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  ForgetControl(control);
}

// One control may hold several roles at once, so all of them are compared.
void HUD::ForgetControl(Control* control) {
  for (Control** role :
       {&activeForm_, &selectedControl_, &focusedControl_, &pressedControl_, &hoveredControl_, &formToFront_,
        &modalForm_}) {
    if (*role == control) *role = nullptr;
  }
}

// The control is destroyed at the end of Update, so it outlives the handler that queued it.
void HUD::QueueDestroy(Control* control) {
  if (control) controlsToDestroy_.emplace_back(control);
}

// Null ends the modal state, and also clears the active form and any pending request to bring a
// form to the front.
void HUD::SetModalForm(Control* form) {
  activeForm_ = form;
  formToFront_ = form;
  modalForm_ = form;
}

void HUD::FlashModalForm() {
  if (auto* form = dynamic_cast<Form*>(modalForm_)) form->StartFlash();
}

// Strictly less, so equal depths compare false both ways; neither pointer may be null.
bool HUD::CompareDepth(const Control* a, const Control* b) { return a->GetDepth() < b->GetDepth(); }

Control* HUD::PickControl() const {
  // The greatest depth wins; among equal depths the one registered last, as
  // a stable ascending sort would leave it.
  Control* best = nullptr;
  for (Control* control : controls_) {
    if (!control->IsEnabled() || !control->HitTest()) continue;
    // With depths 1, 3, 3 in registration order, the first 3 replaces the 1 and the second 3
    // replaces the first, because it is not less.
    if (!best || !CompareDepth(control, best)) best = control;
  }
  return best;
}

// Considers any registered control without a parent, wherever the mouse is; unlike PickControl it
// makes no hit test.
Control* HUD::PickTopLevelControl() const {
  Control* best = nullptr;
  for (Control* control : controls_) {
    if (control->GetParent() || !control->IsEnabled() || !control->IsVisible()) continue;
    if (!best || !CompareDepth(control, best)) best = control;
  }
  return best;
}

void HUD::Update(float dt) {
  Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (mouse) {
    // The system cursor is switched only when the mouse crosses the window edge, with
    // systemCursorShown_ remembering the last state.
    if (mouse->IsInWindow()) {
      if (systemCursorShown_) {
        systemCursorShown_ = 0;
        mouse->ShowCursor(false);
      }
    } else if (!systemCursorShown_) {
      systemCursorShown_ = 1;
      mouse->ShowCursor(true);
    }
  }

  if (!formsToRemove_.empty()) {
    std::vector<Core::SmartPtr<Control>> removals;
    // The local batch still holds each form while forms_ is being erased, so no destructor runs in
    // the middle of the erase.
    removals.swap(formsToRemove_);
    for (const auto& removed : removals) {
      forms_.erase(std::remove(forms_.begin(), forms_.end(), removed), forms_.end());
    }
  }

  // The counter restarts each frame so that the forms reset their depths in list order, after the
  // reordering below.
  Control::DepthCounter() = 0.0f;

  if (formToFront_) {
    // The local reference keeps the form alive between the erase and the push. With forms A, B, C,
    // bringing B to the front gives A, C, B. The form is appended even if the list did not hold
    // it, so only top-level forms may be named here.
    Core::SmartPtr<Control> front(formToFront_);
    forms_.erase(std::remove(forms_.begin(), forms_.end(), front), forms_.end());
    forms_.push_back(front);
    formToFront_ = nullptr;
  }

  for (const auto& form : forms_) form->ResetDepth();

  // Handlers may add or remove forms while they run: update a counted
  // snapshot.
  {
    const std::vector<Core::SmartPtr<Control>> forms = forms_;
    for (const auto& form : forms) {
      form->Update(dt);
      form->LateUpdate(dt);
    }
  }
  {
    // A second snapshot, because handlers may have changed forms_ above: a form added there gets
    // its rectangles this frame, before PickControl runs, but its first Update only in the next.
    const std::vector<Core::SmartPtr<Control>> forms = forms_;
    for (const auto& form : forms) form->UpdateRectangles();
  }

  if (cursorManager_) cursorManager_->Draw(dt);

  hoveredControl_ = PickControl();
  // With nothing under the mouse the default cursor is set, or an empty one while the cursor is
  // hidden. Draw has already run, so the choice shows from the next Update.
  if (!hoveredControl_) {
    if (CursorManager* manager = CursorManager::GetInstance())
      manager->SetCursor(cursorVisible_ ? defaultCursor_ : Core::SmartPtr<Cursor>());
  }

  const bool anyPressed = mouse && (mouse->IsPressed(Input::kMouseLeft) || mouse->IsPressed(Input::kMouseMiddle) ||
                                    mouse->IsPressed(Input::kMouseRight));
  // The pressed control is kept until all three buttons are up, even if the mouse leaves it. A
  // press begun over nothing is taken by the first control hovered while a button is still down.
  if (!anyPressed) {
    pressedControl_ = nullptr;
  } else if (!pressedControl_) {
    pressedControl_ = hoveredControl_;
  }

  if (!controlsToDestroy_.empty()) {
    // Counted entries: a parent queued before its child cannot free the
    // child before the child's own entry runs.
    std::vector<Core::SmartPtr<Control>> queued;
    // Swapped out first, so a control queued by DestroyNow waits for the next Update and does not
    // disturb the loop.
    queued.swap(controlsToDestroy_);
    for (const auto& control : queued) control->DestroyNow();
  }
}

void HUD::Render() {
  if (Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent()) queue->RenderScreenObjects();
}

// Releases the controls in the same order as the destructor, but keeps the graphics, the cursor
// manager and the default cursor, so the HUD can be used again straight away.
void HUD::Reset() {
  controls_.clear();
  ClearRoles();
  systemCursorShown_ = 0;
  if (Input::Mouse* mouse = Input::Mouse::GetCurrent()) mouse->ShowCursor(false);
  if (Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent()) queue->ClearScreenObjects();
  {
    std::vector<Core::SmartPtr<Control>> formsToRemove;
    formsToRemove.swap(formsToRemove_);
    std::vector<Core::SmartPtr<Control>> forms;
    forms.swap(forms_);
    std::vector<Core::SmartPtr<Control>> toDestroy;
    toDestroy.swap(controlsToDestroy_);
  }
  controls_.clear();
  ClearRoles();
  loading_ = 0;
}

// Keyed by object, so one that is read several times still gains only one reference here;
// CheckLoadedTree counts on that.
void HUD::KeepDuringLoad(Core::Object* object) {
  if (loading_ && object) loadKeepers_.emplace(object, Core::SmartPtr<Core::Object>(object));
}

// The order, including that of the roles, must match ReadBody.
void HUD::Save(Core::File& file) {
  WriteList(file, forms_);
  WriteList(file, formsToRemove_);
  WriteList(file, controls_);
  WriteList(file, controlsToDestroy_);
  file.WriteObject(defaultCursor_.Get());
  for (Control* role :
       {activeForm_, selectedControl_, focusedControl_, pressedControl_, hoveredControl_, formToFront_, modalForm_})
    file.WriteObject(role);
  Core::WriteU8(file, cursorVisible_);
  Core::WriteU8(file, systemCursorShown_);
  Core::WriteF32(file, Control::DepthCounter());
  graphics_->Save(file);
  if (cursorManager_) cursorManager_->Save(file);
  Math::WriteVector2D(file, Control::GetMousePosition());
}

bool HUD::Load(Core::File& file) {
  Reset();
  // Set after Reset, which clears it; KeepDuringLoad holds objects only while it is set.
  loading_ = 1;
  loadKeepers_.clear();
  Math::Vector2D mouse;
  bool ok = ReadBody(file, mouse) && CheckLoadedTree();
  if (ok) {
    // The mouse position is applied only after a complete and valid load.
    Control::SetMousePosition(mouse);
  } else {
    // Break every link between the controls read, so cycles a malformed
    // stream may have made are released with everything else.
    for (const auto& [object, keeper] : loadKeepers_) {
      if (auto* control = dynamic_cast<Control*>(object)) control->DropLinks();
    }
    Reset();
  }
  // Frees the objects that nothing in the loaded state took up, so no plain pointer may still name
  // one of them.
  loadKeepers_.clear();
  loading_ = 0;
  return ok;
}

bool HUD::ReadBody(Core::File& file, Math::Vector2D& mouse) {
  ReadList(file, forms_);
  ReadList(file, formsToRemove_);
  ReadList(file, controls_);
  ReadList(file, controlsToDestroy_);
  // A null cursor in the stream leaves the current default cursor in place.
  if (Cursor* cursor = ReadLinked<Cursor>(file)) defaultCursor_ = cursor;
  for (Control** role :
       {&activeForm_, &selectedControl_, &focusedControl_, &pressedControl_, &hoveredControl_, &formToFront_,
        &modalForm_})
    *role = ReadLinked<Control>(file);
  cursorVisible_ = Core::ReadU8(file);
  systemCursorShown_ = Core::ReadU8(file);
  Control::DepthCounter() = Core::ReadF32(file);
  graphics_->Load(file);
  if (cursorManager_) cursorManager_->Load(file);
  mouse = Math::ReadVector2D(file);
  return !file.Failed();
}

// Walks down from the forms and fails on any control met twice, such as a child listed under two
// parents or a cycle. Once the tree holds, links that point outside it are dropped, because their
// targets may be freed when the load ends.
bool HUD::CheckLoadedTree() {
  // The counted tree from the forms down must be a tree: every control
  // reached once. Its parent links are then taken from it.
  std::set<const Control*> reached;
  std::vector<Control*> pending;
  for (const auto& form : forms_) {
    if (!reached.insert(form.Get()).second) return false;
    form->parent_ = nullptr;
    pending.push_back(form.Get());
  }
  // An explicit stack is used, so deep nesting in a stream does not deepen the call stack.
  while (!pending.empty()) {
    Control* control = pending.back();
    pending.pop_back();
    for (const auto& child : control->children_) {
      if (!reached.insert(child.Get()).second) return false;
      child->parent_ = control;
      pending.push_back(child.Get());
    }
  }
  auto isChildOf = [](const Control* parent, const Control* candidate) {
    return candidate && Internal::Contains(parent->children_, candidate);
  };
  for (const Control* constControl : reached) {
    auto* control = const_cast<Control*>(constControl);
    auto& stops = control->tabStops_;
    std::vector<Core::SmartPtr<Control>> keptStops;
    for (const auto& stop : stops) {
      // Tab stops must be direct children, each listed once; the others are dropped.
      if (isChildOf(control, stop.Get()) && !Internal::Contains(keptStops, static_cast<const Control*>(stop.Get())))
        keptStops.push_back(stop);
    }
    stops.swap(keptStops);
    if (!isChildOf(control, control->childToFront_.Get())) control->childToFront_ = nullptr;
    if (!isChildOf(control, control->lastAddedChild_)) control->lastAddedChild_ = nullptr;
    if (!isChildOf(control, control->lastSelectedChild_)) control->lastSelectedChild_ = nullptr;
    const auto n = static_cast<std::int32_t>(stops.size());
    // Checked against the filtered list, where -1 means no stop: if three stops shrink to two, a
    // cursor of 2 becomes -1.
    if (control->tabCursor_ < -1 || control->tabCursor_ >= n) control->tabCursor_ = -1;
    if (control->previousTabCursor_ < -1 || control->previousTabCursor_ >= n) control->previousTabCursor_ = -1;
    // Removals name children that were already let go: nothing else holds
    // them, so drop whatever they still link to.
    for (const auto& removed : control->childrenToRemove_) {
      if (removed && !reached.count(removed.Get())) removed->DropLinks();
    }
    // User data is not owned: keep it only when something besides this
    // load holds it.
    if (control->userData_) {
      const auto keeper = loadKeepers_.find(control->userData_);
      // The load's own reference is discounted. A kept object with a count of 1 would be freed
      // when the keepers are cleared, so the link is dropped; with a count of 2 it stays.
      const std::uint32_t held = keeper != loadKeepers_.end() ? 1u : 0u;
      if (control->userData_->GetReferenceCount() <= held) control->userData_ = nullptr;
    }
  }
  auto reachable = [&](const Control* control) { return control && reached.count(control) != 0; };
  // The registry holds plain pointers, so a control outside the tree would dangle once the keepers
  // let it go.
  controls_.erase(std::remove_if(controls_.begin(), controls_.end(), [&](Control* c) { return !reachable(c); }),
                  controls_.end());
  controlsToDestroy_.erase(std::remove_if(controlsToDestroy_.begin(), controlsToDestroy_.end(),
                                          [&](const Core::SmartPtr<Control>& c) { return !reachable(c.Get()); }),
                           controlsToDestroy_.end());
  for (Control** role :
       {&activeForm_, &selectedControl_, &focusedControl_, &pressedControl_, &hoveredControl_, &formToFront_,
        &modalForm_}) {
    if (!reachable(*role)) *role = nullptr;
  }
  // Controls outside the tree may link to each other in a cycle that reference counts never free,
  // so their links are broken before the keepers go.
  for (const auto& [object, keeper] : loadKeepers_) {
    auto* control = dynamic_cast<Control*>(object);
    if (control && !reachable(control)) control->DropLinks();
  }
  return true;
}

}  // namespace GUI
