#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_RadioButton.h"
#include "gui/Gui_Rectangle.h"
#include "tests/common/FailedReadSupport.h"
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

// One rule for every reader of a GUI record: a read that fails, at whatever
// byte the stream ends or on a stream that had failed already, changes
// nothing, so a refused record leaves its object as it was. The object's
// own record before the failed read and after it must be the same bytes.
// (The HUD itself is the exception by design: a refused HUD is emptied,
// TruncatedStreamsFailAndLeaveAnEmptyHud above.) The streams keep what they
// create until the read is over, as the saved-game reader does: a record
// read here as a root, not through the object table, names its root's
// copy inside itself, and a refused copy must not release the objects
// still being read.

// A value, or the HUD's drawing state, behind an object's Save and Load, so
// that they sit in the same table as the objects' records.
template <class Value>
class Held : public Core::Object {
public:
  Held(std::function<void(Core::File&, Value&)> write, std::function<void(Core::File&, Value&)> read,
       std::unique_ptr<Value> value)
      : write_(std::move(write)), read_(std::move(read)), value_(std::move(value)) {}
  void Save(Core::File& file) override { write_(file, *value_); }
  void Load(Core::File& file) override { read_(file, *value_); }

private:
  std::function<void(Core::File&, Value&)> write_;
  std::function<void(Core::File&, Value&)> read_;
  std::unique_ptr<Value> value_;
};

using HalvexTest::RecordOf;

// Two objects of one class in different states: variant 0 and variant 1.
using GuiReader = HalvexTest::VariantReader;

// The fields every control record carries, set apart by the variant.
void Vary(Control& control, int v) {
  control.SetName(v ? "moved" : "still");
  control.SetText(v ? "other words" : "words");
  control.SetPosition(v ? Vector2D(40, -12) : Vector2D(1, 2));
  control.SetModulationColor(v ? Math::Color{0.5f, 0.25f, 1.0f, 0.75f} : Math::Color::White);
  control.SetTextModulationColor(v ? Math::Color{0.1f, 0.2f, 0.3f, 0.4f} : Math::Color::Black);
  control.SetOpacity(v ? 0.5f : 1.0f);
  control.SetTabIndex(v ? 3u : 0u);
  control.SetClipMode(v ? Control::kClipNone : Control::kClipToParentClient);
  control.SetTabStop(v == 0);
  control.SetControlSize(v ? 120.0f : 64.0f, v ? 30.0f : 64.0f);
  control.SetDoubleClickWindow(v ? 0.2f : 0.1f, v ? 0.7f : 0.5f);
}

template <class T>
Core::SmartPtr<Core::Object> MakeControl(int v) {
  Core::SmartPtr<T> control(HVX_NEW T());
  Vary(*control, v);
  return Core::SmartPtr<Core::Object>(control.Get());
}

template <class Value>
Core::SmartPtr<Core::Object> Hold(std::function<void(Core::File&, Value&)> write,
                                  std::function<void(Core::File&, Value&)> read, std::unique_ptr<Value> value) {
  return Core::SmartPtr<Core::Object>(HVX_NEW Held<Value>(std::move(write), std::move(read), std::move(value)));
}

