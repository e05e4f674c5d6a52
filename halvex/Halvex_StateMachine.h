#pragma once
// State machines over an owner class T: states with ordered transitions,
// enter, exit and update callbacks and a minimum time. A machine is itself a
// state, so machines nest. Every callback and condition is a member function
// of T, called on the owner with the frame's dt in seconds.
//
// A game class builds its machine in its constructors, calls Update(dt)
// from its own update, clones it (CloneState, then SetOwner) in its copy
// constructor and saves and loads it with its own record. A saved record
// holds values only; the shape (states, transitions, callbacks) comes from
// the builder, so Load reads into a machine built the same way.
//
// Reading is all or nothing: a record that is cut short or names a state
// the machine does not have fails the stream and changes nothing.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Halvex {

template <class T>
class StateMachine;

template <class T>
class StateBase : public Core::Object {
public:
  using StateCallback = void (T::*)(float dt);
  using Condition = bool (T::*)(float dt);

  struct Transition {
    std::int32_t target = 0;
    Condition condition = nullptr;
    float holdTime = 0.0f;  // how long the condition must stay true
    float heldTime = 0.0f;  // how long it has been true so far
  };

  // Work that a successful read hands back, run only once the whole record
  // has been read and checked.
  using Commits = std::vector<std::function<void()>>;

  explicit StateBase(float minTime) : minTime_(minTime) {}
  StateBase(const StateBase& other)
      : Core::Object(other),
        transitions_(other.transitions_),
        name_(other.name_),
        onEnter_(other.onEnter_),
        onExit_(other.onExit_),
        minTime_(other.minTime_) {}
  ~StateBase() override = default;

  void Save(Core::File& file) override {
    for (const Transition& transition : transitions_) {
      Core::WriteI32(file, transition.target);
      Core::WriteF32(file, transition.holdTime);
      Core::WriteF32(file, transition.heldTime);
    }
    file << name_;
    Core::WriteF32(file, minTime_);
  }

  // A state read on its own cannot know its machine's size, so only a
  // negative target is refused here; a machine checks its states' targets.
  void Load(Core::File& file) override { LoadRecord(file, INT32_MAX); }

  virtual void SetOnEnter(StateCallback callback) { onEnter_ = callback; }
  virtual void SetOnExit(StateCallback callback) { onExit_ = callback; }
  virtual Core::SmartPtr<StateBase> CloneState() const = 0;
  virtual void Reset(T* owner, float dt) {
    (void)owner;
    (void)dt;
    for (Transition& transition : transitions_) transition.heldTime = 0.0f;
  }
  virtual void Update(T* owner, float dt) = 0;
  virtual void OnEnter(T* owner, float dt) {
    if (onEnter_ && owner) (owner->*onEnter_)(dt);
  }
  virtual void OnExit(T* owner, float dt) {
    if (onExit_ && owner) (owner->*onExit_)(dt);
  }
  // The target of the first transition whose condition has held for its
  // hold time, or -1. Earlier transitions win; later ones are not tested in
  // a call that fires.
  virtual std::int32_t CheckTransitions(T* owner, float dt) {
    if (transitions_.empty() || owner == nullptr) return -1;
    for (Transition& transition : transitions_) {
      if (transition.condition == nullptr || !(owner->*transition.condition)(dt)) {
        transition.heldTime = 0.0f;
        continue;
      }
      transition.heldTime += dt;
      if (transition.heldTime >= transition.holdTime) {
        transition.heldTime = 0.0f;
        const std::int32_t target = transition.target;
        Reset(owner, dt);
        return target;
      }
    }
    return -1;
  }

