/*
 * Runs the player's frame as a fixed chain of steps that pass results on through the fields: keys
 * set flags, flags set speeds, and both speeds reach the body in one SetVelocity call. Collision
 * results decide standing and death. Shots and erasers are clones of prototypes found by name and
 * are added to the player's own layer. The timers count Update calls rather than dt and stand
 * still while the game is paused. OnStart sets up stocks, options and the wheel hook; after a Load
 * the saved values serve instead.
 */
#include "game/brenlow_PlayerClass.h"

#include <string>

#include "core/Core_File.h"
#include "game/brenlow_BallClass.h"
#include "game/brenlow_CameraClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_MouseWheel.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Text.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

HVX_REGISTER_CLASS(PlayerClass, "PlayerClass")

namespace {

template <typename T>
T* Find(const char* name) {
  return FindObject<T>(name);
}

// Accepts null so that callers can pass a Find result straight in; a stage without that object is
// simply left alone.
void MoveTo(Halvex::GameObject* object, float x, float y) {
  if (object) object->SetPosition(x, y);
}

// Sets the old position as well, so the jump to the new place leaves no distance between the two.
void MoveWithOld(Halvex::GameObject* object, float x, float y) {
  if (!object) return;
  object->SetOldPosition(x, y);
  object->SetPosition(x, y);
}

// Both tables are indexed by ball colour, with slot 0 as a filler. Check ValidColor before using
// an index, since slot 0 here is a null name.
const char* const kShotPrototypes[5] = {nullptr, "redball", "blueball", "greenball", "yellowball"};
const char* const kColorWords[5] = {"", "Red ", "Blue ", "Green ", "Yellow "};

bool ValidColor(std::int32_t color) { return color >= kRed && color <= kYellow; }

}  // namespace

// Each state is paired with the condition that ends it: Moving with IsIdle, Idle with IsMoving.
// Both conditions read the moving field, so ReadMovementKeys has to run before the machine is
// updated.
Core::SmartPtr<PlayerClass::Machine> CreatePlayerAnimateMachine(PlayerClass* owner) {
  return SwingMachine<PlayerClass>("animate", {"Moving", 0.0f, &PlayerClass::EnterMoving, &PlayerClass::IsIdle},
                                   {"Idle", 0.0f, &PlayerClass::EnterIdle, &PlayerClass::IsMoving}, 1, owner);
}

// On the middle column neither condition holds, so the player keeps the side it last faced.
Core::SmartPtr<PlayerClass::Machine> CreatePlayerFlipMachine(PlayerClass* owner) {
  return SwingMachine<PlayerClass>("flip", {"RIGHT", 0.0f, &PlayerClass::EnterRight, &PlayerClass::IsCursorLeftOfCentre},
                                   {"LEFT", 0.0f, &PlayerClass::EnterLeft, &PlayerClass::IsCursorRightOfCentre}, 0,
                                   owner);
}

Core::String ReclaimText(std::int32_t reclaimCooldown) {
  // Turns frames into hundredths of a second at about 60 frames a second. 120 gives 200 and shows
  // "2.0s"; 50 gives 83 and shows "0.8s". A cooldown of 1 still gives 1, so the ready text waits
  // for 0.
  const std::int32_t c = reclaimCooldown * 167 / 100;
  if (c == 0) return "Press R to Reclaim Balls";
  return Core::String(("Reclaim available in: " + std::to_string(c / 100) + "." + std::to_string((c % 100) / 10) +
                       "s")
                          .c_str());
}

std::int32_t PauseEntryAt(std::int32_t mx, std::int32_t my) {
  // The four rows lie directly under each other, so each test needs only its lower edge: 1 to 64
  // is entry 1, -64 to 0 entry 2, -129 to -65 entry 3 and -194 to -130 entry 4. The tests must
  // stay in falling order.
  if (mx < -199 || mx > 199 || my >= 65) return 0;
  if (my >= 1) return 1;
  if (my >= -64) return 2;
  if (my >= -129) return 3;
  if (my >= -194) return 4;
  return 0;
}