const std::vector<GuiReader>& GuiReaders() {
  static const std::vector<GuiReader> readers = {
      {"NRectangle",
       [](int v) {
         return Hold<GUI::NRectangle>([](Core::File& f, GUI::NRectangle& r) { f << r; },
                                      [](Core::File& f, GUI::NRectangle& r) { f >> r; },
                                      std::make_unique<GUI::NRectangle>(v ? 5.0f : 0.0f, 6, v ? 70.0f : 7.0f, 8));
       }},
      {"TRectangle",
       [](int v) {
         auto rectangle = std::make_unique<GUI::TRectangle>(1, 2, 3, v ? 40.0f : 4.0f);
         if (v) rectangle->SetTexCoord(GUI::TRectangle::kTopRight, Vector2D(0.25f, 0.75f));
         return Hold<GUI::TRectangle>(&GUI::WriteTRectangle, &GUI::ReadTRectangle, std::move(rectangle));
       }},
      {"Graphics",
       [](int v) {
         auto graphics = std::make_unique<GUI::Graphics>();
         graphics->SetModulationColor(v ? Math::Color{0.5f, 0.25f, 1.0f, 0.75f} : Math::Color::White);
         graphics->SetClipRectangle(GUI::NRectangle(v ? 5.0f : 0.0f, 6, 70, 8));
         graphics->SetDepth(v ? 2.0f : 0.0f);
         graphics->SetOpacity(v ? 0.5f : 1.0f);
         graphics->SetSmoothImages(v != 0);
         graphics->SetFlipVertical(v != 0);
         return Hold<GUI::Graphics>([](Core::File& f, GUI::Graphics& g) { g.Save(f); },
                                    [](Core::File& f, GUI::Graphics& g) { g.Load(f); }, std::move(graphics));
       }},
      {"Cursor",
       [](int v) -> Core::SmartPtr<Core::Object> {
         Core::SmartPtr<GUI::Cursor> cursor(HVX_NEW GUI::Cursor(v ? "Hand.png" : "Arrow.png"));
         cursor->SetHotSpot(v ? Vector2D(3, 4) : Vector2D(0, 0));
         return Core::SmartPtr<Core::Object>(cursor.Get());
       }},
      {"CursorManager",
       [](int v) -> Core::SmartPtr<Core::Object> {
         Core::SmartPtr<GUI::CursorManager> manager(HVX_NEW GUI::CursorManager());
         if (v) manager->SetCursor(Core::SmartPtr<GUI::Cursor>(HVX_NEW GUI::Cursor("Hand.png")));
         return Core::SmartPtr<Core::Object>(manager.Get());
       }},
      {"GuiImage",
       [](int v) -> Core::SmartPtr<Core::Object> {
         Core::SmartPtr<GUI::GuiImage> image(HVX_NEW GUI::GuiImage("", v ? 80.0f : 32.0f, v ? 20.0f : 32.0f));
         image->SetPosition(v ? Vector2D(40, -12) : Vector2D(1, 2));
         image->SetModulationColor(v ? Math::Color{0.5f, 0.25f, 1.0f, 0.75f} : Math::Color::White);
         image->SetOpacity(v ? 0.5f : 1.0f);
         image->SetDepth(v ? 2.0f : 0.0f);
         image->SetVisible(v == 0);
         return Core::SmartPtr<Core::Object>(image.Get());
       }},
      {"Control", &MakeControl<Control>},
      {"Button",
       [](int v) {
         Core::SmartPtr<Core::Object> made = MakeControl<Button>(v);
         static_cast<Button*>(made.Get())->SetHoverFrame(v ? 7u : 2u);
         return made;
       }},
      {"RadioButton",
       [](int v) {
         Core::SmartPtr<Core::Object> made = MakeControl<RadioButton>(v);
         static_cast<RadioButton*>(made.Get())->SetChecked(v != 0);
         return made;
       }},
      {"Form",
       [](int v) {
         Core::SmartPtr<Core::Object> made = MakeControl<Form>(v);
         auto* form = static_cast<Form*>(made.Get());
         form->SetCaptionHeight(v ? 20.0f : 32.0f);
         form->SetInactiveModulationColor(v ? Math::Color{0.1f, 0.2f, 0.3f, 0.4f} : Math::Color::Black);
         form->SetModal(v != 0);
         return made;
       }},
  };
  return readers;
}

class GuiFailedReadTest : public GuiTest::GuiFixture, public ::testing::WithParamInterface<GuiReader> {};

// The other variant's record, cut at every byte, read into the object.
// The GUI's readers make the objects they hold through the stream, as its
// loaders give it a list to keep them in.
TEST_P(GuiFailedReadTest, ARecordCutAnywhereLeavesTheObjectAsItWas) {
  HalvexTest::ExpectEveryCutLeavesTheObjectAsItWas(GetParam(), {.keepCreatedObjects = true});
}

TEST_P(GuiFailedReadTest, AStreamThatHadFailedAlreadyIsNotRead) {
  HalvexTest::ExpectAFailedStreamIsNotRead(GetParam(), {.keepCreatedObjects = true});
}

INSTANTIATE_TEST_SUITE_P(Readers, GuiFailedReadTest, ::testing::ValuesIn(GuiReaders()),
                         [](const ::testing::TestParamInfo<GuiReader>& info) { return std::string(info.param.name); });

}  // namespace
