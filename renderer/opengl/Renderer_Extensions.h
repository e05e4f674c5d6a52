/*
 * Declares the table of typed function pointers, the read access to it and the function that fills
 * it. The load has to run before a pointer is used, and a caller tests the pointer it needs, since
 * each entry is looked up separately.
 */
#pragma once
// The OpenGL extension entry points the renderer calls, loaded after each
// context is made current. A name the driver lacks stays null.

#include <GL/gl.h>
#include <GL/glext.h>

namespace Renderer {

struct ExtensionEntryPoints {
  PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
  // The plain and EXT names are separate entries with no fallback between them: one can be null
  // while the other is set, so the caller chooses.
  PFNGLSECONDARYCOLORPOINTERPROC glSecondaryColorPointer = nullptr;
  PFNGLFOGCOORDPOINTERPROC glFogCoordPointer = nullptr;
  PFNGLSECONDARYCOLORPOINTEREXTPROC glSecondaryColorPointerEXT = nullptr;
  PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
  PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
  PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
  PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
  PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
  PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
  PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
  PFNGLCREATESHADERPROC glCreateShader = nullptr;
  PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
  PFNGLGETSHADERIVPROC glGetShaderiv = nullptr;
  PFNGLDELETESHADERPROC glDeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
  PFNGLATTACHSHADERPROC glAttachShader = nullptr;
  PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC glGetProgramiv = nullptr;
  PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
  PFNGLDELETEPROGRAMPROC glDeleteProgram = nullptr;
  PFNGLRELEASESHADERCOMPILERPROC glReleaseShaderCompiler = nullptr;
};

const ExtensionEntryPoints& GetExtensionEntryPoints();
// Run this with the context current: on some platforms, such as Windows, the addresses looked up
// depend on it.
void LoadExtensionEntryPoints();

}  // namespace Renderer
