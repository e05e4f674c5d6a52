// Script tables of the GUI: the HUD, forms, controls, buttons, radio
// buttons and rectangles. The GUI layer does not link the interpreter: its
// controls are pushed by the script layer (PushEngineObject) under the
// names scripts know them by, rectangles are values the script owns, and
// the HUD is a token whose calls go to the current HUD.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

#include "gui/Gui_Control.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_RadioButton.h"
#include "gui/Gui_Rectangle.h"
#include "halvex/script/Internal_ScriptArgs.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Typed;
using Lua::TypedValue;

namespace {
namespace gui_local {

using GUI::Control;
using GUI::Form;
using GUI::NRectangle;

// A coordinate or extent of the GUI: a finite 32-bit float, or false (the
// setter then does nothing: NaN or infinity would spread through every
// rectangle of the tree).
bool Finite(double value, float& out) {
  // The test runs on the narrowed float, not on the double, because the float is what the
  // rectangles keep. `out` is written even when the answer is false, so callers pass a local copy
  // and drop it on failure.
  out = Lua::ToF32(value);
  return std::isfinite(out);
}

// A control under its own script class; nothing for null.
int PushControl(lua_State* state, Control* control) {
  // Returning 0 tells Lua that no results were pushed, so the script's call gives no value rather
  // than an error. Lookups that may find nothing can therefore hand their pointer straight to this
  // function.
  if (!control) return 0;
  return PushEngineObject(state, control);
}

// Skin and font names name a folder of the resources: plain names only, so
// a script cannot point the readers outside them.
bool IsPlainName(const Core::String& name) {
  // The separators and the zero byte are searched for in the whole std::string, so a name cannot
  // hide a tail behind an embedded zero. "metal" passes, "a/b" and ".." do not, and "..x" passes
  // because without a separator it is still one name. An empty name passes as well.
  const std::string text = Core::ToStdString(name);
  if (text == "." || text == "..") return false;
  return text.find_first_of("/\\") == std::string::npos && text.find('\0') == std::string::npos;
}

// ---- Sizes ----

bool SizeField(lua_State* state, int index, const char* name, double& out) {
  // `out` is set before the first return, so a missing or non-numeric field leaves a defined 0.
  // lua_isnumber also accepts a string that reads as a number, so "12" gives 12.
  out = 0;
  if (!Lua::GetFieldProtected(state, index, name)) return false;
  const bool ok = lua_isnumber(state, -1) != 0;
  if (ok) out = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return ok;
}

}  // namespace gui_local
}  // namespace

// Only a value that is not a table makes this fail. The floats are not tested for being finite
// here; SetControlSize does that itself before it uses them.
bool ReadSize(lua_State* state, int index, float& width, float& height) {
  using namespace gui_local;
  width = height = 0.0f;
  // A relative index is made absolute so that it still names the same table once something has
  // been pushed. With three values on the stack, -1 becomes 3 + (-1) + 1 = 3. LUA_REGISTRYINDEX
  // and the pseudo-indices below it are not stack positions and stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  if (lua_type(state, index) != LUA_TTABLE) return false;
  double w = 0, h = 0;
  // The results of both reads are ignored on purpose: a table with Width = 5 and no Height is a
  // size of 5 by 0, not a failure.
  SizeField(state, index, "Width", w);
  SizeField(state, index, "Height", h);
  width = Lua::ToF32(w);
  height = Lua::ToF32(h);
  return true;
}

