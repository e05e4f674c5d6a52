/*
 * Drives a HUD one simulated frame at a time with chosen mouse positions, buttons and keys, then
 * checks which control is hovered, pressed, focused or removed. Each test builds a small tree of
 * forms and child controls through the fixture's helpers, and event recorders count what the
 * controls are told. Hover, press and tab focus are read after a frame has run, while focus lost
 * by hiding or disabling and opacity are read straight after the setter. Destroyed controls go
 * during later frames, so those tests run frames before they look at what is left.
 */
#include <gtest/gtest.h>

#include "gui/Gui_Control.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GUI::Control;
using GUI::Form;
using GuiTest::EventRecorder;
using Math::Vector2D;

constexpr std::uint8_t kVkTab = 0x09;
constexpr std::uint8_t kVkReturn = 0x0D;

// Counts live instances, to see that destroyed controls are really freed.
struct CountedControl : Control {
  CountedControl(Vector2D position, float w, float h) : Control(position, w, h) { ++alive; }
  ~CountedControl() override { --alive; }
  // Shared by all instances and not reset between tests, so a test that checks it sets it to 0
  // before building its controls.
  static inline int alive = 0;
};

class ControlTest : public GuiTest::GuiFixture {
protected:
  // A form at (100, 100), 256 x 256: its client area starts at (108, 108).
  Form* AddForm(Vector2D position = Vector2D(100, 100)) {
    // The local pointer drops its reference on return, so the raw result is usable only while the
    // HUD holds the form.
    Core::SmartPtr<Form> form(HVX_NEW Form());
    form->SetPosition(position);
    hud->AddForm(form.Get());
    return form.Get();
  }
  // The position is relative to the parent's client area. The parent must accept the child,
  // because its reference is what keeps the returned raw pointer alive.
  Control* AddChild(Control* parent, Vector2D position, float w = 50, float h = 50) {
    Core::SmartPtr<Control> child(HVX_NEW CountedControl(position, w, h));
    parent->AddControl(child);
    return child.Get();
  }
  // Client point of a form at (100, 100).
  static Vector2D At(float x, float y) { return Vector2D(108 + x, 108 + y); }
  void FrameAt(Vector2D p, std::uint32_t buttons = 0, float dt = GuiTest::kDt) { Frame(p.x, p.y, buttons, {}, dt); }
};

TEST_F(ControlTest, PickingChoosesTheTopmostEnabledControl) {
  Form* form = AddForm();
  Control* below = AddChild(form, Vector2D(10, 10));
  Control* above = AddChild(form, Vector2D(30, 30));
  // Client point (40, 40) lies in both children, which span 10 to 60 and 30 to 80 on each axis, so
  // depth decides, and the later child is the deeper in value.
  FrameAt(At(40, 40));
  EXPECT_EQ(hud->GetHoveredControl(), above);
  EXPECT_GT(above->GetDepth(), below->GetDepth());
  above->SetEnabled(false);
  FrameAt(At(40, 40));
  EXPECT_EQ(hud->GetHoveredControl(), below) << "a disabled control on top lets the one below be hovered";
  FrameAt(At(200, 5));
  EXPECT_EQ(hud->GetHoveredControl(), form);
  // With clip mode 2 a child outside its parent's client area has empty
  // visible rectangles and cannot be hovered.
  Control* outside = AddChild(form, Vector2D(-60, 10));
  // The child spans x -60 to -10 in client coordinates, so x -30 is within its own bounds but left
  // of the form, where clipping leaves nothing to hit.
  FrameAt(At(-30, 20));
  EXPECT_FALSE(outside->GetVisibleRectangle().IsValid());
  EXPECT_NE(hud->GetHoveredControl(), outside);
}

