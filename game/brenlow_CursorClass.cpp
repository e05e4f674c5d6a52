#include "game/brenlow_CursorClass.h"

#include "gui/Gui_Cursor.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

HVX_REGISTER_CLASS(CursorClass, "CursorClass")

void CursorClass::HideGuiPointer() {
  if (GUI::HUD* hud = GUI::HUD::GetInstance()) hud->ShowCursor(false);
  // The HUD draws the cursor it chose in the frame before, ahead of its
  // own choice for this one: cleared here, the arrow is not drawn again.
  if (GUI::CursorManager* manager = GUI::CursorManager::GetInstance()) manager->SetCursor({});
}

void CursorClass::OnStart() { HideGuiPointer(); }

void CursorClass::Update(float dt) {
  (void)dt;
  Halvex::Game* game = Halvex::Game::GetInstance();
  Halvex::Level* level = game ? game->GetCurrentLevel() : nullptr;
  Halvex::Viewport* viewport = level ? level->GetViewport(0) : nullptr;
  Input::Mouse* mouse = Input::Mouse::GetCurrent();
  if (!viewport || !mouse) return;
  int x = 0, y = 0;
  mouse->GetPosition(x, y);
  SetPosition(static_cast<float>(x) - static_cast<float>(viewport->GetWidth()) * 0.5f,
              static_cast<float>(y) - static_cast<float>(viewport->GetHeight()) * 0.5f);
}

}  // namespace Brenlow
