#pragma once
// Where the GUI finds its skins, overlays, fonts and cursors: fixed folders
// under the resources folder beside the executable. Paths use the engine's
// backslash separator; every file open resolves them for this system.

#include "core/Core_String.h"

namespace GUI {

Core::String GetResourcesFolderName();
Core::String GetSkinsFolder();
Core::String GetOverlaysFolder();
Core::String GetFontsFolder();
Core::String GetCursorsFolder();

// Base paths without extension: <folder>\<name>\<name>.
Core::String GetSkinPath(const Core::String& skinName);
Core::String GetFontPath(const Core::String& fontName);

// <folder>\<name>.
Core::String GetOverlayPath(const Core::String& fileName);
Core::String GetSkinsFilePath(const Core::String& fileName);
Core::String GetCursorPath(const Core::String& fileName);

}  // namespace GUI
