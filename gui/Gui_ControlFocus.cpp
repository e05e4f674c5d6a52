// Control: which form is active, which control is selected and focused, and
// the tab order that moves the focus among a control's children.

#include <algorithm>

#include "gui/Gui_Control.h"
#include "gui/Gui_HUD.h"
#include "gui/Internal_ControlLists.h"

namespace GUI {

using namespace Internal;

// ---- Activation, selection, focus ---------------------------------------------

void Control::ActivateRootForm() {
  // Activation always works on the outermost ancestor, so calling this on a button deep in a
  // window activates the whole window.
  HUD* hud = Hud();
  if (!hud) return;
  Control* root = this;
  while (root->parent_) root = root->parent_;
  // An already active form is left alone, so the focus held by one of its children isn't pulled
  // back to the root.
  if (hud->GetActiveForm() == root) return;
  if (hud->PickTopLevelControl()) hud->SetFormToFront(root);
  // The previous form gives up the focus before the active form changes and the new root claims
  // it.
  if (Control* previous = hud->GetActiveForm()) previous->Unfocus();
  hud->SetActiveForm(root);
  root->Focus();
}

void Control::Select() {
  if (!EnabledAndVisible(this)) return;
  if (HUD* hud = Hud()) hud->SetSelectedControl(this);
  if (parent_) parent_->lastSelectedChild_ = this;
}

void Control::SelectLastChild() {
  if (!lastSelectedChild_) return;
  // lastSelectedChild_ is a plain pointer that doesn't keep the child alive, so it is looked up in
  // children_ before being dereferenced, and cleared when it is no longer there.
  if (!Contains(children_, static_cast<const Control*>(lastSelectedChild_))) {
    lastSelectedChild_ = nullptr;
    return;
  }
  if (EnabledAndVisible(lastSelectedChild_)) lastSelectedChild_->Select();
}

void Control::Focus() {
  if (!IsEnabled()) return;
  focused_ = 1;
  if (HUD* hud = Hud()) hud->SetFocusedControl(this);
}

void Control::Unfocus() {
  if (!IsEnabled()) return;
  focused_ = 0;
  // The HUD's focus is cleared only while it still names this control, so a late Unfocus can't
  // wipe out the focus another control has taken since.
  if (HUD* hud = Hud(); hud && hud->GetFocusedControl() == this) hud->SetFocusedControl(nullptr);
}

// ---- Tab order ----------------------------------------------------------------

void Control::SortTabStops() {
  // Stable sorting keeps stops with equal indices in their present order. A control with index 0
  // appended by SetTabStop to stops 0, 1, 2 lands behind the old 0, and the renumbering below
  // makes it 1 and shifts the others to 2 and 3.
  std::stable_sort(tabStops_.begin(), tabStops_.end(),
                   [](const Core::SmartPtr<Control>& a, const Core::SmartPtr<Control>& b) {
                     return a->tabIndex_ < b->tabIndex_;
                   });
  for (std::size_t i = 0; i < tabStops_.size(); ++i) tabStops_[i]->tabIndex_ = static_cast<std::uint32_t>(i);
}

void Control::SetTabStop(bool tabStop) {
  const std::uint8_t flag = tabStop ? 1 : 0;
  // Returning on an unchanged flag keeps a repeated call from listing the control twice in the
  // parent's tabStops_.
  if (flag == tabStop_) return;
  tabStop_ = flag;
  if (!parent_) return;
  if (tabStop) {
    parent_->tabStops_.emplace_back(this);
  } else {
    EraseFirst(parent_->tabStops_, static_cast<const Control*>(this));
  }
  parent_->SortTabStops();
}

void Control::ResetTabSelection() {
  tabCursor_ = -1;
  previousTabCursor_ = -1;
}

bool Control::SelectNextTabStop() {
  const auto n = static_cast<std::int64_t>(tabStops_.size());
  if (n == 0) return false;
  // At least one usable stop must exist, or the search loop below would never end.
  if (std::none_of(tabStops_.begin(), tabStops_.end(), [](const auto& c) { return EnabledAndVisible(c.Get()); }))
    return false;
  previousTabCursor_ = tabCursor_;
  // A cursor outside the list, as after stops were removed, counts as -1, so the search starts at
  // stop 0.
  std::int64_t cursor = (tabCursor_ >= -1 && tabCursor_ < n) ? tabCursor_ : -1;
  do {
    cursor = (cursor + 1) % n;
  } while (!EnabledAndVisible(tabStops_[static_cast<std::size_t>(cursor)].Get()));
  tabCursor_ = static_cast<std::int32_t>(cursor);
  // The search can wrap round to where it began: with three stops, cursor 1 and only stop 1
  // usable, it tries 2, 0, 1 and returns false, and FocusNextTabStop then leaves the focus as it
  // is.
  return tabCursor_ != previousTabCursor_;
}

bool Control::SelectTabStop(std::uint32_t index) {
  // Widening to 64 bits keeps index 4294967295 from matching a cursor of -1, as it would in an
  // unsigned 32-bit comparison.
  if (static_cast<std::int64_t>(index) == tabCursor_) return false;
  if (tabStops_.empty() || index >= tabStops_.size()) return false;
  if (!EnabledAndVisible(tabStops_[index].Get())) return false;
  previousTabCursor_ = tabCursor_;
  tabCursor_ = static_cast<std::int32_t>(index);
  return true;
}

void Control::FocusSelectedTabStop() {
  const auto n = static_cast<std::int32_t>(tabStops_.size());
  if (n == 0 || tabCursor_ < 0 || tabCursor_ >= n) return;
  Control* selected = tabStops_[static_cast<std::size_t>(tabCursor_)].Get();
  if (!EnabledAndVisible(selected)) return;
  // The previous cursor is -1 before any choice and may lie past the end of a shortened list, so
  // its range is checked before use.
  if (previousTabCursor_ != tabCursor_ && previousTabCursor_ >= 0 && previousTabCursor_ < n)
    tabStops_[static_cast<std::size_t>(previousTabCursor_)]->Unfocus();
  selected->Focus();
}

void Control::FocusNextTabStop() {
  if (SelectNextTabStop()) FocusSelectedTabStop();
}

void Control::FocusFirstTabStop() {
  for (std::size_t i = 0; i < tabStops_.size(); ++i) {
    if (EnabledAndVisible(tabStops_[i].Get())) {
      // Both cursors get the same index, so a following FocusSelectedTabStop finds no other stop
      // to unfocus.
      tabCursor_ = previousTabCursor_ = static_cast<std::int32_t>(i);
      tabStops_[i]->Focus();
      return;
    }
  }
}

}  // namespace GUI
