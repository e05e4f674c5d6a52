// Set-up, textures, lights, transforms, clears, vertical sync and the
// fullscreen switch of the OpenGL renderer; its states and its drawing live
// in files of their own.
#include "renderer/opengl/Internal_OGLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstring>

#include "core/Core_Memory.h"
#include "pal/PAL_GLContext.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

// The renderer that the free functions GetRenderer and IsExtensionSupported reach. A plain pointer
// that holds no reference: CreateOGLRenderer sets it and the destructor clears it.
OGLRenderer* theRenderer = nullptr;

// Loads one fixed-function light. OpenGL transforms a light's position and spot direction by the
// model-view matrix in force at the call, so the view and world matrices have to be set before the
// light is; changing them later does not move it.
void LoadLight(GLenum light, const LightRecord& record) {
  EnableCapability(light, record.enabled);
  glLightfv(light, GL_AMBIENT, &record.ambient.r);
  glLightfv(light, GL_DIFFUSE, &record.diffuse.r);
  glLightfv(light, GL_SPECULAR, &record.specular.r);
  if (record.kind == LightRecord::kDirectional) {
    // A fourth component of 0 tells OpenGL the light is infinitely far away, and the vector must
    // then point towards it. The record holds the way the light travels, so it is negated: (0, -1,
    // 0), shining down, is sent as (0, 1, 0, 0).
    const GLfloat position[4] = {-record.direction.x, -record.direction.y, -record.direction.z, 0.0f};
    glLightfv(light, GL_POSITION, position);
    return;
  }
  const GLfloat position[4] = {record.position.x, record.position.y, record.position.z, 1.0f};
  glLightfv(light, GL_POSITION, position);
  if (record.kind == LightRecord::kPoint) {
    // A cut-off of 180 degrees means light in every direction. It has to be sent, since this light
    // may have been loaded as a spot before and OpenGL would keep the narrower cone.
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
  } else {
    glLightf(light, GL_SPOT_CUTOFF, record.spotCutOff);
    const GLfloat direction[3] = {record.direction.x, record.direction.y, record.direction.z};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, record.spotExponent);
  }
  glLightf(light, GL_CONSTANT_ATTENUATION, record.constantAttenuation);
  glLightf(light, GL_LINEAR_ATTENUATION, record.linearAttenuation);
  glLightf(light, GL_QUADRATIC_ATTENUATION, record.quadraticAttenuation);
}

void ToDoubles(const Math::Matrix4x4& matrix, GLdouble out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = matrix.m[i];
}

// gluProject and gluUnProject alike.
using GluMapping = GLint (*)(GLdouble, GLdouble, GLdouble, const GLdouble*, const GLdouble*, const GLint*, GLdouble*,
                             GLdouble*, GLdouble*);

// Maps the point between object and window space through the model-view,
// projection and viewport; 0 (out unchanged) when GLU cannot.
int MapPoint(GluMapping map, const Math::Matrix4x4& modelViewMatrix, const Math::Matrix4x4& projectionMatrix,
             const ViewportRect& rect, Math::Vector3D& out, const Math::Vector3D& in) {
  // GLU works in doubles and writes to locals first; out is assigned only on success, after in has
  // been read, so both may be the same vector.
  GLdouble modelView[16], projection[16];
  ToDoubles(modelViewMatrix, modelView);
  ToDoubles(projectionMatrix, projection);
  const GLint viewport[4] = {rect.x, rect.y, rect.width, rect.height};
  GLdouble x = 0, y = 0, z = 0;
  if (map(in.x, in.y, in.z, modelView, projection, viewport, &x, &y, &z) != GL_TRUE) return 0;
  out = Math::Vector3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  return 1;
}

}  // namespace