// Leaves exactly one table on the stack. It prefers the one made by the script's global
// CreateSize, so the size comes with whatever that function puts in it, and builds a plain table
// when that fails.
int PushSize(lua_State* state, double width, double height) {
  lua_checkstack(state, 6);
  // The height of the stack before any work, which lets the fallback drop whatever a failed
  // attempt left behind.
  const int base = lua_gettop(state);
  bool made = false;
  if (Lua::GetFieldProtected(state, LUA_GLOBALSINDEX, "CreateSize") && lua_isfunction(state, -1)) {
    // The protected call keeps an error inside CreateSize from leaving this function. A call that
    // succeeds but returns something other than a table counts as a failure too, since the fields
    // below need a table to go into.
    made = lua_pcall(state, 0, 1, 0) == 0 && lua_type(state, -1) == LUA_TTABLE;
  }
  if (!made) {
    // Clears the error message, the wrong result or the global that was not a function, whichever
    // is there, so that the new table sits directly above the old top.
    lua_settop(state, base);
    lua_newtable(state);
    lua_pushstring(state, "className");
    lua_pushstring(state, "Size");
    lua_rawset(state, -3);
  }
  // Once key and value are pushed, the table is at -3; rawset removes both, so the table is on top
  // again for the next field. Raw writes run no __newindex handler and replace any Width or Height
  // that CreateSize had set.
  lua_pushstring(state, "Width");
  lua_pushnumber(state, width);
  lua_rawset(state, -3);
  lua_pushstring(state, "Height");
  lua_pushnumber(state, height);
  lua_rawset(state, -3);
  return 1;
}

