#pragma once
// Event handler objects of the GUI controls. A list owns its handlers,
// refuses duplicates (same object and member function) and calls them in
// the order they were added.

#include <cstdint>
#include <memory>
#include <vector>

namespace GUI {

class Control;

// The mouse record of the mouse events: button 0 left, 1 middle, 2 right,
// 3 none; the position is the control's mouse position of this update.
struct MouseEventArgs {
  std::uint32_t button = 3;
  float x = 0.0f;
  float y = 0.0f;
};

class MemberFunctionBase1Param {
public:
  virtual ~MemberFunctionBase1Param() = default;
  virtual void Invoke(Control* sender, MouseEventArgs* args) = 0;
  virtual bool SameAs(const MemberFunctionBase1Param& other) const = 0;
};

// Binds an object and one of its member functions taking the sender (and,
// in the mouse form, the mouse record).
template <class T>
class MemberFunction1Param final : public MemberFunctionBase1Param {
public:
  using Function = void (T::*)(Control*);
  using MouseFunction = void (T::*)(Control*, MouseEventArgs*);

  MemberFunction1Param(T* object, Function function) : object_(object), function_(function) {}
  MemberFunction1Param(T* object, MouseFunction function) : object_(object), mouseFunction_(function) {}

  void Invoke(Control* sender, MouseEventArgs* args) override {
    if (function_) (object_->*function_)(sender);
    if (mouseFunction_) (object_->*mouseFunction_)(sender, args);
  }
  bool SameAs(const MemberFunctionBase1Param& other) const override {
    const auto* same = dynamic_cast<const MemberFunction1Param*>(&other);
    return same && same->object_ == object_ && same->function_ == function_ &&
           same->mouseFunction_ == mouseFunction_;
  }

private:
  T* object_;
  Function function_ = nullptr;
  MouseFunction mouseFunction_ = nullptr;
};

class EventHandlerList {
public:
  EventHandlerList() = default;
  EventHandlerList(const EventHandlerList&) = delete;
  EventHandlerList& operator=(const EventHandlerList&) = delete;

  template <class T>
  void Add(T* object, void (T::*function)(Control*)) {
    if (object) Append(std::make_unique<MemberFunction1Param<T>>(object, function));
  }
  template <class T>
  void Add(T* object, void (T::*function)(Control*, MouseEventArgs*)) {
    if (object) Append(std::make_unique<MemberFunction1Param<T>>(object, function));
  }
  template <class T>
  void Remove(T* object, void (T::*function)(Control*)) {
    RemoveMatching(MemberFunction1Param<T>(object, function));
  }

  // Handlers added while firing run from the next event on.
  void Fire(Control* sender, MouseEventArgs* args = nullptr);
  std::size_t Size() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

private:
  void Append(std::unique_ptr<MemberFunctionBase1Param> handler);
  void RemoveMatching(const MemberFunctionBase1Param& handler);

  std::vector<std::shared_ptr<MemberFunctionBase1Param>> handlers_;
};

}  // namespace GUI
