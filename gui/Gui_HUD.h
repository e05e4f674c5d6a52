#pragma once
// The one root of the GUI: the top-level controls (forms) in stacking order,
// a registry of every control added anywhere, the role pointers (active,
// selected, focused, pressed and hovered control, form to bring to front,
// modal form), the default cursor and the cursor flags. Updated once per
// frame after input is polled; drawn last.

#include <cstdint>
#include <map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Graphics.h"

namespace Core {
class File;
}

namespace GUI {

class Control;
class Form;

class HUD {
public:
  HUD();
  virtual ~HUD();
  HUD(const HUD&) = delete;
  HUD& operator=(const HUD&) = delete;

  virtual Core::Object* GetScript() { return nullptr; }
  virtual int PushToScript(struct lua_State*) { return 0; }

  static HUD* GetInstance();

  void AddForm(Form* form);
  void RemoveForm(Control* form);
  Control* FindForm(const Core::String& name) const;
  void RegisterControl(Control* control);
  void UnregisterControl(Control* control);
  void ForgetControl(Control* control);
  void QueueDestroy(Control* control);

  void Update(float dt);
  void Render();
  void Reset();
  void Save(Core::File& file);
  // False after a malformed stream; the HUD is then reset.
  bool Load(Core::File& file);

  Control* PickControl() const;
  Control* PickTopLevelControl() const;
  static bool CompareDepth(const Control* a, const Control* b);

  void ShowCursor(bool show) { cursorVisible_ = show ? 1 : 0; }
  bool IsCursorVisible() const { return cursorVisible_ != 0; }
  bool IsLoading() const { return loading_ != 0; }

  Control* GetActiveForm() const { return activeForm_; }
  void SetActiveForm(Control* form) { activeForm_ = form; }
  Control* GetSelectedControl() const { return selectedControl_; }
  void SetSelectedControl(Control* control) { selectedControl_ = control; }
  Control* GetFocusedControl() const { return focusedControl_; }
  void SetFocusedControl(Control* control) { focusedControl_ = control; }
  Control* GetPressedControl() const { return pressedControl_; }
  Control* GetHoveredControl() const { return hoveredControl_; }
  Control* GetModalForm() const { return modalForm_; }
  Control* GetFormToFront() const { return formToFront_; }
  void SetFormToFront(Control* form) { formToFront_ = form; }
  void SetModalForm(Control* form);
  void FlashModalForm();

  const std::vector<Core::SmartPtr<Control>>& GetForms() const { return forms_; }
  const std::vector<Control*>& GetControls() const { return controls_; }
  std::size_t GetPendingDestroyCount() const { return controlsToDestroy_.size(); }
  Graphics* GetGraphics() const { return graphics_; }
  const Core::SmartPtr<CursorManager>& GetCursorManager() const { return cursorManager_; }
  const Core::SmartPtr<Cursor>& GetDefaultCursor() const { return defaultCursor_; }

  // Holds an object read by a load in progress until the load ends.
  void KeepDuringLoad(Core::Object* object);

private:
  bool ReadBody(Core::File& file, Math::Vector2D& mouse);
  // Checks the loaded tree and makes every plain link agree with it.
  bool CheckLoadedTree();
  void ClearRoles();

  std::vector<Core::SmartPtr<Control>> forms_;
  std::vector<Core::SmartPtr<Control>> formsToRemove_;
  std::vector<Control*> controls_;
  // Counted, so a parent queued with its child cannot free the child before
  // the child's own entry runs.
  std::vector<Core::SmartPtr<Control>> controlsToDestroy_;
  Graphics* graphics_ = nullptr;
  Core::SmartPtr<CursorManager> cursorManager_;
  Core::SmartPtr<Cursor> defaultCursor_;
  Control* activeForm_ = nullptr;
  Control* selectedControl_ = nullptr;
  Control* focusedControl_ = nullptr;
  Control* pressedControl_ = nullptr;
  Control* hoveredControl_ = nullptr;
  Control* formToFront_ = nullptr;
  Control* modalForm_ = nullptr;
  std::uint8_t cursorVisible_ = 1;
  std::uint8_t systemCursorShown_ = 0;
  std::uint8_t loading_ = 0;
  std::map<Core::Object*, Core::SmartPtr<Core::Object>> loadKeepers_;
};

}  // namespace GUI