namespace {
namespace gui_local {

// ---- Control ----

#define CT(f) &Typed<Control, &f>

// Takes either one point table or two numbers. A single argument that is not a table is ignored,
// so SetPosition(5) moves nothing. The control is touched only after both coordinates have passed,
// so it never gets half of a new position.
int SetPosition(lua_State* state, Control& c) {
  const int n = Top(state);
  if (n < 1) return 0;
  Math::Vector2D p;
  if (n == 1) {
    if (!lua_istable(state, 1)) return 0;
    p = Lua::GetPoint2D(state, 1);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 0;
  } else {
    HVX_NUMBER(x, 1);
    HVX_NUMBER(y, 2);
    if (!Finite(x, p.x) || !Finite(y, p.y)) return 0;
  }
  c.SetPosition(p);
  return 0;
}

// Axis 0 changes x and any other value changes y. The other coordinate comes from the control's
// present position.
template <int Axis>
int SetPositionAxis(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  Math::Vector2D p = c.GetPosition();
  // Finite writes into the local copy, so a rejected value returns before the control has seen any
  // change.
  if (!Finite(value, Axis == 0 ? p.x : p.y)) return 0;
  c.SetPosition(p);
  return 0;
}

int GetPosition(lua_State* state, Control& c) {
  Lua::PushPoint2D(state, c.GetPosition().x, c.GetPosition().y);
  return 1;
}
int GetPositionX(lua_State* state, Control& c) { return PushNumber(state, c.GetPosition().x); }
int GetPositionY(lua_State* state, Control& c) { return PushNumber(state, c.GetPosition().y); }

// Axis 0 is the width, otherwise the height. Both extents go through the one SetControlSize call,
// with the current value standing in for the other: on a 100 by 40 control, SetHeight(60) calls
// SetControlSize(100, 60).
template <int Axis>
int SetExtent(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  float extent = 0.0f;
  if (!Finite(value, extent)) return 0;
  c.SetControlSize(Axis == 0 ? extent : c.GetWidth(), Axis == 0 ? c.GetHeight() : extent);
  return 0;
}

int SetControlSize(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  float width = 0.0f, height = 0.0f;
  // The order matters: ReadSize fills the two floats, and only then can they be tested. One bad
  // extent rejects the whole size.
  if (!ReadSize(state, 1, width, height) || !std::isfinite(width) || !std::isfinite(height)) return 0;
  c.SetControlSize(width, height);
  return 0;
}
// The script gets a table filled with the numbers of this moment. Changing its fields does not
// resize the control; it has to be passed back to SetControlSize.
int GetControlSize(lua_State* state, Control& c) { return PushSize(state, c.GetWidth(), c.GetHeight()); }

int SetSkin(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  // lua_isstring is also true for numbers, so a number is taken as a name. Other types raise an
  // argument error, while a string that is not a plain name is ignored and the present skin stays.
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String name = Lua::ToCoreString(state, 1);
  if (IsPlainName(name)) c.SetSkin(name);
  return 0;
}
int SetFont(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String name = Lua::ToCoreString(state, 1);
  if (IsPlainName(name)) c.SetFont(name);
  return 0;
}
int GetFont(lua_State* state, Control& c) {
  Lua::PushString(state, c.GetFontName());
  return 1;
}

// Only NaN and infinity are stopped here. The range is not limited at this level, so a finite
// value such as 2 is passed on to the control.
int SetOpacity(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  float opacity = 0.0f;
  if (Finite(value, opacity)) c.SetOpacity(opacity);
  return 0;
}

// The script receives its own copy, so moving or resizing it has no effect on the control it was
// read from. The name "NRectangle" has to agree with the one RectIntersect asks for when it reads
// its arguments.
int PushRectangle(lua_State* state, const NRectangle& rectangle) {
  Lua::PushValueCopy(state, NRectangle(rectangle), "NRectangle");
  return 1;
}
int GetRectangle(lua_State* state, Control& c) { return PushRectangle(state, c.GetRectangle()); }
int GetClientRectangle(lua_State* state, Control& c) { return PushRectangle(state, c.GetClientRectangle()); }

// The control keeps no count on its user data. An object a script stored
// may be gone by the time it is read back: it is answered only while the
// script layer knows it alive. Objects stored by the game's own code are
// the game's to keep alive.
std::unordered_set<const Core::Object*>& ScriptStoredUserData() {
  // One set serves all controls and lives until the program ends. The pointers in it are keys to
  // compare.
  static std::unordered_set<const Core::Object*> stored;
  return stored;
}

int SetUserData(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  // An explicit nil clears the user data. A value that is no engine object falls through to the
  // return below and leaves the earlier data in place.
  if (lua_isnil(state, 1)) {
    c.SetUserData(nullptr);
    return 0;
  }
  Core::Object* object = Lua::ToObject(state, 1);
  if (!object) return 0;
  ScriptStoredUserData().insert(object);
  c.SetUserData(object);
  return 0;
}
int GetUserData(lua_State* state, Control& c) {
  Core::Object* object = c.GetUserData();
  if (!object) return 0;
  auto& stored = ScriptStoredUserData();
  if (stored.count(object) != 0 && !Lua::IsLiveObject(object)) {
    stored.erase(object);
    return 0;
  }
  return PushEngineObject(state, object);
}

// A form the HUD holds as a top-level window is not made a child too.
bool IsHudForm(const Control* control) {
  // The comparison is by address, so two forms of the same name are not confused. Without a HUD
  // there are no top-level forms and the answer is false.
  GUI::HUD* hud = GUI::HUD::GetInstance();
  if (!hud) return false;
  for (const auto& form : hud->GetForms()) {
    if (form.Get() == control) return true;
  }
  return false;
}

// Together with the parent test in HudAddForm, the IsHudForm test keeps a form from being handed
// both to the HUD and to a parent control through these script calls. An argument that is not a
// control is ignored.
int AddControl(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  auto* child = Lua::ToObjectAs<Control>(state, 1);
  if (!child || IsHudForm(child)) return 0;
  c.AddControl(Core::SmartPtr<Control>(child));
  return 0;
}

int GetControl(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  // The type is tested with lua_type because lua_isstring would accept a number too. The number 2
  // is therefore a position, while the string "2" is looked up as a name.
  if (lua_type(state, 1) == LUA_TNUMBER) {
    const double index = lua_tonumber(state, 1);
    // Positions count from 0. Writing the test as !(index >= 0) also refuses NaN, for which every
    // comparison is false. The bounds come before the cast because converting an out-of-range
    // double to an integer is undefined. With three controls, 2.9 is cut to 2 and 3 gives no
    // value.
    if (!(index >= 0) || index >= c.GetControlsCount()) return 0;
    return PushControl(state, c.GetControl(static_cast<std::uint32_t>(index)));
  }
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: number or string expected");
  return PushControl(state, c.FindControl(Lua::ToCoreString(state, 1)));
}
int GetParent(lua_State* state, Control& c) { return PushControl(state, c.GetParent()); }

// ---- Form ----

#define FM(f) &Typed<Form, &f>

// The setter is a template argument, so each border gets a function of its own whose address the
// FM macro can take, all from this one body. A value that is not finite leaves the border as it
// was.
template <void (Form::*Set)(float)>
int FormSetBorder(lua_State* state, Form& f) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  float extent = 0.0f;
  if (Finite(value, extent)) (f.*Set)(extent);
  return 0;
}

int FormSetPicture(lua_State* state, Form& f) {
  if (Top(state) < 1) return 0;
  if (!lua_isstring(state, 1)) return Lua::ArgumentError("argument 1: string expected");
  const Core::String path = Lua::ToCoreString(state, 1);
  // A picture is a path and may name folders, so IsGameFile decides here instead of IsPlainName. A
  // refused path changes nothing and raises no error.
  if (IsGameFile(path)) f.SetPicture(path);
  return 0;
}

// ---- Radio button ----

// Only the point-table form: whatever else comes first reads as (0, 0),
// as any point that is not a table does.
int RadioSetPosition(lua_State* state, Control& c) {
  if (Top(state) < 1) return 0;
  // Two numbers are not understood here, unlike in the control's SetPosition: RadioSetPosition
  // called with (5, 7) looks at the 5 alone, reads it as (0, 0) and moves the button there.
  const Math::Vector2D p = Lua::GetPoint2D(state, 1);
  if (std::isfinite(p.x) && std::isfinite(p.y)) c.SetPosition(p);
  return 0;
}

// ---- Rectangle ----

#define RC(f) &TypedValue<NRectangle, &f>

int RectZeroize(lua_State* state, NRectangle& r) {
  (void)state;
  // Assigns in place, so the script's existing value is reset and every variable that refers to it
  // sees the change.
  r = NRectangle();
  return 0;
}
int RectSetPosition(lua_State* state, NRectangle& r) {
  if (Top(state) < 1 || !lua_istable(state, 1)) return 0;
  r.SetPosition(Lua::GetPoint2D(state, 1));
  return 0;
}
int RectGetPosition(lua_State* state, NRectangle& r) {
  // A rectangle's position is its left and bottom corner, so the y of the point is the bottom
  // edge.
  Lua::PushPoint2D(state, r.left, r.bottom);
  return 1;
}
int RectSetSize(lua_State* state, NRectangle& r) {
  if (Top(state) < 1) return 0;
  float width = 0.0f, height = 0.0f;
  // A table lacking one of the fields sets that extent to 0, as ReadSize answers true for it; only
  // a value that is not a table leaves the rectangle alone.
  if (!ReadSize(state, 1, width, height)) return 0;
  r.width = width;
  r.height = height;
  return 0;
}
int RectGetSize(lua_State* state, NRectangle& r) { return PushSize(state, r.width, r.height); }
// The field is a pointer to a data member fixed at compile time, so one body serves left, bottom,
// width and height. Right and top are read through methods of the rectangle and have no setters in
// the table.
template <float NRectangle::*Field>
int RectSet(lua_State* state, NRectangle& r) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(value, 1);
  r.*Field = Lua::ToF32(value);
  return 0;
}
template <float NRectangle::*Field>
int RectGet(lua_State* state, NRectangle& r) {
  return PushNumber(state, r.*Field);
}
int RectGetRight(lua_State* state, NRectangle& r) { return PushNumber(state, r.GetRight()); }
int RectGetTop(lua_State* state, NRectangle& r) { return PushNumber(state, r.GetTop()); }
int RectIsInside(lua_State* state, NRectangle& r) {
  // With fewer than two arguments the script gets no value at all, which is not the same as an
  // answer of false, although both fail an `if`.
  if (Top(state) < 2) return 0;
  HVX_NUMBER(x, 1);
  HVX_NUMBER(y, 2);
  return PushBool(state, r.IsInside(Lua::ToF32(x), Lua::ToF32(y)));
}
int RectIsValid(lua_State* state, NRectangle& r) { return PushBool(state, r.IsValid()); }
int RectTranslate(lua_State* state, NRectangle& r) {
  if (Top(state) < 2) return 0;
  HVX_NUMBER(dx, 1);
  HVX_NUMBER(dy, 2);
  // Only the corner moves; width and height are untouched. A 30 by 40 rectangle at (10, 20)
  // translated by (5, -5) ends at (15, 15), still 30 by 40.
  r.left += Lua::ToF32(dx);
  r.bottom += Lua::ToF32(dy);
  return 0;
}
// Works on its two arguments, not on the rectangle it is called on; the
// result is a new rectangle, given even when the two do not overlap.
int RectIntersect(lua_State* state, NRectangle& r) {
  (void)r;
  if (Top(state) < 2) return 0;
  const auto* a = static_cast<const NRectangle*>(Lua::ToValue(state, 1, "NRectangle"));
  const auto* b = static_cast<const NRectangle*>(Lua::ToValue(state, 2, "NRectangle"));
  // Either argument being something other than an NRectangle means no result, so a script can tell
  // a wrong argument from a pair that does not overlap.
  if (!a || !b) return 0;
  NRectangle out;
  NRectangle::Intersect(out, *a, *b);
  return PushRectangle(state, out);
}

