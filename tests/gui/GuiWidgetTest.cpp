/*
 * Plays mouse frames against forms, buttons and radio buttons in a HUD and checks their geometry,
 * looks, colours and events. Hover, Press and Release all end in Frame, so the HUD goes through
 * the same run of polls as with a real mouse. Points are in client coordinates with y up: a form
 * at (100, 100) has its client area from (108, 108), and control positions count from there. Some
 * effects are checked right after a setter returns, others only once a frame has run.
 */
#include <gtest/gtest.h>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_RadioButton.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GUI::Button;
using GUI::Form;
using GUI::RadioButton;
using GuiTest::EventRecorder;
using Math::Vector2D;

// A button whose font the test hands in (no font files needed).
struct FontButton : Button {
  // Deriving from Button gives access to its font_ member, which takes over the reference passed
  // in.
  void UseFont(Core::SmartPtr<Engine::BitmapFont> font) { font_ = std::move(font); }
};

class WidgetTest : public GuiTest::GuiFixture {
protected:
  void SetUp() override {
    GuiFixture::SetUp();
    // The skins must be on disk before a test calls SetSkin with their names. The frame counts
    // cover the highest frames checked below: 4 for a button, 7 for a radio button.
    GuiTest::WriteSkinResource("GuiTestButtonSkin", GuiTest::StackedFrames(5, 20, 10));
    GuiTest::WriteSkinResource("GuiTestRadioSkin", GuiTest::StackedFrames(10, 13, 13));
    GuiTest::WriteSkinResource("GuiTestFormSkin", GuiTest::StackedFrames(7, 16, 16));
  }
  Form* AddForm(Vector2D position = Vector2D(100, 100)) {
    Core::SmartPtr<Form> form(HVX_NEW Form());
    form->SetPosition(position);
    hud->AddForm(form.Get());
    // The local smart pointer ends here and the HUD keeps the form alive, so the result is valid
    // only until the form is removed from the HUD.
    return form.Get();
  }
  // Runs frames with no button held. Each one also advances the HUD's time by kDt, which matters
  // for double clicks.
  void Hover(Vector2D p, int frames = 2) {
    for (int i = 0; i < frames; ++i) Frame(p.x, p.y);
  }
  void Press(Vector2D p) { Frame(p.x, p.y, PAL::kMouseLeft); }
  void Release(Vector2D p) { Frame(p.x, p.y, 0); }
};

