/*
 * Stands in for a real renderer so that tests can look at what engine code asked for. Setters
 * store their value in a public field and note their name, and most getters hand the field back.
 * Draw and DrawRange also copy the fields into a DrawRecord, so a test can see the state at each
 * draw even after later calls changed or restored it. Tests may write the fields directly to set
 * up a starting state without adding to the log.
 */
#pragma once
// A renderer that draws nothing: it keeps every value it is given (so reads
// after writes answer like the real one), names every call it receives and
// takes a snapshot of the pipeline at each draw.

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Light.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/FakeTextureSupport.h"

namespace EngineTest {

// One draw together with the state it saw. Matrices, colour and blend settings are copies, so they
// stay true after the pass restores the renderer. The texture and vertex pointers are plain
// addresses that own nothing; they serve to tell which object was bound.
struct DrawRecord {
  const char* call = "";  // "Draw" or "DrawRange"
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t count = 0;
  int primitiveType = 0;
  Math::Matrix4x4 world;
  Math::Matrix4x4 view;
  Math::Matrix4x4 projection;
  Math::Color color;
  Renderer::ITexture* texture = nullptr;
  const float* vertices = nullptr;
  // True when an index array of either width was set at the time of the draw.
  bool indexed = false;
  Renderer::ViewportRect viewport;
  bool blending = false;
  std::uint32_t sourceBlend = 0;
  std::uint32_t destinationBlend = 0;
  bool depthWrite = true;
};

class RecordingRenderer : public Renderer::IRenderer {
public:
  explicit RecordingRenderer(std::uint32_t width = 128, std::uint32_t height = 96);

  // Names of calls in order (off for benchmarks: they only count).
  bool logCalls = true;
  // Holds the pointers passed to Note, not copies of the text, so the names must outlive the log.
  // String literals do.
  std::vector<const char*> calls;
  std::uint64_t callCount = 0;
  std::vector<DrawRecord> draws;
  // Empties the log alone. The stored states, matrices and textures stay, so a test can prepare a
  // state first and then count just the calls that follow.
  void ClearLog() {
    calls.clear();
    callCount = 0;
    draws.clear();
  }
  // Counts in calls, so it gives 0 for everything while logCalls is off.
  std::size_t CountOf(const std::string& name) const;
  std::vector<std::string> Names() const { return std::vector<std::string>(calls.begin(), calls.end()); }

// Makes a setter and getter for one state block. The type name is pasted into the method name and
// into the logged text, so DepthBufferState yields SetDepthBufferState under that same name.
// Getters are logged as well, because tests count state reads to see how often a pass begins.
// Field must name a member declared further down.
#define HVX_STATE_PAIR(Type, Field)                                          \
  void Set##Type(const Renderer::Type& s) override {                          \
    Note("Set" #Type);                                                        \
    Field = s;                                                                \
  }                                                                           \
  Renderer::Type& Get##Type(Renderer::Type& s) override {                     \
    Note("Get" #Type);                                                        \
    s = Field;                                                                \
    return s;                                                                 \
  }
  HVX_STATE_PAIR(NormalizeNormalsState, normalize)
  HVX_STATE_PAIR(LightingState, lighting)
  HVX_STATE_PAIR(LineState, line)
  HVX_STATE_PAIR(PointState, point)
  HVX_STATE_PAIR(DitheringState, dithering)
  HVX_STATE_PAIR(TriangleOffsetState, offset)
  HVX_STATE_PAIR(StencilBufferState, stencil)
  HVX_STATE_PAIR(DepthBufferState, depth)
  HVX_STATE_PAIR(ShadingState, shading)
  HVX_STATE_PAIR(FillingState, filling)
  HVX_STATE_PAIR(FogState, fog)
  HVX_STATE_PAIR(CullingState, culling)
  HVX_STATE_PAIR(AlphaTestingState, alphaTest)
  HVX_STATE_PAIR(AlphaBlendingState, blending)
  HVX_STATE_PAIR(ScissorState, scissor)
  HVX_STATE_PAIR(ColorMaskState, colorMask)
  HVX_STATE_PAIR(TextureUnit0State, unit0)
  HVX_STATE_PAIR(TextureUnit1State, unit1)
  HVX_STATE_PAIR(TextureUnit2State, unit2)
  HVX_STATE_PAIR(TextureUnit3State, unit3)
  HVX_STATE_PAIR(TextureUnit4State, unit4)
  HVX_STATE_PAIR(TextureUnit5State, unit5)
  HVX_STATE_PAIR(TextureUnit6State, unit6)
  HVX_STATE_PAIR(TextureUnit7State, unit7)
#undef HVX_STATE_PAIR