// ---- HUD ----
// Not an engine object: scripts hold a token and every call goes to the
// current HUD (nothing happens while there is none).

struct HudToken {};

using HudFunction = int (*)(lua_State*, GUI::HUD&);
// Wraps a function that needs a HUD into the signature the method table expects. The HUD is looked
// up on every call and not kept in the token, so a token held by a script keeps working after the
// HUD has been replaced.
template <HudFunction F>
int HudCall(lua_State* state, void* self) {
  (void)self;
  GUI::HUD* hud = GUI::HUD::GetInstance();
  if (!hud) return 0;
  return F(state, *hud);
}

int HudShowCursor(lua_State* state, GUI::HUD& h) {
  if (Top(state) < 1) return 0;
  // Lua's own truth rule applies: only nil and false hide the cursor, so ShowCursor(0) shows it.
  h.ShowCursor(lua_toboolean(state, 1) != 0);
  return 0;
}
int HudIsCursorVisible(lua_State* state, GUI::HUD& h) { return PushBool(state, h.IsCursorVisible()); }
int HudAddForm(lua_State* state, GUI::HUD& h) {
  if (Top(state) < 1) return 0;
  auto* form = Lua::ToObjectAs<Form>(state, 1);
  // A child of another control stays where it is.
  if (!form || form->GetParent()) return 0;
  h.AddForm(form);
  return 0;
}
int HudGetForm(lua_State* state, GUI::HUD& h) {
  if (Top(state) < 1) return 0;
  if (lua_type(state, 1) == LUA_TNUMBER) {
    const double index = lua_tonumber(state, 1);
    const auto& forms = h.GetForms();
    // The same rule as in GetControl: positions count from 0, NaN and negative numbers are
    // refused, and the bounds are checked before the cast that cuts off the fraction.
    if (!(index >= 0) || index >= static_cast<double>(forms.size())) return 0;
    return PushControl(state, forms[static_cast<std::size_t>(index)].Get());
  }
  // Neither a position nor a name: no form, and no value.
  if (lua_type(state, 1) != LUA_TSTRING) return 0;
  return PushControl(state, h.FindForm(Lua::ToCoreString(state, 1)));
}
int HudIsLoading(lua_State* state, GUI::HUD& h) { return PushBool(state, h.IsLoading()); }

