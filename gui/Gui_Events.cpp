#include "gui/Gui_Events.h"

#include <algorithm>

namespace GUI {

void EventHandlerList::Append(std::unique_ptr<MemberFunctionBase1Param> handler) {
  for (const auto& existing : handlers_) {
    if (existing->SameAs(*handler)) return;
  }
  handlers_.push_back(std::move(handler));
}

void EventHandlerList::RemoveMatching(const MemberFunctionBase1Param& handler) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                 [&](const auto& existing) { return existing->SameAs(handler); }),
                  handlers_.end());
}

void EventHandlerList::Fire(Control* sender, MouseEventArgs* args) {
  // A handler may add or remove handlers of this very list: run over a
  // snapshot that keeps each handler alive while it runs.
  if (handlers_.empty()) return;
  const auto snapshot = handlers_;
  for (const auto& handler : snapshot) handler->Invoke(sender, args);
}

}  // namespace GUI
