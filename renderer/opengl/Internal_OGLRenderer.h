#pragma once
// The OpenGL 1.x renderer. It records its default render states without
// sending them; a state reaches OpenGL only when it is applied.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "math/Math_Wide.h"
#include "pal/PAL_LogicalView.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Light.h"
#include "renderer/opengl/Internal_FillShortcuts.h"
#include "renderer/opengl/Internal_GLStateRecord.h"
#include "renderer/opengl/Internal_OGLClearSchedule.h"
#include "renderer/opengl/Renderer_RenderingContext.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {

class OGLRenderer;
class TextureOGL;

// A 2-D command queued until the next present.
class RasterCommand : public Core::Object {
public:
  virtual void Execute(OGLRenderer* renderer) = 0;
};

class DrawSurfaceCommand : public RasterCommand {
public:
  void Execute(OGLRenderer* renderer) override;

  Core::SmartPtr<Surface> surface;
  std::int32_t x = 0, y = 0, sourceX = 0, sourceY = 0, width = 0, height = 0;
  bool flipHorizontally = false, flipVertically = false;
};

// A vertex as the fixed-function stage sees it: clip-space position and
// texture coordinates after their matrices.
struct MappedCorner {
  float x = 0, y = 0, w = 1;
  float s = 0, t = 0, q = 1;
};

class OGLRenderer : public IRenderer {
public:
  static constexpr std::uint32_t kTextureSlots = 32;
  static constexpr std::uint32_t kTextureMatrices = 8;
  static constexpr std::uint32_t kLights = 8;
  static constexpr std::uint32_t kStreams = 16;

  explicit OGLRenderer(const RendererSettings& settings);
  ~OGLRenderer() override;

  bool IsValid() const { return context_ && context_->IsValid(); }

  void SetMaterial(const Material& state) override;
  void SetNormalizeNormalsState(const NormalizeNormalsState& state) override;
  void SetLightingState(const LightingState& state) override;
  void SetTextureUnit7State(const TextureUnit7State& state) override { ApplyTextureUnit(7, state, *unit7_); }
  void SetTextureUnit6State(const TextureUnit6State& state) override { ApplyTextureUnit(6, state, *unit6_); }
  void SetTextureUnit5State(const TextureUnit5State& state) override { ApplyTextureUnit(5, state, *unit5_); }
  void SetTextureUnit4State(const TextureUnit4State& state) override { ApplyTextureUnit(4, state, *unit4_); }
  void SetTextureUnit3State(const TextureUnit3State& state) override { ApplyTextureUnit(3, state, *unit3_); }
  void SetTextureUnit2State(const TextureUnit2State& state) override { ApplyTextureUnit(2, state, *unit2_); }
  void SetTextureUnit1State(const TextureUnit1State& state) override { ApplyTextureUnit(1, state, *unit1_); }
  void SetTextureUnit0State(const TextureUnit0State& state) override { ApplyTextureUnit(0, state, *unit0_); }
  void SetLineState(const LineState& state) override;
  void SetPointState(const PointState& state) override;
  void SetDitheringState(const DitheringState& state) override;
  void SetTriangleOffsetState(const TriangleOffsetState& state) override;
  void SetStencilBufferState(const StencilBufferState& state) override;
  void SetDepthBufferState(const DepthBufferState& state) override;
  void SetShadingState(const ShadingState& state) override;
  void SetFillingState(const FillingState& state) override;
  void SetFogState(const FogState& state) override;
  void SetCullingState(const CullingState& state) override;
  void SetAlphaTestingState(const AlphaTestingState& state) override;
  void SetAlphaBlendingState(const AlphaBlendingState& state) override;
  void SetScissorState(const ScissorState& state) override;
  void SetColorMaskState(const ColorMaskState& state) override;