// The control's records by name, in the control table's order.
std::vector<MethodRecord> ControlRecords() {
  // The order is relied on: ControlTail leaves out the first and the last entry by position, not
  // by name. A record added before SetPosition or after UpdatePosition would change what the form
  // and the buttons receive. Forward binds a member function directly, while CT wraps a function
  // above that reads the Lua stack itself.
  return {
      {"SetPosition", CT(SetPosition)},
      {"SetPositionX", CT(SetPositionAxis<0>)},
      {"SetPositionY", CT(SetPositionAxis<1>)},
      {"GetPosition", CT(GetPosition)},
      {"GetPositionX", CT(GetPositionX)},
      {"GetPositionY", CT(GetPositionY)},
      {"SetWidth", CT(SetExtent<0>)},
      {"GetWidth", &Forward<&Control::GetWidth>},
      {"SetHeight", CT(SetExtent<1>)},
      {"GetHeight", &Forward<&Control::GetHeight>},
      {"SetControlSize", CT(SetControlSize)},
      {"GetControlSize", CT(GetControlSize)},
      {"SetSkin", CT(SetSkin)},
      {"GetSkin", &Forward<&Control::GetSkin>},
      {"SetText", &Forward<&Control::SetText>},
      {"GetText", &Forward<&Control::GetText>},
      {"SetVisible", &Forward<&Control::SetVisible>},
      {"GetVisible", &Forward<&Control::IsVisible>},
      {"SetFont", CT(SetFont)},
      {"GetFont", CT(GetFont)},
      {"SetModulationColor", &Forward<&Control::SetModulationColor>},
      {"GetModulationColor", &Forward<&Control::GetModulationColor>},
      {"SetTextModulationColor", &Forward<&Control::SetTextModulationColor>},
      {"GetTextModulationColor", &Forward<&Control::GetTextModulationColor>},
      {"SetOpacity", CT(SetOpacity)},
      {"GetOpacity", &Forward<&Control::GetOpacity>},
      {"SetEnabled", &Forward<&Control::SetEnabled>},
      {"GetEnabled", &Forward<&Control::IsEnabled>},
      {"SetName", &Forward<&Control::SetName>},
      {"GetName", &Forward<&Control::GetName>},
      {"SetTabStop", &Forward<&Control::SetTabStop>},
      {"GetTabStop", &Forward<&Control::GetTabStop>},
      {"SetTabIndex", &Forward<&Control::SetTabIndex>},
      {"GetTabIndex", &Forward<&Control::GetTabIndex>},
      {"Destroy", &Forward<&Control::Destroy>},
      {"GetRectangle", CT(GetRectangle)},
      {"GetClientRectangle", CT(GetClientRectangle)},
      {"GetFocused", &Forward<&Control::IsFocused>},
      {"SetUserData", CT(SetUserData)},
      {"GetUserData", CT(GetUserData)},
      {"AddControl", CT(AddControl)},
      {"GetControl", CT(GetControl)},
      {"GetParent", CT(GetParent)},
      {"GetControlsCount", &Forward<&Control::GetControlsCount>},
      {"UpdatePosition", &Forward<&Control::UpdatePosition>},
  };
}