// Flattens a light of any class into one plain record for LoadLight. A null light gives the record
// just as constructed, which is how SetLight treats an emptied slot; a light of some other class
// keeps the default kind and carries only its colours and switch.
LightRecord MakeLightRecord(const Light* light) {
  LightRecord record;
  if (!light) return record;
  record.ambient = light->ambient;
  record.diffuse = light->diffuse;
  record.specular = light->specular;
  record.enabled = light->enabled;
  // The base class's vector has two meanings: the direction of a directional light, but the
  // position of a point or spot light. A spot's direction is a field of its own.
  if (dynamic_cast<const DirectionalLight*>(light)) {
    record.kind = LightRecord::kDirectional;
    record.direction = light->vector;
  } else if (const auto* point = dynamic_cast<const PointLight*>(light)) {
    record.kind = LightRecord::kPoint;
    record.position = light->vector;
    record.constantAttenuation = point->constantAttenuation;
    record.linearAttenuation = point->linearAttenuation;
    record.quadraticAttenuation = point->quadraticAttenuation;
  } else if (const auto* spot = dynamic_cast<const SpotLight*>(light)) {
    record.kind = LightRecord::kSpot;
    record.position = light->vector;
    record.direction = spot->direction;
    record.spotExponent = spot->exponent;
    record.spotCutOff = spot->cutOff;
    record.constantAttenuation = spot->constantAttenuation;
    record.linearAttenuation = spot->linearAttenuation;
    record.quadraticAttenuation = spot->quadraticAttenuation;
  }
  return record;
}

Core::SmartPtr<IRenderer> GetRenderer() { return Core::SmartPtr<IRenderer>(theRenderer); }

void CreateOGLRenderer(Core::SmartPtr<IRenderer>& out, const RendererSettings& settings) {
  auto* renderer = HVX_NEW OGLRenderer(settings);
  // Set only once the constructor has returned, so the constructor itself must use the member
  // IsExtensionSupported. It is set before out is assigned, which may let go of an earlier
  // renderer.
  theRenderer = renderer;
  out = renderer;
}

bool IsExtensionSupported(const char* name) { return theRenderer && theRenderer->IsExtensionSupported(name); }

// Cuts a blank-separated list into names. "a b" gives "a" at the blank, moves start on to the b,
// and gives "b" at the terminator. Null or empty text gives no names, a trailing blank adds none,
// but two blanks in a row give an empty name between them.
std::vector<Core::String> OGLRenderer::SplitExtensions(const char* text) {
  std::vector<Core::String> names;
  if (!text) return names;
  constexpr std::size_t kLongestName = 255;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (*p == '\0' && p == start) break;  // no name after the last blank
      // A longer name is cut to its first 255 characters; start still moves past the whole of it,
      // so the next name is unharmed.
      const std::size_t length = std::min(static_cast<std::size_t>(p - start), kLongestName);
      names.emplace_back(start, length);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return names;
}

