// Scripts driving the real GUI through its tables: a form built, filled and
// shown by a script, whose button then answers the mouse of a HUD update;
// radio buttons of one group; rectangles as values; what scripts can do
// wrong through these tables; and the edge answers of the GUI and physics
// tables.

#include <gtest/gtest.h>

#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_JointNail.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/halvex/ScriptSupport.h"

namespace {

using GUI::Button;
using GUI::Form;
using GUI::RadioButton;
using Math::Vector2D;

// Drives real forms and controls from Lua and checks the outcome both in the script's journal and
// on the C++ objects. Controls are made in C++ and pushed as globals, and scripts then arrange
// them and add them to the HUD. Frame feeds a cursor position and button state through the input
// devices into one HUD update, and ClickAt strings such frames together into a click. A script's
// changes to layout or closing show after a HUD update, so tests run a frame before they look.
class ScriptGuiTest : public HalvexTest::ScriptFixture, protected GuiTest::GuiRig {
protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Start();
  }
  void TearDown() override {
    Stop();
    ScriptFixture::TearDown();
  }

  // One HUD update with the cursor at a client point (y up).
  void Frame(Vector2D at, bool pressed = false) {
    // Test points count y upwards from the bottom of the client area, the source counts downwards.
    // With a height of 600, y = 125 becomes row 600 - 1 - 125 = 474.
    source.cursorX = source.clientX + static_cast<int>(at.x);
    source.cursorY = source.clientY + (source.clientHeight - 1 - static_cast<int>(at.y));
    // The press goes into both the button mask and the key table. ReleaseAll must come before the
    // key entry is set, or it would wipe the press out.
    source.buttons = pressed ? static_cast<std::uint32_t>(PAL::kMouseLeft) : 0u;
    source.ReleaseAll();
    if (pressed) source.down[0x01] = 1;
    // The devices read the source before the HUD runs, so that the HUD sees this frame's input and
    // not the previous one's.
    mouse->Update();
    keyboard->Update();
    // Empties the queue first, so that what earlier frames queued for drawing does not pile up.
    queue->ClearScreenObjects();
    hud->Update(GuiTest::kDt);
  }
  // Two frames with the button up bring the cursor to rest over the target, then one frame presses
  // and one releases. Without the released frames in front, a button still down from before would
  // show no new press.
  void ClickAt(Vector2D at) {
    Frame(at);
    Frame(at);
    Frame(at, true);
    Frame(at);
  }

  // ASSERT_EQ leaves just this helper when it fails, so the test body goes on and the global stays
  // unset.
  void SetControl(const char* name, GUI::Control* control) {
    ASSERT_EQ(Halvex::ScriptTables::PushEngineObject(L, control), 1);
    lua_setglobal(L, name);
  }
};

