// Drawing half of the OpenGL renderer: client arrays, draw calls, line
// stipple, and the 2-D blits drawn just before the buffers are swapped.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/Core_Memory.h"
#include "pal/PAL_GLContext.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

// The OpenGL mode of a primitive type, or false for types that draw nothing.
bool ModeOf(int type, GLenum& mode) {
  // mode is written only when the answer is true, so callers return on false before using it.
  switch (type) {
    case kPoints: mode = GL_POINTS; return true;
    case kLines: mode = GL_LINES; return true;
    case kLineStrip: mode = GL_LINE_STRIP; return true;
    case kTriangles: mode = GL_TRIANGLES; return true;
    case kTriangleStrip: mode = GL_TRIANGLE_STRIP; return true;
    case kTriangleFan: mode = GL_TRIANGLE_FAN; return true;
    default: return false;
  }
}

// Turns a count of primitives into the vertices OpenGL is asked for: 4 triangles need 12 as a list
// but 6 as a strip or fan, where each one after the first adds a single corner. Points take one
// each.
std::uint32_t VerticesFor(int type, std::uint32_t primitives) {
  switch (type) {
    case kLines: return 2 * primitives;
    case kLineStrip: return primitives + 1;
    case kTriangles: return 3 * primitives;
    case kTriangleStrip:
    case kTriangleFan: return primitives + 2;
    default: return primitives;
  }
}

void ClientArray(GLenum array, bool enabled) {
  if (enabled) {
    glEnableClientState(array);
  } else {
    glDisableClientState(array);
  }
}

}  // namespace

// Takes tightly packed x, y, z floats and keeps the pointer, not a copy, so the memory has to last
// until the draws that read it. Null turns the array off, and Draw and DrawRange then send
// nothing.
void OGLRenderer::SetVertexArray(const float* vertices) {
  vertexArray_ = vertices;
  ClientArray(GL_VERTEX_ARRAY, vertices != nullptr);
  if (vertices) glVertexPointer(3, GL_FLOAT, 0, vertices);
}

void OGLRenderer::SetNormalArray(const float* normals) {
  normalArray_ = normals;
  ClientArray(GL_NORMAL_ARRAY, normals != nullptr);
  if (normals) glNormalPointer(GL_FLOAT, 0, normals);
}

void OGLRenderer::SetColorArray(const float* colors) {
  colorArray_ = colors;
  ClientArray(GL_COLOR_ARRAY, colors != nullptr);
  if (colors) glColorPointer(4, GL_FLOAT, 0, colors);
}

void OGLRenderer::SetSecondaryColorArray(const float* colors) {
  const auto pointer = GetExtensionEntryPoints().glSecondaryColorPointerEXT;
  if (!pointer) return;  // no extension: the array cannot be used
  secondaryColorArray_ = colors;
  ClientArray(GL_SECONDARY_COLOR_ARRAY_EXT, colors != nullptr);
  if (colors) pointer(3, GL_FLOAT, 0, colors);
}

void OGLRenderer::SetTexCoordArray(std::uint32_t unit, const float* coordinates) {
  // Enabling the coordinate array and setting its pointer act on whichever client unit is
  // selected, so the selection comes first.
  if (multitexture_ && unit < kTextureSlots) GetExtensionEntryPoints().glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
  texCoordArray_ = coordinates;
  ClientArray(GL_TEXTURE_COORD_ARRAY, coordinates != nullptr);
  if (coordinates) glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
}

void OGLRenderer::SetIndexArray(const std::uint32_t* indices) {
  indexArray_ = indices;
  // indexArray_ carries no element type; this flag tells RunPrimitiveDraw which width to cast to.
  // A null index array makes it draw the vertices in order.
  shortIndices_ = false;
}

void OGLRenderer::SetShortIndexArray(const std::uint16_t* indices) {
  indexArray_ = indices;
  shortIndices_ = true;
}

// Draws drawCount_ elements from drawFirst_ on. Draw and DrawRange set those fields and have
// already ruled out a missing vertex array and a count of zero.
void OGLRenderer::RunPrimitiveDraw() {
  GLenum mode;
  if (!ModeOf(primitiveType_, mode)) return;
  DrawFacts facts = FactsOfDraw();
  // The shortcuts opened here are closed by EndShortcuts with the same facts once the draw is
  // sent. The only early return lies above, so the two calls stay paired.
  BeginShortcuts(facts);
  schedule_.NoteDraw();
  NoteFillForArrays(facts);
  // Without indices drawFirst_ counts vertices; with them it counts indices, and the typed pointer
  // steps by whole elements: a first of 6 skips 12 bytes of short indices or 24 of wide ones.
  if (!indexArray_) {
    glDrawArrays(mode, static_cast<GLint>(drawFirst_), static_cast<GLsizei>(drawCount_));
  } else if (shortIndices_) {
    glDrawElements(mode, static_cast<GLsizei>(drawCount_), GL_UNSIGNED_SHORT,
                   static_cast<const std::uint16_t*>(indexArray_) + drawFirst_);
  } else {
    glDrawElements(mode, static_cast<GLsizei>(drawCount_), GL_UNSIGNED_INT,
                   static_cast<const std::uint32_t*>(indexArray_) + drawFirst_);
  }
  EndShortcuts(facts);
}

