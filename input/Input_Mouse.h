#pragma once
// The polled mouse: cursor position in the client area of the game window
// (y counted from the bottom), whether it moved, and the left, middle and
// right buttons with the keyboard's five flags. Local (polled from the
// platform input source) or remote (fed with another player's packets).

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "input/Input_KeyState.h"
#include "math/Math_Vector2D.h"

struct SDL_Window;

namespace Input {

enum MouseButton : int { kMouseLeft = 0, kMouseMiddle = 1, kMouseRight = 2 };
constexpr int kMouseButtonCount = 3;

// The mouse packet, 28 bytes little-endian: three button states, one
// padding byte, client x and y (y from the bottom), in-window, moved,
// cursor-visible, one padding byte. Padding is sent as zero and ignored on
// receipt.
struct MousePacket {
  KeyState buttons[kMouseButtonCount];
  std::uint8_t padding0 = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t inWindow = 0;
  std::uint8_t moved = 0;
  std::uint8_t cursorVisible = 0;
  std::uint8_t padding1 = 0;
};
static_assert(sizeof(MousePacket) == 28, "the mouse packet is 28 bytes");
constexpr std::uint32_t kMousePacketSize = 28;

void EncodeMousePacket(const MousePacket& packet, std::uint8_t out[kMousePacketSize]);
MousePacket DecodeMousePacket(const std::uint8_t in[kMousePacketSize]);

// One frame of the mouse for replays, in desktop coordinates: previous x,
// y, moved, three padding bytes, x, y (20 bytes little-endian).
struct MouseFrameRecord {
  std::int32_t previousX = 0;
  std::int32_t previousY = 0;
  std::uint8_t moved = 0;
  std::uint8_t padding[3] = {0, 0, 0};
  std::int32_t x = 0;
  std::int32_t y = 0;
};
static_assert(sizeof(MouseFrameRecord) == 20, "the mouse frame record is 20 bytes");
constexpr std::uint32_t kMouseFrameRecordSize = 20;

void EncodeMouseFrameRecord(const MouseFrameRecord& record, std::uint8_t out[kMouseFrameRecordSize]);
MouseFrameRecord DecodeMouseFrameRecord(const std::uint8_t in[kMouseFrameRecordSize]);

class Mouse : public Core::Object {
public:
  // A new local mouse, made the current one.
  static Core::SmartPtr<Mouse> Create();
  // A new remote mouse; the current mouse stays as it is.
  static Core::SmartPtr<Mouse> CreateRemote();
  // The local mouse last created and still alive, or null (no count taken).
  static Mouse* GetCurrent();

  virtual void Update() = 0;
  // Moves the cursor to a client point (y from the bottom). Needs a window.
  virtual void SetPosition(int x, int y) = 0;
  // Client position, y from the bottom, clamped into the client area;
  // (0, 0) without a window.
  virtual Math::Vector2D GetPosition() const = 0;
  virtual void GetPosition(int& x, int& y) const = 0;
  virtual int GetPositionX() const = 0;
  virtual int GetPositionY() const = 0;
  virtual bool IsInWindow() const = 0;
  virtual bool IsMoved() const = 0;
  // Button 0 left, 1 middle, 2 right; any other number answers false.
  virtual bool IsPressed(int button) const = 0;
  virtual bool IsTriggered(int button) const = 0;
  virtual bool IsDown(int button) const = 0;
  virtual bool IsUp(int button) const = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual bool IsCursorVisible() const = 0;
  // The window whose client area the coordinates refer to.
  virtual void SetWindow(SDL_Window* window) = 0;
  virtual SDL_Window* GetWindow() const = 0;
  // The size the game draws in. Once set (both positive), positions are
  // logical pixels of the picture as the renderer fits it into the client
  // area, not client pixels; 0, 0 goes back to client pixels.
  virtual void SetLogicalSize(int width, int height) = 0;
  virtual void Reset() = 0;
  // Remote mice: takes a packet of exactly 28 bytes; anything else is
  // ignored.
  virtual void SetNetworkState(const void* data, std::uint32_t size) = 0;
  // Local mice: the packet of the current state (valid until the next call
  // on this mouse); null and 0 for a remote mouse.
  virtual void GetNetworkState(const void*& data, std::uint32_t& size) = 0;
  // The frame record always; the buttons entered at the last processed poll
  // when there were any. True when there were, or when the cursor moved.
  virtual bool GetFrameInput(MouseFrameRecord& record, std::vector<std::uint8_t>& events,
                             std::vector<KeyState>& states) const = 0;
  // Whether the last poll was ignored by the reset wait: the lists above
  // then hold an earlier poll's buttons, which the game did not see this
  // frame, and only the frame record's position is this frame's.
  virtual bool IsLastPollIgnored() const = 0;
  // Plays a recorded frame. Lists of unequal length are refused (false,
  // nothing changes); entries naming a button other than 0..2 are skipped.
  virtual bool SetFrameInput(const MouseFrameRecord& record, const std::vector<std::uint8_t>& events,
                             const std::vector<KeyState>& states) = 0;
};

}  // namespace Input