TEST_F(ScriptGuiTest, AFormBuiltByAScriptIsShownAndItsButtonAnswersTheMouse) {
  Core::SmartPtr<Form> form = HVX_NEW Form();
  Core::SmartPtr<Button> ok = HVX_NEW Button();
  GuiTest::EventRecorder recorder;
  // Counts clicks on the C++ side, so the script needs no event handler.
  recorder.Watch(*ok);
  SetControl("form", form.Get());
  SetControl("ok", ok.Get());
  // CreateSize is the constructor the size getter calls, so it must be defined before
  // GetControlSize is used. HUD:GetForm takes a name or a position from 0, and gives no value for
  // position 1 while one form is there.
  ASSERT_EQ(Run(R"(
    function CreateSize() return { className = "Size" } end
    form:SetName("main")
    form:SetPosition(100, 100)
    form:SetControlSize({ Width = 300, Height = 200 })
    form:SetText("Options")
    ok:SetName("ok")
    ok:SetControlSize({ Width = 60, Height = 20 })
    ok:SetPosition({ X = 10, Y = 10 })
    form:AddControl(ok)
    HUD:AddForm(form)
    Record(HUD:GetForm("main") == form, HUD:GetForm(0) == form, select("#", HUD:GetForm(1)))
  )"),
            "");
  // Rectangles follow positions at the HUD's next update.
  Frame(Vector2D(5, 5));
  // The button's left edge is the form's 100 plus the border's 8 plus its own 10, so 118, and its
  // right edge 118 + 60 = 178. That puts x = 130 inside and 179 outside. The button lies wholly
  // within the client area, so intersecting the two gives the button's rectangle back.
  ASSERT_EQ(Run(R"(
    local found = form:GetControl("ok")
    Record(found == ok, found:GetParent() == form, form:GetControlsCount(), form:GetControl(1) == ok)
    local size = ok:GetControlSize()
    Record(size.className, size.Width, size.Height)
    local r = ok:GetRectangle()
    Record(r:GetLeft(), r:GetBottom(), r:GetRight(), r:GetTop(), r:IsInside(130, 125), r:IsInside(179, 125))
    local inside = r:Intersect(form:GetClientRectangle(), r)
    Record(inside:GetLeft(), inside:GetWidth(), inside:IsValid())
    local apart = r:Intersect(r, HUD:GetForm(0):GetControl(0):GetRectangle())
    Record(apart:IsValid())
  )"),
            "");
  // One line from the first script and five from the second.
  ASSERT_EQ(journal.size(), 6u);
  EXPECT_EQ(journal[0], "true true 0");
  EXPECT_EQ(journal[1], "true true 2 true") << "the close button comes first";
  EXPECT_EQ(journal[2], "Size 60 20");
  // The client area starts inside the 8-pixel borders.
  EXPECT_EQ(journal[3], "118 118 178 138 true false");
  EXPECT_EQ(journal[4], "118 60 true");
  EXPECT_EQ(journal[5], "false") << "the close button sits in the caption, away from ok";

  ASSERT_EQ(hud->GetForms().size(), 1u);
  EXPECT_EQ(hud->GetForms()[0].Get(), form.Get());
  EXPECT_EQ(form->GetText(), "Options");
  // The C++ side states left, bottom, width and height, where the script recorded right and top:
  // 118 + 60 = 178 and 118 + 20 = 138.
  EXPECT_EQ(ok->GetRectangle(), GUI::NRectangle(118, 118, 60, 20));

  // The point lies in the button's rectangle, which spans 118 to 178 across and 118 to 138 up. The
  // same point is used for the later clicks, so the button's state alone decides whether one is
  // counted.
  ClickAt(Vector2D(130, 125));
  EXPECT_EQ(recorder.clicks, 1);
  // Disabling the button must leave its parent enabled, hence "false true".
  ASSERT_EQ(Run("ok:SetEnabled(false); Record(ok:GetEnabled(), form:GetEnabled())"), "");
  EXPECT_EQ(journal.back(), "false true");
  ClickAt(Vector2D(130, 125));
  EXPECT_EQ(recorder.clicks, 1) << "a button a script disabled fires no click";
  // The button is enabled again first, so that the hidden form is the one reason left for the
  // missing click.
  ASSERT_EQ(Run("ok:SetEnabled(true); form:SetVisible(false); Record(ok:GetVisible())"), "");
  EXPECT_EQ(journal.back(), "false") << "visibility follows the parent";
  ClickAt(Vector2D(130, 125));
  EXPECT_EQ(recorder.clicks, 1) << "nor does one on a hidden form";

  // The form leaves the HUD in the course of later updates, so two frames run before the list is
  // checked. The local pointer still keeps the form object itself.
  ASSERT_EQ(Run("form:Close()"), "");
  Frame(Vector2D(5, 5));
  Frame(Vector2D(5, 5));
  EXPECT_TRUE(hud->GetForms().empty());
  EXPECT_EQ(Run("Record(select('#', HUD:GetForm('main')))"), "");
  EXPECT_EQ(journal.back(), "0");
}