// The steps depend on each other: display mode first, then the window's pixel format, then the
// context made on that window, and only then anything that calls OpenGL. The state objects made at
// the top need no context.
OGLRenderer::OGLRenderer(const RendererSettings& settings) : settings_(settings) {
  viewport_ = ViewportRect{0, 0, static_cast<std::int32_t>(settings.width), static_cast<std::int32_t>(settings.height),
                           0.0f, 1.0f};
  // Recorded only: OpenGL keeps its own initial values until a state of a
  // class is applied.
  colorMask_ = HVX_NEW ColorMaskState();
  scissor_ = HVX_NEW ScissorState();
  blending_ = HVX_NEW AlphaBlendingState();
  alphaTest_ = HVX_NEW AlphaTestingState();
  culling_ = HVX_NEW CullingState();
  fog_ = HVX_NEW FogState();
  filling_ = HVX_NEW FillingState();
  shading_ = HVX_NEW ShadingState();
  depth_ = HVX_NEW DepthBufferState();
  stencil_ = HVX_NEW StencilBufferState();
  offset_ = HVX_NEW TriangleOffsetState();
  dithering_ = HVX_NEW DitheringState();
  point_ = HVX_NEW PointState();
  line_ = HVX_NEW LineState();
  unit0_ = HVX_NEW TextureUnit0State();
  unit1_ = HVX_NEW TextureUnit1State();
  unit2_ = HVX_NEW TextureUnit2State();
  unit3_ = HVX_NEW TextureUnit3State();
  unit4_ = HVX_NEW TextureUnit4State();
  unit5_ = HVX_NEW TextureUnit5State();
  unit6_ = HVX_NEW TextureUnit6State();
  unit7_ = HVX_NEW TextureUnit7State();
  lighting_ = HVX_NEW LightingState();
  normalize_ = HVX_NEW NormalizeNormalsState();
  material_ = HVX_NEW Material(Math::Color(0.2f, 0.2f, 0.2f, 1.0f), Math::Color(0.8f, 0.8f, 0.8f, 1.0f),
                               Math::Color(0.0f, 0.0f, 0.0f, 1.0f), Math::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f);

  adapter_ = Adapter::GetInstance();
  if (!adapter_) adapter_ = Adapter::CreateInstance();

  if (settings_.fullscreen) {
    adapter_->SetRequestedDisplayMode(
        DisplayMode{settings_.width, settings_.height, settings_.colorBits, settings_.refreshRate});
    // The outcome is read from IsDisplaySwitched rather than from the test, so a mode that fails
    // the test and a switch that does not take effect end in the same fallback.
    if (adapter_->TestDisplayMode()) adapter_->SetFullScreen(true, settings_.window);
    // Refused: a window it is, and says so, dressed as one again.
    if (!adapter_->IsDisplaySwitched()) {
      // This setting must tell the truth: ToggleFullScreen picks its direction from it, and the
      // destructor uses it to decide whether fullscreen has to be left.
      settings_.fullscreen = false;
      if (settings_.window) {
        settings_.window->SetDecorated(true);
        settings_.window->SetTopMost(false);
      }
    }
  }

  PixelFormatInfo format;
  format.colorBits = settings_.colorBits;
  format.depthBits = settings_.depthBits;
  format.stencilBits = settings_.stencilBits;
  format.samples = settings_.multisampleCount;
  format.sampleBuffers = settings_.multisampleCount != 0;
  format.swapMethod = 1;
  if (settings_.window) settings_.window->SetPixelFormat(adapter_->ChoosePixelFormat(format));

  context_ = HVX_NEW RenderingContext(settings_.window);
  // Without a current context nothing below could work, so construction ends here: the object
  // exists, but its extension list is empty and no texture registry has been made.
  if (!context_->IsValid() || !context_->MakeCurrent()) return;
  ResetContextState();

  // glGetString gives null when it fails, which SplitExtensions turns into an empty list, so every
  // extension then counts as unsupported.
  extensions_ = SplitExtensions(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
  const ExtensionEntryPoints& entry = GetExtensionEntryPoints();
  // Both are needed: the name says the driver has the extension, the entry point that it can be
  // called.
  if (IsExtensionSupported("GL_ARB_multitexture") && entry.glActiveTextureARB) {
    multitexture_ = true;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // units starts at 1 and is kept to at least 1, so a query that fails or answers 0 still leaves
    // one usable unit.
    unitCount_ = std::max<GLint>(units, 1);
  }
  TextureFetchProgramReady();  // made now: its check asks OpenGL, which a draw should not
  // X11 has no swap-control extension string; swap control is there when
  // the platform accepts a swap interval.
  swapControl_ = PAL::SetGLSwapInterval(settings_.verticalSync ? 1 : 0);
  // The call above only found out whether an interval is accepted; this one sets the same interval
  // through the checked path that later changes take, and does nothing when there is no swap
  // control.
  SetVSync();

  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  // Adds the specular part after texturing, so that highlights are not darkened by the texture's
  // colour.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);

  LoadModelView();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_.m);
  if (multitexture_ && unitCount_ > 0) {
    // Each unit has a texture matrix of its own, so unit 0 must be active before the matrix for it
    // is loaded below.
    record_.SelectUnit(0);
    activeUnit_ = 0;
  }
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(textureMatrices_[0].m);
  glMatrixMode(GL_MODELVIEW);

  SetViewport(viewport_);
  CreateTextureRegistry();
}

OGLRenderer::~OGLRenderer() {
  // Everything that owns GL objects goes while the context is still current.
  for (auto& texture : textures_) texture.Reset();
  rasterCommands_.clear();
  for (auto& buffer : vertexBuffers_) buffer.Reset();
  indexBuffer_.Reset();
  DestroyTextureRegistry();
  DeleteTextureFetchProgram();
  ReleaseContextObjects();
  // The record steps down before its context goes, so that later calls to BindTexture2D or
  // DeleteTextureName no longer note anything in it.
  record_.Release();
  context_.Reset();
  if (settings_.fullscreen && adapter_) adapter_->SetFullScreen(false, settings_.window);
  // A newer renderer may already have taken the pointer; it is cleared only when it still means
  // this one.
  if (theRenderer == this) theRenderer = nullptr;
}

bool OGLRenderer::IsExtensionSupported(const char* name) const {
  if (!name) return false;
  // Whole names are compared, so GL_EXT_texture is not found merely because GL_EXT_texture3D is
  // listed, as a search through the raw string would do.
  for (const auto& extension : extensions_) {
    if (extension == name) return true;
  }
  return false;
}

