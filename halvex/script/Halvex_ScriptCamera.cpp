// The script table of the camera.

#include "halvex/Halvex_Camera.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace camera_local {

// ---- Camera ----

int UpdateFromKeyboard(lua_State* state, Camera& c) {
  (void)state;
  // Written by hand through Typed rather than Forward, so the stack is never looked at: extra
  // arguments are ignored, and only a receiver that is not a Camera is refused.
  c.UpdateFromKeyboard();
  return 0;
}

}  // namespace camera_local
}  // namespace

const Lua::ScriptClass& CameraClass() {
  using namespace camera_local;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The Forward entries read their arguments by the member's own parameter types; a call
  // with too few returns nothing and raises no error.
  static const Lua::ScriptClass scriptClass{
      "Camera", DerivedRecords({
                    {"SetFOV", &Forward<&Camera::SetFOV>},
                    {"GetFOV", &Forward<&Camera::GetFOV>},
                    {"UpdateFromKeyboard", &Typed<Camera, &UpdateFromKeyboard>},
                    {"MakeActiveListener", &Forward<&Camera::MakeActiveListener>},
                    {"IsActiveListener", &Forward<&Camera::IsActiveListener>},
                    GameObjectCloneRecord(),
                })};
  return scriptClass;
}

#define LV(f) &Typed<Level, &f>

#undef LV

}  // namespace Halvex::ScriptTables