TEST_F(ScriptGuiTest, RadioButtonsOfOneParentFormAGroup) {
  Core::SmartPtr<Form> form = HVX_NEW Form();
  Core::SmartPtr<RadioButton> a = HVX_NEW RadioButton(), b = HVX_NEW RadioButton();
  // Both buttons go into the same form, and sharing this parent is what makes them a group; no
  // group is named anywhere.
  form->AddControl(a);
  form->AddControl(b);
  hud->AddForm(form.Get());
  SetControl("a", a.Get());
  SetControl("b", b.Get());
  // Checking one button clears the other: first a, then b with a cleared. SetPosition takes a
  // table with X and Y. Given the numbers 1 and 2, it moves the button to (0, 0), not (1, 2), and
  // raises no error.
  ASSERT_EQ(Run(R"(
    Record(a:GetChecked(), b:GetChecked())
    a:SetChecked(true)
    Record(a:GetChecked(), b:GetChecked())
    b:SetChecked(true)
    Record(a:GetChecked(), b:GetChecked())
    a:SetPosition({ X = 20, Y = 30 })
    Record(a:GetPositionX(), a:GetPositionY())
    a:SetPosition(1, 2)  -- no two-number form: a number reads as (0, 0)
    Record(a:GetPositionX(), a:GetPositionY())
  )"),
            "");
  EXPECT_EQ(journal, (std::vector<std::string>{"false false", "true false", "false true", "20 30", "0 0"}));
  EXPECT_TRUE(b->GetChecked());
}

TEST_F(ScriptGuiTest, RectanglesAreValuesTheScriptOwns) {
  ASSERT_EQ(Run(R"(function CreateSize() return { className = "Size" } end)"), "");
  Core::SmartPtr<Form> form = HVX_NEW Form();
  SetControl("form", form.Get());
  // The position goes from (1, 2) by (3, 4) to (4, 6), which puts the right edge at 4 + 10 = 14
  // and the top at 6 + 20 = 26. The form asked again still has its width of 256. A rectangle of
  // zero size counts as not valid, and one with a width that is not a number contains no point.
  ASSERT_EQ(Run(R"(
    local r = form:GetRectangle()
    r:SetPosition({ X = 1, Y = 2 })
    r:SetSize({ Width = 10, Height = 20 })
    r:Translate(3, 4)
    local p, s = r:GetPosition(), r:GetSize()
    Record(p.X, p.Y, s.Width, s.Height, r:GetRight(), r:GetTop())
    Record(form:GetRectangle():GetWidth())
    r:LuaZeroize()
    Record(r:GetLeft(), r:GetWidth(), r:IsValid())
    r:SetWidth(0/0)
    Record(r:IsInside(0, 0))
  )"),
            "");
  EXPECT_EQ(journal, (std::vector<std::string>{"4 6 10 20 14 26", "256", "0 0 false", "false"}));
  EXPECT_EQ(form->GetRectangle().width, 256.0f) << "a script's copy changes nothing of the form";
}