void OGLRenderer::SetMultitextureForTesting(bool available, std::int32_t unitCount) {
  // Multitexture can be switched off at will, but on only where the entry point exists. Without it
  // the unit count is 1 whatever was asked; with it a count of 0 becomes 1.
  multitexture_ = available && GetExtensionEntryPoints().glActiveTextureARB != nullptr;
  unitCount_ = multitexture_ ? std::max(unitCount, 1) : 1;
}

// ---- Textures, lights, colour -----------------------------------------

void OGLRenderer::SetTexture(std::uint32_t unit, const Core::SmartPtr<ITexture>& texture) {
  if (unit >= kTextureSlots) return;
  // Binding acts on the active unit, in OpenGL and in the record, so the unit has to be selected
  // first.
  SelectUnit(unit);
  textures_[unit] = texture;
  if (texture) {
    record_.BindTexture(texture->GetKind() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_1D, texture->GetTextureId());
  } else {
    // The slot may have held either kind of texture, so both targets are emptied.
    record_.BindTexture(GL_TEXTURE_1D, 0);
    record_.BindTexture(GL_TEXTURE_2D, 0);
  }
}

Core::SmartPtr<ITexture>& OGLRenderer::GetTexture(Core::SmartPtr<ITexture>& out, std::uint32_t unit) {
  // A unit out of range empties out rather than leaving the caller's old pointer in it.
  out = unit < kTextureSlots ? textures_[unit] : Core::SmartPtr<ITexture>();
  return out;
}

void OGLRenderer::SetLight(std::uint32_t index, const Core::SmartPtr<Light>& light) {
  if (index >= kLights) return;
  lights_[index] = light;
  // OpenGL takes a copy of the values here. A change made to the light object afterwards needs
  // another SetLight to reach it.
  LoadLight(GL_LIGHT0 + index, MakeLightRecord(light.Get()));
}

Core::SmartPtr<Light>& OGLRenderer::GetLight(Core::SmartPtr<Light>& out, std::uint32_t index) {
  out = index < kLights ? lights_[index] : Core::SmartPtr<Light>();
  return out;
}

void OGLRenderer::SetCurrentColor(const Math::Color& color) {
  currentColor_ = color;
  glColor4f(color.r, color.g, color.b, color.a);
}

// ---- Transforms, viewport, clears -------------------------------------

void OGLRenderer::UpdateDrawableView() {
  const auto width = static_cast<int>(settings_.width);
  const auto height = static_cast<int>(settings_.height);
  int drawableWidth = 0;
  int drawableHeight = 0;
  if (settings_.window) PAL::GetGLDrawableSize(*settings_.window, drawableWidth, drawableHeight);
  // Without a drawable to measure (no window, a minimised one) draw as if
  // it had the logical size.
  if (drawableWidth <= 0 || drawableHeight <= 0) {
    drawableWidth = width;
    drawableHeight = height;
  }
  drawableView_ = PAL::FitLogicalView(width, height, drawableWidth, drawableHeight);
  // Only a view at the origin with exactly the logical size counts as unscaled; one that is merely
  // shifted also needs its rectangles mapped.
  viewScaled_ = !(drawableView_ == PAL::ViewRect{0, 0, width, height});
}

float OGLRenderer::GetPixelScaleX() const {
  // A view 1280 pixels wide for a logical width of 640 gives 2. The test for 0 keeps the division
  // below defined.
  if (!viewScaled_ || settings_.width == 0) return 1.0f;
  return static_cast<float>(drawableView_.width) / static_cast<float>(settings_.width);
}

float OGLRenderer::GetPixelScaleY() const {
  if (!viewScaled_ || settings_.height == 0) return 1.0f;
  return static_cast<float>(drawableView_.height) / static_cast<float>(settings_.height);
}

// Callers speak logical pixels; GL gets the same rectangle inside the view.
void OGLRenderer::SetViewport(const ViewportRect& rect) {
  // Measured anew on each call, so a drawable that has changed size is picked up here. viewport_
  // keeps the caller's logical rectangle, to be placed again later, and glViewport_ the one OpenGL
  // gets, which ClearBuffers uses to count pixels.
  UpdateDrawableView();
  viewport_ = rect;
  const PAL::ViewRect placed =
      viewScaled_ ? PAL::LogicalToDrawable(drawableView_, static_cast<int>(settings_.width),
                                           static_cast<int>(settings_.height), rect.x, rect.y, rect.width, rect.height)
                  : PAL::ViewRect{rect.x, rect.y, rect.width, rect.height};
  glViewport_ = placed;
  glViewport(placed.x, placed.y, placed.width, placed.height);
  glDepthRange(rect.nearDepth, rect.farDepth);
}

