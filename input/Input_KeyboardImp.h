/*
 * Declares the concrete keyboard behind the Keyboard interface, made local or remote at
 * construction. It keeps one KeyState record per virtual-key code, the event and state lists, and
 * the flag and counter of the wait that follows a Reset.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "input/Input_Keyboard.h"

namespace Input {

class KeyboardImp : public Keyboard {
public:
  explicit KeyboardImp(bool remote);
  ~KeyboardImp() override;

  void Update() override;
  bool IsPressed(int code) const override;
  bool IsTriggered(int code) const override;
  bool IsDown(int code) const override;
  bool IsUp(int code) const override;
  bool AnyKey() const override;
  bool GetPressed(int& code) const override;
  bool GetTriggered(int& code) const override;
  int GetKeyAsChar(int code) const override;
  void Reset() override;
  void EndResetWait() override;
  void SetNetworkState(const void* data, std::uint32_t size) override;
  void GetNetworkState(const void*& data, std::uint32_t& size) override;
  bool GetFrameInput(std::vector<std::uint8_t>& events, std::vector<KeyState>& states) const override;
  bool SetFrameInput(const std::vector<std::uint8_t>& events, const std::vector<KeyState>& states) override;
  bool IsLastPollIgnored() const override { return lastPollIgnored_ != 0; }
  void SetOption(std::uint32_t option) override { option_ = option; }
  std::uint32_t GetOption() const override { return option_; }

  bool IsRemote() const { return remote_ != 0; }
  // The record of a virtual-key code.
  const KeyState& GetRecord(std::uint8_t vk) const { return keys_[vk]; }

  // Polls ignored after a Reset while keys stay down, before input is taken
  // again regardless.
  static constexpr std::int32_t kMaxResetWaitPolls = 120;
  // Virtual keys 0..254 are polled; record 255 never is.
  static constexpr int kPolledKeys = 255;

private:
  const KeyState* RecordOf(int code) const;

  // GetRecord indexes this with an unchecked std::uint8_t, so kKeyboardRecordCount must stay at
  // 256 or more for code 255 to have a record.
  std::array<KeyState, kKeyboardRecordCount> keys_{};
  // Has no default here, and neither do option_, waitCounter_ and waiting_, so the constructor has
  // to set all four.
  std::uint32_t remote_;
  std::vector<std::uint8_t> events_;
  std::vector<KeyState> states_;
  std::uint32_t option_;
  std::int32_t waitCounter_;
  std::uint8_t waiting_;
  // Read through IsLastPollIgnored; starts at 0 because no poll has been ignored yet.
  std::uint8_t lastPollIgnored_ = 0;
};

}  // namespace Input