TEST_F(ControlTest, PressDragOffAndReleaseGivesLeaveAndUpButNoClick) {
  Form* form = AddForm();
  Control* a = AddChild(form, Vector2D(10, 10));
  Control* b = AddChild(form, Vector2D(100, 10));
  EventRecorder ra, rb;
  ra.Watch(*a);
  rb.Watch(*b);
  FrameAt(At(20, 20));
  FrameAt(At(20, 20));
  EXPECT_EQ(ra.enters, 1);
  FrameAt(At(20, 20), PAL::kMouseLeft);
  EXPECT_EQ(ra.downs, 1);
  EXPECT_EQ(ra.lastButton, 0u);
  EXPECT_EQ(hud->GetPressedControl(), a);
  // The button stays down while the mouse moves from a to b, so a keeps the press and only learns
  // that the mouse has left it.
  FrameAt(At(110, 20), PAL::kMouseLeft);
  FrameAt(At(110, 20), PAL::kMouseLeft);
  EXPECT_EQ(ra.leaves, 1);
  EXPECT_EQ(hud->GetHoveredControl(), b);
  EXPECT_EQ(hud->GetPressedControl(), a) << "capture holds while a button is down";
  EXPECT_EQ(rb.enters + rb.downs + rb.moves, 0) << "the control under the mouse gets nothing while another is pressed";
  // The release happens over b but is reported to a, which pressed; a click would need the release
  // to be over a as well.
  FrameAt(At(110, 20));
  EXPECT_EQ(ra.ups, 1);
  EXPECT_EQ(ra.clicks, 0);
  EXPECT_EQ(ra.mouseClicks, 0);
  EXPECT_EQ(hud->GetPressedControl(), nullptr);
  // With nothing pressed any more, one further frame lets b receive the enter held back during the
  // drag.
  FrameAt(At(110, 20));
  EXPECT_EQ(rb.enters, 1);
}

TEST_F(ControlTest, ClickIntervalsGiveSingleOrDoubleClicks) {
  struct Case {
    float gap;
    int clicks, doubleClicks;
  };
  // Two presses 0.2 or 0.45 s apart give one click and one double click. At 0.03 s they are too
  // close and at 0.6 s too far apart, so both count as single clicks.
  const Case cases[] = {{0.03f, 2, 0}, {0.2f, 1, 1}, {0.45f, 1, 1}, {0.6f, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.gap);
    // The HUD is shared by all cases, so it is cleared to keep the previous case's form and click
    // out of this one.
    hud->Reset();
    Form* form = AddForm();
    Control* target = AddChild(form, Vector2D(10, 10));
    EventRecorder r;
    r.Watch(*target);
    FrameAt(At(20, 20));
    FrameAt(At(20, 20));
    FrameAt(At(20, 20), PAL::kMouseLeft, 0.01f);
    FrameAt(At(20, 20), 0, 0.01f);
    FrameAt(At(20, 20), 0, c.gap);
    FrameAt(At(20, 20), PAL::kMouseLeft, 0.01f);
    FrameAt(At(20, 20), 0, 0.01f);
    EXPECT_EQ(r.clicks, c.clicks);
    EXPECT_EQ(r.mouseClicks, c.clicks);
    EXPECT_EQ(r.doubleClicks, c.doubleClicks);
  }
}

TEST_F(ControlTest, ModalFormBlocksOtherControlsAndFlashes) {
  Form* other = AddForm(Vector2D(400, 100));
  Control* outside = AddChild(other, Vector2D(10, 10));
  Form* modal = AddForm(Vector2D(0, 300));
  Control* child = AddChild(modal, Vector2D(10, 10));
  Control* grandchild = AddChild(child, Vector2D(5, 5), 20, 20);
  modal->SetModal(true);
  EXPECT_EQ(hud->GetModalForm(), modal);
  EXPECT_EQ(hud->GetActiveForm(), modal);
  EventRecorder ro, rc, rg;
  ro.Watch(*outside);
  rc.Watch(*child);
  rg.Watch(*grandchild);

  // Form position plus the 8 unit border plus 20, which falls inside the child spanning 10 to 60.
  const Vector2D onOutside(400 + 8 + 20, 100 + 8 + 20);
  FrameAt(onOutside);
  FrameAt(onOutside);
  FrameAt(onOutside, PAL::kMouseLeft);
  FrameAt(onOutside);
  EXPECT_EQ(ro.enters + ro.downs + ro.clicks, 0);
  EXPECT_TRUE(modal->IsFlashing());
  // The flash runs 0.8 s and ends in the active colour.
  for (int i = 0; i < 20; ++i) FrameAt(onOutside);
  EXPECT_FALSE(modal->IsFlashing());

  // This is (28, 328), inside the grandchild, which spans 23 to 43 by 323 to 343.
  const Vector2D onGrandchild(0 + 8 + 10 + 5 + 5, 300 + 8 + 10 + 5 + 5);
  FrameAt(onGrandchild);
  FrameAt(onGrandchild);
  FrameAt(onGrandchild, PAL::kMouseLeft);
  FrameAt(onGrandchild);
  EXPECT_EQ(rg.downs + rg.clicks, 0) << "only the modal form and its direct children pass";
  // This is (53, 353), still inside the child, which ends at 68, but past the grandchild's end at
  // 43, so the child itself is hit.
  const Vector2D onChild(0 + 8 + 45, 300 + 8 + 45);
  FrameAt(onChild);
  FrameAt(onChild);
  FrameAt(onChild, PAL::kMouseLeft);
  FrameAt(onChild);
  EXPECT_EQ(rc.downs, 1);
  EXPECT_EQ(rc.clicks, 1);
  modal->SetModal(false);
  EXPECT_EQ(hud->GetModalForm(), nullptr);
}

