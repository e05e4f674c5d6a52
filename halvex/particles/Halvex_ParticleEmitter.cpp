#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"

#include <cmath>
#include <string>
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
    : Core::Object(other),
      scriptCopied_(0),
      scriptStarted_(other.scriptStarted_),
      sourceScript_(other.script_),
      scriptFileName_(other.scriptFileName_),
      scriptEnabled_(other.scriptEnabled_) {}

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
  Internal::CallScriptHook(script, "OnClone", const_cast<ParticleEmitter*>(this));
  return copy;
}

void ParticleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  if (!scriptEnabled_ || !Internal::ScriptReady(script_)) return;
  lua_State* thread = script_->GetThread();
  lua_pushnumber(thread, t);
  if (!script_->CallForResults("GetPositionAndDirection", 1, 2)) return;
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
  if (scriptEnabled_ && Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, "Update", dt);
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
  Internal::CallScriptHookUnready(script, "Constructor", nullptr);
}

void ParticleEmitter::AddManagedObject(Core::Object* object, const Core::String& name) {
  if (!object) return;
  object->AddReference();
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
  if (Lua::IsLiveScript(script_) && !name.empty()) script_->SetGlobalObject(name.c_str(), object);
}

void ParticleEmitter::Save(Core::File& file) {
  SaveEmitterPart(file);
  SaveScriptPart(file);
}

void ParticleEmitter::Load(Core::File& file) {
  ScriptPart part;
  if (!ReadEmitterPart(file, part)) return;
  CommitEmitterPart(std::move(part));
  LoadScriptPart(file);
}

void ParticleEmitter::SaveEmitterPart(Core::File& file) {
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  // The restart flag stays set only where the script part follows, which a
  // reader that restarts the script reads next.
  Core::WriteU8(file, scriptStarted_ && (WritesScriptPart() || !scriptEnabled_ || scriptFileName_.empty()) ? 1 : 0);
}

bool ParticleEmitter::ReadEmitterPart(Core::File& file, ScriptPart& part) {
  part.enabled = Core::ReadU8(file);
  file >> part.fileName;
  part.copied = Core::ReadU8(file);
  part.started = Core::ReadU8(file);
  return !file.Failed();
}

void ParticleEmitter::CommitEmitterPart(ScriptPart&& part) {
  scriptEnabled_ = part.enabled;
  scriptFileName_ = std::move(part.fileName);
  scriptCopied_ = part.copied;
  scriptStarted_ = part.started;
  sourceScript_ = nullptr;
}

// Written only where the reader restarts the script and so finds the
// managed objects to read the records into.
bool ParticleEmitter::WritesScriptPart() const {
  return scriptEnabled_ && scriptStarted_ && !scriptFileName_.empty() && Internal::ScriptReady(script_);
}

void ParticleEmitter::SaveScriptPart(Core::File& file) {
  if (!WritesScriptPart()) return;
  for (Core::Object* object : managedObjects_) {
    if (object) object->Save(file);
  }
  Internal::CallScriptHook(script_, "Save");
}

void ParticleEmitter::LoadScriptPart(Core::File& file) {
  if (file.Failed() || !scriptEnabled_ || !scriptStarted_ || scriptFileName_.empty()) return;
  RunScript();
  if (!Internal::ScriptReady(script_)) return;
  for (Core::Object* object : managedObjects_) {
    if (object && !file.Failed()) object->Load(file);
  }
  Internal::CallScriptHook(script_, "Load");
}

}  // namespace Halvex
