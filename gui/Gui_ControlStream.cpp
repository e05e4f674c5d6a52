// Control: its record in a saved game. Links to other controls travel as
// object references and are checked by the HUD once the whole tree is read.

#include "core/Core_File.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_ResourceFolders.h"
#include "gui/Internal_Streams.h"

namespace GUI {

using Internal::StagedRecord;
using Internal::WriteList;

// ---- Streams --------------------------------------------------------------------

void Control::Save(Core::File& file) {
  // The order of fields here must match ReadControlPart item by item, since the record holds bare
  // values without names. A field added, moved or resized on one side alone would shift everything
  // read after it, including the fields a derived class appends.
  Math::WriteVector2D(file, position_);
  file << rectangle_ << clientRectangle_ << visibleRectangle_ << visibleClientRectangle_;
  WriteList(file, children_);
  WriteList(file, childrenToRemove_);
  // Parent and child links are plain pointers that own nothing, yet they are written as objects
  // like the counted lists, so the tree's cycles pass through the stream.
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
  // Passing states such as focus, hover, a held button and the click timer are saved too, so a
  // loaded control resumes with them.
  Core::WriteU8(file, focused_);
  Core::WriteU8(file, needsFirstUpdate_);
  Core::WriteU32(file, tabIndex_);
  file << text_ << fontName_ << skinName_;
  Core::WriteF32(file, depth_);
  Core::WriteU32(file, clipMode_);
  // Both cursors are positions in tabStops_, so they hold their meaning only because that list is
  // saved below in its current order.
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
  StagedRecord record(file);
  ReadControlPart(record);
  // The font lookup has to wait for a successful commit, because only then does fontName_ hold the
  // loaded name. After a failed read the control keeps its former fields and font.
  if (record.Commit()) ControlPartLoaded();
}

// Derived classes call this first and then read their own fields into the same record. The members
// keep their old values until Commit, so no step here may depend on one that was just read.
void Control::ReadControlPart(StagedRecord& record) {
  record.Read(position_);
  // The braced lists in these loops run from left to right, so their order is part of the stream
  // layout just like the order of the statements.
  for (NRectangle* rectangle : {&rectangle_, &clientRectangle_, &visibleRectangle_, &visibleClientRectangle_})
    record.Read(*rectangle);
  record.Read(children_);
  record.Read(childrenToRemove_);
  for (Control** link : {&parent_, &lastAddedChild_, &lastSelectedChild_}) record.Read(*link);
  record.Read(name_);
  record.Read(cursor_);
  record.Read(modulationColor_);
  record.Read(textModulationColor_);
  record.Read(opacity_);
  for (std::uint8_t* flag : {&visible_, &enabled_, &tabStop_, &focused_, &needsFirstUpdate_}) record.Read(*flag);
  record.Read(tabIndex_);
  for (Core::String* text : {&text_, &fontName_, &skinName_}) record.Read(*text);
  record.Read(depth_);
  record.Read(clipMode_);
  record.Read(tabCursor_);
  record.Read(previousTabCursor_);
  record.Read(userData_);
  record.Read(tabStops_);
  record.Read(width_);
  record.Read(height_);
  record.Read(previousMousePosition_);
  for (std::uint8_t* flag : {&entered_, &pressed_, &delegatesFocusToParent_, &clickPending_}) record.Read(*flag);
  for (float* value : {&doubleClickMinimum_, &doubleClickMaximum_, &clickTimer_}) record.Read(*value);
  record.Read(enterClicks_);
  record.Read(mouseOver_);
  record.Read(mousePosition_);
  record.Read(childToFront_);
}

// The font is found again by its name rather than saved.
void Control::ControlPartLoaded() {
  // Clearing the font first means a control with an empty font name, or one loaded while no font
  // cache exists, ends up without a font instead of keeping the one it had before.
  font_ = nullptr;
  if (!fontName_.empty()) {
    if (Engine::FontCache* cache = Engine::FontCache::GetInstance()) font_ = cache->GetFont(GetFontPath(fontName_));
  }
}

}  // namespace GUI
