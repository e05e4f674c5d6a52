// The drawing half of the render queue: sorting and the draw passes. Every
// drawn thing goes through an effect's first technique and pass, and the
// technique puts back every render state the pass touched.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Engine_RenderQueue.h"
#include "math/Math_Matrix4x4.h"

namespace Engine {

namespace {

// Draws to the whole window while it lives: the scissor test goes off and
// the viewport covers the window; both are put back as they were at the end.
class WholeWindowTarget {
public:
  explicit WholeWindowTarget(Renderer::IRenderer* renderer) : renderer_(renderer) {
    Renderer::RendererSettings settings;
    renderer_->GetSettings(settings);
    width = static_cast<std::int32_t>(settings.width);
    height = static_cast<std::int32_t>(settings.height);
    renderer_->GetScissorState(savedScissor_);
    Renderer::ScissorState whole;
    whole.x = 0;
    whole.y = 0;
    whole.width = width;
    whole.height = height;
    whole.enabled = false;
    renderer_->SetScissorState(whole);
    renderer_->GetViewport(savedViewport_);
    renderer_->SetViewport(Renderer::ViewportRect{0, 0, width, height, 0.0f, 1.0f});
  }
  ~WholeWindowTarget() {
    renderer_->SetViewport(savedViewport_);
    renderer_->SetScissorState(savedScissor_);
  }
  WholeWindowTarget(const WholeWindowTarget&) = delete;
  WholeWindowTarget& operator=(const WholeWindowTarget&) = delete;

