/*
 * Turns polled cursor and button state into per-frame mouse answers, and converts packets and
 * replay records to and from little-endian bytes. A local mouse is fed by Update, a remote one by
 * SetNetworkState, and SetFrameInput plays a recorded frame in place of a poll. The cursor is kept
 * in desktop coordinates and converted to client or logical ones on each query. After construction
 * or Reset, Update takes no input until the cursor rests and the buttons are up.
 */
#include "input/Input_MouseImp.h"

#include <algorithm>

#include "pal/PAL_InputSource.h"
#include "pal/PAL_LogicalView.h"

namespace Input {

namespace {

// Holds no count, so it never keeps a mouse alive. Once the newest local mouse is destroyed this
// is null, even if an older one still lives.
Mouse* currentMouse = nullptr;

// The cursor as the reset wait last saw it. Process-wide: every mouse's
// wait compares against the same remembered point.
struct WaitPoint {
  // False until the first check in the process, which stores its own point and so sees no
  // movement. It is not cleared afterwards: a later wait first compares with the point the
  // previous wait ended on.
  bool seen = false;
  int x = 0;
  int y = 0;
};
WaitPoint waitPoint;

// Shifts the unsigned bit pattern, so negative values need no special case: -2 is 0xFFFFFFFE and
// is stored as FE FF FF FF.
void WriteI32LE(std::uint8_t* out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(bits);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  out[2] = static_cast<std::uint8_t>(bits >> 16);
  out[3] = static_cast<std::uint8_t>(bits >> 24);
}

std::int32_t ReadI32LE(const std::uint8_t* in) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                   static_cast<std::uint32_t>(in[2]) << 16 |
                                   static_cast<std::uint32_t>(in[3]) << 24);
}

bool ButtonDown(std::uint32_t bits, int button) {
  // The case labels are this namespace's button numbers 0 to 2, while the PAL names spelled the
  // same are bit masks; the two must not be mixed.
  switch (button) {
    case kMouseLeft: return (bits & PAL::kMouseLeft) != 0;
    case kMouseMiddle: return (bits & PAL::kMouseMiddle) != 0;
    case kMouseRight: return (bits & PAL::kMouseRight) != 0;
    default: return false;
  }
}

}  // namespace

// The buttons fill bytes 0 to 14, five each, and byte 15 brings x to offset 16. DecodeMousePacket
// reads the same fixed offsets, so the two must change together.
void EncodeMousePacket(const MousePacket& packet, std::uint8_t out[kMousePacketSize]) {
  for (int b = 0; b < kMouseButtonCount; ++b) EncodeKeyState(packet.buttons[b], out + b * kKeyStateWireSize);
  out[15] = 0;
  WriteI32LE(out + 16, packet.x);
  WriteI32LE(out + 20, packet.y);
  out[24] = packet.inWindow;
  out[25] = packet.moved;
  out[26] = packet.cursorVisible;
  out[27] = 0;
}

MousePacket DecodeMousePacket(const std::uint8_t in[kMousePacketSize]) {
  MousePacket packet;
  for (int b = 0; b < kMouseButtonCount; ++b) packet.buttons[b] = DecodeKeyState(in + b * kKeyStateWireSize);
  packet.x = ReadI32LE(in + 16);
  packet.y = ReadI32LE(in + 20);
  // The three flags are taken as they come; their readers compare with 0, so any nonzero byte
  // counts as true.
  packet.inWindow = in[24];
  packet.moved = in[25];
  packet.cursorVisible = in[26];
  return packet;
}

void EncodeMouseFrameRecord(const MouseFrameRecord& record, std::uint8_t out[kMouseFrameRecordSize]) {
  WriteI32LE(out + 0, record.previousX);
  WriteI32LE(out + 4, record.previousY);
  out[8] = record.moved;
  // Written as zero so that equal records give equal bytes.
  out[9] = out[10] = out[11] = 0;
  WriteI32LE(out + 12, record.x);
  WriteI32LE(out + 16, record.y);
}