TEST_F(ControlTest, TabCyclesEnabledVisibleTabStopsAndEnterClicksTheFocusedOne) {
  Form* form = AddForm();
  Control* c1 = AddChild(form, Vector2D(0, 0));
  Control* c2 = AddChild(form, Vector2D(60, 0));
  Control* c3 = AddChild(form, Vector2D(120, 0));
  // Default indices: the first, then the others in reverse order of adding.
  ASSERT_EQ(form->GetTabStops().size(), 3u);
  EXPECT_EQ(form->GetTabStops()[0].Get(), c1);
  EXPECT_EQ(form->GetTabStops()[1].Get(), c3);
  EXPECT_EQ(form->GetTabStops()[2].Get(), c2);
  // Outside the form at (100, 100), so the mouse hovers none of its controls while the keys are
  // tested.
  const Vector2D away(5, 5);
  FrameAt(away);
  EXPECT_EQ(hud->GetFocusedControl(), c1) << "the first update focuses the first tab stop";
  // One frame with the key and one without, so that each call is a separate press.
  auto tab = [&] {
    Frame(away.x, away.y, 0, {kVkTab});
    FrameAt(away);
  };
  tab();
  EXPECT_EQ(hud->GetFocusedControl(), c3);
  EXPECT_FALSE(c1->IsFocused());
  tab();
  EXPECT_EQ(hud->GetFocusedControl(), c2);
  tab();
  EXPECT_EQ(hud->GetFocusedControl(), c1) << "wraps";
  c3->SetEnabled(false);
  tab();
  EXPECT_EQ(hud->GetFocusedControl(), c2) << "a disabled tab stop is skipped";
  // Focus stays on c2 when c3 is enabled again, and the Enter checks below depend on that.
  c3->SetEnabled(true);

  EventRecorder r;
  r.Watch(*c2);
  Frame(away.x, away.y, 0, {kVkReturn});
  FrameAt(away);
  EXPECT_EQ(r.clicks, 1);
  // The total stays at 1 because the second Enter adds no click.
  c2->SetClickOnEnter(false);
  Frame(away.x, away.y, 0, {kVkReturn});
  FrameAt(away);
  EXPECT_EQ(r.clicks, 1);
}

TEST_F(ControlTest, HidingOrDisablingTheFocusedControlMovesTheFocus) {
  Form* form = AddForm();
  Control* c1 = AddChild(form, Vector2D(0, 0));
  Control* c2 = AddChild(form, Vector2D(60, 0));
  Control* c3 = AddChild(form, Vector2D(120, 0));
  FrameAt(Vector2D(5, 5));
  ASSERT_EQ(hud->GetFocusedControl(), c1);
  // The focus moves inside the setter, with no frame in between, and follows the tab order c1, c3,
  // c2.
  c1->SetVisible(false);
  EXPECT_EQ(hud->GetFocusedControl(), c3);
  EXPECT_FALSE(c1->IsFocused());
  c3->SetEnabled(false);
  EXPECT_EQ(hud->GetFocusedControl(), c2);
  EXPECT_FALSE(c3->IsFocused()) << "a disabled control keeps no focus flag";
  EventRecorder r;
  r.Watch(*c3);
  Frame(5, 5, 0, {kVkReturn});
  EXPECT_EQ(r.clicks, 0);
}

