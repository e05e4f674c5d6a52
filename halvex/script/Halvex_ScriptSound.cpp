// The script table of the sound object.

#include "halvex/Halvex_Sound.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "halvex/script/Internal_ScriptArgs.h"

namespace Halvex::ScriptTables {

using Lua::Forward;
using Lua::MethodRecord;
using Lua::Nothing;
using Lua::Typed;

namespace {
namespace sound_local {

// ---- Sound ----

#define SD(f) &Typed<Sound, &f>

// The argument count is tested before the flag is read, so a call without arguments passes false.
// Sprite's Play differs: there a missing flag counts as true.
int SoundPlay(lua_State* state, Sound& s) {
  s.Play(Top(state) >= 1 && FlagAt(state, 1));
  return 0;
}
// Runs Stop, Pause or Rewind and drops the bool that each returns, so the script gets no result
// and cannot learn from the call whether it worked. A method with a parameter or another return
// type does not fit this template.
template <bool (Sound::*Do)()>
int SoundDo(lua_State* state, Sound& s) {
  (void)state;
  (s.*Do)();
  return 0;
}

}  // namespace sound_local
}  // namespace

// Built once, on the first call. Methods that need no special argument handling go straight
// through Forward; Play needs its optional flag, and the three SoundDo entries need their result
// discarded. The records pass through DerivedRecords, with the clone record last.
const Lua::ScriptClass& SoundClass() {
  using namespace sound_local;
  static const Lua::ScriptClass scriptClass{"Sound", DerivedRecords({
                                                         {"GetFileName", &Forward<&Sound::GetFileName>},
                                                         {"Play", SD(SoundPlay)},
                                                         {"Stop", SD(SoundDo<&Sound::Stop>)},
                                                         {"Pause", SD(SoundDo<&Sound::Pause>)},
                                                         {"Rewind", SD(SoundDo<&Sound::Rewind>)},
                                                         {"IsPlaying", &Forward<&Sound::IsPlaying>},
                                                         {"SetVolume", &Forward<&Sound::SetVolume>},
                                                         {"GetVolume", &Forward<&Sound::GetVolume>},
                                                         {"SetPitch", &Forward<&Sound::SetPitch>},
                                                         {"GetPitch", &Forward<&Sound::GetPitch>},
                                                         {"SetIntensity", &Forward<&Sound::SetIntensity>},
                                                         {"GetIntensity", &Forward<&Sound::GetIntensity>},
                                                         {"SetLooping", &Forward<&Sound::SetLooping>},
                                                         {"GetLooping", &Forward<&Sound::GetLooping>},
                                                         GameObjectCloneRecord(),
                                                     })};
  return scriptClass;
}

#undef SD

}  // namespace Halvex::ScriptTables