ViewportRect& OGLRenderer::GetViewport(ViewportRect& rect) {
  GLint values[4] = {0, 0, 0, 0};
  GLfloat range[2] = {0.0f, 1.0f};
  glGetIntegerv(GL_VIEWPORT, values);
  glGetFloatv(GL_DEPTH_RANGE, range);
  // GL holds drawable pixels; a scaled view answers in the logical ones
  // the rectangle was set in.
  if (viewScaled_) {
    // Only the depth range comes from OpenGL here; mapping the rectangle back could lose pixels to
    // rounding.
    rect = ViewportRect{viewport_.x, viewport_.y, viewport_.width, viewport_.height, range[0], range[1]};
  } else {
    rect = ViewportRect{values[0], values[1], values[2], values[3], range[0], range[1]};
  }
  return rect;
}

void OGLRenderer::LoadModelView() {
  // OpenGL has a single model-view matrix, so a change of either the world or the view reloads the
  // product. The copy in modelView_ lets Project and Unproject work without asking OpenGL.
  modelView_ = view_ * world_;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView_.m);
}

void OGLRenderer::SetWorldMatrix(const Math::Matrix4x4& matrix) {
  world_ = matrix;
  LoadModelView();
}

void OGLRenderer::SetViewMatrix(const Math::Matrix4x4& matrix) {
  view_ = matrix;
  LoadModelView();
}

void OGLRenderer::SetProjectionMatrix(const Math::Matrix4x4& matrix) {
  projection_ = matrix;
  // The matrix mode is left on the projection afterwards. That does no harm to the other loaders
  // here, as each one selects its own mode before loading.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_.m);
}

void OGLRenderer::SetTextureMatrix(std::uint32_t unit, const Math::Matrix4x4& matrix) {
  if (unit >= kTextureMatrices) return;
  SelectUnit(unit);
  textureMatrices_[unit] = matrix;
  glMatrixMode(GL_TEXTURE);
  glLoadMatrixf(matrix.m);
}

Math::Matrix4x4& OGLRenderer::GetTextureMatrix(Math::Matrix4x4& matrix, std::uint32_t unit) {
  // Out of range leaves the caller's matrix as it was, unlike GetTexture and GetLight, which empty
  // their result.
  if (unit < kTextureMatrices) matrix = textureMatrices_[unit];
  return matrix;
}

int OGLRenderer::Project(Math::Vector3D& out, const Math::Vector3D& in) {
  // Uses the logical viewport, so results are in the caller's pixels even when the view is scaled,
  // with y counted upwards as GLU does. In a 640x480 viewport at the origin, a point that projects
  // to the centre comes out at (320, 240).
  return MapPoint(&gluProject, modelView_, projection_, viewport_, out, in);
}

int OGLRenderer::Unproject(Math::Vector3D& out, const Math::Vector3D& in) {
  return MapPoint(&gluUnProject, modelView_, projection_, viewport_, out, in);
}

