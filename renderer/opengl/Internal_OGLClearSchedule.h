#pragma once
// When the renderer's clears reach OpenGL: the depth and stencil part of a
// clear of every buffer held until a draw could read it, and a clear
// flushed at once only after light drawing (see the .cpp for why).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "math/Math_Wide.h"
#include "pal/PAL_LogicalView.h"
#include "renderer/opengl/Internal_FillShortcuts.h"
#include "renderer/opengl/Internal_GLStateRecord.h"

namespace Renderer {

// The box on screen of the clip-space positions (x, y, z, w), kept to the
// viewport, grown by each position added. Each position is kept to the
// viewport as it comes: the least and greatest of the kept ones are the
// kept least and greatest (keeping is monotonic), in fewer steps.
class ScreenBox {
public:
  bool Add(const float* clip) {
    const float w = clip[3];
    if (!(w > 0.0f) || !std::isfinite(w)) return false;
    const float inverse = 1.0f / w;
    const float x = clip[0] * inverse;
    const float y = clip[1] * inverse;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const float keptX = std::clamp(x, -1.0f, 1.0f);
    const float keptY = std::clamp(y, -1.0f, 1.0f);
    left_ = std::min(left_, keptX);
    right_ = std::max(right_, keptX);
    bottom_ = std::min(bottom_, keptY);
    top_ = std::max(top_, keptY);
    return true;
  }
  // Four positions at once (a batch's quads come in fours), false when one
  // of them cannot be bounded. The same division and products as Add; with
  // no NaN among them the least and greatest do not depend on the order
  // they are taken in (but for the sign of a zero, which Pixels ignores).
  bool AddFour(const float* clip) {
    using Math::Float4;
    Float4 x = Float4::Load(clip);
    Float4 y = Float4::Load(clip + 4);
    Float4 z = Float4::Load(clip + 8);
    Float4 w = Float4::Load(clip + 12);
    Transpose(x, y, z, w);
    return AddFourLanes(x, y, w);
  }
  // The same, of the x, y and w of four positions in lanes.
  bool AddFourLanes(Math::Float4 x, Math::Float4 y, Math::Float4 w) {
    using Math::Float4;
    const Float4 infinity = Float4::Splat(std::numeric_limits<float>::infinity());
    const Float4 magnitude = Float4::SplatBits(0x7FFFFFFFu);
    Float4 bounded = And(Greater(w, Float4::Zero()), Less(w, infinity));
    const Float4 inverse = Float4::Splat(1.0f) / w;
    x = x * inverse;
    y = y * inverse;
    bounded = And(bounded, Less(And(x, magnitude), infinity));
    bounded = And(bounded, Less(And(y, magnitude), infinity));
    if (SignBits(bounded) != 0xF) return false;
    const Float4 oneAcross = Float4::Splat(1.0f);
    x = Max(Min(x, oneAcross), Float4::Splat(-1.0f));
    y = Max(Min(y, oneAcross), Float4::Splat(-1.0f));
    left_ = std::min(left_, LeastLane(x));
    right_ = std::max(right_, GreatestLane(x));
    bottom_ = std::min(bottom_, LeastLane(y));
    top_ = std::max(top_, GreatestLane(y));
    return true;
  }
  // In pixels of a viewport of width x height.
  double Pixels(double width, double height) const {
    const double across = right_ - left_;
    const double up = top_ - bottom_;
    if (!(across > 0.0) || !(up > 0.0)) return 0.0;
    return across * 0.5 * width * up * 0.5 * height;
  }

private:
  float left_ = std::numeric_limits<float>::infinity();
  float right_ = -std::numeric_limits<float>::infinity();
  float bottom_ = std::numeric_limits<float>::infinity();
  float top_ = -std::numeric_limits<float>::infinity();
};

class ClearSchedule {
public:
  // The record says what the clears and draws meet; the switches say
  // whether to hold and to flush only after light drawing, and count.
  ClearSchedule(GLStateRecord& record, ShortcutSwitches& shortcuts) : record_(record), shortcuts_(shortcuts) {}

  // Holds the depth and stencil part of a clear of every buffer, true, or
  // says to clear them now, false; either way a held clear the new one
  // would not cover is sent first.
  bool HoldDepthStencilClear(float depth, std::int32_t stencil);
  // Sends the held clear, if any, under its own scissor box and masks.
  void ReleaseHeldClear();
  // Forgets the held clear: one of every buffer sent since covers it.
  void DropHeldClear() { held_.held = false; }
  std::uint64_t HeldClearsSent() const { return heldClearsSent_; }
  // A draw about to go out, as it goes (after the shortcuts): one that may
  // read depth or stencil has the held clear sent first, one that may
  // write depth ends what the record knows of the buffer.
  void NoteDraw();

  // Whether the clear of every buffer being sent into viewport should be
  // flushed at once, from what was drawn since the clear before; starts
  // the count anew.
  bool FlushClear(const PAL::ViewRect& viewport);
  // What a draw about to go out adds to that count: its box on screen, at
  // most. Corners are count clip-space positions (x, y, z, w).
  bool FillStillLight() const { return drawnSinceClear_ <= lightFillLimit_; }
  void NoteHeavyFill();
  void NoteFillOfCorners(const float* positions, std::size_t count, const PAL::ViewRect& viewport);
  // The same of four corners, their x, y and w in lanes, as a batch of
  // quads makes them.
  void NoteFillOfFour(Math::Float4 x, Math::Float4 y, Math::Float4 w, const PAL::ViewRect& viewport) {
    ScreenBox box;
    if (!box.AddFourLanes(x, y, w)) {
      NoteHeavyFill();
      return;
    }
    drawnSinceClear_ += box.Pixels(viewport.width, viewport.height);
  }

private:
  // The depth and stencil part of a clear not yet sent: its values and
  // scissor box (its masks wrote every bit).
  struct HeldClear {
    bool held = false;
    float depth = 1.0f;
    std::int32_t stencil = 0;
    bool scissored = false;
    PAL::ViewRect box;
  };

  GLStateRecord& record_;
  ShortcutSwitches& shortcuts_;
  HeldClear held_;
  std::uint64_t heldClearsSent_ = 0;
  // The viewport pixels the draws since the last clear of every buffer
  // cover at most (infinite when one could not be bounded), and the figure
  // up to which that drawing counts as light.
  double drawnSinceClear_ = 0.0;
  double lightFillLimit_ = 0.0;
};

}  // namespace Renderer
