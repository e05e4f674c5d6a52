// Control: its record in a saved game. Links to other controls travel as
// object references and are checked by the HUD once the whole tree is read.

#include "core/Core_File.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_Streams.h"

namespace GUI {

using Internal::ReadList;
using Internal::WriteList;

// ---- Streams --------------------------------------------------------------------

void Control::Save(Core::File& file) {
  Math::WriteVector2D(file, position_);
  file << rectangle_ << clientRectangle_ << visibleRectangle_ << visibleClientRectangle_;
  WriteList(file, children_);
  WriteList(file, childrenToRemove_);
  file.WriteObject(parent_);
  file.WriteObject(lastAddedChild_);
  file.WriteObject(lastSelectedChild_);
  file << name_;
  file.WriteObject(cursor_.Get());
  file << modulationColor_ << textModulationColor_;
  Core::WriteF32(file, opacity_);
  Core::WriteU8(file, visible_);
  Core::WriteU8(file, enabled_);
  Core::WriteU8(file, tabStop_);
  Core::WriteU8(file, focused_);
  Core::WriteU8(file, needsFirstUpdate_);
  Core::WriteU32(file, tabIndex_);
  file << text_ << fontName_ << skinName_;
  Core::WriteF32(file, depth_);
  Core::WriteU32(file, clipMode_);
  Core::WriteI32(file, tabCursor_);
  Core::WriteI32(file, previousTabCursor_);
  file.WriteObject(userData_);
  WriteList(file, tabStops_);
  Core::WriteF32(file, width_);
  Core::WriteF32(file, height_);
  Math::WriteVector2D(file, previousMousePosition_);
  Core::WriteU8(file, entered_);
  Core::WriteU8(file, pressed_);
  Core::WriteU8(file, delegatesFocusToParent_);
  Core::WriteU8(file, clickPending_);
  Core::WriteF32(file, doubleClickMinimum_);
  Core::WriteF32(file, doubleClickMaximum_);
  Core::WriteF32(file, clickTimer_);
  Core::WriteU8(file, enterClicks_);
  Core::WriteU8(file, mouseOver_);
  Math::WriteVector2D(file, mousePosition_);
  file.WriteObject(childToFront_.Get());
}

void Control::Load(Core::File& file) {
  position_ = Math::ReadVector2D(file);
  file >> rectangle_ >> clientRectangle_ >> visibleRectangle_ >> visibleClientRectangle_;
  ReadList(file, children_);
  ReadList(file, childrenToRemove_);
  parent_ = ReadLinked<Control>(file);
  lastAddedChild_ = ReadLinked<Control>(file);
  lastSelectedChild_ = ReadLinked<Control>(file);
  file >> name_;
  cursor_ = ReadLinked<Cursor>(file);
  file >> modulationColor_ >> textModulationColor_;
  opacity_ = Core::ReadF32(file);
  visible_ = Core::ReadU8(file);
  enabled_ = Core::ReadU8(file);
  tabStop_ = Core::ReadU8(file);
  focused_ = Core::ReadU8(file);
  needsFirstUpdate_ = Core::ReadU8(file);
  tabIndex_ = Core::ReadU32(file);
  file >> text_ >> fontName_ >> skinName_;
  depth_ = Core::ReadF32(file);
  clipMode_ = Core::ReadU32(file);
  tabCursor_ = Core::ReadI32(file);
  previousTabCursor_ = Core::ReadI32(file);
  userData_ = ReadLinked<Core::Object>(file);
  ReadList(file, tabStops_);
  width_ = Core::ReadF32(file);
  height_ = Core::ReadF32(file);
  previousMousePosition_ = Math::ReadVector2D(file);
  entered_ = Core::ReadU8(file);
  pressed_ = Core::ReadU8(file);
  delegatesFocusToParent_ = Core::ReadU8(file);
  clickPending_ = Core::ReadU8(file);
  doubleClickMinimum_ = Core::ReadF32(file);
  doubleClickMaximum_ = Core::ReadF32(file);
  clickTimer_ = Core::ReadF32(file);
  enterClicks_ = Core::ReadU8(file);
  mouseOver_ = Core::ReadU8(file);
  mousePosition_ = Math::ReadVector2D(file);
  childToFront_ = ReadLinked<Control>(file);
  font_ = nullptr;
  if (!file.Failed() && !fontName_.empty()) {
    if (Engine::FontCache* cache = Engine::FontCache::GetInstance()) font_ = cache->GetFont(GetFontPath(fontName_));
  }
}

}  // namespace GUI
