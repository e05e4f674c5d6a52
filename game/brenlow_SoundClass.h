#pragma once
// SoundClass: the speaker icon of the HUD. It shows whether the sound is
// muted, writes the volume bar into the text "soundtext" beside it, and
// turns left clicks on the icon and on the bar's minus and plus signs into
// mute and volume changes. It keeps no state: every frame it reads the
// game's mute flag and master volume and writes them back.

#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

// What a click at a point relative to the icon's centre does.
enum class SoundClickZone { None, Mute, VolumeDown, VolumeUp };

// The zones, measured from the icon's centre: the icon itself (within 15
// each way), the minus sign (right of the icon up to 30) and the plus sign
// (82 to 97 to the right), all within 15 vertically. The icon takes the
// shared edge at 15.
SoundClickZone GetSoundClickZone(double dx, double dy);

// The seven-character bar of "soundtext": the sound muted or the volume at
// 1 or below shows no bars, then one bar for each 2 of volume, counted on
// strictly greater than 1, 3, 5, 7 and 9.
const char* GetVolumeBar(bool muted, float volume);

class SoundClass : public GameSprite<SoundClass> {
  HVX_DECLARE_CLASS(SoundClass)

public:
  // Animation 0 shows sound on, animation 1 sound off.
  static constexpr std::uint32_t kSoundOn = 0;
  static constexpr std::uint32_t kSoundOff = 1;
  // Where the icon rests: on screen in the menu and in a paused stage, out
  // of view in a running stage.
  static constexpr float kShownX = 350.0f, kShownY = -325.0f;
  static constexpr float kHiddenX = 1000.0f, kHiddenY = -1000.0f;
  // The bar's place beside the icon.
  static constexpr float kBarOffsetX = 20.0f, kBarOffsetY = -12.0f;
  // A click on minus or plus changes the master volume by this much.
  static constexpr float kVolumeStep = 2.0f;

  using GameSprite::GameSprite;
  SoundClass() = default;
  auto SavedFields() { return std::tie(); }

  void OnStart() override;
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow
