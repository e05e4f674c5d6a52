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

Core::String ToSavedPicturePath(const Core::String& path) {
  const std::string part = PAL::ResourceRelativePart(Core::ToStdString(path));
  return PAL::IsResourceRelativePath(part) ? Core::ToCoreString(part) : path;
}

Core::String FromSavedPicturePath(const Core::String& saved) {
  const std::string whole = Core::ToStdString(saved);
  if (PAL::IsResourceRelativePath(whole)) return Core::ToCoreString(PAL::GetExecutableFolder() + whole);
  // Older records kept the whole path, in the folder they were made in.
  // Where that folder's resources still are, it is taken as it was; a
  // record that came from elsewhere finds its picture below this program.
  const std::string part = PAL::ResourceRelativePart(whole);
  if (part.empty() || !PAL::IsResourceRelativePath(part)) return saved;
  const std::size_t folderEnd = part.find_first_of("/\\", 1);
  const std::string resources = whole.substr(0, whole.size() - part.size() + folderEnd);
  if (PAL::FolderExists(PAL::ResolvePath(resources))) return saved;
  return Core::ToCoreString(PAL::GetExecutableFolder() + part);
}

}  // namespace GUI
