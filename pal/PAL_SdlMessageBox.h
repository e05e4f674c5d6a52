#pragma once
// The production message box: SDL's own dialog. The application installs it
// at start-up; tests keep the headless handler so nothing ever blocks.

namespace PAL {

void InstallSdlMessageBoxHandler();

}  // namespace PAL