void OGLRenderer::NoteFillForArrays(DrawFacts& facts) {
  // Once the fill no longer counts as light there is nothing left to measure, and the work on the
  // corners is spared. CarryArrays stands last in the test below so that it runs only for small
  // triangle draws, and the positions are read only where it succeeded.
  if (!schedule_.FillStillLight()) return;
  // A draw too big to carry its corners here counts as heavy.
  if (!DrawsTriangles() || drawCount_ > kMostCornersCarried || !CarryArrays(facts, false)) {
    schedule_.NoteHeavyFill();
    return;
  }
  schedule_.NoteFillOfCorners(facts.positions, drawCount_, glViewport_);
}

// Works out the clip positions of the corners glRectf will draw, going round the rectangle. They
// have z = 0 and w = 1, so the matrix's third column drops out and its fourth is added whole.
void OGLRenderer::NoteFillOfRect(float x1, float y1, float x2, float y2) {
  if (!schedule_.FillStillLight()) return;
  const Math::Matrix4x4 toClip = projection_ * modelView_;
  const float* m = toClip.m;
  float corners[16];
  const float xs[4] = {x1, x2, x2, x1};
  const float ys[4] = {y1, y1, y2, y2};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) corners[c * 4 + r] = xs[c] * m[r] + ys[c] * m[4 + r] + m[12 + r];
  }
  schedule_.NoteFillOfCorners(corners, 4, glViewport_);
}

// count is in vertices, or in indices when an index array is set, not in primitives.
void OGLRenderer::Draw(std::uint32_t count) {
  drawCount_ = count;
  drawFirst_ = 0;
  if (vertexArray_ && drawCount_ != 0) RunPrimitiveDraw();
  drawCount_ = 0;
}

// Both ends are included: first 4 and last 9 draw 6 elements.
void OGLRenderer::DrawRange(std::uint32_t first, std::uint32_t last) {
  drawFirst_ = first;
  drawLast_ = last;
  drawCount_ = last - first + 1;  // 0 when last is first - 1
  if (vertexArray_ && drawCount_ != 0) RunPrimitiveDraw();
  drawFirst_ = drawLast_ = drawCount_ = 0;
}

// Here count is in primitives while first is a vertex. No corner positions are worked out on this
// path, so the fill is noted as heavy.
void OGLRenderer::DrawPrimitives(int type, std::int32_t first, std::uint32_t count) {
  GLenum mode;
  if (!ModeOf(type, mode)) return;
  schedule_.NoteDraw();
  schedule_.NoteHeavyFill();
  glDrawArrays(mode, first, static_cast<GLsizei>(VerticesFor(type, count)));
}

void OGLRenderer::DrawIndexed(int type, std::uint32_t first, std::uint32_t count) {
  GLenum mode;
  if (!indexBuffer_ || !ModeOf(type, mode)) return;
  schedule_.NoteDraw();
  schedule_.NoteHeavyFill();
  const bool wide = indexBuffer_->Uses32BitIndices();
  const auto* data = static_cast<const std::uint8_t*>(indexBuffer_->GetData());
  // first counts indices and data is in bytes: a first of 6 starts 24 bytes in for 32-bit indices,
  // 12 for 16-bit ones.
  glDrawElements(mode, static_cast<GLsizei>(VerticesFor(type, count)), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                 data + static_cast<std::size_t>(first) * (wide ? 4 : 2));
}

void OGLRenderer::SetVertexBuffer(std::uint32_t stream, const Core::SmartPtr<BufferObject>& buffer) {
  if (stream >= kStreams) return;
  // The old buffer is unbound before the new one is bound; the other way round, its Unbind could
  // undo the new binding. A null buffer just leaves the stream empty.
  if (vertexBuffers_[stream]) vertexBuffers_[stream]->Unbind();
  vertexBuffers_[stream] = buffer;
  if (buffer) buffer->Bind();
}

void OGLRenderer::SetIndexBuffer(const Core::SmartPtr<BufferObject>& buffer) {
  if (indexBuffer_) indexBuffer_->Unbind();
  indexBuffer_ = buffer;
  if (buffer) buffer->Bind();
}

void OGLRenderer::DrawRect(float x1, float y1, float x2, float y2) {
  schedule_.NoteDraw();
  NoteFillOfRect(x1, y1, x2, y2);
  glRectf(x1, y1, x2, y2);
}