const char* PauseText(std::int32_t entry) {
  switch (entry) {
    case 1: return "== GAME PAUSED ==\n\n>     Help       <\n     Restart\n    Main Menu\n  Return to Game";
    case 2: return "== GAME PAUSED ==\n\n      Help\n>    Restart     <\n    Main Menu\n  Return to Game";
    case 3: return "== GAME PAUSED ==\n\n      Help\n     Restart\n>   Main Menu    <\n  Return to Game";
    case 4: return "== GAME PAUSED ==\n\n      Help\n     Restart\n    Main Menu\n> Return to Game <";
    default: return "== GAME PAUSED ==\n\n      Help\n     Restart\n    Main Menu\n  Return to Game";
  }
}

std::int32_t NextBallColor(std::int32_t color) {
  if (color < kYellow) {
    ++color;
    // Green is stepped over, so the wheel and the right button go 1, 2, 4, 1. A colour of 0 moves
    // to red.
    if (color == kGreen) ++color;
    return color;
  }
  return kRed;
}

std::int32_t PreviousBallColor(std::int32_t color) {
  if (color > kRed) {
    --color;
    // The same skip downwards: 4 becomes 3 and then 2. Red and anything below it wrap to yellow.
    if (color == kGreen) --color;
    return color;
  }
  return kYellow;
}

// The machines go on being reset after the hook, as the members' order has it.
PlayerClass::~PlayerClass() {
  // Covers a player destroyed without OnEnd. After OnEnd the pointer is already null and the
  // delete does nothing.
  delete wheelHook;
  wheelHook = nullptr;
}

void PlayerClass::Load(Core::File& file) {
  GameSprite::Load(file);
  // A loaded player starts no more (the stage goes on where it was saved),
  // and the player it replaces took its wheel hook with it: without one of
  // its own the wheel would no longer change the ball colour.
  if (!file.Failed() && !wheelHook) wheelHook = new MouseWheelHook();
}

// The check keeps other colours from indexing outside ballStock or reading its unused slot 0.
std::int32_t PlayerClass::GetStock(std::int32_t color) const { return ValidColor(color) ? ballStock[color] : 0; }

void PlayerClass::AddStock(std::int32_t color, std::int32_t count) {
  if (ValidColor(color)) ballStock[color] += count;
}

void PlayerClass::SetStock(std::int32_t color, std::int32_t count) {
  if (ValidColor(color)) ballStock[color] = count;
}

// ---- Lifecycle -------------------------------------------------------------------------

void PlayerClass::OnStart() {
  verticalVelocity = 0.0f;
  leftHeld = rightHeld = jumpHeld = jumpCooldown = shootCooldown = onGround = reclaimCooldown = groundGrace = dead = 0;
  selectedColor = kRed;
  PlaceHudTexts();
  developerMode = 0;
  if (Framerate* fps = Find<Framerate>("fps")) fps->SetVisible(false);
  MyGame* game = GetMyGame();
  // The options are copied here, so the rest of the class reads the player's own copies and not
  // the game's fields.
  mouseCycle = game ? game->mouseCycle : 0;
  gameMode = game ? game->gameMode : 0;
  // Mode 0 starts with 15 of every colour, green included although the selection skips it; other
  // modes start empty.
  for (std::int32_t color = kRed; color <= kYellow; ++color) ballStock[color] = gameMode == 0 ? 15 : 0;
  regenTimer = 0;
  lastPaused = 0;
  // The flag belongs to the game object and not to the player, so a restart chosen in the pause
  // menu would otherwise begin paused.
  if (game) game->paused = 0;
  helpShown = 0;
  // The old hook goes before the new one is made, so a second start does not leave two behind.
  delete wheelHook;
  wheelHook = new MouseWheelHook();
  walkSoundCooldown = deathSoundPlayed = deathFrames = 0;
}

void PlayerClass::OnEnd() {
  delete wheelHook;
  wheelHook = nullptr;
}

void PlayerClass::PlaceHudTexts() {
  // HUD places are measured from the screen's centre, y up. At 1024 x 768 the halves are 512 and
  // 384, which puts "reclaimtext" at (262, 334) and "selball" at (-487, 334).
  const float w = static_cast<float>(ScreenWidth() / 2);
  const float h = static_cast<float>(ScreenHeight() / 2);
  MoveTo(Find<Halvex::Text>("reclaimtext"), w - 250.0f, h - 50.0f);
  MoveTo(Find<Halvex::Text>("selball"), 25.0f - w, h - 50.0f);
  MoveTo(Find<Framerate>("fps"), 25.0f - w, h - 25.0f);
}

