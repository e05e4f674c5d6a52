#include "halvex/Halvex_Viewport.h"

#include "halvex/script/Halvex_ScriptBinding.h"

#include "core/Core_File.h"
#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_ResourceNames.h"
#include "pal/PAL_System.h"

namespace Halvex {

HVX_REGISTER_CLASS(Viewport, "Halvex::Viewport")

namespace {

constexpr const char* kBackgroundsFolder = "\\Resources\\Viewports Backgrounds\\";

std::int32_t NotNegative(std::int32_t value) { return value < 0 ? 0 : value; }

}  // namespace

Viewport::Viewport() : Viewport(0, 0, kDefaultWidth, kDefaultHeight) {}

Viewport::Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    : viewport_(new (__FILE__, __LINE__) Engine::Viewport(x, y, NotNegative(width), NotNegative(height))) {}

Viewport::~Viewport() { viewport_.Reset(); }

int Viewport::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Viewport"); }

bool Viewport::IsBareFileName(const Core::String& name) { return Internal::IsBareFileName(name); }

void Viewport::Set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  viewport_->SetX(x);
  viewport_->SetY(y);
  SetWidth(width);
  SetHeight(height);
}

void Viewport::SetWidth(std::int32_t width) { viewport_->SetWidth(NotNegative(width)); }
void Viewport::SetHeight(std::int32_t height) { viewport_->SetHeight(NotNegative(height)); }

void Viewport::SetPosition(std::int32_t x, std::int32_t y) {
  viewport_->SetX(x);
  viewport_->SetY(y);
}

Math::Vector2D Viewport::GetPosition() const {
  return Math::Vector2D(static_cast<float>(viewport_->GetX()), static_cast<float>(viewport_->GetY()));
}

void Viewport::DropBackground(const Core::String& shown, const char* why) {
  viewport_->SetBackgroundTexture(Core::SmartPtr<Renderer::ITexture>());
  Internal::ReportUnusableResource("viewport background", shown, why);
}

// The texture registry would hand out its fallback picture for a missing
// file; a missing background is shown as none instead.
bool Viewport::SetBackground(const Core::String& path) {
  background_ = path;
  if (path.empty() || !PAL::FileExists(path.c_str())) {
    DropBackground(path, "not found; the viewport is drawn without a background");
    return false;
  }
  viewport_->SetBackground(path);
  return true;
}

void Viewport::Render(float dt) {
  (void)dt;
  if (!camera_) return;
  Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph;
  if (!sceneGraph || !camera_->GetEngineCamera()) return;
  sceneGraph->RenderViewport(Core::SmartPtr<Engine::Camera>(camera_->GetEngineCamera()), viewport_);
}

void Viewport::Save(Core::File& file) {
  file << name_;
  file.WriteObject(camera_);
  Core::WriteI32(file, viewport_->GetX());
  Core::WriteI32(file, viewport_->GetY());
  Core::WriteI32(file, viewport_->GetWidth());
  Core::WriteI32(file, viewport_->GetHeight());
  Math::WriteRGBA(file, viewport_->GetClearColor());
  // Without a current level the background folder has no level part.
  const Game* game = Game::GetInstance();
  const Level* level = game ? game->GetCurrentLevel() : nullptr;
  file << (level ? level->GetName() : Core::String());
  file << Core::GetFileName(background_);
}

// The whole record is read before any of it is kept: one that fails part
// way leaves the viewport as it was.
void Viewport::Load(Core::File& file) {
  if (file.Failed()) return;
  Core::String name;
  file >> name;
  Camera* camera = file.ReadObjectAs<Camera>();
  // A saved level writes its layers, and so its cameras, before its
  // viewports: the camera is someone's already. One that nobody holds came
  // from a record of its own, which the viewport (holding no count) would
  // leak; it is dropped.
  if (camera && camera->GetReferenceCount() == 0) {
    Core::SmartPtr<Camera> orphan = camera;
    camera = nullptr;
  }
  const std::int32_t x = Core::ReadI32(file);
  const std::int32_t y = Core::ReadI32(file);
  const std::int32_t width = Core::ReadI32(file);
  const std::int32_t height = Core::ReadI32(file);
  const Math::Color color = Math::ReadRGBA(file);
  Core::String levelName, fileName;
  file >> levelName;
  file >> fileName;
  if (file.Failed()) return;
  name_ = name;
  camera_ = camera;
  Set(x, y, width, height);
  viewport_->SetClearColor(color);
  background_ = fileName;
  if (fileName.empty()) return;
  // Both names come from the file and are joined to a folder: only bare
  // names may be, so a saved game cannot point the picture anywhere else.
  if (!IsBareFileName(fileName) || (!levelName.empty() && !IsBareFileName(levelName))) {
    background_.clear();
    DropBackground(levelName + "\\" + fileName, "not a bare file name; the viewport is drawn without a background");
    return;
  }
  SetBackground(Game::GetDirectory() + kBackgroundsFolder + levelName + "\\" + fileName);
}

}  // namespace Halvex
