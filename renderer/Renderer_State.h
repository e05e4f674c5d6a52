/*
 * Declares the settings objects that callers fill in and send to a renderer through the common
 * State interface. Apply and Read are virtual, so a caller holding only a State pointer still
 * reaches the renderer method of the concrete class. Defaults live in the member initialisers,
 * which Reset restores. A class declared with HVX_RENDER_STATE also needs its Apply and Read
 * defined in the source file, and a matching pair of renderer methods.
 */
#pragma once
// Render states: small counted value objects, one class per group of
// fixed-function settings. A state never talks to OpenGL itself: Apply hands
// it to the renderer's setter of its class, Read fills it from the renderer's
// getter. Enumerated fields keep the program's own codes; the renderer maps
// them (unknown codes included) to OpenGL values.

#include <cstdint>

#include "core/Core_Memory.h"
#include "core/Core_Object.h"
#include "math/Math_Color.h"

namespace Renderer {

class IRenderer;

// These codes do not run in OpenGL's order: OpenGL puts not-equal before greater-or-equal, so
// adding a constant base would swap codes 5 and 6.
enum CompareFunction : std::uint32_t {
  kCompareNever = 0,
  kCompareLess = 1,
  kCompareEqual = 2,
  kCompareLessEqual = 3,
  kCompareGreater = 4,
  kCompareGreaterEqual = 5,
  kCompareNotEqual = 6,
  kCompareAlways = 7,
};

// OpenGL orders its factors differently, with the source alpha pair ahead of the destination
// colours, so these codes need a real mapping too.
enum BlendFactor : std::uint32_t {
  kBlendZero = 0,
  kBlendOne = 1,
  kBlendSourceColor = 2,
  kBlendOneMinusSourceColor = 3,
  kBlendDestinationColor = 4,
  kBlendOneMinusDestinationColor = 5,
  kBlendSourceAlpha = 6,
  kBlendOneMinusSourceAlpha = 7,
  kBlendDestinationAlpha = 8,
  kBlendOneMinusDestinationAlpha = 9,
  kBlendSourceAlphaSaturate = 10,
};

enum StencilOperation : std::uint32_t {
  kStencilKeep = 0,
  kStencilZero = 1,
  kStencilReplace = 2,
  kStencilIncrement = 3,
  kStencilDecrement = 4,
  kStencilInvert = 5,
};

enum CullFace : std::uint32_t { kCullBack = 0, kCullFront = 1 };
enum FogMode : std::uint32_t { kFogLinear = 0, kFogExponential = 1, kFogExponentialSquared = 2 };
// Zero is not the default here: FillingState starts at kFillSolid, and a zeroed field would select
// points.
enum FillMode : std::uint32_t { kFillPoints = 0, kFillLines = 1, kFillSolid = 2 };
enum ShadeMode : std::uint32_t { kShadeFlat = 0, kShadeSmooth = 1 };
enum TextureEnvironmentMode : std::uint32_t {
  kTextureReplace = 0,
  kTextureDecal = 1,
  kTextureModulate = 2,
  kTextureBlend = 3,
};
enum TextureFilter : std::uint32_t { kFilterNearest = 0, kFilterLinear = 1 };
enum TextureWrap : std::uint32_t { kWrapRepeat = 0, kWrapClamp = 1, kWrapClampToEdge = 2, kWrapClampToBorder = 3 };

// Usable by itself as a state that does nothing. A derived class must override Clone, or its
// copies would be plain State objects without its fields.
class State : public Core::Object {
public:
  Core::Object* Clone() const override { return HVX_NEW State(*this); }
  virtual void Apply(IRenderer*) {}
  virtual void Read(IRenderer*) {}
  virtual void Reset() {}
};

// Every concrete class clones through its copy constructor and resets to
// what its default constructor gives.
#define HVX_RENDER_STATE(Type)                                              \
public:                                                                     \
  Core::Object* Clone() const override { return HVX_NEW Type(*this); }     \
  void Apply(IRenderer* renderer) override;                                 \
  void Read(IRenderer* renderer) override;                                  \
  void Reset() override { *this = Type(); }

// Declared by hand because the macro's Reset needs a default constructor, and a Material is always
// built from explicit values.
class Material : public State {
public:
  Material(const Math::Color& ambientColor, const Math::Color& diffuseColor, const Math::Color& specularColor,
           const Math::Color& emissionColor, float shininessValue)
      : ambient(ambientColor), diffuse(diffuseColor), specular(specularColor), emission(emissionColor),
        shininess(shininessValue) {}

  Core::Object* Clone() const override { return HVX_NEW Material(*this); }
  void Apply(IRenderer* renderer) override;
  void Read(IRenderer* renderer) override;
  void Reset() override;

  Math::Color ambient;
  Math::Color diffuse;
  Math::Color specular;
  Math::Color emission;
  float shininess;
};

class LightingState : public State {
  HVX_RENDER_STATE(LightingState)
  Math::Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
  bool localViewer = true;
  bool enabled = false;
};

// The fields of one texture unit; the eight unit classes add only which
// unit they address.
class TexturingState : public State {
public:
  void Reset() override;

