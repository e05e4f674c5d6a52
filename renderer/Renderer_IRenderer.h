#pragma once
// The engine's only way to draw: fixed-function operations implemented once,
// over OpenGL 1.x. There is one renderer per process.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "math/Math_Vector4D.h"
#include "renderer/Renderer_State.h"

namespace PAL {
class Window;
}

namespace Renderer {

class ITexture;
class Light;
class Surface;

struct RendererSettings {
  std::uint32_t width = 1024;
  std::uint32_t height = 768;
  std::uint32_t refreshRate = 60;
  std::uint32_t multisampleCount = 0;
  std::uint32_t colorBits = 32;
  std::uint32_t depthBits = 24;
  std::uint32_t stencilBits = 8;
  PAL::Window* window = nullptr;
  bool fullscreen = false;
  bool verticalSync = false;
};

struct ViewportRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  float nearDepth = 0.0f;
  float farDepth = 1.0f;
};

// A buffer object the renderer can bind for a vertex stream or as the index
// buffer. No concrete class ships yet; the renderer needs only this much.
class BufferObject : public Core::Object {
public:
  virtual void Bind() = 0;
  virtual void Unbind() = 0;
  virtual bool Uses32BitIndices() const = 0;
  virtual const void* GetData() const = 0;
};

enum PrimitiveType : int {
  kPoints = 0,
  kLines = 1,
  kLineStrip = 2,
  kTriangles = 4,
  kTriangleStrip = 5,
  kTriangleFan = 6,
};

// One item of a batch: the colour, world matrix and texture matrix (unit 0)
// it is drawn with. The matrices are not owned. A caller that has already
// carried the world matrix to clip space through the renderer's current view
// and projection (projection * (view * world)) may hand that over too.
struct BatchDraw {
  const Math::Matrix4x4* world = nullptr;
  const Math::Matrix4x4* texture = nullptr;
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  const Math::Matrix4x4* clip = nullptr;
};

class IRenderer : public Core::Object {
public:
  ~IRenderer() override = default;

  virtual void SetMaterial(const Material& state) = 0;
  virtual void SetNormalizeNormalsState(const NormalizeNormalsState& state) = 0;
  virtual void SetLightingState(const LightingState& state) = 0;
  virtual void SetTextureUnit7State(const TextureUnit7State& state) = 0;
  virtual void SetTextureUnit6State(const TextureUnit6State& state) = 0;
  virtual void SetTextureUnit5State(const TextureUnit5State& state) = 0;
  virtual void SetTextureUnit4State(const TextureUnit4State& state) = 0;
  virtual void SetTextureUnit3State(const TextureUnit3State& state) = 0;
  virtual void SetTextureUnit2State(const TextureUnit2State& state) = 0;
  virtual void SetTextureUnit1State(const TextureUnit1State& state) = 0;
  virtual void SetTextureUnit0State(const TextureUnit0State& state) = 0;
  virtual void SetLineState(const LineState& state) = 0;
  virtual void SetPointState(const PointState& state) = 0;
  virtual void SetDitheringState(const DitheringState& state) = 0;
  virtual void SetTriangleOffsetState(const TriangleOffsetState& state) = 0;
  virtual void SetStencilBufferState(const StencilBufferState& state) = 0;
  virtual void SetDepthBufferState(const DepthBufferState& state) = 0;
  virtual void SetShadingState(const ShadingState& state) = 0;
  virtual void SetFillingState(const FillingState& state) = 0;
  virtual void SetFogState(const FogState& state) = 0;
  virtual void SetCullingState(const CullingState& state) = 0;
  virtual void SetAlphaTestingState(const AlphaTestingState& state) = 0;
  virtual void SetAlphaBlendingState(const AlphaBlendingState& state) = 0;
  virtual void SetScissorState(const ScissorState& state) = 0;
  virtual void SetColorMaskState(const ColorMaskState& state) = 0;