  // Reads this state's record into commits; false (with the stream failed)
  // when it is cut short or a target is outside [0, stateCount).
  virtual bool ReadRecord(Core::File& file, std::int32_t stateCount, Commits& commits) {
    std::vector<Transition> read = transitions_;
    for (Transition& transition : read) {
      transition.target = Core::ReadI32(file);
      transition.holdTime = Core::ReadF32(file);
      transition.heldTime = Core::ReadF32(file);
      if (transition.target < 0 || transition.target >= stateCount) file.SetFailed();
    }
    Core::String name;
    file >> name;
    const float minTime = Core::ReadF32(file);
    if (file.Failed()) return false;
    commits.push_back([this, read = std::move(read), name = std::move(name), minTime]() mutable {
      transitions_ = std::move(read);
      name_ = std::move(name);
      minTime_ = minTime;
    });
    return true;
  }

  // ---- Building ---------------------------------------------------------
  void AddTransition(std::int32_t target, Condition condition, float holdTime = 0.0f) {
    Transition transition;
    transition.target = target;
    transition.condition = condition;
    transition.holdTime = holdTime;
    transitions_.push_back(transition);
  }
  void SetName(const Core::String& name) { name_ = name; }
  const Core::String& GetName() const { return name_; }
  float GetMinTime() const { return minTime_; }
  void SetMinTime(float seconds) { minTime_ = seconds; }
  const std::vector<Transition>& GetTransitions() const { return transitions_; }
  StateCallback GetOnEnter() const { return onEnter_; }
  StateCallback GetOnExit() const { return onExit_; }

protected:
  void LoadRecord(Core::File& file, std::int32_t stateCount) {
    Commits commits;
    if (file.Failed() || !ReadRecord(file, stateCount, commits) || file.Failed()) {
      file.SetFailed();
      return;
    }
    for (auto& commit : commits) commit();
  }

private:
  std::vector<Transition> transitions_;
  Core::String name_;
  StateCallback onEnter_ = nullptr;
  StateCallback onExit_ = nullptr;
  float minTime_ = 0.0f;
};

// A leaf state: its update callback runs every update it is current.
template <class T>
class State : public StateBase<T> {
public:
  using typename StateBase<T>::StateCallback;

  explicit State(float minTime) : StateBase<T>(minTime) {}
  State(const State& other) : StateBase<T>(other), onUpdate_(other.onUpdate_) {}
  ~State() override = default;

  Core::SmartPtr<StateBase<T>> CloneState() const override {
    return Core::SmartPtr<StateBase<T>>(new (__FILE__, __LINE__) State(*this));
  }
  void Update(T* owner, float dt) override {
    if (onUpdate_ && owner) (owner->*onUpdate_)(dt);
  }
  virtual void SetOnUpdate(StateCallback callback) { onUpdate_ = callback; }
  StateCallback GetOnUpdate() const { return onUpdate_; }

private:
  StateCallback onUpdate_ = nullptr;
};

template <class T>
class StateMachine : public StateBase<T> {
public:
  using Base = StateBase<T>;
  using typename Base::Commits;
  using StateList = std::vector<Core::SmartPtr<Base>>;

  // initial names the state entered by the first update; the machine's own
  // minimum time counts only while it stands as a state of another machine.
  StateMachine(const StateList& states, std::int32_t initial, float minTime, T* owner)
      : Base(minTime), states_(states), owner_(owner), current_(initial), initial_(initial) {}
  StateMachine(const StateMachine& other)
      : Base(other),
        owner_(other.owner_),
        time_(other.time_),
        current_(other.current_),
        pending_(other.pending_),
        initial_(other.initial_),
        entering_(other.entering_) {
    states_.reserve(other.states_.size());
    for (const auto& state : other.states_) states_.push_back(state ? state->CloneState() : nullptr);
  }
  ~StateMachine() override = default;

  Core::SmartPtr<Base> CloneState() const override {
    return Core::SmartPtr<Base>(new (__FILE__, __LINE__) StateMachine(*this));
  }

  void Save(Core::File& file) override {
    for (const auto& state : states_) state->Save(file);
    Core::WriteF32(file, time_);
    Core::WriteI32(file, current_);
    Core::WriteI32(file, pending_);
    Core::WriteI32(file, initial_);
    Core::WriteBool(file, entering_);
  }
  void Load(Core::File& file) override { this->LoadRecord(file, StateCount()); }

