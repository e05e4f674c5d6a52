/*
 * Drives small state machines with chosen time steps and checks which callbacks ran, in which
 * order, and what the machine reports afterwards. MakeMachine builds the usual pair of states,
 * whose callbacks write to an Owner's journal and whose transitions ask that Owner's flags. A test
 * sets flags, calls Update and compares the journal. The first update only enters the initial
 * state; later ones add time, test transitions and then run the state's update. The last tests
 * copy, save and load a machine, including damaged records that must leave it unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Core_File.h"
#include "halvex/Halvex_StateMachine.h"

namespace {

// An owner whose callbacks write what ran into a journal and whose
// conditions answer flags the test sets.
struct Owner {
  std::vector<std::string> journal;
  bool goB = false;
  bool goA = false;
  bool second = false;
  // Counts the calls to ToB, which tells a condition that was not asked from one that was asked
  // and said no.
  int testsOfB = 0;

  void EnterA(float) { journal.push_back("enter A"); }
  void ExitA(float) { journal.push_back("exit A"); }
  void UpdateA(float) { journal.push_back("update A"); }
  void EnterB(float) { journal.push_back("enter B"); }
  void ExitB(float) { journal.push_back("exit B"); }
  void UpdateB(float) { journal.push_back("update B"); }
  bool ToB(float) {
    ++testsOfB;
    return goB;
  }
  bool ToA(float) { return goA; }
  bool Second(float) { return second; }
};

using Machine = Halvex::StateMachine<Owner>;
using State = Halvex::State<Owner>;
using StatePtr = Core::SmartPtr<Halvex::StateBase<Owner>>;

// Null callbacks are accepted; some tests pass them for steps they do not watch.
Core::SmartPtr<State> MakeState(const char* name, float minTime, void (Owner::*enter)(float),
                                void (Owner::*exit)(float), void (Owner::*update)(float)) {
  Core::SmartPtr<State> state(new State(minTime));
  state->SetName(name);
  state->SetOnEnter(enter);
  state->SetOnExit(exit);
  state->SetOnUpdate(update);
  return state;
}

// Two states A (0) and B (1); A goes to B on ToB, B to A on ToA.
Core::SmartPtr<Machine> MakeMachine(Owner* owner, float minTimeA = 0.0f, float holdA = 0.0f,
                                    std::int32_t initial = 0) {
  auto a = MakeState("A", minTimeA, &Owner::EnterA, &Owner::ExitA, &Owner::UpdateA);
  auto b = MakeState("B", 0.0f, &Owner::EnterB, &Owner::ExitB, &Owner::UpdateB);
  // Targets are plain indices into the list given to the machine below, so they can be set before
  // the machine exists, but the order of that list must match them.
  a->AddTransition(1, &Owner::ToB, holdA);
  b->AddTransition(0, &Owner::ToA);
  Core::SmartPtr<Machine> machine(new Machine({StatePtr(a.Get()), StatePtr(b.Get())}, initial, 0.0f, owner));
  machine->SetName("test");
  return machine;
}

using Journal = std::vector<std::string>;

TEST(StateMachine, FirstUpdateEntersTheInitialStateWithoutTestingTransitions) {
  Owner owner;
  owner.goB = true;  // would fire at once if tested
  auto machine = MakeMachine(&owner);
  machine->Update(0.5f);
  EXPECT_EQ(owner.journal, (Journal{"enter A", "update A"}));
  EXPECT_EQ(owner.testsOfB, 0);
  EXPECT_EQ(machine->GetCurrent(), 0);
  // The step that enters a state does not count as time spent in it: 0.5 s went by and the time is
  // still 0.
  EXPECT_EQ(machine->GetTime(), 0.0f);
  EXPECT_FALSE(machine->IsEntering());

  // The next update tests and switches: old exit, new enter, new update.
  owner.journal.clear();
  machine->Update(0.5f);
  EXPECT_EQ(owner.journal, (Journal{"exit A", "enter B", "update B"}));
  EXPECT_EQ(machine->GetCurrent(), 1);
  EXPECT_EQ(machine->GetTime(), 0.0f);

  // Reset brings the entering step back.
  owner.journal.clear();
  // The machine stood in B and goes back to A. The journal after the next update has no "exit B",
  // so a reset does not run the exit callback.
  machine->Reset(0.1f);
  EXPECT_TRUE(machine->IsEntering());
  machine->Update(0.1f);
  EXPECT_EQ(owner.journal, (Journal{"enter A", "update A"}));
}

// Time is added before the check and the limit itself is enough: the two updates after entering
// give 0.25 and 0.5, and 0.5 fires. Quarters are exact in binary, so the comparison is not blurred
// by rounding.
TEST(StateMachine, MinimumTimeIsAtLeast) {
  Owner owner;
  owner.goB = true;
  auto machine = MakeMachine(&owner, 0.5f);
  machine->Update(0.25f);  // enters
  machine->Update(0.25f);  // time 0.25: not tested
  EXPECT_EQ(owner.testsOfB, 0);
  EXPECT_EQ(machine->GetCurrent(), 0);
  machine->Update(0.25f);  // time 0.5: tested and fires
  EXPECT_EQ(owner.testsOfB, 1);
  EXPECT_EQ(machine->GetCurrent(), 1);
}

TEST(StateMachine, HoldTimeNeedsConsecutiveTrueTests) {
  Owner owner;
  auto machine = MakeMachine(&owner, 0.0f, 0.5f);
  machine->Update(0.25f);  // enters A
  // Reads the value from the machine at each call, so one lambda serves before and after the
  // switch.
  const auto held = [&] { return machine->GetState(0)->GetTransitions()[0].heldTime; };
  owner.goB = true;
  machine->Update(0.25f);
  EXPECT_EQ(held(), 0.25f);
  owner.goB = false;  // one false test restarts the count
  machine->Update(0.25f);
  EXPECT_EQ(held(), 0.0f);
  owner.goB = true;
  machine->Update(0.25f);
  EXPECT_EQ(machine->GetCurrent(), 0);
  machine->Update(0.25f);  // 0.5 held in consecutive tests
  EXPECT_EQ(machine->GetCurrent(), 1);
  // Leaving A clears its held time; otherwise a later return to A would start with the hold
  // already served.
  EXPECT_EQ(held(), 0.0f);
}

TEST(StateMachine, EarlierTransitionWinsAndTheLaterIsZeroed) {
  Owner owner;
  auto a = MakeState("A", 0.0f, &Owner::EnterA, nullptr, nullptr);
  auto b = MakeState("B", 0.0f, &Owner::EnterB, nullptr, nullptr);
  auto c = MakeState("C", 0.0f, nullptr, nullptr, nullptr);
  a->AddTransition(1, &Owner::ToB);
  // The 10 s hold keeps this transition from firing in the test, so its held time can be seen
  // growing to 0.1 and then being cleared when the first one fires.
  a->AddTransition(2, &Owner::Second, 10.0f);
  Core::SmartPtr<Machine> machine(
      new Machine({StatePtr(a.Get()), StatePtr(b.Get()), StatePtr(c.Get())}, 0, 0.0f, &owner));
  machine->Update(0.1f);
  owner.second = true;
  machine->Update(0.1f);  // only the second is true: its held time grows
  EXPECT_FLOAT_EQ(a->GetTransitions()[1].heldTime, 0.1f);
  owner.goB = true;
  machine->Update(0.1f);  // both true: the first fires, the state's reset zeroes the second
  EXPECT_EQ(machine->GetCurrent(), 1);
  EXPECT_EQ(a->GetTransitions()[1].heldTime, 0.0f);
}

TEST(StateMachine, SelfTransitionAndPendingIndexRerunTheState) {
  Owner owner;
  auto a = MakeState("A", 0.0f, &Owner::EnterA, &Owner::ExitA, &Owner::UpdateA);
  // The target is the state's own index. Such a transition is a full switch, with exit, enter and
  // update, and the time starts again from 0.
  a->AddTransition(0, &Owner::ToA);
  Core::SmartPtr<Machine> machine(new Machine({StatePtr(a.Get())}, 0, 0.0f, &owner));
  machine->Update(0.1f);
  owner.goA = true;
  owner.journal.clear();
  machine->Update(0.1f);
  EXPECT_EQ(owner.journal, (Journal{"exit A", "enter A", "update A"}));
  EXPECT_EQ(machine->GetTime(), 0.0f);

  owner.goA = false;
  // With a single state, index 1 is refused and index 0 accepted. A requested state is entered at
  // the next update with no condition true, and the request is used up, so pending returns to -1.
  EXPECT_FALSE(machine->RequestState(1));
  EXPECT_TRUE(machine->RequestState(0));
  owner.journal.clear();
  machine->Update(0.1f);
  EXPECT_EQ(owner.journal, (Journal{"exit A", "enter A", "update A"}));
  EXPECT_EQ(machine->GetPending(), -1);
}

TEST(StateMachine, NestedMachineIsResetWhenLeftAndFollowsItsOwner) {
  Owner owner;
  auto inner = MakeMachine(&owner);
  // The inner machine is itself a state of the outer one, so the target 1 counts in the outer list
  // and means C, not the inner B.
  inner->AddTransition(1, &Owner::Second);
  auto c = MakeState("C", 0.0f, nullptr, nullptr, nullptr);
  Core::SmartPtr<Machine> outer(new Machine({StatePtr(inner.Get()), StatePtr(c.Get())}, 0, 0.0f, &owner));
  outer->Update(0.1f);  // enters the inner machine, whose update enters A
  owner.goB = true;
  // Second is still false, so the outer machine stays and passes the update on to the inner one,
  // where ToB fires.
  outer->Update(0.1f);
  EXPECT_EQ(inner->GetCurrent(), 1);
  owner.second = true;
  outer->Update(0.1f);  // leaves the inner machine: it is reset, not exited
  EXPECT_EQ(outer->GetCurrent(), 1);
  EXPECT_EQ(inner->GetCurrent(), 0);
  EXPECT_TRUE(inner->IsEntering());

  Owner other;
  auto copy = outer->CloneState();
  // The new owner reaches the nested machine of the copy as well. The original's inner machine
  // keeps its own, which shows that the nested machine was copied and not shared.
  static_cast<Machine*>(copy.Get())->SetOwner(&other);
  EXPECT_EQ(static_cast<Machine*>(static_cast<Machine*>(copy.Get())->GetState(0))->GetOwner(), &other);
  EXPECT_EQ(inner->GetOwner(), &owner);
}

TEST(StateMachine, CloneIsIndependent) {
  Owner owner;
  auto machine = MakeMachine(&owner, 0.0f, 1.0f);
  machine->Update(0.1f);
  owner.goB = true;
  machine->Update(0.25f);
  auto copyBase = machine->CloneState();
  auto* copy = static_cast<Machine*>(copyBase.Get());
  EXPECT_EQ(copy->GetOwner(), &owner);  // until SetOwner
  Owner other;
  other.goB = true;
  copy->SetOwner(&other);
  EXPECT_NE(copy->GetState(0), machine->GetState(0));
  EXPECT_EQ(copy->GetState(0)->GetTransitions()[0].heldTime, 0.25f);
  // The copy starts with 0.25 s already held, so three updates of 0.25 reach the 1.0 hold and
  // switch to B; the fourth runs in B, where goA is false.
  for (int i = 0; i < 4; ++i) copy->Update(0.25f);
  EXPECT_EQ(copy->GetCurrent(), 1);
  EXPECT_TRUE(other.journal.size() > 0);
  // The original must still stand in A at 0.25 s, although the copy ran on from the same values.
  EXPECT_EQ(machine->GetCurrent(), 0);
  EXPECT_EQ(machine->GetTime(), 0.25f);
  EXPECT_EQ(machine->GetState(0)->GetTransitions()[0].heldTime, 0.25f);
  EXPECT_EQ(copy->GetState(0)->GetName(), Core::String("A"));
}

TEST(StateMachine, NullOwnerDoesNothing) {
  Owner owner;
  auto machine = MakeMachine(nullptr);
  machine->Update(0.1f);
  // Without an owner there is no object to call the callbacks on, so Update leaves even the
  // entering step for later. It then runs as usual once an owner is set.
  EXPECT_TRUE(machine->IsEntering());
  machine->SetOwner(&owner);
  machine->Update(0.1f);
  EXPECT_EQ(owner.journal, (Journal{"enter A", "update A"}));
}

TEST(StateMachine, SaveAndLoadResumeTheState) {
  Owner owner;
  auto machine = MakeMachine(&owner, 0.0f, 1.0f);
  machine->Update(0.1f);
  owner.goB = true;
  machine->Update(0.25f);
  machine->Update(0.25f);
  Core::MemoryFile file;
  machine->Save(file);
  // Two states of one transition each (12 bytes), the name ("A"/"B": 5
  // bytes), the minimum time; then 17 bytes of the machine.
  EXPECT_EQ(file.Bytes().size(), 2u * (12 + 5 + 4) + 17);

  Owner fresh;
  auto loaded = MakeMachine(&fresh, 0.0f, 1.0f);
  // The record holds no callbacks, so it is loaded into a machine already built with the same
  // states and transitions.
  loaded->Load(file);
  ASSERT_FALSE(file.Failed());
  EXPECT_EQ(loaded->GetTime(), machine->GetTime());
  EXPECT_EQ(loaded->GetCurrent(), 0);
  EXPECT_FALSE(loaded->IsEntering());
  EXPECT_EQ(loaded->GetState(0)->GetTransitions()[0].heldTime, 0.5f);
  fresh.goB = true;
  // 0.5 s was held when saving, so two updates of 0.25 reach the 1.0 hold. The journal starts with
  // "update A" and has no "enter A", because the entering step was saved as done.
  loaded->Update(0.25f);
  loaded->Update(0.25f);  // resumes: 1.0 held
  EXPECT_EQ(loaded->GetCurrent(), 1);
  EXPECT_EQ(fresh.journal, (Journal{"update A", "exit A", "enter B", "update B"}));
}

TEST(StateMachine, BadRecordsAreRefusedAndChangeNothing) {
  Owner owner;
  auto source = MakeMachine(&owner);
  source->Update(0.1f);
  Core::MemoryFile good;
  source->Save(good);
  const std::vector<std::uint8_t> bytes = good.Bytes();
  // The machine's own 17 bytes end the record. Inside them, current, pending and initial start at
  // 4, 8 and 12, and the entering flag is the single byte at 16.
  const std::size_t machineAt = bytes.size() - 17;

  struct Case {
    const char* what;
    std::size_t offset;  // where an i32 is overwritten, or the cut
    std::int32_t value;
    bool cut;
  };
  // A state takes 12 + 5 + 4 = 21 bytes and begins with its transition's target. Offset 0 is
  // therefore A's target, 21 is B's, and 12 is the length of A's name.
  const Case cases[] = {
      {"transition target past the list", 0, 2, false},
      {"negative transition target", 21, -1, false},
      {"current past the list", machineAt + 4, 2, false},
      {"negative current", machineAt + 4, -1, false},
      {"pending neither -1 nor a state", machineAt + 8, 5, false},
      {"initial past the list", machineAt + 12, 7, false},
      {"entering not 0 or 1", machineAt + 16, 2, false},
      {"cut inside the first state", 7, 0, true},
      {"cut inside the machine", machineAt + 9, 0, true},
      {"name longer than the bytes left", 12, 1000, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data = bytes;
    if (c.cut) {
      data.resize(c.offset);
    } else if (std::string(c.what) == "entering not 0 or 1") {
      // The flag is the last byte of the record; writing four bytes there would run past the end
      // of the vector.
      data[c.offset] = 2;
    } else {
      // Writes the value with its lowest byte first: 1000 becomes 232, 3, 0, 0 and -1 becomes four
      // times 255.
      for (int k = 0; k < 4; ++k) data[c.offset + k] = static_cast<std::uint8_t>(c.value >> (8 * k));
    }
    Owner fresh;
    // This machine differs from the saved one in initial state, hold time and a state name, so a
    // load that stored part of a record before finding the fault would show. Several faults sit
    // near the end, which means that everything has to be checked before anything is changed.
    auto target = MakeMachine(&fresh, 0.0f, 0.75f, 1);
    target->GetState(1)->SetName("kept");
    Core::MemoryFile file(data.data(), static_cast<std::uint32_t>(data.size()));
    target->Load(file);
    EXPECT_TRUE(file.Failed()) << c.what;
    EXPECT_TRUE(target->IsEntering()) << c.what;
    EXPECT_EQ(target->GetCurrent(), 1) << c.what;
    EXPECT_EQ(target->GetInitial(), 1) << c.what;
    EXPECT_EQ(target->GetState(0)->GetTransitions()[0].target, 1) << c.what;
    EXPECT_EQ(target->GetState(0)->GetTransitions()[0].holdTime, 0.75f) << c.what;
    EXPECT_EQ(target->GetState(1)->GetName(), Core::String("kept")) << c.what;
  }
}

}  // namespace