// ---- The frame -------------------------------------------------------------------------

void PlayerClass::Update(float dt) {
  if (!IsGamePaused()) {
    if (!dead) {
      ReadMovementKeys();
      UpdateWalkSpeed();
      UpdateBallSelection();
      Shoot();
      Reclaim();
      // The order matters from here: the ground state decides whether gravity applies, and the
      // jump comes after gravity so that its full 50 reaches SetVelocity in the same frame.
      CheckGround();
      ApplyGravity();
      UpdateJump();
      SetVelocity(Math::Vector2D(horizontalVelocity, verticalVelocity));
      // A player made by class name has no picture to animate.
      if (GetEngineSprite()) {
        animateMachine->Update(dt);
        flipMachine->Update(dt);
      }
      Footsteps();
    }
    // Tested after the movement steps, so on the frame of a deadly contact DeathHandling replaces
    // the velocity just set with zero. From the next frame the steps above are skipped.
    DeathTests();
    if (dead) {
      DeathHandling();
    } else {
      MoveTo(Find<Halvex::Text>("deathtext"), -1000.0f, -1000.0f);
    }
    DeveloperKeys();
    if (gameMode == 0) RefillStocks();
  }
  // Has to run in paused frames too, as it is what reads Escape and the menu clicks that end the
  // pause.
  PauseHandling();
  // Comes after UpdateBallSelection has read the wheel, and runs in paused frames as well.
  ResetMouseWheel();
}

void PlayerClass::ReadMovementKeys() {
  // A is tested first, so holding both keys walks left.
  if (KeyHeld(Key::kA)) {
    leftHeld = 1;
    rightHeld = 0;
    moving = 1;
  } else if (KeyHeld(Key::kD)) {
    rightHeld = 1;
    moving = 1;
  } else {
    leftHeld = rightHeld = 0;
    moving = 0;
  }
  jumpHeld = (KeyHeld(Key::kW) || KeyHeld(Key::kSpace)) ? 1 : 0;
}

void PlayerClass::UpdateWalkSpeed() {
  horizontalVelocity = leftHeld ? -22.0f : rightHeld ? 22.0f : 0.0f;
}

void PlayerClass::UpdateBallSelection() {
  if (KeyHeld(Key::kDigit1)) {
    selectedColor = kRed;
  } else if (KeyHeld(Key::kDigit2)) {
    selectedColor = kBlue;
  } else if (KeyHeld(Key::kDigit3)) {
    selectedColor = kYellow;
  }
  // mouseCycle gives the right button to either this step or Reclaim, so one click never does
  // both.
  if (mouseCycle && ButtonPressed(Input::kMouseRight)) selectedColor = NextBallColor(selectedColor);
  if (IsMouseWheelUp()) selectedColor = PreviousBallColor(selectedColor);
  if (IsMouseWheelDown()) selectedColor = NextBallColor(selectedColor);
  UpdateSelectionText();
}

void PlayerClass::UpdateSelectionText() {
  Halvex::Text* text = Find<Halvex::Text>("selball");
  if (!text) return;
  // An invalid colour becomes slot 0 and shows "Ball: 0" with the tint left as it was; red with 15
  // balls shows "Ball: Red 15".
  const std::int32_t color = ValidColor(selectedColor) ? selectedColor : 0;
  text->SetText(Core::String(("Ball: " + std::string(kColorWords[color]) + std::to_string(GetStock(color))).c_str()));
  static const float kColors[5][3] = {{1, 1, 1}, {1.0f, 0.0f, 0.0f}, {0.1f, 0.9f, 1.0f}, {0.0f, 1.0f, 0.0f},
                                      {1.0f, 1.0f, 0.0f}};
  if (color == 0) return;
  text->SetModulationR(kColors[color][0]);
  text->SetModulationG(kColors[color][1]);
  text->SetModulationB(kColors[color][2]);
}

