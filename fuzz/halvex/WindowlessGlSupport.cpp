// Empty GL entry points for the fuzz targets that load pictures without a
// window: a texture upload outside a GL context would crash, and what is
// fuzzed is the record reading, not the upload. Linking this file replaces
// the few calls a texture upload makes.

#include <GL/gl.h>
#include <GL/glu.h>

extern "C" {
void glGenTextures(GLsizei n, GLuint* textures) {
  for (GLsizei i = 0; i < n; ++i) textures[i] = 0;
}
void glBindTexture(GLenum, GLuint) {}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*) {}
void glPixelStorei(GLenum, GLint) {}
void glGetIntegerv(GLenum, GLint* value) { *value = 4; }
GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { return 0; }
GLint gluScaleImage(GLenum, GLsizei, GLsizei, GLenum, const void*, GLsizei, GLsizei, GLenum, GLvoid*) { return 0; }
}