TEST_F(ScriptGuiTest, BadArgumentsGiveScriptErrorsOrNothing) {
  Core::SmartPtr<Form> form = HVX_NEW Form(), other = HVX_NEW Form();
  Core::SmartPtr<Button> ok = HVX_NEW Button();
  Core::SmartPtr<Halvex::GameObject> gone = HVX_NEW Halvex::GameObject();
  // Kept from before the cases run, so the refused skin name can be checked against it.
  const Core::String skin = form->GetSkin();
  form->SetName("main");
  form->AddControl(ok);
  hud->AddForm(form.Get());
  form->SetPosition(Vector2D(10, 20));
  SetControl("form", form.Get());
  SetControl("other", other.Get());
  SetControl("ok", ok.Get());
  SetGlobal("gone", gone.Get());
  ASSERT_EQ(Run("ok:SetUserData(gone); Record(ok:GetUserData() == gone)"), "");
  EXPECT_EQ(journal.back(), "true");
  // Drops the test's pointer to the object. Neither the script's global nor the button's user data
  // keeps it alive, so both now refer to an object that is gone.
  gone.Reset();
  // A case either raises a script error or passes quietly. Quiet cases are judged by their own
  // asserts or by the state checked after the loop.
  struct Case {
    const char* code;
    bool raises;
  };
  // The cases run in order on the same controls, and a change that slipped through would stay
  // until the checks below. Wrong types for text, names or the receiver raise errors, while
  // numbers out of range, odd paths and impossible parents are ignored.
  const Case cases[] = {
      {"form.Close(ok)", true},  // a form's method on a button
      {"form:SetPosition('a', 1)", true},
      {"form:SetText({})", true},
      {"form:GetControl({})", true},
      {"form:SetPosition(0/0, 1)", false},
      {"form:SetPosition(1e300, 1)", false},
      {"form:SetWidth(1/0)", false},
      {"form:SetControlSize(5)", false},
      {"form:SetPosition(5)", false},
      {"form:SetModulationColor(5)", false},
      {"form:SetCaptionHeight(0/0)", false},
      {"form:SetSkin('../../etc')", false},
      {"form:SetFont('a/b')", false},
      {"form:SetPicture('/etc/passwd')", false},
      {"assert(select('#', form:GetControl(-1)) == 0)", false},
      {"assert(select('#', form:GetControl(0/0)) == 0)", false},
      {"assert(select('#', form:GetControl(1e300)) == 0)", false},
      {"assert(select('#', HUD:GetForm(-1)) == 0)", false},
      {"assert(select('#', ok:GetUserData()) == 0)", false},  // its object is gone
      {"form:AddControl(form)", false},
      {"ok:AddControl(form)", false},  // an ancestor, and a form of the HUD
      {"other:AddControl(form)", false},
      {"HUD:AddForm(ok)", false},
      {"HUD:AddForm(gone)", false},
      {"assert(select('#', ok:GetRectangle():Intersect(1, 2)) == 0)", false},
      {"getmetatable(HUD).__index = nil", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_EQ(!error.empty(), c.raises) << error;
  }
  // The position is still the one set before the cases, so neither the non-finite and huge numbers
  // nor the single number 5 moved the form. The radio button differs here: it reads a plain number
  // as (0, 0).
  EXPECT_EQ(form->GetPosition(), Vector2D(10, 20));
  EXPECT_EQ(form->GetWidth(), 256.0f);
  EXPECT_EQ(form->GetCaptionHeight(), 32.0f);
  EXPECT_EQ(form->GetSkin(), skin);
  // The form stays without a parent, so it was added neither to itself, nor to its own button, nor
  // to the other form.
  EXPECT_EQ(form->GetParent(), nullptr);
  EXPECT_EQ(ok->GetControlsCount(), 0u);
  // The one control is the close button a form brings along, so nothing was added to it.
  EXPECT_EQ(other->GetControlsCount(), 1u);
  EXPECT_EQ(hud->GetForms().size(), 1u);
  EXPECT_EQ(form->GetName(), "main");
}

}  // namespace