void PlayerClass::Shoot() {
  // A click during the wait is dropped, not queued. After a shot, 20 frames only count down, so
  // the next shot can come on the 21st.
  if (shootCooldown >= 1) {
    --shootCooldown;
    return;
  }
  if (!ButtonPressed(Input::kMouseLeft)) return;
  shootCooldown = 20;
  BallClass* prototype = ValidColor(selectedColor) ? Find<BallClass>(kShotPrototypes[selectedColor]) : nullptr;
  // An empty stock or a missing prototype makes no ball and no sound, but the cooldown has already
  // started and the gun still gets its request.
  if (prototype && GetStock(selectedColor) > 0) {
    --ballStock[selectedColor];
    Core::SmartPtr<Core::Object> made(prototype->Clone());
    if (auto* ball = dynamic_cast<Halvex::GameObject*>(made.Get())) {
      // Starts on whole pixels, 10 below the player's position, the same point AimFrom measures
      // the direction from.
      const Math::Vector2D start(static_cast<float>(static_cast<std::int32_t>(GetPositionX())),
                                 static_cast<float>(static_cast<std::int32_t>(GetPositionY()) - 10));
      ball->SetPosition(start);
      ball->SetOldPosition(start);
      // The direction has length 1, so 40 is the ball's speed whatever the distance to the cursor.
      ball->SetVelocity(AimFrom(GetPositionX(), GetPositionY()) * 40.0f);
      if (Halvex::Layer* layer = GetLayer()) layer->AddGameObject(ball, false, nullptr);
      PlayNamedSound("shootSound");
    }
  }
  if (GunClass* gun = Find<GunClass>("gun")) gun->shootRequest = 1;
}

void PlayerClass::Reclaim() {
  const bool wish = KeyPressed(Key::kR) || (!mouseCycle && ButtonPressed(Input::kMouseRight));
  // The cooldown is tested before the wish, so a press during the wait is lost. Unlike a shot, the
  // eraser uses up no stock.
  if (reclaimCooldown >= 1) {
    --reclaimCooldown;
  } else if (wish) {
    reclaimCooldown = 120;
    if (EraseClass* prototype = Find<EraseClass>("erase")) {
      Core::SmartPtr<Core::Object> made(prototype->Clone());
      if (auto* eraser = dynamic_cast<Halvex::GameObject*>(made.Get())) {
        eraser->SetPosition(static_cast<float>(static_cast<std::int32_t>(GetPositionX())),
                            static_cast<float>(static_cast<std::int32_t>(GetPositionY()) - 10));
        eraser->SetVelocity(AimFrom(GetPositionX(), GetPositionY()) * 70.0f);
        if (Halvex::Layer* layer = GetLayer()) layer->AddGameObject(eraser, false, nullptr);
      }
    }
    if (GunClass* gun = Find<GunClass>("gun")) gun->shootRequest = 1;
  }
  // Written after the cooldown changes, so the frame of the throw already shows "2.0s".
  if (Halvex::Text* text = Find<Halvex::Text>("reclaimtext")) text->SetText(ReclaimText(reclaimCooldown));
}

void PlayerClass::CheckGround() {
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  const bool standing = results.IsCollidedWithLineSegment(1) || results.IsCollidedWithLineSegment(10) ||
                        results.IsCollidedWithSpriteLineSegment(1) || results.IsCollidedWithSpriteLineSegment(10) ||
                        results.IsCollidedWithSpriteLineSegment(11);
  if (standing) {
    onGround = 1;
    // The grace lets a jump still start just after leaving the ground. The first frame in the air
    // lowers it to 5 and the sixth to 0, so five airborne frames still allow one.
    groundGrace = 6;
  } else {
    if (groundGrace > 0) --groundGrace;
    onGround = 0;
  }
}

void PlayerClass::ApplyGravity() {
  // The limit is tested before the step: a fall from 0 stops at exactly -999, one from 50 at
  // -1000.
  if (verticalVelocity > -999.0f && !onGround) verticalVelocity -= 3.0f;
  // Only downward speed is cleared, so a fresh jump survives frames in which ground contact is
  // still reported.
  if (onGround && verticalVelocity < 0.0f) verticalVelocity = 0.0f;
}