  void SetMaterial(const Renderer::Material& s) override {
    Note("SetMaterial");
    material = s;
  }
  Renderer::Material& GetMaterial(Renderer::Material& s) override {
    Note("GetMaterial");
    s = material;
    return s;
  }

  void SetTexture(std::uint32_t unit, const Core::SmartPtr<Renderer::ITexture>& texture) override;
  Core::SmartPtr<Renderer::ITexture>& GetTexture(Core::SmartPtr<Renderer::ITexture>& out, std::uint32_t unit) override;
  // Lights are logged but not kept, so GetLight clears the caller's pointer whatever was set
  // before.
  void SetLight(std::uint32_t, const Core::SmartPtr<Renderer::Light>&) override { Note("SetLight"); }
  Core::SmartPtr<Renderer::Light>& GetLight(Core::SmartPtr<Renderer::Light>& out, std::uint32_t) override {
    out.Reset();
    return out;
  }
  void SetTexGenPlane(const Math::Vector4D&) override { Note("SetTexGenPlane"); }
  void SetCurrentColor(const Math::Color& c) override {
    Note("SetCurrentColor");
    currentColor = c;
  }
  Math::Color& GetCurrentColor(Math::Color& c) override {
    Note("GetCurrentColor");
    return c = currentColor;
  }
  void SetVertexArray(const float* v) override {
    Note("SetVertexArray");
    vertexArray = v;
  }
  // The normal, colour and texture coordinate arrays leave only their name in the log; the vertex
  // and index pointers are the ones kept for the draw records.
  void SetNormalArray(const float*) override { Note("SetNormalArray"); }
  void SetColorArray(const float*) override { Note("SetColorArray"); }
  void SetSecondaryColorArray(const float*) override { Note("SetSecondaryColorArray"); }
  void SetTexCoordArray(std::uint32_t, const float*) override { Note("SetTexCoordArray"); }
  // Both index widths share one untyped pointer, because a draw record asks only whether it is
  // null. Setting either kind replaces the other, and passing null makes later draws count as not
  // indexed.
  void SetIndexArray(const std::uint32_t* indices) override {
    Note("SetIndexArray");
    indexArray = indices;
  }
  void SetShortIndexArray(const std::uint16_t* indices) override {
    Note("SetShortIndexArray");
    indexArray = indices;
  }
  void SetPrimitiveType(int type) override {
    Note("SetPrimitiveType");
    primitiveType = type;
  }
  // Reads the field without logging, so it does not show up in call counts.
  int GetPrimitiveType() override { return primitiveType; }
  void DrawRange(std::uint32_t first, std::uint32_t last) override;
  void Draw(std::uint32_t count) override;
  // This and DrawIndexed add a name to the log but no entry to draws, unlike DrawRange and Draw.
  void DrawPrimitives(int, std::int32_t, std::uint32_t) override { Note("DrawPrimitives"); }
  void DrawIndexed(int, std::uint32_t, std::uint32_t) override { Note("DrawIndexed"); }
  void SetVertexBuffer(std::uint32_t, const Core::SmartPtr<Renderer::BufferObject>&) override { Note("SetVertexBuffer"); }
  void SetIndexBuffer(const Core::SmartPtr<Renderer::BufferObject>&) override { Note("SetIndexBuffer"); }
  // Surface and rectangle drawing leaves no trace at all, neither in calls nor in draws.
  void DrawSurface(const Core::SmartPtr<Renderer::Surface>&, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, std::int32_t, bool, bool) override {}
  void DrawRect(float, float, float, float) override {}
  void SetLineStipple(bool) override {}
  bool IsLineStipple() override { return false; }
  void SetLineStipplePattern(std::uint16_t) override {}
  // The stipple getters give fixed answers, whatever their setters were passed.
  std::uint16_t GetLineStipplePattern() override { return 0xFFFF; }
  void SetLineStippleFactor(std::int32_t) override {}
  std::int32_t GetLineStippleFactor() override { return 1; }
  void Present() override {}

