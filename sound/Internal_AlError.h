#pragma once
// OpenAL keeps one error state per context: every "clear, call, check"
// sequence clears it first and reads it once after the call.

#include <AL/al.h>

namespace Sound::Internal {

inline void ClearError() { alGetError(); }
inline bool NoError() { return alGetError() == AL_NO_ERROR; }

}  // namespace Sound::Internal