void PlayerClass::UpdateJump() {
  if ((onGround || groundGrace > 0) && jumpHeld && jumpCooldown == 0) {
    // The 10 frames outlast the 6 of groundGrace, which would otherwise let a held key jump again
    // in the air. The count already drops to 9 in this frame, so jumps are at least 10 frames
    // apart.
    jumpCooldown = 10;
    verticalVelocity = 50.0f;
  }
  if (jumpCooldown > 0) --jumpCooldown;
}

void PlayerClass::Footsteps() {
  if (onGround && moving && walkSoundCooldown == 0) {
    walkSoundCooldown = 20;
    PlayNamedSound("walkSound");
  }
  // Also counts down while standing or in the air. Steady walking plays the sound every 20 frames.
  if (walkSoundCooldown > 0) --walkSoundCooldown;
}

void PlayerClass::EnterMoving(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(1, false);
}

void PlayerClass::EnterIdle(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(0, false);
}

void PlayerClass::EnterRight(float dt) {
  (void)dt;
  SetFlipHorizontal(true);
}

void PlayerClass::EnterLeft(float dt) {
  (void)dt;
  SetFlipHorizontal(false);
}

bool PlayerClass::IsIdle(float dt) {
  (void)dt;
  return moving == 0;
}

bool PlayerClass::IsMoving(float dt) {
  (void)dt;
  return moving != 0;
}

bool PlayerClass::IsCursorLeftOfCentre(float) { return CursorLeftOfCentre(); }

bool PlayerClass::IsCursorRightOfCentre(float) { return CursorRightOfCentre(); }

// ---- Death -----------------------------------------------------------------------------

void PlayerClass::DeathTests() {
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  for (const char* name : {"spike", "skeleton", "missile", "boss"}) {
    if (results.IsCollidedWithSprite(name, true)) dead = 1;
  }
  if (results.IsCollidedWithSpriteLineSegment(56)) dead = 1;
}

void PlayerClass::DeathHandling() {
  if (!deathSoundPlayed) {
    deathSoundPlayed = 1;
    PlayNamedSound("deadSound");
  }
  // The animation machine is not updated while dead, so nothing switches this animation back.
  if (GetEngineSprite()) SetCurrentAnimationIndex(3, false);
  SetVelocity(Math::Vector2D(0.0f, 0.0f));
  if (Halvex::Text* text = Find<Halvex::Text>("deathtext")) {
    text->SetPosition(GetPositionX(), GetPositionY() + 100.0f);
    // Integer division shows 5 for the first 60 dead frames and 1 from deathFrames 240 on.
    text->SetText(Core::String(("      You died!!\nRestarting in " + std::to_string((359 - deathFrames) / 60) +
                                " seconds\n   Press F1 to skip")
                                   .c_str()));
  }
  Halvex::Game* game = Halvex::Game::GetInstance();
  if (KeyPressed(Key::kF1) && game) game->RestartLevel();
  // The test uses the count before the increment, so the restart is asked for on the 292nd dead
  // frame, when before is 291.
  const std::int32_t before = deathFrames++;
  if (before > 290 && game) game->RestartLevel();
}

// ---- Developer keys and the casual refill ----------------------------------------------

void PlayerClass::DeveloperKeys() {
  if (KeyHeld(Key::kCtrl) && KeyHeld(Key::kJ) && KeyPressed(Key::kU)) {
    developerMode = developerMode ? 0 : 1;
    if (Framerate* fps = Find<Framerate>("fps")) fps->SetVisible(developerMode != 0);
  }
  if (!developerMode) return;
  Halvex::Game* game = Halvex::Game::GetInstance();
  if (KeyPressed(Key::kL) && game) game->GoToNextLevel();
  if (KeyPressed(Key::kK) && game) game->GoToPreviousLevel();
  if (KeyPressed(Key::kOem1)) {
    // 100 is above the refill limit of 20, so RefillStocks adds nothing until a stock falls below
    // that.
    for (std::int32_t color = kRed; color <= kYellow; ++color) ballStock[color] = 100;
  }
}

