/*
 * Declares the concrete mouse, one class for both the local and the remote kind, told apart by
 * remote_. Polls and played frames set the desktop position and the buttons; received packets set
 * network_ and the buttons, and position queries choose between the two sources.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "input/Input_Mouse.h"

namespace Input {

class MouseImp : public Mouse {
public:
  explicit MouseImp(bool remote);
  ~MouseImp() override;

  void Update() override;
  void SetPosition(int x, int y) override;
  Math::Vector2D GetPosition() const override;
  void GetPosition(int& x, int& y) const override;
  int GetPositionX() const override;
  int GetPositionY() const override;
  bool IsInWindow() const override;
  bool IsMoved() const override { return moved_ != 0; }
  bool IsPressed(int button) const override;
  bool IsTriggered(int button) const override;
  bool IsDown(int button) const override;
  bool IsUp(int button) const override;
  void ShowCursor(bool show) override;
  bool IsCursorVisible() const override;
  void SetWindow(SDL_Window* window) override;
  SDL_Window* GetWindow() const override { return window_; }
  void SetLogicalSize(int width, int height) override;
  void Reset() override;
  void SetNetworkState(const void* data, std::uint32_t size) override;
  void GetNetworkState(const void*& data, std::uint32_t& size) override;
  bool GetFrameInput(MouseFrameRecord& record, std::vector<std::uint8_t>& events,
                     std::vector<KeyState>& states) const override;
  bool SetFrameInput(const MouseFrameRecord& record, const std::vector<std::uint8_t>& events,
                     const std::vector<KeyState>& states) override;
  bool IsLastPollIgnored() const override { return lastPollIgnored_ != 0; }

  bool IsRemote() const { return remote_ != 0; }

private:
  const KeyState* Button(int button) const;
  // The current position in client coordinates (y down, unclamped) and the
  // client size; false without a window.
  bool ClientPoint(int& x, int& y, int& width, int& height) const;
  // Whether the reset wait should ignore this poll: the cursor moved since
  // the last check, or a button is down.
  static bool ResetWaitContinues();

  // For a remote mouse, the last packet accepted; for a local one, scratch space that
  // GetNetworkState refills on each call.
  MousePacket network_;
  KeyState buttons_[kMouseButtonCount];
  std::uint32_t remote_;
  // Desktop coordinates, like currentX_. SetPosition changes only the current pair, so the two
  // differ until the next processed poll.
  std::int32_t previousX_ = 0;
  std::int32_t previousY_ = 0;
  // Borrowed, not destroyed here; it must stay valid until SetWindow replaces it.
  SDL_Window* window_ = nullptr;
  int logicalWidth_ = 0;  // 0: positions in client pixels
  int logicalHeight_ = 0;
  // Starts at 1, so a new local mouse begins in the reset wait.
  std::uint8_t waiting_ = 1;
  std::uint8_t moved_ = 0;
  std::uint8_t lastPollIgnored_ = 0;
  std::int32_t currentX_ = 0;
  std::int32_t currentY_ = 0;
  // Runs in parallel with states_: entry i there is the state of the button numbered here. Both
  // must be cleared and filled together.
  std::vector<std::uint8_t> events_;
  std::vector<KeyState> states_;
  // Backs the pointer GetNetworkState hands out, so the next such call overwrites it.
  std::uint8_t wire_[kMousePacketSize] = {};
};

}  // namespace Input
