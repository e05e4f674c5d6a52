// The process entry of a program built on the engine: everything happens in
// Engine::Main, around the program's CreateApplication.
#include <string>

#include "engine/Engine_Application.h"
#include "pal/PAL_SdlMessageBox.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  PAL::InstallSdlMessageBoxHandler();
  return Engine::Main(commandLine.c_str());
}