  // Decal is not OpenGL's initial mode, which is modulate, so a default state changes the result
  // once applied.
  std::uint32_t environmentMode = kTextureDecal;
  std::uint32_t filter = kFilterNearest;
  std::uint32_t wrapS = kWrapRepeat;
  std::uint32_t wrapT = kWrapRepeat;
  std::uint32_t spare = 0;  // carried, never acted on
  bool enabled = false;
  std::uint8_t coordinateGeneration = 0;  // generates only when exactly 1
  bool oneDimensional = false;
};

// Hand a unit state to the renderer's setter or getter of its unit.
void ApplyTextureUnitState(IRenderer* renderer, TexturingState& state, int unit);
void ReadTextureUnitState(IRenderer* renderer, TexturingState& state, int unit);

// The unit number is part of the type, so units cannot be mixed up: TextureUnitState<3> passes
// itself with 3 and the switch casts it back to that same type. Reset comes from TexturingState
// and clears only the unit's fields.
template <int Unit>
class TextureUnitState final : public TexturingState {
public:
  static constexpr int kUnit = Unit;
  Core::Object* Clone() const override { return HVX_NEW TextureUnitState(*this); }
  void Apply(IRenderer* renderer) override { ApplyTextureUnitState(renderer, *this, Unit); }
  void Read(IRenderer* renderer) override { ReadTextureUnitState(renderer, *this, Unit); }
};

using TextureUnit0State = TextureUnitState<0>;
using TextureUnit1State = TextureUnitState<1>;
using TextureUnit2State = TextureUnitState<2>;
using TextureUnit3State = TextureUnitState<3>;
using TextureUnit4State = TextureUnitState<4>;
using TextureUnit5State = TextureUnitState<5>;
using TextureUnit6State = TextureUnitState<6>;
using TextureUnit7State = TextureUnitState<7>;

// In OpenGL, turning the depth test off also stops depth writes, so writeEnabled matters only
// while testEnabled is set. With kCompareLess, a fragment at exactly the stored depth is rejected.
class DepthBufferState : public State {
  HVX_RENDER_STATE(DepthBufferState)
  std::uint32_t function = kCompareLess;
  bool testEnabled = true;
  bool writeEnabled = true;
};

// Culling starts enabled here, while OpenGL itself starts with it disabled.
class CullingState : public State {
  HVX_RENDER_STATE(CullingState)
  std::uint32_t face = kCullBack;
  bool enabled = true;
};

class AlphaBlendingState : public State {
  HVX_RENDER_STATE(AlphaBlendingState)
  std::uint32_t source = kBlendSourceAlpha;
  std::uint32_t destination = kBlendOneMinusSourceAlpha;
  bool enabled = false;
};

class NormalizeNormalsState : public State {
  HVX_RENDER_STATE(NormalizeNormalsState)
  bool enabled = false;
};

// The default rectangle is a fixed 640 by 480 and does not follow the window, so set it before
// enabling the test at another size. OpenGL measures x and y from the lower left corner.
class ScissorState : public State {
  HVX_RENDER_STATE(ScissorState)
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 640;
  std::int32_t height = 480;
  bool enabled = false;
};

class LineState : public State {
  HVX_RENDER_STATE(LineState)
  float width = 1.0f;
};

class PointState : public State {
  HVX_RENDER_STATE(PointState)
  float size = 1.0f;
};

class DitheringState : public State {
  HVX_RENDER_STATE(DitheringState)
  bool enabled = true;
};

// OpenGL adds factor times the triangle's depth slope, plus units times the smallest resolvable
// depth step. With both at zero, enabling it shifts nothing.
class TriangleOffsetState : public State {
  HVX_RENDER_STATE(TriangleOffsetState)
  float factor = 0.0f;
  float units = 0.0f;
  bool enabled = false;
};

// One operation is chosen per fragment: fail when the stencil test fails, depth fail when only the
// depth test fails, pass otherwise. The defaults always pass and keep, so enabling them alone
// leaves the buffer unchanged.
class StencilBufferState : public State {
  HVX_RENDER_STATE(StencilBufferState)
  std::uint32_t function = kCompareAlways;
  std::uint32_t failOperation = kStencilKeep;
  std::uint32_t depthFailOperation = kStencilKeep;
  std::uint32_t passOperation = kStencilKeep;
  std::int32_t reference = 0;
  // Applied to both the reference and the stored value before comparing: with mask 0x0F, a
  // reference of 0x12 compares as 0x02.
  std::uint32_t compareMask = 0xFFFFFFFFu;
  std::uint32_t writeMask = 0xFFFFFFFFu;
  bool enabled = false;
};

class ShadingState : public State {
  HVX_RENDER_STATE(ShadingState)
  std::uint32_t mode = kShadeSmooth;
};

class FillingState : public State {
  HVX_RENDER_STATE(FillingState)
  std::uint32_t mode = kFillSolid;
};

class ColorMaskState : public State {
  HVX_RENDER_STATE(ColorMaskState)
  bool red = true;
  bool green = true;
  bool blue = true;
  bool alpha = true;
};

// Linear fog uses start and end, the exponential modes use density. With the defaults, a fragment
// at distance 25 keeps (100 - 25) / (100 - 0) = 0.75 of its own colour; start and end must differ.
// Density 0 means no fog in the exponential modes.
class FogState : public State {
  HVX_RENDER_STATE(FogState)
  std::uint32_t mode = kFogLinear;
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float start = 0.0f;
  float end = 100.0f;
  float density = 0.0f;
  bool enabled = false;
};

// With the default function every fragment passes even when enabled. With kCompareGreater and
// reference 0.5, an alpha of exactly 0.5 is discarded.
class AlphaTestingState : public State {
  HVX_RENDER_STATE(AlphaTestingState)
  std::uint32_t function = kCompareAlways;
  float reference = 0.0f;
  bool enabled = false;
};

class CurrentColorState : public State {
  HVX_RENDER_STATE(CurrentColorState)
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

#undef HVX_RENDER_STATE

}  // namespace Renderer
