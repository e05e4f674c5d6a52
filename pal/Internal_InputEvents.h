#pragma once
// What the message pump hands the SDL input source between two polls. The
// game reads input as a state once per frame; a press and release that both
// fall between two polls would leave no trace in that state, and on X11 a
// pointer moved to an absolute place (a warp, a tablet, a remote desktop)
// never reaches SDL's global pointer record. The pump therefore notes key
// and button presses, kept until the next poll reads them, and every motion
// with the place it reports.

#include <cstdint>

namespace PAL {

// A key went down (an SDL scancode; repeats are not presses).
void NoteKeyPressed(int scancode);
// A mouse button went down (an SDL button index).
void NoteButtonPressed(std::uint8_t button);
// The pointer is at this desktop pixel, as a motion event reported it.
void NotePointerAt(int x, int y);

// A wheel amount as one turn carries it (the pump's notches times 120, or
// the heard list's merged sum): beyond the int range it keeps its direction,
// its value modulo 65,536 (all that a listener summing in 16 bits keeps)
// and modulo 120 (whole notches stay whole), and lies within 983,040 of the
// range's end.
int FitWheelDelta(long long delta);

}  // namespace PAL