void OGLRenderer::SetLineStipple(bool enabled) {
  stippleEnabled_ = enabled;
  if (enabled) {
    glEnable(GL_LINE_STIPPLE);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
}

void OGLRenderer::SetLineStipplePattern(std::uint16_t pattern) {
  stipplePattern_ = pattern;
  // OpenGL takes factor and pattern in one call, so each setter sends the other's stored value
  // along with its own.
  glLineStipple(stippleFactor_, stipplePattern_);
}

void OGLRenderer::SetLineStippleFactor(std::int32_t factor) {
  stippleFactor_ = factor;
  glLineStipple(stippleFactor_, stipplePattern_);
}

// Only queues the blit; FlushRasterCommands draws it later. The command holds the surface until
// then, and its pixels are read at that time, not now.
void OGLRenderer::DrawSurface(const Core::SmartPtr<Surface>& surface, std::int32_t x, std::int32_t y,
                              std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                              bool flipHorizontally, bool flipVertically) {
  if (!surface) return;
  Core::SmartPtr<DrawSurfaceCommand> command(HVX_NEW DrawSurfaceCommand());
  command->surface = surface;
  command->x = x;
  command->y = y;
  command->sourceX = sourceX;
  command->sourceY = sourceY;
  command->width = width;
  command->height = height;
  command->flipHorizontally = flipHorizontally;
  command->flipVertically = flipVertically;
  rasterCommands_.push_back(command);
}

// Runs the queued blits under a projection where one unit is one viewport pixel counted from the
// bottom left, with depth test and writes off. The matrices and the depth state are put back
// afterwards.
void OGLRenderer::FlushRasterCommands() {
  if (rasterCommands_.empty()) return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // gluOrtho2D multiplies the current matrix, so it needs the identity loaded just before.
  gluOrtho2D(0.0, viewport_.width, 0.0, viewport_.height);

  DepthBufferState saved;
  GetDepthBufferState(saved);
  DepthBufferState off;
  off.testEnabled = false;
  off.writeEnabled = false;
  off.function = kCompareLess;
  SetDepthBufferState(off);
  schedule_.NoteDraw();  // their pixels still meet the stencil test
  schedule_.NoteHeavyFill();

  // A command may queue further commands; run only those queued so far.
  std::vector<Core::SmartPtr<RasterCommand>> commands;
  // Pushing onto a vector while walking it could move its storage under the loop. After the swap a
  // newly queued command lands in the empty member and waits for the next flush.
  commands.swap(rasterCommands_);
  for (auto& command : commands) command->Execute(this);

  SetDepthBufferState(saved);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  // The model-view stack is popped last, which leaves GL_MODELVIEW as the selected mode.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// Blackens the part of the drawable around a scaled view. With a 1920 by 1080 drawable and a 1440
// by 1080 view at x = 240, the left bar spans 0 to 240 and the right one 1680 to 1920; the other
// two have no height.
void OGLRenderer::ClearBars() {
  if (!viewScaled_ || !settings_.window) return;
  int drawableWidth = 0;
  int drawableHeight = 0;
  PAL::GetGLDrawableSize(*settings_.window, drawableWidth, drawableHeight);
  const PAL::ViewRect& view = drawableView_;
  // Left, right, bottom and top of the view; empty ones are skipped.
  const PAL::ViewRect bars[4] = {
      {0, 0, view.x, drawableHeight},
      {view.x + view.width, 0, drawableWidth - view.x - view.width, drawableHeight},
      {view.x, 0, view.width, view.y},
      {view.x, view.y + view.height, view.width, drawableHeight - view.y - view.height},
  };
  // glClear obeys the colour mask and the scissor box, so every channel is opened and each bar
  // becomes the box. The renderer's own mask and scissor are applied again after the loop.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  record_.Enable(GL_SCISSOR_TEST, true);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (const auto& bar : bars) {
    if (bar.width <= 0 || bar.height <= 0) continue;
    glScissor(bar.x, bar.y, bar.width, bar.height);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glColorMask(colorMask_->red ? GL_TRUE : GL_FALSE, colorMask_->green ? GL_TRUE : GL_FALSE,
              colorMask_->blue ? GL_TRUE : GL_FALSE, colorMask_->alpha ? GL_TRUE : GL_FALSE);
  ApplyScissor(*scissor_);
}

// The queued blits and the bars go into the back buffer, so both come before the swap. Without a
// window the queue still runs, but nothing is swapped.
void OGLRenderer::Present() {
  // What the swap leaves in the depth buffer is the platform's affair.
  record_.EndDepthAtClear();
  FlushRasterCommands();
  ClearBars();
  if (settings_.window) PAL::SwapGLBuffers(*settings_.window);
}

// Cuts the rectangle first to the surface, then to the viewport, and draws what is left with
// glDrawPixels. It counts on the pixel projection FlushRasterCommands sets up, and as the surface
// is given up, a second call draws nothing.
void DrawSurfaceCommand::Execute(OGLRenderer* renderer) {
  // The command lets go of its surface whether it draws or not.
  Core::SmartPtr<Surface> picture = std::move(surface);
  if (!picture || !renderer) return;
  const auto surfaceWidth = static_cast<std::int64_t>(picture->GetWidth());
  const auto surfaceHeight = static_cast<std::int64_t>(picture->GetHeight());

  // Keep the source rectangle inside the surface, moving the destination
  // with any part cut on the left or bottom: glDrawPixels must never read
  // outside the pixels.
  std::int64_t srcX = sourceX, srcY = sourceY, dstX = x, dstY = y, w = width, h = height;
  // The negative part is cut from the width and the destination moves by as much: sourceX -10, x
  // 50 and width 100 become 0, 60 and 90. The 64-bit values keep these sums of 32-bit inputs from
  // overflowing.
  if (srcX < 0) {
    dstX -= srcX;
    w += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    dstY -= srcY;
    h += srcY;
    srcY = 0;
  }
  // A source starting past the surface's far edge gives a width or height of zero or less here,
  // and the blit is dropped.
  w = std::min(w, surfaceWidth - srcX);
  h = std::min(h, surfaceHeight - srcY);
  if (w <= 0 || h <= 0) return;

  const ViewportRect& viewport = renderer->GetStoredViewport();
  // A raster position outside the view volume is invalid and makes glDrawPixels draw nothing at
  // all, so the start is cut to the viewport and the cut pixels are skipped in the source. With
  // dstX -20 and w 100 in a wide enough viewport, left is 0, right 80, and 20 more pixels are
  // skipped.
  const std::int64_t left = std::max<std::int64_t>(dstX, 0);
  const std::int64_t bottom = std::max<std::int64_t>(dstY, 0);
  const std::int64_t right = std::min<std::int64_t>(dstX + w, viewport.width);
  const std::int64_t top = std::min<std::int64_t>(dstY + h, viewport.height);
  if (right - left < 1 || top - bottom < 1) return;
  const std::int64_t clippedWidth = right - left;
  const std::int64_t clippedHeight = top - bottom;
  const std::int64_t skipPixels = srcX + (left - dstX);
  const std::int64_t skipRows = srcY + (bottom - dstY);

  GLint rasterX = static_cast<GLint>(left), rasterY = static_cast<GLint>(bottom);
  // Pixels are drawn as they are; a scaled view scales them with it.
  GLfloat zoomX = renderer->GetPixelScaleX(), zoomY = renderer->GetPixelScaleY();
  // A negative zoom draws leftwards from the raster position, so the start moves to the right
  // edge: left 10 and width 30 start at 40 and fill back to 10. Vertical flips do the same from
  // the top.
  if (flipHorizontally) {
    rasterX = static_cast<GLint>(left + clippedWidth);
    zoomX = -zoomX;
  }
  if (flipVertically) {
    rasterY = static_cast<GLint>(bottom + clippedHeight);
    zoomY = -zoomY;
  }

  // The unpack settings and the zoom belong to the whole context, and texture uploads read the
  // unpack ones too, so they are read back here and restored after the draw.
  GLint savedAlignment, savedRowLength, savedSkipPixels, savedSkipRows;
  GLfloat savedZoomX, savedZoomY;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &savedRowLength);
  glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &savedSkipPixels);
  glGetIntegerv(GL_UNPACK_SKIP_ROWS, &savedSkipRows);
  glGetFloatv(GL_ZOOM_X, &savedZoomX);
  glGetFloatv(GL_ZOOM_Y, &savedZoomY);

  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Rows are stepped by the full surface width even when only part of each is drawn. On a surface
  // 256 wide, skipping 8 rows and 16 pixels starts at byte (8 * 256 + 16) * 4 = 8256.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(surfaceWidth));
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, static_cast<GLint>(skipPixels));
  glPixelStorei(GL_UNPACK_SKIP_ROWS, static_cast<GLint>(skipRows));
  glPixelZoom(zoomX, zoomY);
  glRasterPos2i(rasterX, rasterY);
  glDrawPixels(static_cast<GLsizei>(clippedWidth), static_cast<GLsizei>(clippedHeight), GL_RGBA, GL_UNSIGNED_BYTE,
               picture->GetPixels());

  glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, savedRowLength);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, savedSkipPixels);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, savedSkipRows);
  glPixelZoom(savedZoomX, savedZoomY);
  // Unlike the settings above, the raster position is not given back its earlier value.
  glRasterPos2i(0, 0);
}

}  // namespace Renderer
