#pragma once
// The level classes of the screens between the stages. The intro fades the
// maker's logo and then the engine's in and out and goes on to the menu
// when it is done or skipped; a win screen goes on to the next level on a
// click; the credits go back to the menu on a click. The content of each
// screen (pictures, texts) is built by the level factory.

#include <cstdint>

#include "halvex/Halvex_Level.h"

namespace Brenlow {

class WinClass : public Halvex::Level {
  HVX_DECLARE_CLASS(WinClass)

public:
  WinClass();
  void OnStart() override;
  void OnEnd() override {}
  // Only a left click goes on; keys are ignored.
  void Update(float dt) override;
};

class CreditsClass : public Halvex::Level {
  HVX_DECLARE_CLASS(CreditsClass)

public:
  CreditsClass();
  void OnStart() override;
  void OnEnd() override {}
  void Update(float dt) override;
};

// The intro's schedule, in updates of the fade counter c (the value before
// the update): nothing up to 0, the maker's logo "sprite3" fades in over
// 1..59 and out over 60..119, the white cover "sprite2" goes and the
// engine's logo "sprite1" fades in over 120..179 and out over 180..239, and
// from 240 on every update asks for the menu. The counter starts below 0 to
// give the window (longer for a fullscreen switch) time to settle.
struct IntroSchedule {
  static constexpr std::int32_t kWindowedStart = -30;
  static constexpr std::int32_t kFullscreenStart = -90;
  static constexpr std::int32_t kMakerIn = 1;
  static constexpr std::int32_t kMakerOut = 60;
  static constexpr std::int32_t kEngineIn = 120;
  static constexpr std::int32_t kEngineOut = 180;
  static constexpr std::int32_t kDone = 240;
  // The opacity step of a fade, once per update.
  static constexpr double kStep = 0.0167;
};

class IntroClass : public Halvex::Level {
  HVX_DECLARE_CLASS(IntroClass)

public:
  IntroClass();
  void OnStart() override;
  void OnEnd() override {}
  // A left click, Escape, Space or Enter skips to the menu; the fades run
  // in that update all the same.
  void Update(float dt) override;

  std::int32_t GetFrameCounter() const { return frameCounter_; }

private:
  std::int32_t frameCounter_ = IntroSchedule::kWindowedStart;
};

}  // namespace Brenlow