  bool ReadRecord(Core::File& file, std::int32_t stateCount, Commits& commits) override {
    (void)stateCount;  // a machine's own transitions are not in its record
    const std::int32_t count = StateCount();
    for (const auto& state : states_) {
      if (!state->ReadRecord(file, count, commits)) return false;
    }
    const float time = Core::ReadF32(file);
    const std::int32_t current = Core::ReadI32(file);
    const std::int32_t pending = Core::ReadI32(file);
    const std::int32_t initial = Core::ReadI32(file);
    const std::uint8_t entering = Core::ReadU8(file);
    if (file.Failed() || !IsStateIndex(current) || !IsStateIndex(initial) ||
        (pending != -1 && !IsStateIndex(pending)) || entering > 1) {
      file.SetFailed();
      return false;
    }
    commits.push_back([this, time, current, pending, initial, entering]() {
      time_ = time;
      current_ = current;
      pending_ = pending;
      initial_ = initial;
      entering_ = entering != 0;
    });
    return true;
  }

  void Reset(T* owner, float dt) override {
    time_ = 0.0f;
    current_ = initial_;
    entering_ = true;
    pending_ = -1;
    for (const auto& state : states_) state->Reset(owner, dt);
  }

  void Update(T* owner, float dt) override {
    if (!IsStateIndex(current_)) return;
    if (entering_) {
      time_ = 0.0f;
      entering_ = false;
      states_[current_]->OnEnter(owner, dt);
      states_[current_]->Update(owner, dt);
      return;
    }
    if (pending_ != -1) {
      time_ = 0.0f;
      states_[current_]->OnExit(owner, dt);
      if (IsStateIndex(pending_)) current_ = pending_;
      states_[current_]->OnEnter(owner, dt);
      states_[current_]->Update(owner, dt);
      pending_ = -1;
      return;
    }
    time_ += dt;
    if (time_ >= states_[current_]->GetMinTime()) {
      const std::int32_t next = states_[current_]->CheckTransitions(owner, dt);
      // A target outside the list is a builder fault; the machine stays.
      if (IsStateIndex(next)) {
        time_ = 0.0f;
        states_[current_]->OnExit(owner, dt);
        current_ = next;
        states_[current_]->OnEnter(owner, dt);
      }
    }
    states_[current_]->Update(owner, dt);
  }

  // Leaving a nested machine returns it to its initial state, due to be
  // entered anew; its exit callback is not called.
  void OnExit(T* owner, float dt) override { Reset(owner, dt); }

  virtual void Update(float dt) {
    if (owner_) Update(owner_, dt);
  }
  virtual void Reset(float dt) {
    if (owner_) Reset(owner_, dt);
  }

  void SetOwner(T* owner) {
    owner_ = owner;
    for (const auto& state : states_) {
      if (auto* machine = dynamic_cast<StateMachine*>(state.Get())) machine->SetOwner(owner);
    }
  }

  // Asks for a switch to a state at the next update (its exit, the new
  // state's enter and update run then); false for an index not in the list.
  bool RequestState(std::int32_t index) {
    if (!IsStateIndex(index)) return false;
    pending_ = index;
    return true;
  }

  T* GetOwner() const { return owner_; }
  float GetTime() const { return time_; }
  std::int32_t GetCurrent() const { return current_; }
  std::int32_t GetPending() const { return pending_; }
  std::int32_t GetInitial() const { return initial_; }
  bool IsEntering() const { return entering_; }
  std::int32_t StateCount() const { return static_cast<std::int32_t>(states_.size()); }
  Base* GetState(std::int32_t index) const { return IsStateIndex(index) ? states_[index].Get() : nullptr; }
  Base* GetCurrentState() const { return GetState(current_); }

private:
  bool IsStateIndex(std::int32_t index) const { return index >= 0 && index < StateCount(); }

  StateList states_;
  T* owner_ = nullptr;
  float time_ = 0.0f;
  std::int32_t current_ = 0;
  std::int32_t pending_ = -1;
  std::int32_t initial_ = 0;
  bool entering_ = true;
};

}  // namespace Halvex