void OGLRenderer::ClearColorBuffer(const Math::Color& color) {
  // A held clear can stay held across this one, because it concerns depth and stencil only.
  glClearColor(color.r, color.g, color.b, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void OGLRenderer::ClearDepthBuffer(float depth) {
  // The held clear has a stencil part too, which a depth clear does not replace, so it cannot just
  // be dropped. Sent after this clear instead of before, it would overwrite the new depth.
  schedule_.ReleaseHeldClear();
  glClearDepth(depth);
  glClear(GL_DEPTH_BUFFER_BIT);
  record_.NoteDepthClear(depth);
}

void OGLRenderer::ClearStencilBuffer(std::int32_t value) {
  // The same order for the other half: the held depth must still reach the buffer, and the held
  // stencil value must not land on top of this one.
  schedule_.ReleaseHeldClear();
  glClearStencil(value);
  glClear(GL_STENCIL_BUFFER_BIT);
}

void OGLRenderer::ClearBuffers(const Math::Color& color, float depth, std::int32_t stencil) {
  glClearColor(color.r, color.g, color.b, color.a);
  if (schedule_.HoldDepthStencilClear(depth, stencil)) {
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    glClearDepth(depth);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // Noted even when the depth part is only held, since NoteDraw sends it before a draw that tests
  // depth. FlushClear must run once for each such clear, as it also restarts the count of drawn
  // pixels: a 640x480 viewport has 307200, so up to 76800 drawn before the next clear counts as
  // light.
  record_.NoteDepthClear(depth);
  // A viewport's drawing starts here.
  if (schedule_.FlushClear(glViewport_)) glFlush();
}

void OGLRenderer::ReadBackBuffer(void* pixels) {
  if (!pixels) return;
  glReadBuffer(GL_BACK);
  // Fills memory the caller provides, bottom row first, three bytes a pixel. Under OpenGL's
  // default pack alignment of 4, rows are padded: a width of 642 takes 1926 bytes, rounded up to
  // 1928, and the buffer must have room for that.
  glReadPixels(0, 0, static_cast<GLsizei>(settings_.width), static_cast<GLsizei>(settings_.height), GL_RGB,
               GL_UNSIGNED_BYTE, pixels);
}

void OGLRenderer::GetVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& revision) {
  major = 0;
  minor = 1;
  revision = 0;
}

// ---- Vertical sync and fullscreen -------------------------------------

void OGLRenderer::SetVSync(bool enabled) {
  settings_.verticalSync = enabled;
  SetVSync();
}

void OGLRenderer::SetVSync() {
  if (!swapControl_) return;
  const int interval = settings_.verticalSync ? 1 : 0;
  PAL::SetWin32CallSite("SDL_GL_SetSwapInterval", "Renderer::OGLRenderer::SetVSync", interval ? 1285 : 1279,
                        "Internal_OGLRenderer");
  // The result is negated because the check is given true for a failure.
  PAL::CheckWin32Call(!PAL::SetGLSwapInterval(interval));
}

void OGLRenderer::ToggleFullScreen() {
  // Sent to the buffers it was asked of, before they may be replaced.
  schedule_.ReleaseHeldClear();
  PAL::Window* window = settings_.window;
  const auto width = static_cast<int>(settings_.width);
  const auto height = static_cast<int>(settings_.height);
  if (settings_.fullscreen) {
    // Lets everything queued finish on the present buffers before the window under them changes.
    glFinish();
    adapter_->SetFullScreen(false, window);
    // Still switched after asking to leave means the request was refused. The setting stays true,
    // and the window's frame, size and position are left alone.
    if (adapter_->IsDisplaySwitched()) {
      // The window system kept the window fullscreen: say so.
      SetVSync();
      return;
    }
    if (window) {
      window->SetDecorated(true);
      window->SetClientSize(width, height);
      window->SetPosition(savedX_, savedY_);
      window->Show(true);
      window->SetTopMost(false);
    }
    settings_.fullscreen = false;
  } else {
    adapter_->SetRequestedDisplayMode(
        DisplayMode{settings_.width, settings_.height, settings_.colorBits, settings_.refreshRate});
    // Tested before the window is touched, so a refused mode needs nothing undone.
    if (!adapter_->TestDisplayMode()) {
      SetVSync();
      return;
    }
    glFinish();
    if (window) {
      // Has to be read before the window is moved to (0, 0) below; the way back to a window
      // restores this position.
      window->GetPosition(savedX_, savedY_);
      window->Show(false);
    }
    adapter_->SetFullScreen(true, window);
    if (!adapter_->IsDisplaySwitched()) {
      // The display refused the switch: stay a window, and say so, so the
      // game's options and delays follow what the player sees.
      if (window) window->Show(true);
      SetVSync();
      return;
    }
    if (window) {
      window->SetDecorated(false);
      window->SetPosition(0, 0);
      window->SetClientSize(width, height);
      window->Show(true);
      window->SetTopMost(true);
    }
    // Changed only once the switch has held; the early returns above leave the setting as it was.
    settings_.fullscreen = true;
  }
  // The drawable changed size: place the viewport and scissor again. Its
  // depth buffer may be a new one.
  record_.EndDepthAtClear();
  // viewport_ is in logical pixels, so the same rectangle can be fitted to the new drawable, which
  // SetViewport measures first.
  SetViewport(viewport_);
  ApplyScissor(*scissor_);
  // The early returns set the interval again as well, so every way out of the switch leaves
  // vertical sync as the settings ask.
  SetVSync();
}

}  // namespace Renderer
