#pragma once
// Holds SDL's video (and with it the event) subsystem for as long as the
// holder lives. SDL counts nested initialisations itself, so every window
// keeps one of these and the last one to go shuts video down.

namespace PAL {

class SdlVideoLease {
public:
  SdlVideoLease();
  ~SdlVideoLease();
  SdlVideoLease(const SdlVideoLease&) = delete;
  SdlVideoLease& operator=(const SdlVideoLease&) = delete;

  bool IsValid() const { return valid_; }

private:
  bool valid_;
};

// The event type the quit request travels as (registered once per process;
// 0 when SDL could not register one).
unsigned int GetQuitEventType();

}  // namespace PAL