  virtual Material& GetMaterial(Material& state) = 0;
  virtual NormalizeNormalsState& GetNormalizeNormalsState(NormalizeNormalsState& state) = 0;
  virtual LightingState& GetLightingState(LightingState& state) = 0;
  virtual TextureUnit7State& GetTextureUnit7State(TextureUnit7State& state) = 0;
  virtual TextureUnit6State& GetTextureUnit6State(TextureUnit6State& state) = 0;
  virtual TextureUnit5State& GetTextureUnit5State(TextureUnit5State& state) = 0;
  virtual TextureUnit4State& GetTextureUnit4State(TextureUnit4State& state) = 0;
  virtual TextureUnit3State& GetTextureUnit3State(TextureUnit3State& state) = 0;
  virtual TextureUnit2State& GetTextureUnit2State(TextureUnit2State& state) = 0;
  virtual TextureUnit1State& GetTextureUnit1State(TextureUnit1State& state) = 0;
  virtual TextureUnit0State& GetTextureUnit0State(TextureUnit0State& state) = 0;
  virtual LineState& GetLineState(LineState& state) = 0;
  virtual PointState& GetPointState(PointState& state) = 0;
  virtual DitheringState& GetDitheringState(DitheringState& state) = 0;
  virtual TriangleOffsetState& GetTriangleOffsetState(TriangleOffsetState& state) = 0;
  virtual StencilBufferState& GetStencilBufferState(StencilBufferState& state) = 0;
  virtual DepthBufferState& GetDepthBufferState(DepthBufferState& state) = 0;
  virtual ShadingState& GetShadingState(ShadingState& state) = 0;
  virtual FillingState& GetFillingState(FillingState& state) = 0;
  virtual FogState& GetFogState(FogState& state) = 0;
  virtual CullingState& GetCullingState(CullingState& state) = 0;
  virtual AlphaTestingState& GetAlphaTestingState(AlphaTestingState& state) = 0;
  virtual AlphaBlendingState& GetAlphaBlendingState(AlphaBlendingState& state) = 0;
  virtual ScissorState& GetScissorState(ScissorState& state) = 0;
  virtual ColorMaskState& GetColorMaskState(ColorMaskState& state) = 0;

  // Units 0 to 31.
  virtual void SetTexture(std::uint32_t unit, const Core::SmartPtr<ITexture>& texture) = 0;
  virtual Core::SmartPtr<ITexture>& GetTexture(Core::SmartPtr<ITexture>& out, std::uint32_t unit) = 0;
  // Indices 0 to 7.
  virtual void SetLight(std::uint32_t index, const Core::SmartPtr<Light>& light) = 0;
  virtual Core::SmartPtr<Light>& GetLight(Core::SmartPtr<Light>& out, std::uint32_t index) = 0;
  virtual void SetTexGenPlane(const Math::Vector4D& plane) = 0;
  virtual void SetCurrentColor(const Math::Color& color) = 0;
  virtual Math::Color& GetCurrentColor(Math::Color& color) = 0;