  Material& GetMaterial(Material& state) override { return state = *material_; }
  NormalizeNormalsState& GetNormalizeNormalsState(NormalizeNormalsState& state) override { return state = *normalize_; }
  LightingState& GetLightingState(LightingState& state) override { return state = *lighting_; }
  TextureUnit7State& GetTextureUnit7State(TextureUnit7State& state) override { return state = *unit7_; }
  TextureUnit6State& GetTextureUnit6State(TextureUnit6State& state) override { return state = *unit6_; }
  TextureUnit5State& GetTextureUnit5State(TextureUnit5State& state) override { return state = *unit5_; }
  TextureUnit4State& GetTextureUnit4State(TextureUnit4State& state) override { return state = *unit4_; }
  TextureUnit3State& GetTextureUnit3State(TextureUnit3State& state) override { return state = *unit3_; }
  TextureUnit2State& GetTextureUnit2State(TextureUnit2State& state) override { return state = *unit2_; }
  TextureUnit1State& GetTextureUnit1State(TextureUnit1State& state) override { return state = *unit1_; }
  TextureUnit0State& GetTextureUnit0State(TextureUnit0State& state) override { return state = *unit0_; }
  LineState& GetLineState(LineState& state) override { return state = *line_; }
  PointState& GetPointState(PointState& state) override { return state = *point_; }
  DitheringState& GetDitheringState(DitheringState& state) override { return state = *dithering_; }
  TriangleOffsetState& GetTriangleOffsetState(TriangleOffsetState& state) override { return state = *offset_; }
  StencilBufferState& GetStencilBufferState(StencilBufferState& state) override { return state = *stencil_; }
  DepthBufferState& GetDepthBufferState(DepthBufferState& state) override { return state = *depth_; }
  ShadingState& GetShadingState(ShadingState& state) override { return state = *shading_; }
  FillingState& GetFillingState(FillingState& state) override { return state = *filling_; }
  FogState& GetFogState(FogState& state) override { return state = *fog_; }
  CullingState& GetCullingState(CullingState& state) override { return state = *culling_; }
  AlphaTestingState& GetAlphaTestingState(AlphaTestingState& state) override { return state = *alphaTest_; }
  AlphaBlendingState& GetAlphaBlendingState(AlphaBlendingState& state) override { return state = *blending_; }
  ScissorState& GetScissorState(ScissorState& state) override { return state = *scissor_; }
  ColorMaskState& GetColorMaskState(ColorMaskState& state) override { return state = *colorMask_; }

  void SetTexture(std::uint32_t unit, const Core::SmartPtr<ITexture>& texture) override;
  Core::SmartPtr<ITexture>& GetTexture(Core::SmartPtr<ITexture>& out, std::uint32_t unit) override;
  void SetLight(std::uint32_t index, const Core::SmartPtr<Light>& light) override;
  Core::SmartPtr<Light>& GetLight(Core::SmartPtr<Light>& out, std::uint32_t index) override;
  void SetTexGenPlane(const Math::Vector4D& plane) override { texGenPlane_ = plane; }
  void SetCurrentColor(const Math::Color& color) override;
  Math::Color& GetCurrentColor(Math::Color& color) override { return color = currentColor_; }

  void SetVertexArray(const float* vertices) override;
  void SetNormalArray(const float* normals) override;
  void SetColorArray(const float* colors) override;
  void SetSecondaryColorArray(const float* colors) override;
  void SetTexCoordArray(std::uint32_t unit, const float* coordinates) override;
  void SetIndexArray(const std::uint32_t* indices) override;
  void SetShortIndexArray(const std::uint16_t* indices) override;
  void SetPrimitiveType(int type) override { primitiveType_ = type; }
  int GetPrimitiveType() override { return primitiveType_; }
  void DrawRange(std::uint32_t first, std::uint32_t last) override;
  void Draw(std::uint32_t count) override;
  void DrawPrimitives(int type, std::int32_t first, std::uint32_t count) override;
  void DrawIndexed(int type, std::uint32_t first, std::uint32_t count) override;
  void DrawBatch(const BatchDraw* draws, std::uint32_t count, std::uint32_t first, std::uint32_t last) override;
  void SetVertexBuffer(std::uint32_t stream, const Core::SmartPtr<BufferObject>& buffer) override;
  void SetIndexBuffer(const Core::SmartPtr<BufferObject>& buffer) override;
  void DrawSurface(const Core::SmartPtr<Surface>& surface, std::int32_t x, std::int32_t y, std::int32_t sourceX,
                   std::int32_t sourceY, std::int32_t width, std::int32_t height, bool flipHorizontally,
                   bool flipVertically) override;
  void DrawRect(float x1, float y1, float x2, float y2) override;
  void SetLineStipple(bool enabled) override;
  bool IsLineStipple() override { return stippleEnabled_; }
  void SetLineStipplePattern(std::uint16_t pattern) override;
  std::uint16_t GetLineStipplePattern() override { return stipplePattern_; }
  void SetLineStippleFactor(std::int32_t factor) override;
  std::int32_t GetLineStippleFactor() override { return stippleFactor_; }
  void Present() override;

