#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"

#include <utility>

#include "halvex/script/Internal_ScriptHooks.h"

namespace Halvex {

HVX_REGISTER_CLASS(ParticleEmitter, "Halvex::ParticleEmitter")

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Core::Object(other),
      scriptCopied_(0),
      scriptStarted_(other.scriptStarted_),
      sourceScript_(other.script_),
      scriptFileName_(other.scriptFileName_),
      scriptEnabled_(other.scriptEnabled_) {
  // A started script would be run anew for the clone here, with clones of
  // the managed objects bound to it and its "OnClone" called; with no
  // script layer there is never a started script to copy.
}

ParticleEmitter::~ParticleEmitter() {
  for (Core::Object* object : managedObjects_) {
    if (object) object->RemoveReference();
  }
  managedObjects_.clear();
  Internal::DeleteScript(script_);
}

int ParticleEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "ParticleEmitter"); }

Core::Object* ParticleEmitter::Clone() const { return new (__FILE__, __LINE__) ParticleEmitter(*this); }

void ParticleEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  (void)position;
  (void)direction;
  // A script's "GetPositionAndDirection" would answer here; without one
  // the outputs are left untouched.
  if (scriptEnabled_ && Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, "GetPositionAndDirection", t);
}

void ParticleEmitter::Update(float dt) {
  if (scriptEnabled_ && Internal::ScriptReady(script_)) Internal::CallScriptHook(script_, "Update", dt);
}

void ParticleEmitter::RunScript() {
  if (!Internal::ScriptReady(script_)) return;
  scriptStarted_ = 1;
}

void ParticleEmitter::AddManagedObject(Core::Object* object, const Core::String& name) {
  if (!object) return;
  object->AddReference();
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
}

void ParticleEmitter::Save(Core::File& file) { SaveEmitterPart(file); }

void ParticleEmitter::Load(Core::File& file) {
  ScriptPart part;
  if (ReadEmitterPart(file, part)) CommitEmitterPart(std::move(part));
}

void ParticleEmitter::SaveEmitterPart(Core::File& file) {
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  Core::WriteU8(file, scriptStarted_);
  // Each managed object's fields and the "Save" hook follow only for a
  // running script.
  if (scriptEnabled_ && Internal::ScriptReady(script_)) {
    for (Core::Object* object : managedObjects_) object->Save(file);
    Internal::CallScriptHook(script_, "Save");
  }
}

bool ParticleEmitter::ReadEmitterPart(Core::File& file, ScriptPart& part) {
  part.enabled = Core::ReadU8(file);
  file >> part.fileName;
  part.copied = Core::ReadU8(file);
  part.started = Core::ReadU8(file);
  // A script restarted here would read its managed objects' fields next;
  // no script starts in this build, so none follow.
  return !file.Failed();
}

void ParticleEmitter::CommitEmitterPart(ScriptPart&& part) {
  scriptEnabled_ = part.enabled;
  scriptFileName_ = std::move(part.fileName);
  scriptCopied_ = part.copied;
  scriptStarted_ = part.started;
  sourceScript_ = nullptr;
}

}  // namespace Halvex
