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

// For as long as it lives: the view and projection of a pixel rectangle
// (x to the right, y up), then the caller's back, with unit 0's texture
// matrix left as the identity.
class PixelView {
public:
  PixelView(Renderer::IRenderer* renderer, float left, float right, float bottom, float top) : renderer_(renderer) {
    renderer_->GetViewMatrix(savedView_);
    renderer_->SetViewMatrix(Math::IdentityMatrix());
    renderer_->GetProjectionMatrix(savedProjection_);
    Math::Matrix4x4 pixels;
    Math::OrthographicMatrix(pixels, left, right, bottom, top);
    renderer_->SetProjectionMatrix(pixels);
  }
  ~PixelView() {
    renderer_->SetTextureMatrix(0, Math::IdentityMatrix());
    renderer_->SetProjectionMatrix(savedProjection_);
    renderer_->SetViewMatrix(savedView_);
  }
  PixelView(const PixelView&) = delete;
  PixelView& operator=(const PixelView&) = delete;

private:
  Renderer::IRenderer* renderer_;
  Math::Matrix4x4 savedView_;
  Math::Matrix4x4 savedProjection_;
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

}  // namespace

namespace Internal {

const std::vector<std::uint32_t>& DepthOrder::Sort() {
  const std::size_t count = depths_.size();
  const bool same = count == order_.size() && count == lastDepths_.size() &&
                    (count == 0 || std::memcmp(depths_.data(), lastDepths_.data(), count * sizeof(float)) == 0);
  depths_.swap(lastDepths_);
  if (same) return order_;
  order_.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) order_[i] = i;
  // The same answers CompareDepth gives for the items these are of.
  const float* depth = lastDepths_.data();
  std::sort(order_.begin(), order_.end(), [depth](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
  return order_;
}

}  // namespace Internal

namespace {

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
  // The effect whose slot 1 was looked at or set last, and what it holds:
  // only the preparing of items sets an effect's textures while a list is
  // drawn.
  Renderer::Effect* slotEffect = nullptr;
  Renderer::ITexture* slotTexture = nullptr;
};

void RenderQueue::Render() {
  if (!renderer_) return;
  RenderBackgrounds();
  SortOrder<CompareOpaque>(opaque_, opaqueOrder_);
  DrawItems(opaque_, opaqueOrder_);
  SortByDepth();
  FindHiddenAreas();
  TrimClearBorders();
  DrawItems(sorted_, sortedOrder_.Order(), true);
  partlyHiddenCount_ = 0;
  clipsFound_ = false;
  depthCleared_ = false;
  if (IsLastViewport()) RenderOverlay();
}

namespace {

// Writes each item's depth and sorts by them (as SortOrder<CompareDepth>
// would).
void SortItemsByDepth(std::vector<RenderItem>& items, Internal::DepthOrder& order) {
  float* out = order.Depths(items.size());
  for (RenderItem& item : items) *out++ = item.depth = DepthOf(item);
  order.Sort();
}

}  // namespace

void RenderQueue::SortByDepth() {
  // While each item is at hand: what the searches for hidden areas and
  // clear borders look for first, among the sprites drawn plainly with the
  // queue's effect and quad (asked once per run of a texture).
  sortedSprites_ = SortedSpriteFacts{};
  Renderer::ITexture* lastTexture = nullptr;
  bool lastOpaque = false;
  bool lastClear = false;
  float* out = sortedOrder_.Depths(sorted_.size());
  for (std::uint32_t i = 0; i < sorted_.size(); ++i) {
    RenderItem& item = sorted_[i];
    *out++ = item.depth = DepthOf(item);
    if (!hiddenAreaShortcut_ || !IsPlainSprite(item)) continue;
    if (item.texture.Get() != lastTexture) {
      lastTexture = item.texture.Get();
      lastOpaque = lastTexture->IsOpaque();
      lastClear = lastTexture->HasClearTexels();
    }
    sortedSprites_.anyClearTexels = sortedSprites_.anyClearTexels || lastClear;
    if (lastOpaque && item.color.a == 1.0f && sortedSprites_.covering++ == 0) sortedSprites_.firstCovering = i;
  }
  sortedOrder_.Sort();
}

void RenderQueue::SortOverlayByDepth() { SortItemsByDepth(overlay_, overlayOrder_); }

bool RenderQueue::PrepareItem(RenderItem& item, ItemSetup& setup) {
  // Runs of items share their texture: the slot is set only when it changes,
  // and looked at only when another effect's was looked at last.
  Renderer::Effect* own = item.effect.Get();
  if ((item.spriteQuad || item.ownBlend) && own) {
    if (own != setup.slotEffect) {
      setup.slotEffect = own;
      setup.slotTexture = own->TextureSlot(1).Get();
    }
    if (setup.slotTexture != item.texture.Get()) {
      own->SetTexture(1, item.texture);
      setup.slotTexture = item.texture.Get();
    }
  }
  Renderer::Effect* effect = own;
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
  if (effect != setup.slotEffect) {
    setup.slotEffect = effect;
    setup.slotTexture = effect->TextureSlot(1).Get();
  }
  setup.texture = setup.slotTexture;
  return true;
}

// The items in drawing order, each prepared as it comes up, and what the
// item before left in place: the next item continues a run when it is drawn
// with the same pass and texture and sets no blend factors of its own (the
// states and the texture binding it would set are already in place), and
// keeps the arrays when it is of the same mesh and that mesh sets them all.
class RenderQueue::RunFollower {
public:
  // How the next item follows the one in hand.
  struct Link {
    bool continues = false;  // the run goes on: no End, no new Begin
    bool sameMesh = false;   // and the mesh's arrays stay set
    bool sameGroup = false;  // and it joins the same batch
  };

