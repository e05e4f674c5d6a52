#pragma once
// The client area of a window as the window system has it, not as SDL
// recorded it. SDL writes the display's size into its own record as soon as
// desktop fullscreen is asked for; without a window manager to carry the
// request out the window keeps its old size, and a picture fitted to SDL's
// record would be drawn larger than the window and cropped.

struct SDL_Window;

namespace PAL {

// Origin in desktop pixels and size in drawable pixels. Asks the X server
// on X11; elsewhere SDL's record, which the compositor keeps true. False
// (and all four zero) for a null window.
bool MeasureWindowArea(SDL_Window* window, int& x, int& y, int& width, int& height);

}  // namespace PAL