MouseFrameRecord DecodeMouseFrameRecord(const std::uint8_t in[kMouseFrameRecordSize]) {
  MouseFrameRecord record;
  record.previousX = ReadI32LE(in + 0);
  record.previousY = ReadI32LE(in + 4);
  record.moved = in[8];
  record.x = ReadI32LE(in + 12);
  record.y = ReadI32LE(in + 16);
  return record;
}

Core::SmartPtr<Mouse> Mouse::Create() {
  Mouse* mouse = new ("Internal_Mouse", 17) MouseImp(false);
  currentMouse = mouse;
  return Core::SmartPtr<Mouse>(mouse);
}

Core::SmartPtr<Mouse> Mouse::CreateRemote() {
  return Core::SmartPtr<Mouse>(new ("Internal_Mouse", 28) MouseImp(true));
}

Mouse* Mouse::GetCurrent() { return currentMouse; }

MouseImp::MouseImp(bool remote) : remote_(remote ? 1u : 0u) {
  PAL::GetInputSource().GetCursorScreenPosition(currentX_, currentY_);
  // Starting both positions equal keeps the first processed poll from reporting a move from (0,
  // 0).
  previousX_ = currentX_;
  previousY_ = currentY_;
}

MouseImp::~MouseImp() {
  // Destroying an older or a remote mouse must leave the newer registration in place.
  if (currentMouse == this) currentMouse = nullptr;
}

// Remembers the cursor on every check, so the wait ends only on a check that finds it where the
// last one did, with no button down. If x goes 100, 103, 103 over three checks with the buttons
// up, the second continues the wait and the third ends it.
bool MouseImp::ResetWaitContinues() {
  PAL::InputSource& source = PAL::GetInputSource();
  int x = 0;
  int y = 0;
  source.GetCursorScreenPosition(x, y);
  if (!waitPoint.seen) {
    waitPoint = {true, x, y};
  }
  const bool movedSinceLastCheck = x != waitPoint.x || y != waitPoint.y;
  waitPoint.x = x;
  waitPoint.y = y;
  const std::uint32_t bits = source.GetButtons();
  const bool anyDown = (bits & (PAL::kMouseLeft | PAL::kMouseMiddle | PAL::kMouseRight)) != 0;
  return movedSinceLastCheck || anyDown;
}

void MouseImp::Update() {
  if (remote_) return;
  lastPollIgnored_ = 0;
  // An ignored poll returns before the lists, buttons, movement flag and position are touched, so
  // they keep their earlier values.
  if (waiting_) {
    if (ResetWaitContinues()) {
      lastPollIgnored_ = 1;
      return;
    }
    // The poll that ends the wait is itself processed below.
    waiting_ = 0;
  }

  events_.clear();
  states_.clear();

  PAL::InputSource& source = PAL::GetInputSource();
  source.GetCursorScreenPosition(currentX_, currentY_);
  // Compared before the previous position is overwritten. Afterwards both positions are equal and
  // only moved_ still tells that there was a step.
  moved_ = (currentX_ != previousX_ || currentY_ != previousY_) ? 1 : 0;
  previousX_ = currentX_;
  previousY_ = currentY_;

  // Once one button is entered, every button after it is entered too, idle
  // or not: replays rely on this exact list.
  const std::uint32_t bits = source.GetButtons();
  bool entering = false;
  for (int b = 0; b < kMouseButtonCount; ++b) {
    // ApplyPoll runs for every button, entered or not, since it advances that button's state. If
    // it first answers true for the middle button, the list is 1, 2; if for the left, it is 0, 1,
    // 2.
    if (ApplyPoll(buttons_[b], ButtonDown(bits, b))) entering = true;
    if (entering) {
      events_.push_back(static_cast<std::uint8_t>(b));
      states_.push_back(buttons_[b]);
    }
  }
}