  RunFollower(RenderQueue& queue, std::vector<RenderItem>& items, const std::vector<std::uint32_t>& order)
      : queue_(queue), items_(items), order_(order) {
    item_ = NextDrawable(setup_);
    place_ = at_ - 1;
  }

  RenderItem* Item() const { return item_; }
  const ItemSetup& Setup() const { return setup_; }
  std::size_t Place() const { return place_; }  // of the item in hand in the order
  bool PassApplied() const { return link_.continues; }  // by the item before
  bool ArraysSet() const { return link_.sameMesh; }     // by the item before

  // Prepares the next drawable item and says how it follows the one in hand.
  Link LookAhead() {
    nextSetup_ = setup_;
    if (item_->ownBlend) {
      // UpdateStates ran: look the pass (and the slot) up afresh.
      nextSetup_.effect = nullptr;
      nextSetup_.slotEffect = nullptr;
    }
    next_ = NextDrawable(nextSetup_);
    Link link;
    link.continues = next_ && !item_->ownBlend && !next_->ownBlend && nextSetup_.effect == setup_.effect &&
                     nextSetup_.technique == setup_.technique && nextSetup_.pass == setup_.pass &&
                     nextSetup_.texture == setup_.texture;
    link.sameMesh =
        link.continues && item_->mesh && next_->mesh.Get() == item_->mesh.Get() && SetsEveryArray(*item_->mesh);
    link.sameGroup = link.sameMesh && next_->groupIndex == item_->groupIndex;
    nextLink_ = link;
    return link;
  }

  // When the next item in the order is a sprite drawn exactly as the one in
  // hand (its effect, texture slot, mesh and group, no blend factors of its
  // own, in a run of a mesh that sets every array), it becomes the one in
  // hand and is returned: preparing it would change nothing, and it joins
  // the batch. Null otherwise, and nothing moves. Runs of sprites of one
  // texture are the common case.
  RenderItem* TakeSameSprite(bool meshSetsEveryArray) {
    if (at_ >= order_.size() || !meshSetsEveryArray) return nullptr;
    const RenderItem& hand = *item_;
    RenderItem& next = items_[order_[at_]];
    const bool same = next.spriteQuad && !next.ownBlend && !hand.ownBlend &&
                      next.effect.Get() == setup_.effect && setup_.slotEffect == setup_.effect &&
                      next.texture.Get() == setup_.slotTexture && next.mesh.Get() == hand.mesh.Get() &&
                      next.groupIndex == hand.groupIndex && next.primitiveType != Renderer::kLines &&
                      next.primitiveType != Renderer::kPoints;
    if (!same) return nullptr;
    item_ = &next;
    place_ = at_++;
    link_ = Link{true, true, true};
    return item_;
  }

