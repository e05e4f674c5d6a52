// The program's application factory: the engine's main function calls it
// once, before the main loop. The command line is not looked at.

#include "engine/Engine_Application.h"
#include "game/brenlow_MyGame.h"

void CreateApplication(Core::SmartPtr<Engine::Application>& out, const char* commandLine) {
  (void)commandLine;
  out = Brenlow::MakeApplication().Get();
}