  void SetViewport(const Renderer::ViewportRect& rect) override {
    Note("SetViewport");
    viewport = rect;
  }
  Renderer::ViewportRect& GetViewport(Renderer::ViewportRect& rect) override {
    Note("GetViewport");
    return rect = viewport;
  }
  void SetWorldMatrix(const Math::Matrix4x4& m) override {
    Note("SetWorldMatrix");
    world = m;
  }
  // Not logged, unlike the view and projection getters below, so CountOf finds no entry for it.
  Math::Matrix4x4& GetWorldMatrix(Math::Matrix4x4& m) override { return m = world; }
  void SetViewMatrix(const Math::Matrix4x4& m) override {
    Note("SetViewMatrix");
    view = m;
  }
  Math::Matrix4x4& GetViewMatrix(Math::Matrix4x4& m) override {
    Note("GetViewMatrix");
    return m = view;
  }
  void SetProjectionMatrix(const Math::Matrix4x4& m) override {
    Note("SetProjectionMatrix");
    projection = m;
  }
  Math::Matrix4x4& GetProjectionMatrix(Math::Matrix4x4& m) override {
    Note("GetProjectionMatrix");
    return m = projection;
  }
  void SetTextureMatrix(std::uint32_t unit, const Math::Matrix4x4& m) override {
    Note("SetTextureMatrix");
    // One matrix is kept, that of unit 0. Other units are logged and dropped, and GetTextureMatrix
    // answers with unit 0's matrix for whichever unit is asked.
    if (unit == 0) textureMatrix = m;
  }
  Math::Matrix4x4& GetTextureMatrix(Math::Matrix4x4& m, std::uint32_t) override { return m = textureMatrix; }
  // Project and Unproject return 0 and leave the output vector untouched.
  int Project(Math::Vector3D&, const Math::Vector3D&) override { return 0; }
  int Unproject(Math::Vector3D&, const Math::Vector3D&) override { return 0; }
  // Clearing is recorded by name only; the colour, depth and stencil values passed are not stored.
  void ClearColorBuffer(const Math::Color&) override { Note("ClearColorBuffer"); }
  void ClearDepthBuffer(float) override { Note("ClearDepthBuffer"); }
  void ClearStencilBuffer(std::int32_t) override { Note("ClearStencilBuffer"); }
  void ClearBuffers(const Math::Color&, float, std::int32_t) override { Note("ClearBuffers"); }
  void ReadBackBuffer(void*) override {}
  // Replaces the window size given to the constructor but leaves the viewport as it is.
  void SetSettings(const Renderer::RendererSettings& s) override { settings = s; }
  Renderer::RendererSettings& GetSettings(Renderer::RendererSettings& s) override {
    Note("GetSettings");
    return s = settings;
  }
  void GetVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& revision) override {
    major = 1;
    minor = 5;
    revision = 0;
  }
  void ToggleFullScreen() override {}
  void SetVSync(bool) override {}
  bool GetVSync() override { return false; }

  Renderer::Material material;
  Renderer::NormalizeNormalsState normalize;
  Renderer::LightingState lighting;
  Renderer::LineState line;
  Renderer::PointState point;
  Renderer::DitheringState dithering;
  Renderer::TriangleOffsetState offset;
  Renderer::StencilBufferState stencil;
  Renderer::DepthBufferState depth;
  Renderer::ShadingState shading;
  Renderer::FillingState filling;
  Renderer::FogState fog;
  Renderer::CullingState culling;
  Renderer::AlphaTestingState alphaTest;
  Renderer::AlphaBlendingState blending;
  Renderer::ScissorState scissor;
  Renderer::ColorMaskState colorMask;
  Renderer::TextureUnit0State unit0;
  Renderer::TextureUnit1State unit1;
  Renderer::TextureUnit2State unit2;
  Renderer::TextureUnit3State unit3;
  Renderer::TextureUnit4State unit4;
  Renderer::TextureUnit5State unit5;
  Renderer::TextureUnit6State unit6;
  Renderer::TextureUnit7State unit7;
  // The size matches the bound of 32 checked in SetTexture and GetTexture. The slots are smart
  // pointers, so a bound texture counts one more reference until it is replaced.
  Core::SmartPtr<Renderer::ITexture> textures[32];
  Math::Color currentColor{1.0f, 1.0f, 1.0f, 1.0f};
  const float* vertexArray = nullptr;
  const void* indexArray = nullptr;
  int primitiveType = 4;
  Renderer::ViewportRect viewport;
  Math::Matrix4x4 world;
  Math::Matrix4x4 view;
  Math::Matrix4x4 projection;
  Math::Matrix4x4 textureMatrix;
  Renderer::RendererSettings settings;

private:
  // The counter runs even with logging off, which lets a benchmark count calls without growing the
  // vector.
  void Note(const char* name) {
    ++callCount;
    if (logCalls) calls.push_back(name);
  }
  void Record(const char* call, std::uint32_t first, std::uint32_t last, std::uint32_t count);
};

// A texture that is only an identity: no GL object behind it.
using FakeTexture = HalvexTest::FakeTexture;

}  // namespace EngineTest