const MethodRecord& ControlRecord(const char* name) {
  // Built once and kept for the life of the program, so the returned reference stays valid after
  // the call.
  static const std::vector<MethodRecord> records = ControlRecords();
  for (const MethodRecord& record : records) {
    // The string_view makes this a comparison of the text; two char pointers would be compared by
    // address.
    if (std::string_view(record.name) == name) return record;
  }
  std::abort();  // a name missing from the table above is a fault of this file
}

// The control's records from SetPositionX to GetControlsCount without the
// given ones (which the class lists before them).
std::vector<MethodRecord> ControlTail(std::vector<MethodRecord> head, std::initializer_list<std::string_view> skip) {
  const std::vector<MethodRecord> all = ControlRecords();
  // Starts at 1 and stops before the last entry, which leaves out SetPosition and UpdatePosition.
  // Of the 45 control records 43 are visited. A class that wants either of the two has to put it
  // in its head.
  for (std::size_t i = 1; i + 1 < all.size(); ++i) {
    // A name already in the head has to be given in `skip` as well, otherwise the class would list
    // it twice.
    if (std::find(skip.begin(), skip.end(), std::string_view(all[i].name)) != skip.end()) continue;
    head.push_back(all[i]);
  }
  return head;
}

}  // namespace gui_local
}  // namespace

