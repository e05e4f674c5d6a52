// What a program that links the halvex libraries gets when it starts: the
// libraries below hand nothing up, so the upper ones hand them their parts
// here. The script glue gets the binding tables, the game its network
// part, and every class a saved game may name stays in the program.
// Every program that links the libraries compiles this file among its own
// sources (a library member that nothing calls would be left out of the
// program).
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/script/Halvex_ScriptTables.h"

namespace {

struct StartHalvex {
  StartHalvex() {
    Halvex::RegisterClasses();
    Halvex::Game::InstallNetworkPart();
    Halvex::ScriptTables::InstallBindings();
  }
};

const StartHalvex startHalvex;

}  // namespace
