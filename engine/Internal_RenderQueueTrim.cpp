// The render queue's step between sorting and drawing that keeps sprites
// to the pixels they may write: a sprite whose texture is clear (alpha 0)
// over much of its frame, drawn through an alpha test that drops those
// texels, is drawn through a scissor rectangle around the rest. Software
// GL then shades none of the pixels it would have dropped.

#include <algorithm>

#include "engine/Engine_RenderQueue.h"

namespace Engine {

namespace {

// Worth a draw call of its own only when this many pixels or more, and a
// quarter of the sprite's rectangle or more, are spared.
constexpr std::int64_t kLeastPixelsSpared = 4096;
constexpr std::int64_t kLeastShareSpared = 4;

Renderer::Pass* SpritePass(const Renderer::Effect* effect) {
  if (!effect || effect->GetTechniqueCount() == 0) return nullptr;
  const Renderer::Technique* technique = effect->GetTechnique(0).Get();
  if (!technique || technique->GetPassCount() == 0) return nullptr;
  return technique->GetPass(0).Get();
}

Internal::PixelRect Intersect(const Internal::PixelRect& a, const Internal::PixelRect& b) {
  return Internal::PixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace

void RenderQueue::TrimClearBorders() {
  Renderer::IRenderer* r = renderer_;
  if (!hiddenAreaShortcut_ || !r || sorted_.empty() || !sortedSprites_.anyClearTexels) return;
  Renderer::Pass* spritePass = SpritePass(spriteEffect_.Get());
  if (!spritePass || !Internal::PassDropsClearTexels(*spritePass)) return;
  Renderer::ViewportRect viewport;
  bool viewportRead = false;
  Math::Matrix4x4 view, projection;
  Internal::PixelRect area;
  // Runs of one texture are the common case: whether it has clear texels
  // is asked once per run.
  Renderer::ITexture* lastTexture = nullptr;
  bool lastHasClear = false;
  const std::vector<std::uint32_t>& order = sortedOrder_.Order();
  for (std::size_t place = 0; place < order.size(); ++place) {
    const RenderItem& item = sorted_[order[place]];
    if (!IsPlainSprite(item)) continue;
    if (item.texture.Get() != lastTexture) {
      lastTexture = item.texture.Get();
      lastHasClear = lastTexture->HasClearTexels();
    }
    if (!lastHasClear) continue;
    if (!viewportRead) {
      viewportRead = true;
      r->GetViewport(viewport);
      r->GetViewMatrix(view);
      r->GetProjectionMatrix(projection);
      area = Internal::PixelRect{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
      Renderer::ScissorState scissor;
      r->GetScissorState(scissor);
      if (scissor.enabled) {
        area = Intersect(area, Internal::PixelRect{scissor.x, scissor.y, scissor.x + scissor.width,
                                                   scissor.y + scissor.height});
      }
      if (area.Empty()) return;
    }
    const Math::Matrix4x4 toClip = projection * (view * item.worldMatrix);
    Internal::PixelRect inner, outer;
    if (!Internal::QuadWindowRect(toClip, viewport, 0, inner, outer)) continue;
    const Internal::PixelRect drawn = Intersect(outer, area);
    if (drawn.Area() < kLeastPixelsSpared) continue;
    Internal::PixelRect written;
    if (!Internal::WrittenWindowRect(toClip, viewport, item.textureMatrix, *item.texture, written)) continue;
    const Internal::PixelRect kept = Intersect(written, drawn);
    const std::int64_t spared = drawn.Area() - kept.Area();
    if (spared < kLeastPixelsSpared || spared * kLeastShareSpared < drawn.Area()) continue;
    // Already drawn in parts around the sprites that cover it: those parts
    // are cut to the rectangle too.
    std::vector<Internal::PixelRect>* parts = nullptr;
    for (std::size_t i = 0; i < partlyHiddenCount_ && !parts; ++i) {
      if (partlyHidden_[i].place == place) parts = &partlyHidden_[i].visible;
    }
    if (parts) {
      trimmedParts_.clear();
      for (const Internal::PixelRect& part : *parts) {
        const Internal::PixelRect cut = Intersect(part, kept);
        if (!cut.Empty()) trimmedParts_.push_back(cut);
      }
      parts->swap(trimmedParts_);
      continue;
    }
    if (partlyHidden_.size() <= partlyHiddenCount_) partlyHidden_.emplace_back();
    PartlyHidden& entry = partlyHidden_[partlyHiddenCount_++];
    entry.place = place;
    entry.visible.clear();
    if (!kept.Empty()) entry.visible.push_back(kept);
  }
}

}  // namespace Engine
