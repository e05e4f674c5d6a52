/*
 * Ties the speaker icon and the volume bar to the game's mute flag and master volume. Each update
 * first shows the present values, then applies a click, then places the icon for the menu, a
 * paused stage or a running one. A click therefore shows in the picture and the bar one update
 * later.
 */
#include "game/brenlow_SoundClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Text.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SoundClass, "SoundClass")

namespace {

constexpr double kIconHalf = 15.0;
constexpr double kMinusEnd = 30.0;
constexpr double kPlusStart = 82.0;
constexpr double kPlusEnd = 97.0;

constexpr const char* kSoundTextName = "soundtext";

}  // namespace

// For a click level with the icon, dx 20 is the minus sign, dx 90 the plus sign, and dx 50 falls
// on the bars between them and does nothing.
SoundClickZone GetSoundClickZone(double dx, double dy) {
  if (dy < -kIconHalf || dy > kIconHalf) return SoundClickZone::None;
  if (dx >= -kIconHalf && dx <= kIconHalf) return SoundClickZone::Mute;
  if (dx >= kIconHalf && dx <= kMinusEnd) return SoundClickZone::VolumeDown;
  if (dx >= kPlusStart && dx <= kPlusEnd) return SoundClickZone::VolumeUp;
  return SoundClickZone::None;
}

// The highest threshold is tested first, so the first match wins: 9.0 is not above 9 but is above
// 7 and gives four bars.
const char* GetVolumeBar(bool muted, float volume) {
  if (muted) return "-     +";
  if (volume > 9.0f) return "-|||||+";
  if (volume > 7.0f) return "-|||| +";
  if (volume > 5.0f) return "-|||  +";
  if (volume > 3.0f) return "-||   +";
  if (volume > 1.0f) return "-|    +";
  return "-     +";
}

void SoundClass::OnStart() {
  SetPosition(kShownX, kShownY);
  if (Halvex::Text* bar = FindObject<Halvex::Text>(kSoundTextName)) {
    bar->SetPosition(GetPositionX() + kBarOffsetX, GetPositionY() + kBarOffsetY);
  }
}

void SoundClass::Update(float dt) {
  (void)dt;
  MyGame* game = GetMyGame();
  if (!game) return;
  const bool muted = game->soundOff != 0;
  // One made by name has no pictures until it is loaded.
  if (GetEngineSprite()) SetCurrentAnimationIndex(muted ? kSoundOff : kSoundOn, false);

  // The bar goes where the icon stands now; the icon may move below, so
  // the bar follows it a frame later.
  const float iconX = GetPositionX();
  const float iconY = GetPositionY();
  if (Halvex::Text* bar = FindObject<Halvex::Text>(kSoundTextName)) {
    bar->SetText(GetVolumeBar(muted, game->GetMasterVolume()));
    bar->SetPosition(iconX + kBarOffsetX, iconY + kBarOffsetY);
  }

  Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (mouse && mouse->IsTriggered(0)) {
    int x = 0, y = 0;
    mouse->GetPosition(x, y);
    // Moves the mouse position's origin to the middle of the screen, where the icon's coordinates
    // start. At 1280 by 720 a click at 990, 35 becomes 350, -325, the centre of the shown icon,
    // and so means Mute.
    const int rx = x - static_cast<int>(game->GetResolutionWidth() / 2);
    const int ry = y - static_cast<int>(game->GetResolutionHeight() / 2);
    switch (GetSoundClickZone(static_cast<double>(rx) - iconX, static_cast<double>(ry) - iconY)) {
      case SoundClickZone::Mute:
        game->soundOff = game->soundOff ? 0 : 1;
        break;
      case SoundClickZone::VolumeDown:
        game->SetMasterVolume(game->GetMasterVolume() - kVolumeStep);
        // Changing the volume also ends a mute.
        game->soundOff = 0;
        break;
      case SoundClickZone::VolumeUp:
        game->SetMasterVolume(game->GetMasterVolume() + kVolumeStep);
        game->soundOff = 0;
        break;
      case SoundClickZone::None:
        break;
    }
  }

  // In the menu, level 0, the icon stays where OnStart put it.
  if (game->GetCurrentLevelIndex() != 0) {
    if (game->paused) {
      SetPosition(kShownX, kShownY);
    } else {
      SetPosition(kHiddenX, kHiddenY);
    }
  }
}

}  // namespace Brenlow
