/*
 * Shows the engine's message boxes as SDL dialogs, once its handler has been installed in place of
 * the current one. The handler gets the buttons already expanded from their set and hands SDL the
 * engine's button bits as ids, so the id pressed is itself the answer. When SDL cannot show the
 * box, the text goes to stderr and a fallback button is returned.
 */
#include "pal/PAL_SdlMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"

namespace PAL {

namespace {

const char* ButtonText(std::uint32_t button) {
  switch (button) {
    case kButtonAbort: return "Abort";
    case kButtonCancel: return "Cancel";
    case kButtonContinue: return "Continue";
    case kButtonIgnore: return "Ignore";
    case kButtonNo: return "No";
    case kButtonRetry: return "Retry";
    case kButtonTryAgain: return "Try Again";
    case kButtonYes: return "Yes";
    default: return "OK";
  }
}

Uint32 IconFlags(int icon) {
  switch (icon) {
    case kIconWarning: return SDL_MESSAGEBOX_WARNING;
    case kIconError: return SDL_MESSAGEBOX_ERROR;
    case kIconInformation:
    case kIconQuestion: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
  }
}

std::uint32_t ShowSdlBox(std::string_view caption, std::string_view text, int icon,
                         const std::vector<std::uint32_t>& buttons) {
  // SDL takes null-terminated strings, which a string_view does not promise; the copies live until
  // the box closes.
  const std::string title(caption);
  const std::string message(text);
  std::vector<SDL_MessageBoxButtonData> data;
  bool hasCancel = false;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SDL_MessageBoxButtonData button{};
    button.buttonid = static_cast<int>(buttons[i]);
    button.text = ButtonText(buttons[i]);
    if (i == 0) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i] == kButtonCancel) {
      button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      hasCancel = true;
    }
    data.push_back(button);
  }
  // Yes, No and Cancel fall back to Cancel; Yes and No alone fall back to Yes, the first button.
  const std::uint32_t fallback = hasCancel ? kButtonCancel : (buttons.empty() ? kButtonOK : buttons.front());

  SDL_MessageBoxData box{};
  box.flags = IconFlags(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  Window* owner = Window::GetMainWindow();
  box.window = owner ? owner->GetHWND() : nullptr;
  box.title = title.c_str();
  box.message = message.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  // Stays negative, or is set so by SDL, when the box closes without a button.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    // No dialog can be shown (no display): still say what happened.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    return fallback;
  }
  if (pressed < 0) return fallback;  // dismissed: as Escape would answer
  return static_cast<std::uint32_t>(pressed);
}

}  // namespace

void InstallSdlMessageBoxHandler() { SetMessageBoxHandler(&ShowSdlBox); }

}  // namespace PAL
