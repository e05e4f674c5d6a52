#pragma once
// The queue the scene graph's nodes submit render items to. Submit files a
// copy of each item into the opaque, sorted (blended, depth-ordered) or
// overlay list; Render draws backgrounds, then the opaque items grouped by
// effect, mesh and group, then the sorted items in ascending world z, then
// (in the last viewport of a frame only) the overlay items in pixel space.
// The GUI's screen objects are drawn by RenderScreenObjects after the scene.
//
// The lists keep their items in the order submitted: Render sorts an array
// of indices into each (the order std::sort gives the items themselves) and
// draws through it. Consecutive items of one effect and texture share one
// Begin, Apply and End of the effect's pass, and items of one mesh in such
// a run share its arrays: every draw sees the same renderer state as if
// each item set and put back everything itself.
//
// Each scene graph embeds one queue; the queue built last is the current
// one, until it is destroyed.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Core_Object.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_RenderItem.h"
#include "engine/Engine_ScreenObject.h"
#include "engine/Internal_HiddenAreas.h"
#include "engine/Internal_RenderQueueOrder.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

class Camera;

class RenderQueue {
public:
  RenderQueue();
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Null once the current queue has been destroyed.
  static RenderQueue* GetCurrent();

  void SetRenderer(Renderer::IRenderer* renderer) { renderer_ = renderer; }
  Renderer::IRenderer* GetRenderer() const { return renderer_; }
  void SetCamera(Core::SmartPtr<Camera> camera);
  Core::SmartPtr<Camera> GetCamera() const;

  // An item with spriteQuad set is filed as SubmitSprite files a sprite,
  // keeping its own fields but for the effect, mesh and group.
  void Submit(const RenderItem& item);
  // A sprite: the queue's unit quad drawn with its sprite effect, the
  // texture (through textureMatrix) and the colour, placed by world; filed
  // in the overlay list when overlay (kept only while the last viewport
  // renders), else in the sorted list. The item is made where it is kept.
  // The sprite nodes, the tests and the benchmarks all draw sprites so.
  void SubmitSprite(bool overlay, Core::SmartPtr<Renderer::ITexture> texture, const Math::Color& color,
                    const Math::Matrix4x4& world, const Math::Matrix4x4& textureMatrix);
  // Kept (as a copy drawn with the background effect) only when it has a
  // texture.
  void AddBackground(const TextRenderContext& context);
  // Kept only when ready. The object must be a heap object: the queue holds
  // a counted reference until the list is emptied.
  void AddScreenObject(Core::SmartPtr<ScreenObject> object);
  void ClearScreenObjects() { screenObjects_.clear(); }

  // The flush of one viewport; Clear follows it.
  void Render();
  void RenderScreenObjects();
  // Empties the opaque, sorted and background lists, and the overlay list
  // while the last viewport is rendered.
  void Clear();

  // Whether the current scene graph is rendering its last viewport.
  static bool IsLastViewport();

  // Inline, so the sorts inline them.
  static bool CompareOpaque(const RenderItem& a, const RenderItem& b) {
    // By identity; a missing reference (null) orders first.
    const std::less<const void*> before;
    if (a.effect.Get() != b.effect.Get()) return before(a.effect.Get(), b.effect.Get());
    if (a.mesh.Get() != b.mesh.Get()) return before(a.mesh.Get(), b.mesh.Get());
    return static_cast<std::uint32_t>(a.groupIndex) < static_cast<std::uint32_t>(b.groupIndex);
  }
  static bool CompareDepth(const RenderItem& a, const RenderItem& b) { return a.depth < b.depth; }
  static bool CompareScreenObjects(const Core::SmartPtr<ScreenObject>& a, const Core::SmartPtr<ScreenObject>& b);

  const std::vector<RenderItem>& GetOpaqueItems() const { return opaque_; }
  const std::vector<RenderItem>& GetSortedItems() const { return sorted_; }
  const std::vector<RenderItem>& GetOverlayItems() const { return overlay_; }
  const std::vector<TextRenderContext>& GetBackgrounds() const { return backgrounds_; }
  const std::vector<Core::SmartPtr<ScreenObject>>& GetScreenObjects() const { return screenObjects_; }

  const Core::SmartPtr<Renderer::Effect>& GetLineEffect() const { return lineEffect_; }
  const Core::SmartPtr<Renderer::Effect>& GetPointEffect() const { return pointEffect_; }
  const Core::SmartPtr<Renderer::Effect>& GetSpriteEffect() const { return spriteEffect_; }
  const Core::SmartPtr<Renderer::Effect>& GetBackgroundEffect() const { return backgroundEffect_; }
  const Core::SmartPtr<Renderer::ParticleEffect>& GetParticleEffect() const { return particleEffect_; }
  const Core::SmartPtr<Mesh>& GetUnitQuad() const { return unitQuad_; }

