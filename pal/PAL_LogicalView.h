#pragma once
// The game always draws and reads the pointer in one logical size (the
// window size it asked for). When the real drawable is larger or smaller
// (desktop fullscreen on another monitor size), the logical picture is
// scaled into the largest rectangle of the same aspect that fits, centred,
// with bars on the other axis. The renderer places its viewports through
// FitLogicalView and the mouse maps pointer positions back through the same
// rectangle, so drawing and input cannot disagree.

namespace PAL {

// A rectangle of drawable pixels, y from the bottom (as glViewport takes it).
struct ViewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ViewRect&) const = default;
};

// Where the logical picture lands in a drawable of the given size. Equal
// sizes give the identity; an empty size on either side gives an empty
// rectangle; a non-empty drawable always gets at least one pixel each way.
ViewRect FitLogicalView(int logicalWidth, int logicalHeight, int drawableWidth, int drawableHeight);

// A logical rectangle (y from the bottom) in drawable pixels inside the
// view: its edges are scaled, so adjacent rectangles stay adjacent.
ViewRect LogicalToDrawable(const ViewRect& view, int logicalWidth, int logicalHeight, int x, int y, int width,
                           int height);

// A pointer position in window pixels (y from the top, as the window system
// gives it) to the logical pixel under it, y from the bottom, clamped into
// 0..logical-1: a pointer over a bar reads as the nearest edge. The window
// is fitted exactly as the renderer fits its drawable. False (and 0, 0)
// when either size is empty.
bool WindowToLogical(int windowX, int windowY, int windowWidth, int windowHeight, int logicalWidth,
                     int logicalHeight, int& logicalX, int& logicalY);

// The inverse for warping the pointer: the window pixel (y from the top)
// holding the centre of a logical pixel (y from the bottom). False when
// either size is empty.
bool LogicalToWindow(int logicalX, int logicalY, int windowWidth, int windowHeight, int logicalWidth,
                     int logicalHeight, int& windowX, int& windowY);

}  // namespace PAL
