/*
 * Draws the mouse pointer as a textured quad and keeps track of which cursor is current. The
 * manager registers itself in a global pointer on construction, and its Draw passes the mouse
 * position to the current cursor, if there is one. A cursor saves its hot spot and picture path,
 * not the texture, which is fetched again through LoadPicture on load.
 */
#include "gui/Gui_Cursor.h"

#include <limits>

#include "core/Core_File.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_ResourceFolders.h"
#include "renderer/Renderer_Texture.h"
#include "gui/Internal_Streams.h"

namespace GUI {

using Internal::kMaxPathLength;

namespace {
CursorManager* g_cursorManager = nullptr;
}  // namespace

HVX_REGISTER_CLASS(Cursor, "GUI::Cursor")
HVX_REGISTER_CLASS(CursorManager, "GUI::CursorManager")

Cursor::Cursor() : context_(HVX_NEW Engine::TextRenderContext()) {}

Cursor::Cursor(const Core::String& picturePath) : picturePath_(picturePath) {
  LoadPicture();
  context_ = HVX_NEW Engine::TextRenderContext();
}

Cursor::~Cursor() = default;

Core::Object* Cursor::Create() { return HVX_NEW Cursor(); }

void Cursor::LoadPicture() {
  // An empty path leaves the cursor without a texture.
  texture_ = picturePath_.empty() ? nullptr : Renderer::GetTexture(picturePath_, true);
}

void Cursor::Draw(const Math::Vector2D& position, float) {
  Graphics* graphics = Graphics::GetInstance();
  if (!graphics || !context_) return;
  graphics->Reset();
  // The largest float puts the pointer above every control's depth.
  graphics->SetDepth(std::numeric_limits<float>::max());
  // Always 32 x 32, whatever the picture's own size.
  const TRectangle quad(position.x - hotSpot_.x, position.y - hotSpot_.y, 32.0f, 32.0f);
  // The quad is shifted so that the hot spot lies on the mouse: position (100, 200) with hot spot
  // (4, 28) puts its origin at (96, 172).
  graphics->PrepareImage(context_, quad, texture_);
  graphics->DrawImage(context_);
}

void Cursor::Save(Core::File& file) {
  Math::WriteVector2D(file, hotSpot_);
  file << ToSavedPicturePath(picturePath_);
}

void Cursor::Load(Core::File& file) {
  const Math::Vector2D hotSpot = Math::ReadVector2D(file);
  Core::String path;
  file >> path;
  if (path.size() > kMaxPathLength) file.SetFailed();
  // Members change only below this point, so a failed or overlong read leaves the cursor as it
  // was.
  if (file.Failed()) return;
  hotSpot_ = hotSpot;
  picturePath_ = FromSavedPicturePath(path);
  LoadPicture();
  context_ = HVX_NEW Engine::TextRenderContext();
}

CursorManager::CursorManager() { g_cursorManager = this; }

CursorManager::~CursorManager() {
  // A manager that has been replaced by a newer one must not clear the newer one's registration.
  if (g_cursorManager == this) g_cursorManager = nullptr;
}

Core::Object* CursorManager::Create() { return HVX_NEW CursorManager(); }

CursorManager* CursorManager::GetInstance() { return g_cursorManager; }

void CursorManager::Draw(float elapsed) {
  if (current_) current_->Draw(Control::GetMousePosition(), elapsed);
}

void CursorManager::Save(Core::File& file) { file.WriteObject(current_.Get()); }

void CursorManager::Load(Core::File& file) {
  Core::SmartPtr<Cursor> cursor = file.ReadObjectAs<Cursor>();
  if (!file.Failed()) current_ = cursor;
}

}  // namespace GUI