  void SetViewport(const ViewportRect& rect) override;
  ViewportRect& GetViewport(ViewportRect& rect) override;
  void SetWorldMatrix(const Math::Matrix4x4& matrix) override;
  Math::Matrix4x4& GetWorldMatrix(Math::Matrix4x4& matrix) override { return matrix = world_; }
  void SetViewMatrix(const Math::Matrix4x4& matrix) override;
  Math::Matrix4x4& GetViewMatrix(Math::Matrix4x4& matrix) override { return matrix = view_; }
  void SetProjectionMatrix(const Math::Matrix4x4& matrix) override;
  Math::Matrix4x4& GetProjectionMatrix(Math::Matrix4x4& matrix) override { return matrix = projection_; }
  void SetTextureMatrix(std::uint32_t unit, const Math::Matrix4x4& matrix) override;
  Math::Matrix4x4& GetTextureMatrix(Math::Matrix4x4& matrix, std::uint32_t unit) override;
  int Project(Math::Vector3D& out, const Math::Vector3D& in) override;
  int Unproject(Math::Vector3D& out, const Math::Vector3D& in) override;
  void ClearColorBuffer(const Math::Color& color) override;
  void ClearDepthBuffer(float depth) override;
  void ClearStencilBuffer(std::int32_t value) override;
  void ClearBuffers(const Math::Color& color, float depth, std::int32_t stencil) override;
  void ReadBackBuffer(void* pixels) override;
  void SetSettings(const RendererSettings& settings) override { settings_ = settings; }
  RendererSettings& GetSettings(RendererSettings& settings) override { return settings = settings_; }
  void GetVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& revision) override;
  void ToggleFullScreen() override;
  void SetVSync(bool enabled) override;
  bool GetVSync() override { return settings_.verticalSync; }

  // Applies the stored vertical-sync flag (only with swap control).
  void SetVSync();
  bool IsExtensionSupported(const char* name) const;
  const std::vector<Core::String>& GetExtensions() const { return extensions_; }
  bool HasMultitexture() const { return multitexture_; }
  std::int32_t GetTextureUnitCount() const { return unitCount_; }
  bool HasSwapControl() const { return swapControl_; }
  std::int32_t GetActiveTextureUnit() const { return activeUnit_; }
  // What the renderer knows of OpenGL's state, which its draws read.
  const GLStateRecord& GetStateRecord() const { return record_; }
  // Forces what the driver offers, so tests reach the single-unit paths.
  void SetMultitextureForTesting(bool available, std::int32_t unitCount);
  // Runs the queued 2-D commands and empties the list (the first half of
  // Present).
  void FlushRasterCommands();
  const ViewportRect& GetStoredViewport() const { return viewport_; }
  // Where the logical picture (the settings' width and height) lies in the
  // window's drawable, as of the last viewport set or fullscreen switch.
  const PAL::ViewRect& GetDrawableView() const { return drawableView_; }
  bool IsViewScaled() const { return viewScaled_; }
  // Drawable pixels per logical pixel across and up (1 when not scaled).
  float GetPixelScaleX() const;
  float GetPixelScaleY() const;
  // Paints what lies outside the view black, so bars never show stale or
  // cleared pixels (the step of Present just before the swap).
  void ClearBars();
  std::size_t GetRasterCommandCount() const { return rasterCommands_.size(); }
  // Off, DrawBatch draws item by item: the pixels of the two ways are
  // compared in the tests.
  void SetBatching(bool on) { batching_ = on; }
  bool IsBatching() const { return batching_; }
  // Off, a shortcut leaves its draws or clears to go out the plain way:
  // the pixels of the two ways are compared in the tests (the list is in
  // Internal_FillShortcuts.h). The times each was taken so far (for the
  // held clear, the clears held; for the light flush, the clears flushed),
  // and the held clears sent later.
  void SetShortcut(Shortcut shortcut, bool on) { shortcuts_.Set(shortcut, on); }
  std::uint64_t GetShortcutCount(Shortcut shortcut) const { return shortcuts_.Taken(shortcut); }
  std::uint64_t GetHeldClearsSent() const { return schedule_.HeldClearsSent(); }

  // Fills the extension list from a space-separated string (null leaves it
  // empty); names longer than 255 characters are cut.
  static std::vector<Core::String> SplitExtensions(const char* text);

