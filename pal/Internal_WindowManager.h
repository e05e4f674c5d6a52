#pragma once
// What the window manager in charge of a window will carry out. SDL asks it
// for desktop fullscreen and records the switch as done at once, whether or
// not anyone answers; on X11 only a manager that offers the EWMH fullscreen
// state does. A desktop without a manager, or with an older one (twm),
// drops the request and leaves a decorated window that SDL calls
// fullscreen.

struct SDL_Window;

namespace PAL {

// True where the window system makes the window cover the display when
// asked: on X11, a running window manager that lists
// _NET_WM_STATE_FULLSCREEN among what it supports; elsewhere SDL's own
// answer is taken as true.
bool WindowManagerDoesFullScreen(SDL_Window* window);

// The top-left of the window's client area on the desktop as the window
// system has it now (one round trip on X11); false when it cannot be told.
bool MeasureClientOrigin(SDL_Window* window, int& x, int& y);

}  // namespace PAL