const Lua::ScriptClass& ControlClass() {
  using namespace gui_local;
  // Built on the first call; later calls return the same object. AddGuiScriptClasses hands out its
  // address, so it must not be a temporary.
  static const Lua::ScriptClass scriptClass{"Control", ControlRecords()};
  return scriptClass;
}

// The skip list holds SetVisible and SetOpacity but not SetPosition, because ControlTail never
// adds that one. The result is 22 records of the head followed by 41 of the control's.
const Lua::ScriptClass& FormClass() {
  using namespace gui_local;
  static const Lua::ScriptClass scriptClass{
      "Form", ControlTail(
                  {
                      {"Close", &Forward<&Form::Close>},
                      ControlRecord("SetPosition"),
                      ControlRecord("SetOpacity"),
                      // The form's SetVisible also shows or hides its close button.
                      {"SetVisible", &Forward<&Form::SetVisible>},
                      {"SetModal", &Forward<&Form::SetModal>},
                      {"GetModal", &Forward<&Form::IsModal>},
                      {"SetShowOnlyControls", &Forward<&Form::SetShowOnlyControls>},
                      {"GetShowOnlyControls", &Forward<&Form::GetShowOnlyControls>},
                      {"SetPicture", FM(FormSetPicture)},
                      {"GetPicture", &Forward<&Form::GetPicture>},
                      {"SetInactiveModulationColor", &Forward<&Form::SetInactiveModulationColor>},
                      {"GetInactiveModulationColor", &Forward<&Form::GetInactiveModulationColor>},
                      {"SetCloseButtonVisible", &Forward<&Form::SetCloseButtonVisible>},
                      {"GetCloseButtonVisible", &Forward<&Form::GetCloseButtonVisible>},
                      {"SetCaptionHeight", FM(FormSetBorder<&Form::SetCaptionHeight>)},
                      {"GetCaptionHeight", &Forward<&Form::GetCaptionHeight>},
                      {"SetBottomBorderHeight", FM(FormSetBorder<&Form::SetBottomBorderHeight>)},
                      {"GetBottomBorderHeight", &Forward<&Form::GetBottomBorderHeight>},
                      {"SetLeftBorderWidth", FM(FormSetBorder<&Form::SetLeftBorderWidth>)},
                      {"GetLeftBorderWidth", &Forward<&Form::GetLeftBorderWidth>},
                      {"SetRightBorderWidth", FM(FormSetBorder<&Form::SetRightBorderWidth>)},
                      {"GetRightBorderWidth", &Forward<&Form::GetRightBorderWidth>},
                  },
                  {"SetVisible", "SetOpacity"})};
  return scriptClass;
}

// The head moves six control records to the front and the tail supplies the other 39, so a button
// offers the same 45 names as a control in another order. Only four names need skipping, as
// SetPosition and UpdatePosition are not in the tail.
const Lua::ScriptClass& ButtonClass() {
  using namespace gui_local;
  // SetModulationColor, SetPosition and SetVisible reach the button's own
  // (its image follows) through the control's virtual operations.
  static const Lua::ScriptClass scriptClass{
      "Button", ControlTail(
                    {
                        ControlRecord("SetModulationColor"),
                        ControlRecord("SetPosition"),
                        ControlRecord("SetOpacity"),
                        ControlRecord("SetVisible"),
                        ControlRecord("SetEnabled"),
                        ControlRecord("UpdatePosition"),
                    },
                    {"SetModulationColor", "SetOpacity", "SetVisible", "SetEnabled"})};
  return scriptClass;
}