// Answers of the GUI and physics tables where an argument is at the edge of
// what they take: force ids read by truncation, refused joints and contacts
// still answered by a handle of their class, a step of 0, a form asked for
// by a value that is neither position nor name, and the radio button's one
// form of SetPosition.
TEST_F(ScriptGuiTest, TablesAnswerEdgeArgumentsByTheirOwnRules) {
  Core::SmartPtr<RadioButton> radio = HVX_NEW RadioButton();
  SetControl("radio", radio.Get());
  Core::SmartPtr<Halvex::GameObject> ball = new Halvex::GameObject();
  ASSERT_TRUE(ball->AddPhysicalProperties(Physics2D::MassProperties(2, 1, {}), 0));
  // A plain pointer to a body that belongs with the ball, so the ball has to stay in scope for the
  // whole test.
  Physics2D::RigidBody* body = physics->GetRigidBody(ball->GetPhysicsId()).Get();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(Halvex::ScriptTables::PushEngineObject(L, body), 1);
  lua_setglobal(L, "body");
  ASSERT_EQ(Halvex::ScriptTables::PushEngineObject(L, physics.Get()), 1);
  lua_setglobal(L, "engine");
  lua_pushnumber(L, ball->GetPhysicsId());
  lua_setglobal(L, "bodyId");
  Core::SmartPtr<Physics2D::Force> push = new Physics2D::ConstantForce(Vector2D(), Vector2D(1, 0), 0, 0);
  Core::SmartPtr<Physics2D::Joint> nail = new Physics2D::JointNail();
  Core::SmartPtr<Physics2D::Contact> touch = new Physics2D::Contact();
  // The first entry spells out the pair type and the other two are converted to it. Core::Object
  // is the common base that lets a force, a joint and a contact share one loop.
  for (auto [name, object] : {std::pair<const char*, Core::Object*>{"push", push.Get()}, {"nail", nail.Get()},
                              {"touch", touch.Get()}}) {
    Lua::MarkScriptMade(object);
    ASSERT_EQ(Halvex::ScriptTables::PushEngineObject(L, object), 1);
    lua_setglobal(L, name);
  }
  struct Case {
    const char* code;
    const char* handleClass;  // the class of the handle left in "answer", or null
  };
  // Adding 0.5 or 0.9 to a force id still names the same force, as the fraction is cut off: 0.9 is
  // read as 0. A step of 0 is accepted, and its inverse is given as 0 and not as a division by
  // zero. The refused nail comes back under the class Joint.
  const Case cases[] = {
      {"local id = body:AddForce(push); assert(body:RemoveForce(id + 0.5) == 1)", nullptr},
      {"local id = body:AddForce(push); assert(engine:RemoveRigidBodyForce(bodyId, id + 0.9) == 1)", nullptr},
      {"answer = engine:AddJoint(0, 0, nail)", "Joint"},
      {"answer = engine:AddContact(0, 0, touch)", "Contact"},
      {"engine:Update(0); assert(engine:GetSimulationStep() == 0 and engine:GetSimulationInverseStep() == 0)",
       nullptr},
      {"engine:PostCollisionUpdate(0); assert(engine:GetSimulationStep() == 0)", nullptr},
      {"assert(select('#', HUD:GetForm(true)) == 0 and select('#', HUD:GetForm({})) == 0)", nullptr},
      {"radio:SetPosition({ X = 5, Y = 6 }); radio:SetPosition(7, 8)\n"
       "assert(radio:GetPositionX() == 0 and radio:GetPositionY() == 0)",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Clears the global, so a handle left by an earlier case cannot stand in for one that this
    // case failed to return.
    ASSERT_EQ(Run("answer = nil"), "");
    EXPECT_EQ(Run(c.code), "");
    if (!c.handleClass) continue;
    // The handle must be a userdata that holds no object but still carries the metatable
    // registered for its class. lua_rawequal compares the two tables by identity, so one that
    // merely looks alike would fail.
    lua_getglobal(L, "answer");
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_EQ(Lua::ToObject(L, -1), nullptr);  // it holds no object
    ASSERT_TRUE(lua_getmetatable(L, -1));
    luaL_getmetatable(L, c.handleClass);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // Removes the handle and both metatables before the next chunk runs.
    lua_settop(L, 0);
    EXPECT_NE(Run("answer:IsActive()"), "");  // and takes no calls
  }
  // Negative and non-finite steps stay refused.
  EXPECT_NE(Run("engine:Update(-0.5)"), "");
  // 1/0 is infinity in Lua, so this covers the step that is not finite, next to the negative one
  // above.
  EXPECT_NE(Run("engine:PostCollisionUpdate(1/0)"), "");
}