  std::int32_t width = 0;
  std::int32_t height = 0;

private:
  Renderer::IRenderer* renderer_;
  Renderer::ScissorState savedScissor_;
  Renderer::ViewportRect savedViewport_;
};

// z of the item's world position: the world matrix applied to the origin.
float DepthOf(const RenderItem& item) { return item.worldMatrix.m[14]; }

Renderer::Technique* FirstTechnique(const Renderer::Effect* effect) {
  if (!effect || effect->GetTechniqueCount() == 0) return nullptr;
  return effect->GetTechnique(0).Get();
}

Renderer::Pass* FirstPass(const Renderer::Technique* technique) {
  if (!technique || technique->GetPassCount() == 0) return nullptr;
  return technique->GetPass(0).Get();
}

// The pieces of one screen object the background pass compares with its
// neighbours.
struct QuadParts {
  Renderer::Technique* technique = nullptr;
  Renderer::Pass* pass = nullptr;
  Renderer::ITexture* texture = nullptr;
};

QuadParts PartsOf(const ScreenObject& object) {
  QuadParts parts;
  // The effect and texture stay alive in the context the queue holds.
  const Core::SmartPtr<Renderer::Effect> effect = object.GetEffect();
  parts.technique = FirstTechnique(effect.Get());
  parts.pass = FirstPass(parts.technique);
  parts.texture = object.GetTexture().Get();
  return parts;
}

}  // namespace

namespace {

// Indices 0..n-1 in the order std::sort gives the items: the algorithm's
// comparisons and moves depend only on the comparator's answers, so sorting
// indices with the same comparator yields the same permutation, equal items
// included, without moving a single item.
template <bool (*Compare)(const RenderItem&, const RenderItem&)>
void SortOrder(const std::vector<RenderItem>& items, std::vector<std::uint32_t>& order) {
  order.resize(items.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const RenderItem* base = items.data();
  std::sort(order.begin(), order.end(), [base](std::uint32_t a, std::uint32_t b) { return Compare(base[a], base[b]); });
}

// A mesh whose SetArrays sets every array ResetArrays clears: drawing it
// again needs no reset and set in between.
bool SetsEveryArray(Mesh& mesh) {
  return !mesh.Indices().empty() && (!mesh.Positions().empty() || !mesh.TransformedPositions().empty());
}

}  // namespace

struct RenderQueue::ItemSetup {
  Renderer::Effect* effect = nullptr;
  Renderer::Technique* technique = nullptr;
  Renderer::Pass* pass = nullptr;
  Renderer::ITexture* texture = nullptr;  // the effect's slot 1, bound to unit 0
};

void RenderQueue::Render() {
  if (!renderer_) return;
  RenderBackgrounds();
  SortOrder<CompareOpaque>(opaque_, opaqueOrder_);
  DrawItems(opaque_, opaqueOrder_);
  SortByDepth();
  FindHiddenAreas();
  DrawItems(sorted_, sortedOrder_, true);
  partlyHiddenCount_ = 0;
  clipsFound_ = false;
  depthCleared_ = false;
  if (IsLastViewport()) RenderOverlay();
}

void RenderQueue::SortByDepth() {
  for (RenderItem& item : sorted_) item.depth = DepthOf(item);
  SortOrder<CompareDepth>(sorted_, sortedOrder_);
}

void RenderQueue::SortOverlayByDepth() {
  for (RenderItem& item : overlay_) item.depth = DepthOf(item);
  SortOrder<CompareDepth>(overlay_, overlayOrder_);
}

bool RenderQueue::PrepareItem(RenderItem& item, ItemSetup& setup) {
  // Runs of items share their texture: the slot is set only when it changes.
  if ((item.spriteQuad || item.ownBlend) && item.effect && item.effect->TextureSlot(1).Get() != item.texture.Get()) {
    item.effect->SetTexture(1, item.texture);
  }
  Renderer::Effect* effect = item.effect.Get();
  if (item.primitiveType == Renderer::kLines) {
    effect = lineEffect_.Get();
  } else if (item.primitiveType == Renderer::kPoints) {
    effect = pointEffect_.Get();
  }
  // Runs of one effect are the common case: its first technique and pass
  // are looked up once per run.
  if (effect != setup.effect || !effect) {
    setup.effect = effect;
    setup.technique = FirstTechnique(effect);
    setup.pass = FirstPass(setup.technique);
  }
  // Nothing submitted by the engine lacks these; an item that does is not
  // drawn rather than drawn with whatever states are left.
  if (!setup.pass) return false;
  if (!item.mesh && (!item.vertices || item.vertexCount == 0)) return false;
  setup.texture = effect->TextureSlot(1).Get();
  return true;
}

void RenderQueue::DrawItems(std::vector<RenderItem>& items, const std::vector<std::uint32_t>& order, bool sorted) {
  Renderer::IRenderer* r = renderer_;
  std::size_t at = 0;
  std::size_t place = 0;  // of the item in hand in the order
  // The next item that draws something, prepared; null after the last.
  auto nextDrawable = [&](ItemSetup& setup) -> RenderItem* {
    while (at < order.size()) {
      RenderItem& item = items[order[at++]];
      if (PrepareItem(item, setup)) return &item;
    }
    return nullptr;
  };

  // The clip matrices the hidden-area search made hold while the camera's
  // matrices are the ones it read.
  bool clipsHold = false;
  if (sorted && clipsFound_) {
    Math::Matrix4x4 view, projection;
    r->GetViewMatrix(view);
    r->GetProjectionMatrix(projection);
    clipsHold = std::memcmp(view.m, clipView_.m, sizeof view.m) == 0 &&
                std::memcmp(projection.m, clipProjection_.m, sizeof projection.m) == 0;
  }

  ItemSetup setup;
  RenderItem* item = nextDrawable(setup);
  place = at - 1;
  bool inRun = false;     // the pass of the item before is still applied
  bool meshIsSet = false;  // and the arrays of this item's mesh are set
  std::uint32_t batchFirst = 0;
  std::uint32_t batchLast = 0;
  // The draw range of the item before, kept for the next item of the same
  // group of the same mesh.
  std::int32_t rangeGroup = 0;
  bool rangeFound = false;
  batch_.clear();
  while (item) {
    if (!meshIsSet) r->SetPrimitiveType(static_cast<int>(item->primitiveType));
    if (!inRun) {
      r->SetTexture(0, setup.effect->TextureSlot(1));
      if (item->ownBlend) {
        if (auto* particle = dynamic_cast<Renderer::ParticleEffect*>(setup.effect)) {
          particle->sourceFactor = item->sourceBlend;
          particle->destinationFactor = item->destinationBlend;
        }
        setup.effect->UpdateStates();
      }
      setup.technique->Begin(r);
      setup.pass->Apply(r);
    }

    if (!item->mesh) {
      r->SetWorldMatrix(item->worldMatrix);
      r->SetIndexArray(nullptr);  // a line list is drawn straight from its points
      r->SetVertexArray(&item->vertices[0].x);
      r->SetCurrentColor(item->color);
      r->Draw(item->vertexCount);
      r->SetVertexArray(nullptr);
      r->SetColorArray(nullptr);
    } else {
      const Mesh& mesh = *item->mesh;
      if (!meshIsSet) mesh.SetArrays(r);
      if (!meshIsSet || item->groupIndex != rangeGroup) {
        rangeGroup = item->groupIndex;
        rangeFound = mesh.GetDrawRange(rangeGroup, batchFirst, batchLast);
      }
      if (rangeFound) {
        const Math::Matrix4x4* clip = clipsHold && hiddenClipSet_[place] ? &hiddenClip_[place] : nullptr;
        batch_.push_back(Renderer::BatchDraw{&item->worldMatrix, &item->textureMatrix, item->color, clip});
      } else {
        r->SetCurrentColor(item->color);
        r->SetWorldMatrix(item->worldMatrix);
        r->SetTextureMatrix(0, item->textureMatrix);
      }
    }

    // The next item continues the run when it is drawn with the same pass
    // and texture and sets no blend factors of its own: the states, the
    // texture binding and (for the same mesh) the arrays it would set are
    // already in place.
    ItemSetup nextSetup = setup;
    if (item->ownBlend) nextSetup.effect = nullptr;  // UpdateStates ran: look the pass up afresh
    RenderItem* next = nextDrawable(nextSetup);
    const bool continues = next && !item->ownBlend && !next->ownBlend && nextSetup.effect == setup.effect &&
                           nextSetup.technique == setup.technique && nextSetup.pass == setup.pass &&
                           nextSetup.texture == setup.texture;
    const bool sameMesh =
        continues && item->mesh && next->mesh.Get() == item->mesh.Get() && SetsEveryArray(*item->mesh);
    // The items of one group of one mesh in a run are drawn together, once
    // the run leaves it.
    if (!batch_.empty() && !(sameMesh && next->groupIndex == item->groupIndex)) {
      const std::vector<Internal::PixelRect>* parts = nullptr;
      if (sorted && batch_.size() == 1) parts = VisiblePartsAt(place);
      if (parts) {
        DrawParts(batch_[0], batchFirst, batchLast, *parts);
      } else {
        r->DrawBatch(batch_.data(), static_cast<std::uint32_t>(batch_.size()), batchFirst, batchLast);
      }
      batch_.clear();
    }
    if (item->mesh && !sameMesh) item->mesh->ResetArrays(r);
    if (!continues) {
      setup.technique->End(r);
      r->SetTexture(0, nullptr);
    }
    item = next;
    place = at - 1;
    setup = nextSetup;
    inRun = continues;
    meshIsSet = sameMesh;
  }
}

// A sprite is worth drawing in parts when it spans an eighth of the area
// drawn to or more, and the parts are few: each is a draw call of its own.
constexpr std::int64_t kBigSpriteShare = 8;
constexpr std::size_t kMostParts = 32;
// Inner pixels of a covering sprite left out of its hole, on every side.
constexpr std::int32_t kCoverMargin = 2;

void RenderQueue::FindHiddenAreas() {
  partlyHiddenCount_ = 0;
  Renderer::IRenderer* r = renderer_;
  if (!hiddenAreaShortcut_ || !depthCleared_ || !r || sorted_.size() < 2) return;
  Renderer::Pass* spritePass = FirstPass(FirstTechnique(spriteEffect_.Get()));
  if (!spritePass || !Internal::PassWritesOpaque(*spritePass)) return;
  // Only an opaque sprite drawn after another can hide any of it.
  auto mayCover = [this](const RenderItem& item) {
    return item.spriteQuad && item.effect.Get() == spriteEffect_.Get() && item.mesh.Get() == unitQuad_.Get() &&
           !item.ownBlend && item.color.a == 1.0f && item.texture && item.texture->IsOpaque();
  };
  bool coverLater = false;
  for (std::size_t place = 1; place < sortedOrder_.size() && !coverLater; ++place) {
    coverLater = mayCover(sorted_[sortedOrder_[place]]);
  }
  if (!coverLater) return;
  // What the sprites' pass leaves to the renderer must not keep a fragment
  // from being written as it is.
  Renderer::StencilBufferState stencil;
  Renderer::ColorMaskState mask;
  Renderer::FogState fog;
  Renderer::FillingState filling;
  r->GetStencilBufferState(stencil);
  r->GetColorMaskState(mask);
  r->GetFogState(fog);
  r->GetFillingState(filling);
  if (stencil.enabled || !mask.red || !mask.green || !mask.blue || !mask.alpha || fog.enabled ||
      filling.mode != Renderer::kFillSolid) {
    return;
  }
  // The sprites' depth test passes only while the buffer holds the depth
  // it was cleared to: nothing drawn in this viewport may write it.
  // Items mostly share their effect, so each run of one pass is looked at
  // once.
  const Renderer::Pass* lastPass = nullptr;
  auto mayWriteDepth = [&](const RenderItem& item) {
    Renderer::Effect* effect = item.effect.Get();
    if (item.primitiveType == Renderer::kLines) effect = lineEffect_.Get();
    if (item.primitiveType == Renderer::kPoints) effect = pointEffect_.Get();
    const Renderer::Pass* pass = FirstPass(FirstTechnique(effect));
    if (pass && pass == lastPass) return false;
    lastPass = pass;
    return Internal::PassMayWriteDepth(pass);
  };
  if (!backgrounds_.empty() && Internal::PassMayWriteDepth(FirstPass(FirstTechnique(backgroundEffect_.Get())))) {
    return;
  }
  for (const RenderItem& item : opaque_) {
    if (mayWriteDepth(item)) return;
  }
  for (const RenderItem& item : sorted_) {
    if (mayWriteDepth(item)) return;
  }

  Renderer::ViewportRect viewport;
  r->GetViewport(viewport);
  Internal::PixelRect area{viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
  Renderer::ScissorState scissor;
  r->GetScissorState(scissor);
  if (scissor.enabled) {
    area.x0 = std::max(area.x0, scissor.x);
    area.y0 = std::max(area.y0, scissor.y);
    area.x1 = std::min(area.x1, scissor.x + scissor.width);
    area.y1 = std::min(area.y1, scissor.y + scissor.height);
  }
  if (area.Empty()) return;
  Math::Matrix4x4 view, projection;
  r->GetViewMatrix(view);
  r->GetProjectionMatrix(projection);

  // Each sprite's window rectangles, in drawing order: all it may touch,
  // and what it surely covers for the opaque ones (empty for the rest).
  const std::size_t count = sortedOrder_.size();
  hiddenOuter_.assign(count, Internal::PixelRect{});
  hiddenInner_.assign(count, Internal::PixelRect{});
  hiddenClip_.resize(count);
  hiddenClipSet_.assign(count, 0);
  clipView_ = view;
  clipProjection_ = projection;
  clipsFound_ = true;
  bool anyCover = false;
  for (std::size_t place = 0; place < count; ++place) {
    const RenderItem& item = sorted_[sortedOrder_[place]];
    if (!item.spriteQuad || item.effect.Get() != spriteEffect_.Get() || item.mesh.Get() != unitQuad_.Get()) continue;
    Math::Matrix4x4& toClip = hiddenClip_[place];
    toClip = projection * (view * item.worldMatrix);
    hiddenClipSet_[place] = 1;
    Internal::PixelRect inner, outer;
    if (!Internal::QuadWindowRect(toClip, viewport, kCoverMargin, inner, outer)) continue;
    hiddenOuter_[place] = outer;
    if (mayCover(item) && !inner.Empty()) {
      hiddenInner_[place] = inner;
      anyCover = true;
    }
  }
  if (!anyCover) return;

  std::vector<Internal::PixelRect>& holes = hiddenHoles_;
  for (std::size_t place = 0; place + 1 < count; ++place) {
    const Internal::PixelRect& outer = hiddenOuter_[place];
    const Internal::PixelRect drawn{std::max(outer.x0, area.x0), std::max(outer.y0, area.y0),
                                    std::min(outer.x1, area.x1), std::min(outer.y1, area.y1)};
    if (drawn.Empty() || drawn.Area() * kBigSpriteShare < area.Area()) continue;
    holes.clear();
    std::int64_t covered = 0;
    for (std::size_t later = place + 1; later < count; ++later) {
      const Internal::PixelRect& inner = hiddenInner_[later];
      const Internal::PixelRect hole{std::max(inner.x0, drawn.x0), std::max(inner.y0, drawn.y0),
                                     std::min(inner.x1, drawn.x1), std::min(inner.y1, drawn.y1)};
      if (hole.Empty()) continue;
      holes.push_back(hole);
      covered += hole.Area();
    }
    // Not worth the extra draw calls unless a good part is covered.
    if (covered * kBigSpriteShare < drawn.Area()) continue;
    if (partlyHidden_.size() <= partlyHiddenCount_) partlyHidden_.emplace_back();
    PartlyHidden& entry = partlyHidden_[partlyHiddenCount_];
    Internal::SubtractRects(drawn, holes, entry.visible);
    if (entry.visible.size() > kMostParts) continue;
    entry.place = place;
    ++partlyHiddenCount_;
  }
}

const std::vector<Internal::PixelRect>* RenderQueue::VisiblePartsAt(std::size_t place) const {
  for (std::size_t i = 0; i < partlyHiddenCount_; ++i) {
    if (partlyHidden_[i].place == place) return &partlyHidden_[i].visible;
  }
  return nullptr;
}

void RenderQueue::DrawParts(const Renderer::BatchDraw& draw, std::uint32_t first, std::uint32_t last,
                            const std::vector<Internal::PixelRect>& parts) {
  Renderer::IRenderer* r = renderer_;
  Renderer::ScissorState saved;
  r->GetScissorState(saved);
  Renderer::ScissorState part = saved;
  part.enabled = true;
  // Wholly covered, it is still drawn, through an empty rectangle: the
  // renderer is left as the draw leaves it.
  const Internal::PixelRect none;
  const std::size_t count = parts.empty() ? 1 : parts.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Internal::PixelRect& rect = parts.empty() ? none : parts[i];
    part.x = rect.x0;
    part.y = rect.y0;
    part.width = rect.x1 - rect.x0;
    part.height = rect.y1 - rect.y0;
    r->SetScissorState(part);
    r->DrawBatch(&draw, 1, first, last);
  }
  r->SetScissorState(saved);
  ++hiddenAreaDraws_;
}

void RenderQueue::DrawScreenQuad(const ScreenObject& object, std::uint32_t primitiveType) {
  Renderer::IRenderer* r = renderer_;
  r->SetWorldMatrix(*object.GetWorldMatrix());
  r->SetTextureMatrix(0, *object.GetTextureMatrix());
  r->SetColorArray(nullptr);
  r->SetSecondaryColorArray(nullptr);
  r->SetNormalArray(nullptr);
  r->SetVertexArray(&object.GetVertices()[0].x);
  r->SetShortIndexArray(object.GetIndices());
  r->SetTexCoordArray(0, &object.GetTexCoords()[0].x);
  r->SetCurrentColor(object.GetColor());
  r->SetPrimitiveType(static_cast<int>(primitiveType));
  const std::uint32_t count = object.GetIndexCount();
  if (count != 0) r->DrawRange(0, count - 1);
  r->SetColorArray(nullptr);
  r->SetSecondaryColorArray(nullptr);
  r->SetNormalArray(nullptr);
  r->SetVertexArray(nullptr);
  r->SetShortIndexArray(nullptr);
  r->SetTexCoordArray(0, nullptr);
}

void RenderQueue::RenderBackgrounds() {
  Renderer::IRenderer* r = renderer_;
  Renderer::ViewportRect area;
  r->GetViewport(area);
  Math::Matrix4x4 savedView;
  Math::Matrix4x4 savedProjection;
  r->GetViewMatrix(savedView);
  r->SetViewMatrix(Math::IdentityMatrix());
  r->GetProjectionMatrix(savedProjection);
  Math::Matrix4x4 pixels;
  Math::OrthographicMatrix(pixels, static_cast<float>(area.x), static_cast<float>(area.x + area.width),
                           static_cast<float>(area.y), static_cast<float>(area.y + area.height));
  r->SetProjectionMatrix(pixels);

  const std::size_t count = backgrounds_.size();
  QuadParts previous;
  QuadParts current = count ? PartsOf(backgrounds_[0]) : QuadParts();
  for (std::size_t i = 0; i < count; ++i) {
    const QuadParts next = i + 1 < count ? PartsOf(backgrounds_[i + 1]) : QuadParts();
    const TextRenderContext& context = backgrounds_[i];
    if (current.texture && current.texture != previous.texture) r->SetTexture(0, context.texture);
    if (current.technique && current.technique != previous.technique) current.technique->Begin(r);
    if (current.pass && current.pass != previous.pass) current.pass->Apply(r);
    DrawScreenQuad(context, Renderer::kTriangles);
    if (current.technique && current.technique != next.technique) current.technique->End(r);
    if (current.texture && current.texture != next.texture) r->SetTexture(0, nullptr);
    previous = current;
    current = next;
  }

  r->SetTextureMatrix(0, Math::IdentityMatrix());
  r->SetProjectionMatrix(savedProjection);
  r->SetViewMatrix(savedView);
}

void RenderQueue::RenderOverlay() {
  Renderer::IRenderer* r = renderer_;
  WholeWindowTarget target(r);
  const std::int32_t width = target.width;
  const std::int32_t height = target.height;

  SortOverlayByDepth();

  Math::Matrix4x4 savedView;
  Math::Matrix4x4 savedProjection;
  r->GetViewMatrix(savedView);
  r->GetProjectionMatrix(savedProjection);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  r->SetProjectionMatrix(Math::PerspectiveMatrix(45.0f, aspect, 1.0f, 10000.0f));
  // At z = 0 one unit is one pixel, with the origin at the window centre.
  const float distance = static_cast<float>(height) / (2.0f * std::tan(22.5f * 3.14159265358979f / 180.0f));
  r->SetViewMatrix(Math::TranslationMatrix(0.0f, 0.0f, -distance));

  DrawItems(overlay_, overlayOrder_);

  r->SetViewMatrix(savedView);
  r->SetProjectionMatrix(savedProjection);
}

void RenderQueue::RenderScreenObjects() {
  if (!renderer_) {
    screenObjects_.clear();
    return;
  }
  Renderer::IRenderer* r = renderer_;
  std::sort(screenObjects_.begin(), screenObjects_.end(), CompareScreenObjects);
  DrawScreenObjects(r);
  screenObjects_.clear();
}

void RenderQueue::DrawScreenObjects(Renderer::IRenderer* r) {
  WholeWindowTarget target(r);
  const std::int32_t width = target.width;
  const std::int32_t height = target.height;
  Math::Matrix4x4 savedView;
  Math::Matrix4x4 savedProjection;
  r->GetViewMatrix(savedView);
  r->SetViewMatrix(Math::IdentityMatrix());
  r->GetProjectionMatrix(savedProjection);
  Math::Matrix4x4 pixels;
  Math::OrthographicMatrix(pixels, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
  r->SetProjectionMatrix(pixels);

  // By index and counted: PreRender may add screen objects.
  for (std::size_t i = 0; i < screenObjects_.size(); ++i) {
    const Core::SmartPtr<ScreenObject> object = screenObjects_[i];
    object->PreRender();
    const Core::SmartPtr<Renderer::Effect> effect = object->GetEffect();
    const Core::SmartPtr<Renderer::ITexture> texture = object->GetTexture();
    Renderer::Technique* technique = FirstTechnique(effect.Get());
    Renderer::Pass* pass = FirstPass(technique);
    if (texture) r->SetTexture(0, texture);
    if (technique) technique->Begin(r);
    if (pass) pass->Apply(r);
    DrawScreenQuad(*object, object->GetPrimitiveType());
    if (technique) technique->End(r);
    if (texture) r->SetTexture(0, nullptr);
  }

  r->SetTextureMatrix(0, Math::IdentityMatrix());
  r->SetProjectionMatrix(savedProjection);
  r->SetViewMatrix(savedView);
}

}  // namespace Engine
