#include "gui/Gui_ResourceFolders.h"

#include "pal/PAL_System.h"

namespace GUI {

namespace {

Core::String ResourcesFolder() {
  return Core::ToCoreString(PAL::GetExecutableFolder()) + "\\" + GetResourcesFolderName();
}

}  // namespace

Core::String GetResourcesFolderName() { return "Resources"; }

Core::String GetSkinsFolder() { return ResourcesFolder() + "\\Skins"; }

Core::String GetOverlaysFolder() { return GetSkinsFolder() + "\\Overlays"; }

Core::String GetFontsFolder() { return ResourcesFolder() + "\\Fonts"; }

Core::String GetCursorsFolder() { return ResourcesFolder() + "\\Cursors"; }

Core::String GetSkinPath(const Core::String& skinName) {
  return GetSkinsFolder() + "\\" + skinName + "\\" + skinName;
}

Core::String GetFontPath(const Core::String& fontName) {
  return GetFontsFolder() + "\\" + fontName + "\\" + fontName;
}

Core::String GetOverlayPath(const Core::String& fileName) { return GetOverlaysFolder() + "\\" + fileName; }

Core::String GetSkinsFilePath(const Core::String& fileName) { return GetSkinsFolder() + "\\" + fileName; }

Core::String GetCursorPath(const Core::String& fileName) { return GetCursorsFolder() + "\\" + fileName; }

}  // namespace GUI
