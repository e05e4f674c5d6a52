/*
 * Keeps one table of OpenGL function pointers, shared by all callers, and fills it by asking the
 * platform layer for each entry by name. Readers get a const reference to that table, so a later
 * load shows through references they already hold.
 */
#include "renderer/opengl/Renderer_Extensions.h"

#include "pal/PAL_GLContext.h"

namespace Renderer {

namespace {

ExtensionEntryPoints entryPoints;

// Function is deduced from the field passed in, so the cast takes that field's own pointer type.
// Nothing ties the field to the string: a mismatched pair would still compile and call through the
// wrong signature.
template <class Function>
void LoadEntry(Function& function, const char* name) {
  function = reinterpret_cast<Function>(PAL::GetGLProcAddress(name));
}

}  // namespace

const ExtensionEntryPoints& GetExtensionEntryPoints() { return entryPoints; }

// Overwrites every field, so a lookup that yields null also clears a pointer left from an earlier
// load. A field added to the struct needs its own line here, or it stays null.
void LoadExtensionEntryPoints() {
  LoadEntry(entryPoints.glActiveTextureARB, "glActiveTextureARB");
  LoadEntry(entryPoints.glClientActiveTextureARB, "glClientActiveTextureARB");
  LoadEntry(entryPoints.glSecondaryColorPointer, "glSecondaryColorPointer");
  LoadEntry(entryPoints.glFogCoordPointer, "glFogCoordPointer");
  LoadEntry(entryPoints.glSecondaryColorPointerEXT, "glSecondaryColorPointerEXT");
  LoadEntry(entryPoints.glBindBufferARB, "glBindBufferARB");
  LoadEntry(entryPoints.glBufferDataARB, "glBufferDataARB");
  LoadEntry(entryPoints.glBufferSubDataARB, "glBufferSubDataARB");
  LoadEntry(entryPoints.glDeleteBuffersARB, "glDeleteBuffersARB");
  LoadEntry(entryPoints.glGenBuffersARB, "glGenBuffersARB");
  LoadEntry(entryPoints.glMapBufferARB, "glMapBufferARB");
  LoadEntry(entryPoints.glUnmapBufferARB, "glUnmapBufferARB");
  LoadEntry(entryPoints.glCreateShader, "glCreateShader");
  LoadEntry(entryPoints.glShaderSource, "glShaderSource");
  LoadEntry(entryPoints.glCompileShader, "glCompileShader");
  LoadEntry(entryPoints.glGetShaderiv, "glGetShaderiv");
  LoadEntry(entryPoints.glDeleteShader, "glDeleteShader");
  LoadEntry(entryPoints.glCreateProgram, "glCreateProgram");
  LoadEntry(entryPoints.glAttachShader, "glAttachShader");
  LoadEntry(entryPoints.glLinkProgram, "glLinkProgram");
  LoadEntry(entryPoints.glGetProgramiv, "glGetProgramiv");
  LoadEntry(entryPoints.glUseProgram, "glUseProgram");
  LoadEntry(entryPoints.glDeleteProgram, "glDeleteProgram");
  LoadEntry(entryPoints.glReleaseShaderCompiler, "glReleaseShaderCompiler");
}

}  // namespace Renderer