TEST_F(WidgetTest, CloseButtonIsSizedFromTheCaptionAndStaysInTheCorner) {
  Form* form = AddForm();
  struct Case {
    float caption, side;
  };
  // The side is the caption height less 2, kept between 2 and 20: 10 gives 8, 1 is raised to 2, 50
  // and 32 are cut to 20. The case of 21 must stay last, because the checks after the loop count
  // on that caption height.
  const Case cases[] = {{10, 8}, {1, 2}, {50, 20}, {32, 20}, {21, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    form->SetCaptionHeight(c.caption);
    Button* close = form->GetCloseButton();
    EXPECT_EQ(close->GetWidth(), c.side);
    EXPECT_EQ(close->GetHeight(), c.side);
    const Vector2D p = close->GetAbsolutePosition();
    // The button's right and top edges lie 2 inside the 256 x 256 form, at 354, whatever its side:
    // with side 8 it starts at 346.
    EXPECT_EQ(p.x + c.side, 100 + 256 - 2);
    EXPECT_EQ(p.y + c.side, 100 + 256 - 2);
  }
  form->SetControlSize(300, 200);
  const Vector2D p = form->GetCloseButton()->GetAbsolutePosition();
  EXPECT_EQ(p.x + form->GetCloseButton()->GetWidth(), 100 + 300 - 2);
  EXPECT_EQ(p.y + form->GetCloseButton()->GetHeight(), 100 + 200 - 2);
  // Borders of 8 at the left, right and bottom and the caption of 21 at the top leave 300 - 16 =
  // 284 by 200 - 21 - 8 = 171.
  EXPECT_EQ(form->GetClientRectangle(), GUI::NRectangle(108, 108, 284, 200 - 21 - 8));
}

TEST_F(WidgetTest, TheCaptionDragsAndTheClientAreaDoesNot) {
  Form* form = AddForm();
  // The form reaches up to y = 356 and its caption is 32 high, so y = 340 lies in the caption,
  // well left of the close button.
  Hover({150, 340});
  Press({150, 340});
  EXPECT_TRUE(form->IsDragging());
  // The cursor moves by (20, 5) with the button still held, and the form follows by the same
  // amount.
  Frame(170, 345, PAL::kMouseLeft);
  EXPECT_EQ(form->GetPosition(), Vector2D(120, 105));
  Release({170, 345});
  EXPECT_FALSE(form->IsDragging());
  // The caption now starts at y = 329, so this press at y = 200 lands in the client area and the
  // drag after it must change nothing.
  Hover({170, 200});
  Press({170, 200});
  Frame(200, 220, PAL::kMouseLeft);
  Release({200, 220});
  EXPECT_EQ(form->GetPosition(), Vector2D(120, 105));
  form->SetShowOnlyControls(true);
  EXPECT_FALSE(form->GetCloseButton()->GetOwnVisible());
  Hover({170, 345});
  Press({170, 345});
  EXPECT_FALSE(form->IsDragging()) << "show-only-controls does not drag";
  Release({170, 345});
}

TEST_F(WidgetTest, HidingTheFormHidesItsCloseButton) {
  Form* form = AddForm();
  form->SetVisible(false);
  EXPECT_FALSE(form->GetCloseButton()->GetOwnVisible());
  // The button's own setting is changed while the form is hidden. Showing the form again must
  // respect it and not simply turn the button on.
  form->SetCloseButtonVisible(false);
  form->SetVisible(true);
  EXPECT_FALSE(form->GetCloseButton()->GetOwnVisible());
  form->SetCloseButtonVisible(true);
  EXPECT_TRUE(form->GetCloseButton()->GetOwnVisible());
}

TEST_F(WidgetTest, InactiveFormsTakeTheInactiveColourAndAPressActivates) {
  // The forms cover x from 0 to 256 and from 300 to 556, so each point below hits just one of
  // them.
  Form* first = AddForm(Vector2D(0, 0));
  Form* second = AddForm(Vector2D(300, 0));
  Hover({350, 100});
  // The form added last is active without any press.
  EXPECT_EQ(hud->GetActiveForm(), second);
  EXPECT_EQ(first->GetDrawnColor(), first->GetInactiveModulationColor());
  Hover({50, 100});
  Press({50, 100});
  Release({50, 100});
  EXPECT_EQ(hud->GetActiveForm(), first);
  EXPECT_EQ(first->GetDrawnColor(), first->GetModulationColor());
  EXPECT_EQ(hud->GetForms().back().Get(), first) << "the pressed form comes to the top";
}

TEST_F(WidgetTest, ButtonLookFollowsTheStateTable) {
  Form* form = AddForm();
  Core::SmartPtr<Button> button(HVX_NEW Button());
  form->AddControl(button);
  button->SetSkin("GuiTestButtonSkin");
  button->SetControlSize(80, 30);
  button->SetPosition(Vector2D(10, 10));
  EventRecorder r;
  r.Watch(*button);
  // The button covers (118, 118) to (198, 148). The first point is inside it, the second outside
  // it but still over the form's client area, so moving between them enters and leaves the button.
  const Vector2D on(108 + 20, 108 + 20);
  const Vector2D off(108 + 150, 108 + 150);
  Hover(off);
  EXPECT_EQ(button->GetState(), GUI::kButtonFocused) << "the form's first update focuses its first tab stop";
  Hover(on);
  EXPECT_EQ(button->GetState(), GUI::kButtonHover);
  EXPECT_EQ(button->GetImage()->GetCurrentFrame(), 2u);
  Press(on);
  EXPECT_EQ(button->GetState(), GUI::kButtonPressed) << "the focus a press gives keeps the pressed look";
  EXPECT_TRUE(button->IsFocused());
  Release(on);
  EXPECT_EQ(button->GetState(), GUI::kButtonHover);
  EXPECT_EQ(r.clicks, 1);
  Hover(off);
  EXPECT_EQ(button->GetState(), GUI::kButtonFocused) << "leaving a focused button";
  EXPECT_EQ(button->GetImage()->GetCurrentFrame(), 3u);
  // No frame runs before the next check, so the state must change within the call itself.
  button->Unfocus();
  EXPECT_EQ(button->GetState(), GUI::kButtonNormal);

  button->SetEnabled(false);
  EXPECT_EQ(button->GetState(), GUI::kButtonDisabled);
  Hover(on);
  Press(on);
  Release(on);
  EXPECT_EQ(r.clicks, 1) << "a disabled button fires no Click";
  EXPECT_EQ(button->GetImage()->GetCurrentFrame(), 4u);
  button->SetEnabled(true);
  EXPECT_EQ(button->GetState(), GUI::kButtonNormal) << "enabling shows the normal look even under the mouse";
  // The mouse has to leave and enter again, since the hover look comes back with the entry and not
  // with merely being over the button.
  Hover(off);
  Hover(on);
  EXPECT_EQ(button->GetState(), GUI::kButtonHover);
}

TEST_F(WidgetTest, DisabledCaptionUsesItsOwnColourAndIsCentred) {
  Form* form = AddForm();
  Core::SmartPtr<FontButton> button(HVX_NEW FontButton());
  Engine::FontMetrics metrics;
  metrics.header[3] = 8;
  metrics.header[6] = 10;
  // The glyph table starts at the space character, 32, so 'O' (79) is entry 47.
  metrics.glyphs['O' - 32].g1 = metrics.glyphs['O' - 32].g2 = metrics.glyphs['O' - 32].g3 = 6;
  // Calling the fake loader directly gives the font its texture without a picture file.
  button->UseFont(HVX_NEW Engine::BitmapFont("F", metrics, GuiTest::FakeTextureLoader("F.png", false)));
  form->AddControl(button);
  button->SetSkin("GuiTestButtonSkin");
  button->SetControlSize(80, 30);
  button->SetPosition(Vector2D(10, 10));
  button->SetText("O");
  button->SetTextModulationColor(Math::Color(0, 1, 0, 1));
  // The cursor is kept off the form, so hovering plays no part in the colours checked here.
  Hover({5, 5});
  // This reference is read again after the button is disabled, so it counts on the button keeping
  // the same context object from frame to frame.
  const auto& text = *button->GetStringContext();
  ASSERT_TRUE(text.IsVisible());
  EXPECT_EQ(text.GetColor(), Math::Color(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(text.GetDepth(), button->GetDepth() + 0.1f);
  button->SetEnabled(false);
  // One update is enough to carry the disabled colour into the text, although the button's own
  // text colour is still green.
  Hover({5, 5}, 1);
  EXPECT_EQ(text.GetColor(), Button::kDisabledTextColor);
  EXPECT_EQ(Button::kDisabledTextColor, Math::Color(172.0f / 255, 168.0f / 255, 153.0f / 255, 1));
}

TEST_F(WidgetTest, ClosingThroughTheCloseButtonRemovesTheForm) {
  Form* form = AddForm();
  form->SetName("Main");
  // Taken before the click, because the form pointer must not be used once the form is closed.
  // With the caption at 32 the button's side is 20, so (5, 5) from its corner is inside.
  const Vector2D close = form->GetCloseButton()->GetAbsolutePosition() + Vector2D(5, 5);
  Hover(close);
  Press(close);
  Release(close);
  Hover(close);
  EXPECT_EQ(hud->FindForm("Main"), nullptr);
  // The form's own close button must leave the HUD's list along with the form.
  EXPECT_TRUE(hud->GetControls().empty());
}

TEST_F(WidgetTest, RadioGroupChecksOneAndFiresOnce) {
  Form* form = AddForm();
  RadioButton* radios[3];
  EventRecorder recorders[3];
  for (int i = 0; i < 3; ++i) {
    Core::SmartPtr<RadioButton> radio(HVX_NEW RadioButton());
    form->AddControl(radio);
    radio->SetSkin("GuiTestRadioSkin");
    radio->SetPosition(Vector2D(10.0f + 30.0f * i, 10));
    radio->checkedChangedHandlers.Add(&recorders[i], &EventRecorder::Checked);
    recorders[i].Watch(*radio);
    // Plain pointers are enough here, since the form holds the radio buttons for the rest of the
    // test.
    radios[i] = radio.Get();
  }
  Hover({5, 5});
  EXPECT_TRUE(radios[0]->GetChecked()) << "the first update checks the first enabled radio button";
  // Drops what the automatic check counted, so the sum below shows that losing the check to a
  // sibling fires nothing.
  recorders[0].checked = 0;
  // The radio buttons start at x = 118, 148 and 178, so (153, 123) is 5 in from the corner of the
  // second.
  const Vector2D second(108 + 45, 108 + 15);
  Hover(second);
  Press(second);
  Release(second);
  EXPECT_TRUE(radios[1]->GetChecked());
  EXPECT_FALSE(radios[0]->GetChecked());
  EXPECT_FALSE(radios[2]->GetChecked());
  EXPECT_EQ(recorders[1].checked, 1);
  EXPECT_EQ(recorders[0].checked + recorders[2].checked, 0);
  // Twelve frames of 0.05 make 0.6 seconds, so the next press counts as a new click.
  Hover(second, 12);  // past the double-click window
  Press(second);
  Release(second);
  EXPECT_EQ(recorders[1].checked, 1) << "an already checked radio button fires no checkedChanged";
  EXPECT_EQ(recorders[1].clicks, 2);
  // Unchecking by hand leaves the group with none checked; no sibling steps in.
  radios[1]->SetChecked(false);
  EXPECT_FALSE(radios[0]->GetChecked() || radios[1]->GetChecked() || radios[2]->GetChecked());

  // A disabled checked radio button shows frame 7; enabling it shows 6.
  radios[2]->SetChecked(true);
  radios[2]->SetEnabled(false);
  EXPECT_EQ(radios[2]->GetImage()->GetCurrentFrame(), 7u);
  radios[2]->SetEnabled(true);
  EXPECT_EQ(radios[2]->GetImage()->GetCurrentFrame(), 6u);

  // Another parent's group is left alone; a lone radio has no siblings.
  Form* other = AddForm(Vector2D(400, 100));
  Core::SmartPtr<RadioButton> elsewhere(HVX_NEW RadioButton());
  other->AddControl(elsewhere);
  elsewhere->SetChecked(true);
  EXPECT_TRUE(radios[2]->GetChecked());
  // This one has no parent at all, so checking it must work without a group to search.
  RadioButton lone;
  lone.SetChecked(true);
  EXPECT_TRUE(lone.GetChecked());
  EXPECT_FALSE(RadioButton().GetChecked());
}

}  // namespace
