#include <gtest/gtest.h>

#include "core/Core_File.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_RadioButton.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GUI::Button;
using GUI::Control;
using GUI::Form;
using GUI::RadioButton;
using Math::Vector2D;

class StreamTest : public GuiTest::GuiFixture {
protected:
  // A form with a button and three radio buttons (the second checked).
  Form* BuildTree() {
    Core::SmartPtr<Form> form(HVX_NEW Form());
    form->SetName("Main");
    form->SetText("Title");
    form->SetPosition(Vector2D(40, 30));
    hud->AddForm(form.Get());
    Core::SmartPtr<Button> ok(HVX_NEW Button());
    ok->SetName("Ok");
    ok->SetText("OK");
    form->AddControl(ok);
    ok->SetPosition(Vector2D(10, 10));
    for (int i = 0; i < 3; ++i) {
      Core::SmartPtr<RadioButton> radio(HVX_NEW RadioButton());
      radio->SetName(Core::ToCoreString("Radio" + std::to_string(i)));
      form->AddControl(radio);
      radio->SetPosition(Vector2D(10.0f + 20.0f * i, 60));
    }
    Frame(5, 5);
    static_cast<RadioButton*>(form->FindControl("Radio1"))->SetChecked(true);
    Frame(5, 5);
    return form.Get();
  }

  static void ExpectSameTree(const Control* a, const Control* b) {
    SCOPED_TRACE(Core::ToStdString(a->GetName()));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->GetClassName(), b->GetClassName());
    EXPECT_EQ(a->GetName(), b->GetName());
    EXPECT_EQ(a->GetText(), b->GetText());
    EXPECT_EQ(a->GetPosition(), b->GetPosition());
    EXPECT_EQ(a->GetRectangle(), b->GetRectangle());
    EXPECT_EQ(a->GetDepth(), b->GetDepth());
    EXPECT_EQ(a->GetTabIndex(), b->GetTabIndex());
    EXPECT_EQ(a->IsFocused(), b->IsFocused());
    if (auto* ra = dynamic_cast<const RadioButton*>(a)) {
      EXPECT_EQ(ra->GetChecked(), static_cast<const RadioButton*>(b)->GetChecked());
    }
    ASSERT_EQ(a->GetControlsCount(), b->GetControlsCount());
    for (std::uint32_t i = 0; i < a->GetControlsCount(); ++i) {
      EXPECT_EQ(b->GetControl(i)->GetParent(), b);
      ExpectSameTree(a->GetControl(i), b->GetControl(i));
    }
  }
};

TEST_F(StreamTest, AHudSavesResetsAndLoadsIntoAnEqualTree) {
  Form* form = BuildTree();
  Core::MemoryFile saved;
  hud->Save(saved);
  ASSERT_FALSE(saved.Failed());

  // A second HUD of the same shape to compare against after the load.
  Core::MemoryFile copy;
  copy.Write(saved.Bytes().data(), static_cast<std::uint32_t>(saved.Bytes().size()));
  const std::size_t registered = hud->GetControls().size();
  const Control* focused = hud->GetFocusedControl();
  const Core::String focusedName = focused ? focused->GetName() : Core::String();

  // Keep the original alive through the reset to compare field by field.
  Core::SmartPtr<Control> original(form);
  hud->Reset();
  ASSERT_TRUE(hud->Load(copy));
  EXPECT_FALSE(hud->IsLoading());
  ASSERT_EQ(hud->GetForms().size(), 1u);
  const Form* loaded = dynamic_cast<const Form*>(hud->FindForm("Main"));
  ASSERT_NE(loaded, nullptr);
  ExpectSameTree(original.Get(), loaded);
  EXPECT_EQ(hud->GetControls().size(), registered);
  EXPECT_EQ(hud->GetActiveForm(), loaded);
  ASSERT_NE(hud->GetFocusedControl(), nullptr);
  EXPECT_EQ(hud->GetFocusedControl()->GetName(), focusedName);
  EXPECT_EQ(loaded->GetCloseButton()->GetParent(), loaded);
  EXPECT_NE(loaded->GetCaptionImage(), nullptr);
  EXPECT_EQ(loaded->GetCaptionHeight(), 32.0f);

  // Saving the loaded HUD gives the same bytes.
  Core::MemoryFile again;
  hud->Save(again);
  EXPECT_EQ(again.Bytes(), saved.Bytes());

  // The loaded close button still closes the form.
  const Vector2D close = loaded->GetCloseButton()->GetAbsolutePosition() + Vector2D(3, 3);
  for (int i = 0; i < 2; ++i) Frame(close.x, close.y);
  Frame(close.x, close.y, PAL::kMouseLeft);
  Frame(close.x, close.y);
  Frame(close.x, close.y);
  EXPECT_EQ(hud->FindForm("Main"), nullptr);
}