// Carries the control's 45 names plus SetChecked and GetChecked. SetPosition is the one control
// name bound to a different function here, so it must not be fetched with ControlRecord.
const Lua::ScriptClass& RadioButtonClass() {
  using namespace gui_local;
  static const Lua::ScriptClass scriptClass{
      "RadioButton", ControlTail(
                         {
                             ControlRecord("UpdatePosition"),
                             ControlRecord("SetModulationColor"),
                             {"SetPosition", CT(RadioSetPosition)},
                             ControlRecord("SetOpacity"),
                             ControlRecord("SetVisible"),
                             ControlRecord("SetEnabled"),
                             {"SetChecked", &Forward<&GUI::RadioButton::SetChecked>},
                             {"GetChecked", &Forward<&GUI::RadioButton::GetChecked>},
                         },
                         {"SetModulationColor", "SetOpacity", "SetVisible", "SetEnabled"})};
  return scriptClass;
}

const Lua::ScriptClass& NRectangleClass() {
  using namespace gui_local;
  // Scripts hold rectangles as values, not as engine objects, so the records leave the second slot
  // null and put their function in the third. The HUD's table is laid out the same way.
  static const Lua::ScriptClass scriptClass{
      "NRectangle",
      {
          {"LuaZeroize", nullptr, RC(RectZeroize)},
          {"SetPosition", nullptr, RC(RectSetPosition)},
          {"GetPosition", nullptr, RC(RectGetPosition)},
          {"SetSize", nullptr, RC(RectSetSize)},
          {"GetSize", nullptr, RC(RectGetSize)},
          {"SetLeft", nullptr, RC(RectSet<&NRectangle::left>)},
          {"SetBottom", nullptr, RC(RectSet<&NRectangle::bottom>)},
          {"SetWidth", nullptr, RC(RectSet<&NRectangle::width>)},
          {"SetHeight", nullptr, RC(RectSet<&NRectangle::height>)},
          {"GetLeft", nullptr, RC(RectGet<&NRectangle::left>)},
          {"GetBottom", nullptr, RC(RectGet<&NRectangle::bottom>)},
          {"GetWidth", nullptr, RC(RectGet<&NRectangle::width>)},
          {"GetHeight", nullptr, RC(RectGet<&NRectangle::height>)},
          {"GetRight", nullptr, RC(RectGetRight)},
          {"GetTop", nullptr, RC(RectGetTop)},
          {"IsInside", nullptr, RC(RectIsInside)},
          {"IsValid", nullptr, RC(RectIsValid)},
          {"Translate", nullptr, RC(RectTranslate)},
          {"Intersect", nullptr, RC(RectIntersect)},
      },
      true};
  return scriptClass;
}

const Lua::ScriptClass& HUDClass() {
  using namespace gui_local;
  // Every entry goes through HudCall, which supplies the current HUD. A new function added here
  // needs the same wrapper, since the token itself carries nothing to work on.
  static const Lua::ScriptClass scriptClass{"HUD",
                                            {
                                                {"ShowCursor", nullptr, &HudCall<&HudShowCursor>},
                                                {"IsCursorVisible", nullptr, &HudCall<&HudIsCursorVisible>},
                                                {"AddForm", nullptr, &HudCall<&HudAddForm>},
                                                {"GetForm", nullptr, &HudCall<&HudGetForm>},
                                                {"IsLoading", nullptr, &HudCall<&HudIsLoading>},
                                            },
                                            true};
  return scriptClass;
}

int PushHUDToken(lua_State* state) {
  using namespace gui_local;
  // The token has no contents, so any two of them behave alike and pushing a new one each time
  // loses nothing. The name ties it to the class made in HUDClass.
  Lua::PushValueCopy(state, HudToken{}, "HUD");
  return 1;
}

void AddGuiScriptClasses() {
  // Taking the addresses calls each accessor, which builds its table on first use. The form can
  // come before the control because ControlTail draws on ControlRecords and not on the finished
  // Control class.
  for (const Lua::ScriptClass* scriptClass :
       {&HUDClass(), &FormClass(), &ControlClass(), &ButtonClass(), &RadioButtonClass(), &NRectangleClass()}) {
    Lua::AddScriptClass(scriptClass);
  }
}

#undef CT
#undef FM
#undef RC

}  // namespace Halvex::ScriptTables