  // The item looked ahead to becomes the one in hand.
  void Advance() {
    item_ = next_;
    place_ = at_ - 1;
    setup_ = nextSetup_;
    link_ = nextLink_;
  }

private:
  // The next item that draws something, prepared; null after the last.
  RenderItem* NextDrawable(ItemSetup& setup) {
    while (at_ < order_.size()) {
      RenderItem& item = items_[order_[at_++]];
      if (queue_.PrepareItem(item, setup)) return &item;
    }
    return nullptr;
  }

  RenderQueue& queue_;
  std::vector<RenderItem>& items_;
  const std::vector<std::uint32_t>& order_;
  std::size_t at_ = 0;  // of the next item to look at in the order
  std::size_t place_ = 0;
  RenderItem* item_ = nullptr;
  ItemSetup setup_;
  Link link_;  // from the item before to the one in hand
  RenderItem* next_ = nullptr;
  ItemSetup nextSetup_;
  Link nextLink_;
};

// Gathers the mesh items of one group of one mesh in a run and draws them as
// one batch (in parts, when the one sprite of a batch is partly hidden).
class RenderQueue::BatchBuilder {
public:
  BatchBuilder(RenderQueue& queue, bool sorted) : queue_(queue), sorted_(sorted) {
    queue_.batch_.clear();
    // The clip matrices the hidden-area search made hold while the camera's
    // matrices are the ones it read.
    if (sorted && queue_.clipsFound_) {
      Math::Matrix4x4 view, projection;
      queue_.renderer_->GetViewMatrix(view);
      queue_.renderer_->GetProjectionMatrix(projection);
      clipsHold_ = std::memcmp(view.m, queue_.clipView_.m, sizeof view.m) == 0 &&
                   std::memcmp(projection.m, queue_.clipProjection_.m, sizeof projection.m) == 0;
    }
  }

  // A mesh item whose arrays are set: it joins the batch when its group has
  // a draw range, or is drawn alone by the mesh's own draw with its colour
  // and matrices set here. The range of the item before is kept for the
  // next item of the same group when the arrays stayed set.
  void Add(const RenderItem& item, std::size_t place, bool arraysKept) {
    if (!arraysKept || item.groupIndex != rangeGroup_) {
      rangeGroup_ = item.groupIndex;
      rangeFound_ = item.mesh->GetDrawRange(rangeGroup_, first_, last_);
    }
    if (rangeFound_) {
      Gather(item, place);
    } else {
      Renderer::IRenderer* r = queue_.renderer_;
      r->SetCurrentColor(item.color);
      r->SetWorldMatrix(item.worldMatrix);
      r->SetTextureMatrix(0, item.textureMatrix);
    }
  }

  // Add for an item of the group the item before was added to, the arrays
  // kept.
  void AddToSameGroup(const RenderItem& item, std::size_t place) {
    if (rangeFound_) {
      Gather(item, place);
    } else {
      Add(item, place, true);
    }
  }

  // Draws what was gathered, if anything.
  void Draw() { DrawGathered(nullptr); }

private:
  // The item joins the batch of its group's draw range.
  void Gather(const RenderItem& item, std::size_t place) {
    const Math::Matrix4x4* clip = clipsHold_ && queue_.hiddenClipSet_[place] ? &queue_.hiddenClip_[place] : nullptr;
    // An item drawn in parts is a batch of its own, drawn at once: those
    // before it go first.
    const std::vector<Internal::PixelRect>* parts =
        sorted_ && queue_.partlyHiddenCount_ != 0 ? queue_.VisiblePartsAt(place) : nullptr;
    if (parts) DrawGathered(nullptr);
    queue_.batch_.push_back(Renderer::BatchDraw{&item.worldMatrix, &item.textureMatrix, item.color, clip});
    if (parts) DrawGathered(parts);
  }