bool MouseImp::ClientPoint(int& x, int& y, int& width, int& height) const {
  int originX = 0;
  int originY = 0;
  width = height = 0;
  x = y = 0;
  if (!window_ || !PAL::GetInputSource().GetClientArea(window_, originX, originY, width, height)) return false;
  // With the client area at desktop (100, 50), a cursor at (110, 70) becomes (10, 20). Points
  // outside come out negative or past the size, which IsInWindow relies on.
  x = currentX_ - originX;
  y = currentY_ - originY;
  return true;
}

void MouseImp::SetPosition(int x, int y) {
  if (!window_) return;
  int originX = 0;
  int originY = 0;
  int width = 0;
  int height = 0;
  PAL::InputSource& source = PAL::GetInputSource();
  if (!source.GetClientArea(window_, originX, originY, width, height)) return;
  int clientX = x;
  // Flips y to count from the top: in a client area 600 high, y 0 becomes row 599.
  int clientY = height - 1 - y;
  // With a logical size set, the conversion replaces both client values; when it answers false the
  // cursor stays where it is.
  if (logicalWidth_ > 0 &&
      !PAL::LogicalToWindow(x, y, width, height, logicalWidth_, logicalHeight_, clientX, clientY)) {
    return;
  }
  const int screenX = originX + clientX;
  const int screenY = originY + clientY;
  source.SetCursorScreenPosition(screenX, screenY);
  // The previous position stays: the next poll reports the jump as movement.
  currentX_ = screenX;
  currentY_ = screenY;
}

void MouseImp::GetPosition(int& x, int& y) const {
  if (remote_) {
    x = network_.x;
    y = network_.y;
    return;
  }
  int width = 0;
  int height = 0;
  if (!ClientPoint(x, y, width, height)) {
    x = y = 0;
    return;
  }
  if (logicalWidth_ > 0) {
    // Same fit as the renderer's; a bar reads as the nearest edge. An empty
    // client area gives (0, 0).
    const int clientX = x;
    const int clientY = y;
    // x and y receive the result, so the client point goes in through separate copies.
    PAL::WindowToLogical(clientX, clientY, width, height, logicalWidth_, logicalHeight_, x, y);
    return;
  }
  // An empty client area (a minimised window) has no pixel to clamp into.
  x = width > 0 ? std::clamp(x, 0, width - 1) : 0;
  // With height 600, row 599 gives 0, and row 650 below the window gives -51, clamped to 0.
  y = height > 0 ? std::clamp(height - 1 - y, 0, height - 1) : 0;
}