  // The depth buffer was just cleared to the far value: the next Render
  // may count on the sprites' depth test passing where nothing it draws
  // wrote depth. Render forgets it.
  void NoteDepthCleared() { depthCleared_ = true; }
  // Off, a big sprite is filled where later opaque sprites cover it too:
  // the pixels of the two ways are compared in the tests.
  void SetHiddenAreaShortcut(bool on) { hiddenAreaShortcut_ = on; }
  bool IsHiddenAreaShortcut() const { return hiddenAreaShortcut_; }
  // Sprites drawn so far without the parts later sprites cover.
  std::uint64_t GetHiddenAreaDraws() const { return hiddenAreaDraws_; }

private:
  // A sprite's item filed where it is kept, a copy of from when given, with
  // the queue's effect, quad and group; null when an overlay item would not
  // be kept.
  RenderItem* NewSpriteItem(bool overlay, const RenderItem* from);
  void RenderBackgrounds();
  struct ItemSetup;
  class RunFollower;
  class BatchBuilder;
  // Sets the item's texture into its effect (as drawing it does) and says
  // what it is drawn with; false for an item that draws nothing.
  bool PrepareItem(RenderItem& item, ItemSetup& setup);
  void DrawItems(std::vector<RenderItem>& items, const std::vector<std::uint32_t>& order, bool sorted = false);
  void SortByDepth();
  // A sprite drawn with the queue's own effect and quad and a texture, and
  // no blend factors of its own.
  bool IsPlainSprite(const RenderItem& item) const {
    return item.spriteQuad && !item.ownBlend && item.effect.Get() == spriteEffect_.Get() &&
           item.mesh.Get() == unitQuad_.Get() && item.texture;
  }
  // Finds, in the depth-sorted list, the big sprites whose pixels later
  // opaque sprites cover, and the rectangles left to fill of each.
  void FindHiddenAreas();
  // Finds, in the depth-sorted list, the sprites that write nothing over a
  // good part of their rectangle (their texels there clear, dropped by the
  // alpha test), and keeps their parts to the rectangle they may write.
  void TrimClearBorders();
  // The rectangles left of the item at this place in the sorted order, or
  // null when it is drawn whole.
  const std::vector<Internal::PixelRect>* VisiblePartsAt(std::size_t place) const;
  // Draws the one item through each part's scissor rectangle in turn.
  void DrawParts(const Renderer::BatchDraw& draw, std::uint32_t first, std::uint32_t last,
                 const std::vector<Internal::PixelRect>& parts);
  void SortOverlayByDepth();
  void RenderOverlay();
  // Draws the sorted screen objects in pixel space over the whole window.
  void DrawScreenObjects(Renderer::IRenderer* renderer);
  // The arrays and the draw shared by the background and screen-object
  // passes.
  void DrawScreenQuad(const ScreenObject& object, std::uint32_t primitiveType);

  Renderer::IRenderer* renderer_ = nullptr;  // not counted; the owner's
  Core::SmartPtr<Camera> camera_;
  std::vector<RenderItem> opaque_;
  std::vector<RenderItem> overlay_;
  std::vector<RenderItem> sorted_;
  // Drawing orders of the three lists, kept between frames for their storage.
  std::vector<std::uint32_t> opaqueOrder_;
  // The depth-sorted lists' orders, kept with the depths they were sorted by.
  Internal::DepthOrder sortedOrder_;
  Internal::DepthOrder overlayOrder_;
  // Found by the depth sort among the sorted list's plain sprites (while the
  // hidden-area shortcut is on): whether a texture has clear texels, and
  // how many may cover others (opaque, alpha 1) and the first of them.
  struct SortedSpriteFacts {
    bool anyClearTexels = false;
    std::uint32_t covering = 0;
    std::uint32_t firstCovering = 0;
  };
  SortedSpriteFacts sortedSprites_;
  // Items of one mesh group in a run, drawn as one batch.
  std::vector<Renderer::BatchDraw> batch_;
  // Per place in the sorted order that is drawn in parts, those parts.
  struct PartlyHidden {
    std::size_t place = 0;
    std::vector<Internal::PixelRect> visible;
  };
  std::vector<PartlyHidden> partlyHidden_;
  std::size_t partlyHiddenCount_ = 0;  // entries of partlyHidden_ in use
  // Kept for their storage: the sorted sprites' window rectangles (outer)
  // and those the opaque ones surely cover (inner), and one sprite's holes.
  std::vector<Internal::PixelRect> hiddenOuter_;
  std::vector<Internal::PixelRect> hiddenInner_;
  std::vector<Internal::PixelRect> hiddenHoles_;
  std::vector<Internal::PixelRect> trimmedParts_;
  // The sorted sprites carried to clip space by that search, handed to the
  // renderer's batches while its view and projection are still these.
  std::vector<Math::Matrix4x4> hiddenClip_;
  std::vector<std::uint8_t> hiddenClipSet_;
  Math::Matrix4x4 clipView_;
  Math::Matrix4x4 clipProjection_;
  bool clipsFound_ = false;
  bool hiddenAreaShortcut_ = true;
  bool depthCleared_ = false;
  std::uint64_t hiddenAreaDraws_ = 0;
  std::vector<Core::SmartPtr<ScreenObject>> screenObjects_;
  std::vector<TextRenderContext> backgrounds_;
  Core::SmartPtr<Renderer::Effect> lineEffect_;
  Core::SmartPtr<Renderer::Effect> pointEffect_;
  Core::SmartPtr<Renderer::Effect> spriteEffect_;
  Core::SmartPtr<Renderer::Effect> backgroundEffect_;
  Core::SmartPtr<Renderer::ParticleEffect> particleEffect_;
  Core::SmartPtr<Mesh> unitQuad_;
};

}  // namespace Engine
