#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"

#include <cmath>
#include <utility>

#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Internal_ScriptHooks.h"

namespace Halvex {

HVX_REGISTER_CLASS(ParticleEmitter, "Halvex::ParticleEmitter")

namespace {

bool Finite(const Math::Vector2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Core::Object(other), ScriptHolder(other) {}

ParticleEmitter::~ParticleEmitter() {
  for (Core::Object* object : managedObjects_) {
    if (object) object->RemoveReference();
  }
  managedObjects_.clear();
  Internal::DeleteScript(script_);
}

// A script outlived by its emitter (the script state was closed first) is
// no script.
Core::Object* ParticleEmitter::GetScript() { return Lua::IsLiveScript(script_) ? script_ : nullptr; }

int ParticleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "ParticleEmitter"); }

Core::Object* ParticleEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) ParticleEmitter(*this)); }

// Runs once the copy is whole, so that its script sees the finished
// emitter under its own class's table.
Core::Object* ParticleEmitter::FinishClone(ParticleEmitter* copy) const {
  if (!copy || !scriptEnabled_ || !Internal::ScriptReady(script_)) return copy;
  LuaScript* script = Lua::CreateScript();
  if (!script) return copy;
  copy->script_ = script;
  copy->scriptCopied_ = 1;
  copy->sourceScript_ = script_;
  script->SetGlobalObject("self", copy);
  script->RunCompiledChunk(*script_);
  for (std::size_t i = 0; i < managedObjects_.size(); ++i) {
    Core::Object* clone = managedObjects_[i] ? managedObjects_[i]->Clone() : nullptr;
    if (!clone) continue;
    copy->AddManagedObject(clone, managedObjectNames_[i]);
  }
  Internal::CallScriptHook(script, Internal::Hook::OnClone, const_cast<ParticleEmitter*>(this));
  return copy;
}

void ParticleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  if (!scriptEnabled_ || !Internal::ScriptReady(script_)) return;
  lua_State* thread = script_->GetThread();
  lua_pushnumber(thread, t);
  if (!script_->CallForResults(Internal::HookName(Internal::Hook::GetPositionAndDirection), 1, 2)) return;
  const Math::Vector2D p = Lua::GetPoint2D(thread, -2);
  const Math::Vector2D d = Lua::GetVector2D(thread, -1);
  lua_pop(thread, 2);
  // A particle placed at a non-finite point would poison the system's
  // bounds; such an answer counts as none.
  if (!Finite(p) || !Finite(d)) return;
  position = p;
  direction = d;
}

void ParticleEmitter::Update(float dt) {
  if (scriptEnabled_ && Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, Internal::Hook::Update, dt);
}

void ParticleEmitter::RunScript() {
  LuaScript* script = Internal::StartOwnScript(script_, sourceScript_, scriptFileName_, this, managedObjects_,
                                               managedObjectNames_, "emitter");
  if (!script) return;
  // Both flags: the hooks run from now on, and a saved emitter starts its
  // script again when it is loaded (otherwise the managed objects' records
  // written for it would be left unread in the stream).
  scriptEnabled_ = 1;
  scriptStarted_ = 1;
  Internal::CallScriptHookUnready(script, Internal::Hook::Constructor, nullptr);
}

void ParticleEmitter::AddManagedObject(Core::Object* object, const Core::String& name) {
  if (!object) return;
  object->AddReference();
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
  if (Lua::IsLiveScript(script_) && !name.empty()) script_->SetGlobalObject(name.c_str(), object);
}

void ParticleEmitter::Save(Core::File& file) {
  WriteScriptFields(file);
  SaveScriptPart(file);
}

void ParticleEmitter::Load(Core::File& file) {
  ScriptFields fields;
  if (!ReadScriptFields(file, fields)) return;
  CommitScriptFields(std::move(fields));
  LoadScriptPart(file);
}

void ParticleEmitter::LoadScriptPart(Core::File& file) {
  if (!RestartsScript(file)) return;
  RunScript();
  LoadManagedObjects(file);
}

}  // namespace Halvex
