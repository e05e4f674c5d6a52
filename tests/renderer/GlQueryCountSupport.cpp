/*
 * Counts five kinds of OpenGL state query by defining the functions in the executable, where the
 * dynamic linker finds them before the driver's. Each one adds to a shared counter and forwards
 * the call. The counter is never reset, so callers compare two readings.
 */
#include "tests/renderer/GlQueryCountSupport.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

std::uint64_t queries = 0;

// The definition after this executable's: the driver's.
template <class Function>
Function Next(const char* name) {
  // RTLD_NEXT skips this executable's own definition; an ordinary lookup could return the wrapper
  // itself, which would then call itself without end.
  void* next = dlsym(RTLD_NEXT, name);
  if (!next) std::abort();
  return reinterpret_cast<Function>(next);
}

}  // namespace

extern "C" void glGetIntegerv(GLenum name, GLint* values) {
  ++queries;
  static const auto next = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
  next(name, values);
}

extern "C" void glGetTexEnviv(GLenum target, GLenum name, GLint* values) {
  ++queries;
  static const auto next = Next<void (*)(GLenum, GLenum, GLint*)>("glGetTexEnviv");
  next(target, name, values);
}

extern "C" GLboolean glIsEnabled(GLenum capability) {
  ++queries;
  static const auto next = Next<GLboolean (*)(GLenum)>("glIsEnabled");
  return next(capability);
}

extern "C" void glGetTexParameteriv(GLenum target, GLenum name, GLint* values) {
  ++queries;
  static const auto next = Next<void (*)(GLenum, GLenum, GLint*)>("glGetTexParameteriv");
  next(target, name, values);
}

extern "C" void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* values) {
  ++queries;
  static const auto next = Next<void (*)(GLenum, GLint, GLenum, GLint*)>("glGetTexLevelParameteriv");
  next(target, level, name, values);
}

namespace RendererTest {

std::uint64_t GlStateQueries() { return queries; }

}  // namespace RendererTest