TEST_F(ControlTest, OpacityIsClampedAndMultipliedBelowOne) {
  struct Case {
    float parent, child, own, effective;
  };
  // Own opacity is clamped to 0..1 and then multiplied by the parent's. A parent of 0.5 and a
  // child of 0.5 give 0.25; a parent set to 2.0 counts as 1, so the child stays at 0.5 instead of
  // reaching 1.0.
  const Case cases[] = {{1.0f, 1.5f, 1.0f, 1.0f},  {1.0f, -0.2f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.25f},
                        {1.0f, 0.5f, 0.5f, 0.5f},  {2.0f, 0.5f, 0.5f, 0.5f},  {0.0f, 1.0f, 1.0f, 0.0f}};
  Control* parent = AddChild(AddForm(), Vector2D(0, 0));
  Control* child = AddChild(parent, Vector2D(0, 0));
  for (const Case& c : cases) {
    parent->SetOpacity(c.parent);
    child->SetOpacity(c.child);
    EXPECT_FLOAT_EQ(child->GetOwnOpacity(), c.own);
    EXPECT_FLOAT_EQ(child->GetOpacity(), c.effective);
  }
}

TEST_F(ControlTest, DestroyingAParentAndItsChildInOneFrameIsSafe) {
  for (bool childFirst : {false, true}) {
    SCOPED_TRACE(childFirst ? "child queued first" : "parent queued first");
    hud->Reset();
    CountedControl::alive = 0;
    Form* form = AddForm();
    Control* parent = AddChild(form, Vector2D(0, 0), 100, 100);
    Control* child = AddChild(parent, Vector2D(5, 5));
    AddChild(child, Vector2D(1, 1), 10, 10);
    // Parent, child and grandchild; the form and its close button are not counted.
    ASSERT_EQ(CountedControl::alive, 3);
    FrameAt(At(10, 10));
    // Selecting the parent gives the HUD and the form a reference to it that its removal has to
    // clear.
    parent->Select();
    // Both orders are tried, since the parent's removal also takes the child that has its own
    // request queued. Destroy must not free at once, or the second call would use a dead pointer.
    if (childFirst) child->Destroy();
    parent->Destroy();
    if (!childFirst) child->Destroy();
    FrameAt(At(10, 10));
    FrameAt(At(10, 10));
    EXPECT_EQ(CountedControl::alive, 0);
    EXPECT_EQ(form->GetControlsCount(), 1u) << "only the close button is left";
    EXPECT_EQ(form->GetLastAddedChild(), nullptr);
    EXPECT_EQ(form->GetLastSelectedChild(), nullptr);
    EXPECT_EQ(hud->GetSelectedControl(), nullptr);
    for (Control* registered : hud->GetControls()) EXPECT_TRUE(registered == form || registered == form->GetCloseButton());
    // A save taken after the removals must load again.
    Core::MemoryFile file;
    hud->Save(file);
    EXPECT_TRUE(hud->Load(file));
  }
}

TEST_F(ControlTest, DestroyingAFormAndItsChildInOneFrameRemovesBoth) {
  CountedControl::alive = 0;
  Form* form = AddForm();
  Control* child = AddChild(form, Vector2D(0, 0));
  form->Destroy();
  child->Destroy();
  FrameAt(At(10, 10));
  EXPECT_EQ(hud->GetForms().size(), 1u) << "the form leaves the list at the next update";
  // The second frame finishes the removal, which also takes the form's close button out of the
  // registered controls.
  FrameAt(At(10, 10));
  EXPECT_TRUE(hud->GetForms().empty());
  EXPECT_TRUE(hud->GetControls().empty());
  EXPECT_EQ(CountedControl::alive, 0);
}

TEST_F(ControlTest, AddingIsRefusedForNullSelfAncestorsAndAdoptedChildren) {
  Form* form = AddForm();
  Control* a = AddChild(form, Vector2D(0, 0));
  Control* b = AddChild(a, Vector2D(0, 0));
  const auto before = hud->GetControls().size();
  a->AddControl(nullptr);
  a->AddControl(Core::SmartPtr<Control>(a));
  // Accepting this would make a both parent and child of b, a loop in the tree.
  b->AddControl(Core::SmartPtr<Control>(a));
  // The one valid addition here, and the reason the final count is before + 1.
  AddChild(b, Vector2D(0, 0));
  // b already belongs to a, so it must stay there and not move to the form.
  form->AddControl(Core::SmartPtr<Control>(b));
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_EQ(hud->GetControls().size(), before + 1);
}

}  // namespace
