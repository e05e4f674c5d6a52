#pragma once
// Where a big sprite need not be filled: the pixels that sprites drawn
// after it in the same list overwrite whole, whatever lies below. Software
// GL fills every pixel of the stages' background picture, more than half of
// which the walls then cover. The big sprite is drawn through scissor
// rectangles around them instead: a scissor leaves the remaining pixels'
// coverage and interpolated values exactly as they were.

#include <cstdint>
#include <vector>

#include "math/Math_Matrix4x4.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {
namespace Internal {

// Pixels [x0, x1) x [y0, y1) in the renderer's logical window pixels.
struct PixelRect {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  std::int64_t Area() const { return Empty() ? 0 : static_cast<std::int64_t>(x1 - x0) * (y1 - y0); }
  bool operator==(const PixelRect& other) const {
    return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
  }
};

// The window rectangle of the quad (-0.5, -0.5) to (0.5, 0.5) at z = 0
// carried by toClip (projection times model-view) into the viewport, when
// it lies square to the window axes and wholly between the near and far
// planes. inner gets the pixels it surely covers (none within margin
// pixels of its edges, so rounding and a scaled window cannot matter),
// outer every pixel it may touch. False when the quad is turned, behind
// the eye or cut by the depth range.
bool QuadWindowRect(const Math::Matrix4x4& toClip, const Renderer::ViewportRect& viewport, std::int32_t margin,
                    PixelRect& inner, PixelRect& outer);

// area less the union of holes, as few rectangles as a sweep of horizontal
// bands gives (bands of the same pieces joined).
void SubtractRects(const PixelRect& area, const std::vector<PixelRect>& holes, std::vector<PixelRect>& out);

// Whether every fragment a draw through the pass makes, with unit 0's
// texture opaque and a colour of alpha 1, is written as it is, whatever
// the pixel held: blending off or source-alpha over, an alpha test that
// alpha 1 passes, no culling, both faces drawn, the depth test (if the
// pass turns it on) against a buffer no earlier draw wrote, the unit's
// filter never reaching a border colour.
bool PassWritesOpaque(const Renderer::Pass& pass);
// Whether a draw through the pass drops every fragment whose unit-0 texel
// has alpha 0, whatever the colour and the renderer's other states: an
// alpha test that alpha 0 fails, unit 0 in two dimensions taking its alpha
// from the texel (replace or modulate), on the mesh's coordinates, its
// edges clamped, and no other unit on.
bool PassDropsClearTexels(const Renderer::Pass& pass);
// The window rectangle outside which the quad of QuadWindowRect, its
// corners at texture coordinates (0, 0) to (1, 1) carried by
// textureMatrix, draws only samples of alpha 0 of the texture (empty when
// it draws none other). False when the quad is not square to the window,
// the texture matrix turns, shears or divides, or the texture does not
// know its clear texels.
bool WrittenWindowRect(const Math::Matrix4x4& toClip, const Renderer::ViewportRect& viewport,
                       const Math::Matrix4x4& textureMatrix, Renderer::ITexture& texture, PixelRect& written);
// Whether a draw through the pass may write the depth buffer (a pass that
// sets no depth state keeps the renderer's default, which writes).
bool PassMayWriteDepth(const Renderer::Pass* pass);

}  // namespace Internal
}  // namespace Engine