void PlayerClass::RefillStocks() {
  // One timer serves all colours. It starts at 1 when a stock is below 20 and grows by 1 a frame;
  // on the 181st frame it stands at 181, every stock below 20 gains one ball, and it returns to 0.
  // Once started it runs to the end even if the stocks fill up meanwhile.
  for (std::int32_t color = kRed; color <= kYellow; ++color) {
    if (ballStock[color] >= 20) continue;
    if (regenTimer == 0) regenTimer = 1;
    if (regenTimer > 180) ++ballStock[color];
  }
  if (regenTimer > 180) regenTimer = 0;
  if (regenTimer != 0) ++regenTimer;
}

// ---- Pause -----------------------------------------------------------------------------

void PlayerClass::PauseHandling() {
  MyGame* game = GetMyGame();
  const std::int32_t paused = game ? game->paused : 0;
  // Acts only on the frame the flag differs from lastPaused, whoever changed it. lastPaused still
  // holds the old state for Play, so true means resuming.
  if (lastPaused != paused) {
    if (GetEngineSprite()) Play(lastPaused != 0);
    lastPaused = paused;
    Halvex::Sprite* menu = Find<Halvex::Sprite>("pausemenu");
    if (menu && Find<CameraClass>("camera0")) {
      Halvex::Text* selball = Find<Halvex::Text>("selball");
      Halvex::Text* reclaim = Find<Halvex::Text>("reclaimtext");
      if (paused) {
        MoveWithOld(menu, GetPositionX(), 0.0f);
        if (selball) selball->SetVisible(false);
        if (reclaim) reclaim->SetVisible(false);
        MoveTo(Find<Halvex::Text>("pausetext"), GetPositionX() - 225.0f, 115.0f);
      } else {
        MoveWithOld(menu, -1000.0f, -1000.0f);
        if (selball) selball->SetVisible(true);
        if (reclaim) reclaim->SetVisible(true);
        MoveTo(Find<Halvex::Text>("pausetext"), -2000.0f, -2000.0f);
      }
    }
  }
  if (lastPaused) UpdatePauseMenu();
  // Read after the change test above, so the menu appears or goes on the next call, not on this
  // one.
  if (KeyPressed(Key::kEscape) && game) {
    game->paused = game->paused ? 0 : 1;
    // Help is closed on every toggle, so the next pause opens on the list of entries.
    helpShown = 0;
    MoveTo(Find<Halvex::Sprite>("helpmenu"), -13337.0f, -13337.0f);
  }
}

void PlayerClass::UpdatePauseMenu() {
  int cx = 0, cy = 0;
  CursorPosition(cx, cy);
  // Moves the origin to the window's centre, as PauseEntryAt expects: at 1024 x 768 a cursor at
  // (512, 354) becomes (0, -30), which is Restart.
  const std::int32_t mx = cx - ScreenWidth() / 2;
  const std::int32_t my = cy - ScreenHeight() / 2;
  Halvex::Text* text = Find<Halvex::Text>("pausetext");
  const bool click = ButtonPressed(Input::kMouseLeft);
  if (helpShown) {
    if (text) text->SetText("  GAME CONTROLS");
    if (click) {
      helpShown = 0;
      MoveTo(Find<Halvex::Sprite>("helpmenu"), -13337.0f, -13337.0f);
    }
    // Leaves before the entries are looked at, so the click that closes the help cannot also
    // choose one.
    return;
  }
  const std::int32_t entry = PauseEntryAt(mx, my);
  if (text) text->SetText(PauseText(entry));
  if (!click) return;
  Halvex::Game* game = Halvex::Game::GetInstance();
  switch (entry) {
    case 1:
      helpShown = 1;
      if (Halvex::Sprite* help = Find<Halvex::Sprite>("helpmenu")) {
        help->SetPosition(GetPositionX(), -50.0f);
        help->SetZOrder(12.0f);
      }
      break;
    case 2:
      if (game) game->RestartLevel();
      break;
    case 3:
      if (game) game->GoToLevel(Core::String("menu"));
      break;
    case 4:
      // Only clears the flag; PauseHandling sees the change on its next call and then puts the
      // menu away.
      if (MyGame* my = GetMyGame()) my->paused = 0;
      break;
    default: break;
  }
}

}  // namespace Brenlow