Math::Vector2D MouseImp::GetPosition() const {
  int x = 0;
  int y = 0;
  GetPosition(x, y);
  return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

int MouseImp::GetPositionX() const {
  int x = 0;
  int y = 0;
  GetPosition(x, y);
  return x;
}

int MouseImp::GetPositionY() const {
  int x = 0;
  int y = 0;
  GetPosition(x, y);
  return y;
}

bool MouseImp::IsInWindow() const {
  if (remote_) return network_.inWindow != 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  if (!ClientPoint(x, y, width, height)) return false;
  // Tests the unclamped client point, because GetPosition would always land inside. The logical
  // size plays no part, so the bars around the picture count as in the window.
  return x >= 0 && y >= 0 && x < width && y < height;
}

const KeyState* MouseImp::Button(int button) const {
  // The null answer is what makes the four button queries return false for an unknown number.
  if (button < 0 || button >= kMouseButtonCount) return nullptr;
  return &buttons_[button];
}

bool MouseImp::IsPressed(int button) const {
  const KeyState* state = Button(button);
  return state && state->pressed;
}

bool MouseImp::IsTriggered(int button) const {
  const KeyState* state = Button(button);
  return state && state->triggered;
}

bool MouseImp::IsDown(int button) const {
  const KeyState* state = Button(button);
  return state && state->down;
}

bool MouseImp::IsUp(int button) const {
  const KeyState* state = Button(button);
  return state && state->up;
}

void MouseImp::ShowCursor(bool show) {
  // The platform cursor belongs to this machine, so a remote mouse must not show or hide it.
  if (remote_) return;
  PAL::GetInputSource().ShowCursor(show);
}

bool MouseImp::IsCursorVisible() const {
  if (remote_) return network_.cursorVisible != 0;
  return PAL::GetInputSource().IsCursorVisible();
}

void MouseImp::SetWindow(SDL_Window* window) {
  // A remote mouse thus never has a window, which also makes its SetPosition do nothing.
  if (remote_) return;
  window_ = window;
}

void MouseImp::SetLogicalSize(int width, int height) {
  if (width > 0 && height > 0) {
    logicalWidth_ = width;
    logicalHeight_ = height;
  } else {
    // Both sizes are set or both are 0, so testing logicalWidth_ alone is enough elsewhere.
    logicalWidth_ = logicalHeight_ = 0;
  }
}

// Forgets movement and buttons and starts the wait, so a button still held is not taken as a fresh
// press. The event and state lists stay until the next processed poll.
void MouseImp::Reset() {
  if (remote_) return;
  moved_ = 0;
  PAL::GetInputSource().GetCursorScreenPosition(currentX_, currentY_);
  previousX_ = currentX_;
  previousY_ = currentY_;
  for (KeyState& state : buttons_) state.Clear();
  waiting_ = 1;
}

void MouseImp::SetNetworkState(const void* data, std::uint32_t size) {
  if (!remote_ || !data || size != kMousePacketSize) return;
  network_ = DecodeMousePacket(static_cast<const std::uint8_t*>(data));
  moved_ = network_.moved;
  // Copied into the fields a local mouse uses, so the button queries and IsMoved need no remote
  // case.
  for (int b = 0; b < kMouseButtonCount; ++b) buttons_[b] = network_.buttons[b];
}

void MouseImp::GetNetworkState(const void*& data, std::uint32_t& size) {
  data = nullptr;
  size = 0;
  if (remote_) return;
  for (int b = 0; b < kMouseButtonCount; ++b) network_.buttons[b] = buttons_[b];
  network_.inWindow = IsInWindow() ? 1 : 0;
  network_.moved = IsMoved() ? 1 : 0;
  network_.cursorVisible = IsCursorVisible() ? 1 : 0;
  // Only a local mouse gets here, so GetPosition computes the point and does not read network_
  // while filling it. With a logical size set, logical pixels are sent.
  GetPosition(network_.x, network_.y);
  EncodeMousePacket(network_, wire_);
  data = wire_;
  size = kMousePacketSize;
}

bool MouseImp::GetFrameInput(MouseFrameRecord& record, std::vector<std::uint8_t>& events,
                             std::vector<KeyState>& states) const {
  record = MouseFrameRecord();
  record.previousX = previousX_;
  record.previousY = previousY_;
  record.moved = moved_;
  record.x = currentX_;
  record.y = currentY_;
  // The caller's lists are left untouched here, so a true answer caused by movement alone does not
  // mean they were filled.
  if (events_.empty()) return moved_ != 0;
  events = events_;
  states = states_;
  return true;
}

bool MouseImp::SetFrameInput(const MouseFrameRecord& record, const std::vector<std::uint8_t>& events,
                             const std::vector<KeyState>& states) {
  // Checked before anything is written, so a refused frame leaves the mouse unchanged.
  if (events.size() != states.size()) return false;
  currentX_ = record.x;
  currentY_ = record.y;
  // Movement is worked out against this mouse's own last position; the record's previous point and
  // moved flag are not used.
  moved_ = (currentX_ != previousX_ || currentY_ != previousY_) ? 1 : 0;
  previousX_ = currentX_;
  previousY_ = currentY_;
  // Buttons the frame does not name end up cleared.
  for (KeyState& state : buttons_) state.Clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    // A damaged recording may name a fourth button; there is no record for it.
    if (events[i] >= kMouseButtonCount) continue;
    // If a button is named twice, the later entry wins.
    buttons_[events[i]] = states[i];
  }
  return true;
}

}  // namespace Input