private:
  friend struct FillShortcuts;

  // Puts every piece of GL state the renderer relies on to a fresh
  // context's value (the context may have served another renderer).
  void ResetContextState();
  // Deletes the GL objects left (texture names) once the last renderer goes.
  void ReleaseContextObjects();
  void SelectUnit(std::uint32_t unit);
  void ApplyTextureUnit(std::uint32_t unit, const TexturingState& state, TexturingState& current);
  void LoadModelView();
  void RunPrimitiveDraw();
  // Fits the logical size into the window's drawable again.
  void UpdateDrawableView();
  void ApplyScissor(const ScissorState& state);
  // Whether the state in place lets DrawBatch draw in one call.
  bool CanBatch() const;
  // Fills batchSources_ and batchSlots_ for the vertices first to last of
  // the arrays in place; returns how many are distinct (in a range of more
  // than a small shape's vertices, every one counts as distinct).
  std::uint32_t FindBatchSources(std::uint32_t first, std::uint32_t last);
  // Makes batchIndices_ cover count items of the slots FindBatchSources
  // found (keeping those it already holds for the same slots).
  void IndexBatch(std::uint32_t count);
  // The facts of the draw the arrays and range in place describe, and of
  // a batch of count items whose colours are those of draws.
  DrawFacts FactsOfDraw();
  DrawFacts FactsOfBatch(const BatchDraw* draws, std::uint32_t count);
  // Takes the shortcuts of the list that apply to the draw, in order, and
  // undoes them after it in the opposite order.
  void BeginShortcuts(DrawFacts& facts);
  void EndShortcuts(const DrawFacts& facts);
  // Fills in the single draw's clip-space positions (and its texture
  // coordinates, with texCoords) from the arrays in place; false when they
  // cannot be carried here (buffer objects, no array).
  bool CarryArrays(DrawFacts& facts, bool texCoords);
  // What the single draw adds to the light-flush count.
  void NoteFillForArrays(DrawFacts& facts);
  void NoteFillOfRect(float x1, float y1, float x2, float y2);
  // Makes the texture fetch program (with the context, or else on first
  // use); false when the driver lacks or refuses it.
  bool TextureFetchProgramReady();
  void DeleteTextureFetchProgram();
  // Whether the texture matrix leaves q 1 for coordinates (s, t, 0, 1).
  static bool TextureMatrixKeepsQ(const Math::Matrix4x4& matrix);
  // Beyond this many vertices a single draw's corners are not carried to
  // clip space here: that would come near OpenGL's own work on them.
  static constexpr std::uint32_t kMostCornersCarried = 16384;
  bool DrawsTriangles() const {
    return primitiveType_ == kTriangles || primitiveType_ == kTriangleStrip || primitiveType_ == kTriangleFan;
  }
  // Whether no texture unit but 0 has a texture target on.
  bool OnlyUnitZeroTextures() const;
  // Whether any texture coordinate of unit 0 is generated.
  bool GeneratesTextureCoordinates() const;
  // The renderer's texture of unit 0 when it is the one OpenGL has bound
  // (a texture loaded since binds itself in the renderer's place).
  TextureOGL* TextureInPlace() const;
  // Whether buffer objects are bound, which hold offsets where the array
  // pointers would be.
  bool UsesBufferObjects() const {
    if (indexBuffer_) return true;
    for (const auto& buffer : vertexBuffers_) {
      if (buffer) return true;
    }
    return false;
  }
  // The vertex the index array in place names at position at (at itself
  // when there is none).
  std::uint32_t ArrayIndex(std::uint32_t at) const {
    if (!indexArray_) return at;
    return shortIndices_ ? static_cast<const std::uint16_t*>(indexArray_)[at]
                         : static_cast<const std::uint32_t*>(indexArray_)[at];
  }
  static bool IsWhite(const Math::Color& color) {
    return color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a == 1.0f;
  }

  RendererSettings settings_;
  bool multitexture_ = false;
  std::int32_t unitCount_ = 1;
  bool swapControl_ = false;
  Core::SmartPtr<ITexture> textures_[kTextureSlots];
  Math::Matrix4x4 world_, view_, modelView_, projection_;
  Math::Matrix4x4 textureMatrices_[kTextureMatrices];
  ViewportRect viewport_;
  PAL::ViewRect drawableView_;
  PAL::ViewRect glViewport_;  // the viewport as GL has it, in drawable pixels
  bool viewScaled_ = false;
  std::int32_t activeUnit_ = 0;
  Core::SmartPtr<BufferObject> vertexBuffers_[kStreams];
  Core::SmartPtr<BufferObject> indexBuffer_;
  const float* vertexArray_ = nullptr;
  const float* colorArray_ = nullptr;
  const float* secondaryColorArray_ = nullptr;
  const float* texCoordArray_ = nullptr;
  const float* normalArray_ = nullptr;
  const void* indexArray_ = nullptr;
  bool shortIndices_ = false;
  std::uint32_t drawCount_ = 0, drawFirst_ = 0, drawLast_ = 0;
  int primitiveType_ = 0;
  Math::Color currentColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Core::SmartPtr<Material> material_;
  Core::SmartPtr<Light> lights_[kLights];
  std::vector<Core::SmartPtr<RasterCommand>> rasterCommands_;
  Math::Vector4D texGenPlane_{0.0f, 0.0f, 0.0f, 0.0f};
  Core::SmartPtr<ColorMaskState> colorMask_;
  Core::SmartPtr<ScissorState> scissor_;
  Core::SmartPtr<AlphaBlendingState> blending_;
  Core::SmartPtr<AlphaTestingState> alphaTest_;
  Core::SmartPtr<CullingState> culling_;
  Core::SmartPtr<FogState> fog_;
  Core::SmartPtr<FillingState> filling_;
  Core::SmartPtr<ShadingState> shading_;
  Core::SmartPtr<DepthBufferState> depth_;
  Core::SmartPtr<StencilBufferState> stencil_;
  Core::SmartPtr<TriangleOffsetState> offset_;
  Core::SmartPtr<DitheringState> dithering_;
  Core::SmartPtr<PointState> point_;
  Core::SmartPtr<LineState> line_;
  Core::SmartPtr<TextureUnit0State> unit0_;
  Core::SmartPtr<TextureUnit1State> unit1_;
  Core::SmartPtr<TextureUnit2State> unit2_;
  Core::SmartPtr<TextureUnit3State> unit3_;
  Core::SmartPtr<TextureUnit4State> unit4_;
  Core::SmartPtr<TextureUnit5State> unit5_;
  Core::SmartPtr<TextureUnit6State> unit6_;
  Core::SmartPtr<TextureUnit7State> unit7_;
  Core::SmartPtr<LightingState> lighting_;
  Core::SmartPtr<NormalizeNormalsState> normalize_;
  std::int32_t savedX_ = 0, savedY_ = 0;
  bool stippleEnabled_ = false;
  std::uint16_t stipplePattern_ = 0xAAAA;
  std::int32_t stippleFactor_ = 1;
  std::vector<Core::String> extensions_;
  bool batching_ = true;
  GLStateRecord record_;
  ShortcutSwitches shortcuts_;
  ClearSchedule schedule_{record_, shortcuts_};
  enum class ProgramState : std::uint8_t { kUnknown, kReady, kRefused };
  ProgramState programState_ = ProgramState::kUnknown;
  std::uint32_t textureFetchProgram_ = 0;
  // The clip-space positions and texture coordinates of a single draw's
  // vertices, kept for their storage.
  std::vector<float> drawPositions_;
  std::vector<float> drawTexCoords_;
  std::vector<MappedCorner> corners_;  // kept for its storage
  // The batch's vertices carried to clip space, kept for their storage.
  std::vector<float> batchPositions_;
  std::vector<float> batchTexCoords_;
  std::vector<float> batchColors_;
  // Each distinct vertex's coordinates, every one in all four lanes.
  std::vector<Math::Float4> batchCorners_;
  // The distinct vertices of a batch's item (as indices into the arrays),
  // the slot among them of each vertex drawn, and the batch's indices.
  std::vector<std::uint32_t> batchSources_;
  std::vector<std::uint32_t> batchSlots_;
  std::vector<std::uint32_t> batchIndices_;
  // The slots and count of distinct vertices batchIndices_ was made for.
  std::vector<std::uint32_t> indexedSlots_;
  std::uint32_t indexedDistinct_ = 0;
  Core::SmartPtr<Adapter> adapter_;
  Core::SmartPtr<RenderingContext> context_;
  bool tookContext_ = false;  // counted among the renderers sharing textures
};

}  // namespace Renderer
