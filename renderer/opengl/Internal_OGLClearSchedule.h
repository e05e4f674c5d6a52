#pragma once
// When the renderer's clears reach OpenGL: the depth and stencil part of a
// clear of every buffer held until a draw could read it, and a clear
// flushed at once only after light drawing (see the .cpp for why).

#include <cstddef>
#include <cstdint>

#include "pal/PAL_LogicalView.h"
#include "renderer/opengl/Internal_FillShortcuts.h"
#include "renderer/opengl/Internal_GLStateRecord.h"

namespace Renderer {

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
