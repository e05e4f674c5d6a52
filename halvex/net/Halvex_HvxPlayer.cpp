/*
 * Routes a player to the input devices that drive it and writes the player as its wire record. The
 * host's own player uses the registered network object's devices, or the current ones while none
 * is registered; everyone else has null devices until GiveRemoteDevices has run.
 */
#include "halvex/net/Halvex_HvxPlayer.h"

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetWire.h"

namespace Halvex {

using Network::NetAddress;
namespace Wire = Internal;

HvxPlayer::HvxPlayer() = default;

HvxPlayer::HvxPlayer(const Core::String& name, bool local, bool host, const NetAddress& address)
    : name_(name), isLocal_(local ? 1 : 0), isHost_(host ? 1 : 0), address_(address) {}

HvxPlayer::~HvxPlayer() = default;

Input::Keyboard* HvxPlayer::GetKeyboard() const {
  if (IsLocal() && IsHost()) return Wire::registeredNet ? Wire::registeredNet->GetLocalKeyboard() : Input::Keyboard::GetCurrent();
  return keyboard_.Get();
}

Input::Mouse* HvxPlayer::GetMouse() const {
  if (IsLocal() && IsHost()) return Wire::registeredNet ? Wire::registeredNet->GetLocalMouse() : Input::Mouse::GetCurrent();
  return mouse_.Get();
}

// Fills only the missing devices, so a repeated call keeps those already in use.
void HvxPlayer::GiveRemoteDevices() {
  if (!keyboard_) keyboard_ = Input::Keyboard::CreateRemote();
  if (!mouse_) mouse_ = Input::Mouse::CreateRemote();
}

// By the header's layout, a 3-byte name takes 4 + 1 + 16 + 3 + 1 = 25 bytes.
std::uint32_t HvxPlayer::GetRecordSize() const {
  return Wire::kPlayerRecordFixedSize + static_cast<std::uint32_t>(name_.size()) + 1;
}

void HvxPlayer::WriteRecord(std::vector<std::uint8_t>& out) const {
  Wire::WritePlayerRecord(out, id_, IsHost(), address_, name_);
}

}  // namespace Halvex
