#pragma once
// Small helpers the control's source files share: the HUD, the enabled and
// visible test of focus and tab order, and lookups in counted child lists.

#include <algorithm>
#include <vector>

#include "core/Core_Object.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_HUD.h"

namespace GUI::Internal {

inline HUD* Hud() { return HUD::GetInstance(); }

inline bool EnabledAndVisible(const Control* control) { return control->IsEnabled() && control->IsVisible(); }

template <class T>
void EraseFirst(std::vector<Core::SmartPtr<T>>& list, const T* item) {
  auto found = std::find_if(list.begin(), list.end(), [&](const Core::SmartPtr<T>& entry) { return entry.Get() == item; });
  if (found != list.end()) list.erase(found);
}

template <class T>
bool Contains(const std::vector<Core::SmartPtr<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(), [&](const Core::SmartPtr<T>& entry) { return entry.Get() == item; });
}

}  // namespace GUI::Internal
