// Hands the glue the binding tables when the program starts. Every program
// that links the halvex library compiles this file among its own sources
// (a library member that nothing calls would be left out of the program),
// so a main state made anywhere has every table.
#include "halvex/script/Halvex_ScriptTables.h"

namespace {

struct InstallBindingsAtStart {
  InstallBindingsAtStart() { Halvex::ScriptTables::InstallBindings(); }
};

const InstallBindingsAtStart installBindingsAtStart;

}  // namespace
