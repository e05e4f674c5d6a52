// The script table of the text.

#include "halvex/Halvex_Text.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

// Builds the text's table on the first call and returns that same table afterwards. The text's own
// four methods are forwarded directly to the member functions, while DerivedRecords combines them
// and the shared Clone entry with the methods common to classes derived from the game object.
const Lua::ScriptClass& TextClass() {
  static const Lua::ScriptClass scriptClass{"Text", DerivedRecords({
                                                        {"SetText", &Forward<&Text::SetText>},
                                                        {"GetText", &Forward<&Text::GetText>},
                                                        {"SetHUDObject", &Forward<&Text::SetHUDObject>},
                                                        {"IsHUDObject", &Forward<&Text::IsHUDObject>},
                                                        GameObjectCloneRecord(),
                                                    })};
  return scriptClass;
}

}  // namespace Halvex::ScriptTables
