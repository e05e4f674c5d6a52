#include "halvex/Halvex_Level.h"

#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_ScriptHooks.h"

namespace Halvex {

HVX_REGISTER_CLASS(Level, "Halvex::Level")

Level::Level() = default;

Level::~Level() { ReleaseResources(); }

int Level::PushToScript(lua_State* state) {
  (void)state;
  return 0;
}

void Level::OnStart() { Internal::CallScriptHook(script_, "OnStart"); }
void Level::OnEnd() { Internal::CallScriptHook(script_, "OnEnd"); }
void Level::Update(float dt) { Internal::CallScriptHook(script_, "Update", dt); }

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

void Level::GetGameObjects(std::vector<GameObject*>& out) const {
  out.clear();
  std::vector<GameObject*> part;
  for (const auto& layer : layers_) {
    layer->GetGameObjects(part);
    out.insert(out.end(), part.begin(), part.end());
  }
}

void Level::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& out) const {
  out.clear();
  std::vector<GameObject*> part;
  for (const auto& layer : layers_) {
    layer->GetGameObjectsByName(name, part);
    out.insert(out.end(), part.begin(), part.end());
  }
}

void Level::InternalUpdate(float dt) {
  Update(dt);
  for (const auto& layer : layers_) layer->InternalUpdate(dt);
}

void Level::UpdatePass2(float dt) {
  for (const auto& layer : layers_) layer->UpdatePass2(dt);
}

void Level::UpdatePass3(float dt) {
  for (const auto& layer : layers_) layer->UpdatePass3(dt);
}

void Level::UpdateNodes() {
  for (const auto& layer : layers_) layer->UpdateNodes();
}

// A level without viewports draws nothing.
void Level::RenderViewports(float dt) {
  (void)dt;
  if (Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph) sceneGraph->SetViewportCount(0);
}

void Level::EndGameObjects() {
  for (const auto& layer : layers_) layer->EndGameObjects();
}

void Level::ReleaseResources() {
  if (released_) return;
  for (const auto& layer : layers_) layer->ReleaseResources();
  layers_.clear();
  if (Engine::SceneGraph* sceneGraph = Internal::Engines().sceneGraph) sceneGraph->RemoveAllChildren();
  Internal::DeleteScript(script_);
  for (Core::Object* object : managedObjects_) delete object;
  managedObjects_.clear();
  managedObjectNames_.clear();
  released_ = 1;
}

}  // namespace Halvex
