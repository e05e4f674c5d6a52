/*
 * Passes each stage of a frame on to the level's layers in index order, then draws through its
 * viewports in list order. The level's own hooks only call the script, so a script or a derived
 * class can drive it. Layers, viewports and the jukebox sit in smart pointers, while the managed
 * objects are raw pointers the level deletes itself. Save and Load walk the same fields in the
 * same order, and ReleaseResources takes everything down once, at the latest from the destructor.
 */
#include "halvex/Halvex_Level.h"

#include "halvex/script/Halvex_ScriptBinding.h"

#include <algorithm>

#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Viewport.h"
#include "math/Math_Vector3D.h"
#include "sound/Sound_SoundEngine.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/script/Internal_ScriptHooks.h"
#include "halvex/Internal_StreamValues.h"

namespace Halvex {

HVX_REGISTER_CLASS(Level, "Halvex::Level")

Level::Level() = default;

Level::~Level() { ReleaseResources(); }

int Level::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Level"); }

// ---- Saved state ------------------------------------------------------------------------

namespace {
// No level has more layers or viewports than this; a count above it is a
// damaged record.
constexpr std::uint32_t kMaxLayers = 256;
constexpr std::uint32_t kMaxViewports = 256;
}  // namespace

// Each list is written as its count and then its objects, which lets Load bound the count before
// it reads on. The level writes no field names, so a change of order here has to be mirrored in
// Load.
void Level::Save(Core::File& file) {
  Core::WriteU32(file, static_cast<std::uint32_t>(layers_.size()));
  for (const auto& layer : layers_) file.WriteObject(layer.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(viewports_.size()));
  for (const auto& viewport : viewports_) file.WriteObject(viewport.Get());
  Internal::WriteColor(file, clearColor_);
  file << name_;
  file.WriteObject(jukeBox_.Get());
  Core::WriteU8(file, released_);
  Core::WriteU8(file, clearBackBuffer_);
  // Only a level whose script runs names it: a load starts the script
  // again and reads the managed objects' records, which only such a level
  // writes.
  const bool scriptRuns = Internal::ScriptReady(script_);
  file << (scriptRuns ? scriptFile_ : Core::String());
  std::vector<GameObject*> objects;
  GetGameObjects(objects);
  for (GameObject* object : objects) {
    if (auto* sprite = dynamic_cast<Sprite*>(object)) sprite->SaveCollidedSprites(file);
  }
  // The script keeps its own values in its managed objects.
  if (!scriptRuns) return;
  // Null entries are skipped and leave no mark in the stream, so Load has to meet the same objects
  // in the same order.
  for (Core::Object* object : managedObjects_) {
    if (object) object->Save(file);
  }
  Internal::CallScriptHook(script_, Internal::Hook::Save);
}

// Everything up to the script file name goes into locals; members change only after the stream
// check and the search for duplicates. Loaded layers come after those already held, whereas the
// viewport list is replaced: a level with 2 layers that reads 3 more gives them indices 2, 3 and
// 4.
void Level::Load(Core::File& file) {
  // Each layer and viewport takes at least its one-byte object record.
  std::vector<Core::SmartPtr<Layer>> layers;
  const std::uint32_t layerCount = file.ReadCount(kMaxLayers, 1);
  for (std::uint32_t i = 0; i < layerCount && !file.Failed(); ++i) {
    Layer* layer = file.ReadObjectAs<Layer>();
    // Failing the stream ends the loop. The null is still pushed, but the return on failure comes
    // before anything uses it.
    if (!layer) file.SetFailed();
    layers.emplace_back(layer);
  }
  std::vector<Core::SmartPtr<Viewport>> viewports;
  const std::uint32_t viewportCount = file.ReadCount(kMaxViewports, 1);
  for (std::uint32_t i = 0; i < viewportCount && !file.Failed(); ++i) {
    Viewport* viewport = file.ReadObjectAs<Viewport>();
    if (!viewport) file.SetFailed();
    viewports.emplace_back(viewport);
  }
  const Math::Color clearColor = Internal::ReadColor(file);
  Core::String name;
  file >> name;
  Core::SmartPtr<JukeBox> jukeBox = file.ReadObjectAs<JukeBox>();
  const std::uint8_t released = Core::ReadU8(file);
  const std::uint8_t clearBackBuffer = Core::ReadU8(file);
  Core::String scriptFile;
  file >> scriptFile;
  if (file.Failed()) return;

  // One layer held twice would be indexed twice and released twice: a
  // record that names one the level holds, or one twice, is refused before
  // any of its layers is added.
  for (auto it = layers.begin(); it != layers.end(); ++it) {
    const auto same = [&it](const Core::SmartPtr<Layer>& other) { return other.Get() == it->Get(); };
    // The second search stops before the current entry, so a layer is compared with earlier ones
    // and not with itself. For a record of A, B, A the third pass finds the first A and refuses
    // the record.
    if (std::any_of(layers_.begin(), layers_.end(), same) || std::any_of(layers.begin(), it, same)) {
      file.SetFailed();
      return;
    }
  }
  for (const auto& layer : layers) AddLayer(layer.Get());
  viewports_.clear();
  for (const auto& viewport : viewports) AddViewport(viewport.Get());
  clearColor_ = clearColor;
  name_ = std::move(name);
  jukeBox_ = std::move(jukeBox);
  released_ = released;
  clearBackBuffer_ = clearBackBuffer;
  scriptFile_ = std::move(scriptFile);
  // The collision links name objects by id, so they are read once every
  // layer holds its objects again.
  std::vector<GameObject*> objects;
  GetGameObjects(objects);
  for (GameObject* object : objects) {
    if (file.Failed()) break;
    // The level writes nothing to say whose links come next, so this walk must meet the sprites in
    // the order Save did.
    if (auto* sprite = dynamic_cast<Sprite*>(object)) sprite->LoadCollidedSprites(file);
  }
  // The script starts again on the whole level; its constructor makes the
  // managed objects whose records come next.
  if (file.Failed() || scriptFile_.empty()) return;
  RunScript();
  if (!Internal::ScriptReady(script_)) return;
  for (Core::Object* object : managedObjects_) {
    if (object && !file.Failed()) object->Load(file);
  }
  Internal::CallScriptHook(script_, Internal::Hook::Load);
}

// A derived level that overrides one of these three hooks cuts off the script's call unless it
// also calls the base version.
void Level::OnStart() { Internal::CallScriptHook(script_, Internal::Hook::OnStart); }
void Level::OnEnd() { Internal::CallScriptHook(script_, Internal::Hook::OnEnd); }
void Level::Update(float dt) { Internal::CallScriptHook(script_, Internal::Hook::Update, dt); }

// The index is the list size before the push, so it equals the layer's position and GetLayer finds
// the layer by it. Without a scene graph the layer is still kept, but its node is not attached.
void Level::AddLayer(Layer* layer) {
  if (!layer) return;
  layer->SetIndex(static_cast<std::uint32_t>(layers_.size()));
  layers_.push_back(layer);
  if (Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph) {
    sceneGraph->AddChild(Core::SmartPtr<Engine::Node>(layer->GetNode()));
  }
}

Layer* Level::GetLayer(std::uint32_t index) const { return index < layers_.size() ? layers_[index].Get() : nullptr; }

Layer* Level::GetLayer(const Core::String& name) const {
  for (const auto& layer : layers_) {
    if (layer->GetName() == name) return layer.Get();
  }
  return nullptr;
}

void Level::SetJukeBox(JukeBox* jukeBox) { jukeBox_ = jukeBox; }

void Level::AddViewport(Viewport* viewport) {
  if (!viewport || HasViewport(viewport)) return;
  viewports_.push_back(viewport);
}

// Later viewports move down one place: after removing number 0 of three, the old 1 and 2 answer to
// 0 and 1.
void Level::RemoveViewport(Viewport* viewport) {
  const auto found = std::find_if(viewports_.begin(), viewports_.end(),
                                  [viewport](const Core::SmartPtr<Viewport>& v) { return v.Get() == viewport; });
  if (found != viewports_.end()) viewports_.erase(found);
}

Viewport* Level::GetViewport(std::uint32_t index) const {
  return index < viewports_.size() ? viewports_[index].Get() : nullptr;
}

Viewport* Level::GetViewport(const Core::String& name) const {
  for (const auto& viewport : viewports_) {
    if (viewport->GetName() == name) return viewport.Get();
  }
  return nullptr;
}

bool Level::HasViewport(const Viewport* viewport) const {
  for (const auto& v : viewports_) {
    if (v.Get() == viewport) return true;
  }
  return false;
}

void Level::GetGameObjects(std::vector<GameObject*>& out) const {
  out.clear();
  std::vector<GameObject*> part;
  for (const auto& layer : layers_) {
    // One buffer serves all layers, so this relies on the call replacing its content; otherwise
    // objects of earlier layers would be added again.
    layer->GetGameObjects(part);
    out.insert(out.end(), part.begin(), part.end());
  }
}

void Level::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const {
  out.clear();
  for (const auto& layer : layers_) layer->AppendGameObjectsByName(name, out);
}

namespace {

inline void MarkStage(FrameStage stage) {
  if (FrameProbe* probe = Game::GetFrameProbe()) probe->OnStage(stage);
}

}  // namespace

// The level's hook runs before the layers, so they see what a script changed in the same frame.
// The listener is placed after them and so takes the camera's position as their update left it.
void Level::InternalUpdate(float dt) {
  Update(dt);
  MarkStage(FrameStage::kLayers);
  for (const auto& layer : layers_) layer->InternalUpdate(dt);
  MarkStage(FrameStage::kListener);
  // With no listener camera the sound listener stays where it was.
  Math::Vector3D listener;
  ::Sound::SoundEngine* sound = Internal::Engines().sound;
  if (sound && Camera::GetListenerPosition(listener)) sound->SetListenerPosition(listener.x, listener.y, listener.z);
  if (jukeBox_) jukeBox_->Update(dt);
}

void Level::UpdatePass2(float dt) {
  MarkStage(FrameStage::kPasses);
  for (const auto& layer : layers_) layer->UpdatePass2(dt);
}

void Level::UpdatePass3(float dt) {
  for (const auto& layer : layers_) layer->UpdatePass3(dt);
}

void Level::UpdateNodes() {
  for (const auto& layer : layers_) layer->UpdateNodes();
}

void Level::RenderViewports(float dt) {
  Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph;
  if (sceneGraph) sceneGraph->SetViewportCount(static_cast<std::uint32_t>(viewports_.size()));
  for (std::uint32_t i = 0; i < viewports_.size(); ++i) {
    if (sceneGraph) sceneGraph->SetViewportIndex(i);
    viewports_[i]->Render(dt);
  }
}

void Level::EndGameObjects() {
  for (const auto& layer : layers_) layer->EndGameObjects();
}

// The layers release their resources while the level still holds them, the music stops before the
// jukebox is let go, and the script is deleted before the managed objects. A second call returns
// at once through released_.
void Level::ReleaseResources() {
  if (released_) return;
  for (const auto& layer : layers_) layer->ReleaseResources();
  layers_.clear();
  viewports_.clear();
  if (jukeBox_) {
    jukeBox_->StopMusic();
    jukeBox_.Reset();
  }
  // Empties the scene graph entirely, not just of this level's nodes, so a following level must
  // add its layers after this one is released.
  if (Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph) sceneGraph->RemoveAllChildren();
  Internal::DeleteScript(script_);
  for (Core::Object* object : managedObjects_) delete object;
  managedObjects_.clear();
  managedObjectNames_.clear();
  released_ = 1;
}

}  // namespace Halvex