  // Client arrays are read during the draw calls and must live until then.
  virtual void SetVertexArray(const float* vertices) = 0;        // 3 floats each
  virtual void SetNormalArray(const float* normals) = 0;         // 3 floats each
  virtual void SetColorArray(const float* colors) = 0;           // 4 floats each
  virtual void SetSecondaryColorArray(const float* colors) = 0;  // 3 floats each
  virtual void SetTexCoordArray(std::uint32_t unit, const float* coordinates) = 0;  // 2 floats each
  virtual void SetIndexArray(const std::uint32_t* indices) = 0;
  virtual void SetShortIndexArray(const std::uint16_t* indices) = 0;
  virtual void SetPrimitiveType(int type) = 0;
  virtual int GetPrimitiveType() = 0;
  virtual void DrawRange(std::uint32_t first, std::uint32_t last) = 0;
  virtual void Draw(std::uint32_t count) = 0;
  virtual void DrawPrimitives(int type, std::int32_t first, std::uint32_t count) = 0;
  virtual void DrawIndexed(int type, std::uint32_t first, std::uint32_t count) = 0;
  // Draws the range first..last of the arrays set once for each of count
  // items, with the item's colour, world and texture matrix, and leaves the
  // renderer as drawing them one by one would: as the last item's
  // SetCurrentColor, SetWorldMatrix, SetTextureMatrix(0) and DrawRange do.
  // A backend may draw them with fewer calls; the pixels are the same.
  virtual void DrawBatch(const BatchDraw* draws, std::uint32_t count, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t i = 0; i < count; ++i) {
      SetCurrentColor(draws[i].color);
      SetWorldMatrix(*draws[i].world);
      SetTextureMatrix(0, *draws[i].texture);
      DrawRange(first, last);
    }
  }
  virtual void SetVertexBuffer(std::uint32_t stream, const Core::SmartPtr<BufferObject>& buffer) = 0;
  virtual void SetIndexBuffer(const Core::SmartPtr<BufferObject>& buffer) = 0;
  // Queues a blit drawn by the next Present, clipped to the viewport.
  virtual void DrawSurface(const Core::SmartPtr<Surface>& surface, std::int32_t x, std::int32_t y, std::int32_t sourceX,
                           std::int32_t sourceY, std::int32_t width, std::int32_t height, bool flipHorizontally,
                           bool flipVertically) = 0;
  virtual void DrawRect(float x1, float y1, float x2, float y2) = 0;
  virtual void SetLineStipple(bool enabled) = 0;
  virtual bool IsLineStipple() = 0;
  virtual void SetLineStipplePattern(std::uint16_t pattern) = 0;
  virtual std::uint16_t GetLineStipplePattern() = 0;
  virtual void SetLineStippleFactor(std::int32_t factor) = 0;
  virtual std::int32_t GetLineStippleFactor() = 0;
  virtual void Present() = 0;

  virtual void SetViewport(const ViewportRect& rect) = 0;
  virtual ViewportRect& GetViewport(ViewportRect& rect) = 0;
  virtual void SetWorldMatrix(const Math::Matrix4x4& matrix) = 0;
  virtual Math::Matrix4x4& GetWorldMatrix(Math::Matrix4x4& matrix) = 0;
  virtual void SetViewMatrix(const Math::Matrix4x4& matrix) = 0;
  virtual Math::Matrix4x4& GetViewMatrix(Math::Matrix4x4& matrix) = 0;
  virtual void SetProjectionMatrix(const Math::Matrix4x4& matrix) = 0;
  virtual Math::Matrix4x4& GetProjectionMatrix(Math::Matrix4x4& matrix) = 0;
  virtual void SetTextureMatrix(std::uint32_t unit, const Math::Matrix4x4& matrix) = 0;
  virtual Math::Matrix4x4& GetTextureMatrix(Math::Matrix4x4& matrix, std::uint32_t unit) = 0;
  // 1 on success, 0 when the matrices are singular (out unchanged).
  virtual int Project(Math::Vector3D& out, const Math::Vector3D& in) = 0;
  virtual int Unproject(Math::Vector3D& out, const Math::Vector3D& in) = 0;
  virtual void ClearColorBuffer(const Math::Color& color) = 0;
  virtual void ClearDepthBuffer(float depth) = 0;
  virtual void ClearStencilBuffer(std::int32_t value) = 0;
  virtual void ClearBuffers(const Math::Color& color, float depth, std::int32_t stencil) = 0;
  // height rows of width x 3 bytes (RGB), each padded to 4 bytes.
  virtual void ReadBackBuffer(void* pixels) = 0;
  virtual void SetSettings(const RendererSettings& settings) = 0;
  virtual RendererSettings& GetSettings(RendererSettings& settings) = 0;
  virtual void GetVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& revision) = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void SetVSync(bool enabled) = 0;
  virtual bool GetVSync() = 0;
};

// The one renderer, or null before it exists and after it is gone.
Core::SmartPtr<IRenderer> GetRenderer();
// Makes the OpenGL renderer on settings.window.
void CreateOGLRenderer(Core::SmartPtr<IRenderer>& out, const RendererSettings& settings);
// Whether the renderer's GL extension list holds exactly this name.
bool IsExtensionSupported(const char* name);

}  // namespace Renderer