  // In parts when given (the batch is then the one item they are of).
  void DrawGathered(const std::vector<Internal::PixelRect>* parts) {
    std::vector<Renderer::BatchDraw>& batch = queue_.batch_;
    if (batch.empty()) return;
    if (parts) {
      queue_.DrawParts(batch[0], first_, last_, *parts);
    } else {
      queue_.renderer_->DrawBatch(batch.data(), static_cast<std::uint32_t>(batch.size()), first_, last_);
    }
    batch.clear();
  }

  RenderQueue& queue_;
  bool sorted_;
  bool clipsHold_ = false;
  std::int32_t rangeGroup_ = 0;
  bool rangeFound_ = false;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
};

void RenderQueue::DrawItems(std::vector<RenderItem>& items, const std::vector<std::uint32_t>& order, bool sorted) {
  Renderer::IRenderer* r = renderer_;
  RunFollower run(*this, items, order);
  BatchBuilder batch(*this, sorted);
  for (RenderItem* item = run.Item(); item; run.Advance(), item = run.Item()) {
    const ItemSetup& setup = run.Setup();
    if (!run.ArraysSet()) r->SetPrimitiveType(static_cast<int>(item->primitiveType));
    if (!run.PassApplied()) {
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
      if (!run.ArraysSet()) item->mesh->SetArrays(r);
      batch.Add(*item, run.Place(), run.ArraysSet());
      if (item->spriteQuad) {
        const bool setsEveryArray = SetsEveryArray(*item->mesh);
        while (RenderItem* same = run.TakeSameSprite(setsEveryArray)) batch.AddToSameGroup(*same, run.Place());
        item = run.Item();
      }
    }
    // The items of one group of one mesh in a run are drawn together, once
    // the run leaves it.
    const RunFollower::Link next = run.LookAhead();
    if (!next.sameGroup) batch.Draw();
    if (item->mesh && !next.sameMesh) item->mesh->ResetArrays(r);
    if (!next.continues) {
      setup.technique->End(r);
      r->SetTexture(0, nullptr);
    }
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
  // Only an opaque sprite drawn after another can hide any of it: there is
  // one unless the only one is drawn first.
  auto mayCover = [this](const RenderItem& item) {
    return IsPlainSprite(item) && item.color.a == 1.0f && item.texture->IsOpaque();
  };
  const std::vector<std::uint32_t>& drawn = sortedOrder_.Order();
  const std::uint32_t covering = sortedSprites_.covering;
  if (covering == 0 || (covering == 1 && drawn[0] == sortedSprites_.firstCovering)) return;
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
  const std::vector<std::uint32_t>& order = sortedOrder_.Order();
  const std::size_t count = order.size();
  hiddenOuter_.assign(count, Internal::PixelRect{});
  hiddenInner_.assign(count, Internal::PixelRect{});
  hiddenClip_.resize(count);
  hiddenClipSet_.assign(count, 0);
  clipView_ = view;
  clipProjection_ = projection;
  clipsFound_ = true;
  bool anyCover = false;
  for (std::size_t place = 0; place < count; ++place) {
    const RenderItem& item = sorted_[order[place]];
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
  const PixelView view(r, static_cast<float>(area.x), static_cast<float>(area.x + area.width),
                       static_cast<float>(area.y), static_cast<float>(area.y + area.height));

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

  DrawItems(overlay_, overlayOrder_.Order());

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
  const PixelView view(r, 0.0f, static_cast<float>(target.width), 0.0f, static_cast<float>(target.height));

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
}

}  // namespace Engine