TEST_F(StreamTest, EveryGuiClassIsCreatableByItsName) {
  for (const char* name : {"GUI::Form", "GUI::Control", "GUI::Cursor", "GUI::CursorManager", "GUI::GuiImage",
                           "GUI::Button", "GUI::RadioButton"}) {
    Core::SmartPtr<Core::Object> object = Core::CreateObject(name);
    ASSERT_TRUE(object) << name;
    EXPECT_STREQ(object->GetClassName(), name);
  }
  // The manager made last is the global one; put the HUD's back.
  EXPECT_NE(GUI::CursorManager::GetInstance(), hud->GetCursorManager().Get());
}

TEST_F(StreamTest, AnEmptyHudRoundTrips) {
  Core::MemoryFile file;
  hud->Save(file);
  ASSERT_TRUE(hud->Load(file));
  EXPECT_TRUE(hud->GetForms().empty());
  EXPECT_TRUE(hud->GetControls().empty());
  EXPECT_TRUE(hud->GetDefaultCursor());
}

TEST_F(StreamTest, TruncatedStreamsFailAndLeaveAnEmptyHud) {
  BuildTree();
  Core::MemoryFile saved;
  hud->Save(saved);
  const auto& bytes = saved.Bytes();
  for (std::uint32_t cut = 0; cut < bytes.size(); cut += 13) {
    SCOPED_TRACE(cut);
    Core::MemoryFile file(bytes.data(), cut);
    EXPECT_FALSE(hud->Load(file));
    EXPECT_TRUE(hud->GetForms().empty());
    EXPECT_TRUE(hud->GetControls().empty());
    EXPECT_EQ(hud->GetFocusedControl(), nullptr);
    EXPECT_FALSE(hud->IsLoading());
  }
}

// The HUD record after the forms list: empty lists, no cursor, no roles,
// the drawing state and an empty cursor manager.
void WriteHudTail(Core::File& file, GUI::HUD& hud) {
  for (int i = 0; i < 3; ++i) Core::WriteU32(file, 0);
  for (int i = 0; i < 8; ++i) file.WriteObject(nullptr);
  Core::WriteU8(file, 1);
  Core::WriteU8(file, 0);
  Core::WriteF32(file, 0);
  hud.GetGraphics()->Save(file);
  file.WriteObject(nullptr);
  Core::WriteF32(file, 0);
  Core::WriteF32(file, 0);
}

TEST_F(StreamTest, TheTailAloneLoads) {
  Core::MemoryFile file;
  Core::WriteU32(file, 0);
  WriteHudTail(file, *hud);
  EXPECT_TRUE(hud->Load(file));
}

TEST_F(StreamTest, AnObjectOfTheWrongKindFailsTheLoad) {
  Core::MemoryFile file;
  Core::SmartPtr<GUI::Cursor> cursor(HVX_NEW GUI::Cursor("Arrow.png"));
  Core::WriteU32(file, 1);
  file.WriteObject(cursor.Get());  // a cursor where a form is expected
  WriteHudTail(file, *hud);
  EXPECT_FALSE(hud->Load(file));
  EXPECT_TRUE(hud->GetForms().empty());
}

TEST_F(StreamTest, AControlListedTwiceFailsTheLoad) {
  Core::SmartPtr<Form> form(HVX_NEW Form());
  Core::SmartPtr<Control> child(HVX_NEW Control());
  form->AddControl(child);
  struct Case {
    const char* name;
    std::vector<Control*> forms;
  };
  const Case cases[] = {{"a form twice", {form.Get(), form.Get()}}, {"a child as a form too", {form.Get(), child.Get()}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Core::MemoryFile file;
    Core::WriteU32(file, static_cast<std::uint32_t>(c.forms.size()));
    for (Control* entry : c.forms) file.WriteObject(entry);
    WriteHudTail(file, *hud);
    EXPECT_FALSE(hud->Load(file));
    EXPECT_TRUE(hud->GetForms().empty());
  }
}

}  // namespace
