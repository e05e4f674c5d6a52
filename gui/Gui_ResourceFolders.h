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

// A picture path as a saved record keeps it: the part from the resources
// folder on, so that the record loads in any installation; a path outside
// any resources folder (or climbing out of it) is kept whole.
Core::String ToSavedPicturePath(const Core::String& path);
// The path a saved record's picture is loaded from: a part from the
// resources folder on is taken below this program's own folder. A whole
// path (as older records kept them) is taken as it is, unless it has such
// a part and names a resources folder that is not there (the record was
// made in another installation): then its part is taken below this
// program's folder too.
Core::String FromSavedPicturePath(const Core::String& saved);

}  // namespace GUI
