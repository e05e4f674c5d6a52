#pragma once
// The player: reads the keyboard and the mouse once per frame, walks and
// jumps through its physics body, shoots coloured balls from four stocks at
// the cursor, throws the eraser, keeps its HUD texts, dies on deadly
// contacts and restarts the stage, answers the developer keys, refills its
// stocks in the casual mode and runs the pause menu.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

class MouseWheelHook;
class PlayerClass;

// The player's two machines, owned by the player given.
Core::SmartPtr<Halvex::StateMachine<PlayerClass>> CreatePlayerAnimateMachine(PlayerClass* owner);
Core::SmartPtr<Halvex::StateMachine<PlayerClass>> CreatePlayerFlipMachine(PlayerClass* owner);

class PlayerClass : public GameSprite<PlayerClass> {
  HVX_DECLARE_CLASS(PlayerClass)

public:
  using Machine = Halvex::StateMachine<PlayerClass>;

  using GameSprite::GameSprite;
  // Every field is zero until OnStart: a player ended without being started
  // (still pending, or read from a saved game) then has no hook to delete.
  PlayerClass() = default;
  PlayerClass(const PlayerClass& other)
      : GameSprite(other),
        animateMachine(CopyMachine(other.animateMachine, this)),
        flipMachine(CopyMachine(other.flipMachine, this)) {}
  ~PlayerClass() override;

  // The play fields go with the sprite and the machines: a saved game, and
  // the start of a replay, would otherwise bring the player back with empty
  // stocks, no colour and the options of a player never started.
  auto SavedMachines() { return std::tie(animateMachine, flipMachine); }
  auto SavedFields() {
    return std::tie(leftHeld, rightHeld, verticalVelocity, jumpHeld, jumpCooldown, selectedColor, shootCooldown, onGround,
                    horizontalVelocity, ballStock, reclaimCooldown, moving, dead, developerMode, mouseCycle, gameMode,
                    groundGrace, regenTimer, lastPaused, helpShown, walkSoundCooldown, deathSoundPlayed, deathFrames);
  }
  void Load(Core::File& file) override;
  void OnStart() override;
  void OnEnd() override;
  void Update(float dt) override;

  // The stock of a ball colour (1 to 4); 0 for any other colour.
  std::int32_t GetStock(std::int32_t color) const;
  // Adds to the stock of a colour 1 to 4; other colours are ignored.
  void AddStock(std::int32_t color, std::int32_t count);
  void SetStock(std::int32_t color, std::int32_t count);

  // The machines' callbacks and conditions.
  void EnterMoving(float dt);
  void EnterIdle(float dt);
  void EnterRight(float dt);
  void EnterLeft(float dt);
  bool IsIdle(float dt);
  bool IsMoving(float dt);
  bool IsCursorLeftOfCentre(float dt);
  bool IsCursorRightOfCentre(float dt);

  // The frame's steps.
  void ReadMovementKeys();
  void UpdateWalkSpeed();
  void UpdateBallSelection();
  void Shoot();
  void Reclaim();
  void CheckGround();
  void ApplyGravity();
  void UpdateJump();
  void PlaceHudTexts();
  void UpdatePauseMenu();

  // Fields other objects read and write by name.
  std::int32_t leftHeld = 0;
  std::int32_t rightHeld = 0;
  float verticalVelocity = 0.0f;
  std::int32_t jumpHeld = 0;
  std::int32_t jumpCooldown = 0;
  std::int32_t selectedColor = 0;
  std::int32_t shootCooldown = 0;
  std::int32_t onGround = 0;
  float horizontalVelocity = 0.0f;
  // Indexed by ball colour 1 to 4; slot 0 is never used, so every colour
  // has its own slot and none runs into the next field.
  std::int32_t ballStock[5] = {};
  std::int32_t reclaimCooldown = 0;
  std::int32_t moving = 0;
  std::int32_t dead = 0;
  std::int32_t developerMode = 0;
  std::int32_t mouseCycle = 0;
  std::int32_t gameMode = 0;
  std::int32_t groundGrace = 0;
  std::int32_t regenTimer = 0;
  std::int32_t lastPaused = 0;
  std::int32_t helpShown = 0;
  MouseWheelHook* wheelHook = nullptr;
  std::int32_t walkSoundCooldown = 0;
  std::int32_t deathSoundPlayed = 0;
  std::int32_t deathFrames = 0;
  Core::SmartPtr<Machine> animateMachine{CreatePlayerAnimateMachine(this)};
  Core::SmartPtr<Machine> flipMachine{CreatePlayerFlipMachine(this)};

private:
  void Footsteps();
  void DeathTests();
  void DeathHandling();
  void DeveloperKeys();
  void RefillStocks();
  void PauseHandling();
  void UpdateSelectionText();
};


// The reclaim text for a cooldown in frames.
Core::String ReclaimText(std::int32_t reclaimCooldown);
// The pause menu's text for a cursor relative to the window's centre (y up)
// and the entry under it: 0 none, 1 Help, 2 Restart, 3 Main Menu, 4 Return.
std::int32_t PauseEntryAt(std::int32_t mx, std::int32_t my);
const char* PauseText(std::int32_t entry);
// Next and previous selectable colour: 1, 2, 4 around.
std::int32_t NextBallColor(std::int32_t color);
std::int32_t PreviousBallColor(std::int32_t color);

}  // namespace Brenlow
