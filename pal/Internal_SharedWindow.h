#pragma once
// The window and GL context a process hands from one Window to the next
// while window sharing is on (PAL::SetWindowSharing): the window parked
// hidden when its Window went, and the context last made for each live or
// parked window, parked when its owner deleted it.

struct SDL_Window;

namespace PAL {

// The context parked for this window, taken out of the park (null: none).
void* TakeParkedContext(SDL_Window* window);
// Remembers which window a context was made for, so that its deletion can
// park it there instead.
void NoteContextWindow(void* context, SDL_Window* window);
// Parks the context on the window it was made for when sharing is on and
// that window is live or parked; false when the caller must delete it.
bool ParkContext(void* context);

}  // namespace PAL
