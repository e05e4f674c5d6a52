// The script table of the JukeBox.

#include "halvex/Halvex_JukeBox.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace juke_box_local {

// ---- JukeBox ----

#define JB(f) &Typed<JukeBox, &f>

// Starts a track by index, or with the default below when the script names none.
int PlayMusic(lua_State* state, JukeBox& j) {
  // PlayMusic() reaches PlayTrack as -1 and PlayMusic(3) as 3, so an omitted index is not confused
  // with track 0.
  std::int32_t index = -1;
  if (Top(state) >= 1) {
    HVX_NUMBER(value, 1);
    index = Lua::ToI32(value);
  }
  j.PlayTrack(index);
  return 0;
}
// Needs a volume and takes an optional fade. A call without arguments returns quietly and leaves
// the volume alone.
int SetMusicVolume(lua_State* state, JukeBox& j) {
  if (Top(state) < 1) return 0;
  HVX_NUMBER(volume, 1);
  double fade = 0;
  // The fade is checked before the juke box is touched, so a bad second argument is an error that
  // changes nothing. When it is left out, the fade stays 0.
  if (Top(state) >= 2 && !NumberAt(state, 2, fade)) return Lua::kArgumentError;
  j.SetMusicVolume(Lua::ToF32(volume), Lua::ToF32(fade));
  return 0;
}
// Turns a member without parameters or result into a script function. Extra script arguments are
// ignored, and nothing is returned.
template <void (JukeBox::*Do)()>
int JukeBoxDo(lua_State* state, JukeBox& j) {
  (void)state;
  (j.*Do)();
  return 0;
}

}  // namespace juke_box_local
}  // namespace

const Lua::ScriptClass& JukeBoxClass() {
  using namespace juke_box_local;
  // JB takes a single macro argument. JukeBoxDo with one template argument fits, but a handler
  // with a comma in its template list would be split in two by the preprocessor. SetMusicVolume
  // has a handler for its optional fade, while GetMusicVolume can be forwarded.
  static const Lua::ScriptClass scriptClass{"JukeBox",
                                            {
                                                {"PlayMusic", JB(PlayMusic)},
                                                {"SetCurrentPlaylist", &Forward<&JukeBox::SetCurrentPlaylist>},
                                                {"StopMusic", JB(JukeBoxDo<&JukeBox::StopMusic>)},
                                                {"PauseMusic", JB(JukeBoxDo<&JukeBox::PauseMusic>)},
                                                {"RewindMusic", JB(JukeBoxDo<&JukeBox::RewindMusic>)},
                                                {"IsPlaying", &Forward<&JukeBox::IsPlaying>},
                                                {"SetMusicVolume", JB(SetMusicVolume)},
                                                {"GetMusicVolume", &Forward<&JukeBox::GetMusicVolume>},
                                                {"SetRepeat", &Forward<&JukeBox::SetRepeat>},
                                                {"GetRepeat", &Forward<&JukeBox::GetRepeat>},
                                                {"SetShuffle", &Forward<&JukeBox::SetShuffle>},
                                                {"GetShuffle", &Forward<&JukeBox::GetShuffle>},
                                                {"SetFadeTime", &Forward<&JukeBox::SetFadeTime>},
                                                {"GetFadeTime", &Forward<&JukeBox::GetFadeTime>},
                                                {"GetCurrentTrack", &Forward<&JukeBox::GetCurrentTrack>},
                                                {"NextTrack", JB(JukeBoxDo<&JukeBox::NextTrack>)},
                                                {"PreviousTrack", JB(JukeBoxDo<&JukeBox::PreviousTrack>)},
                                            }};
  return scriptClass;
}

#undef JB

}  // namespace Halvex::ScriptTables
