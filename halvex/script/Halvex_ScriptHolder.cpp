/*
 * Saves and restores what a scripted object keeps about its script: the flags, the file name and
 * the state of the objects the script made. WriteScriptFields and SaveScriptPart form the saving
 * side. ReadScriptFields, CommitScriptFields, RestartsScript and LoadManagedObjects, in that
 * order, form the loading side. Both sides walk the same fields and the same object list, so a
 * change to one order needs the same change in the other.
 */
#include "halvex/script/Halvex_ScriptHolder.h"

#include <utility>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "halvex/script/Internal_ScriptHooks.h"

namespace Halvex {

// scriptCopied_ is not taken over and stays 0, even when the source was itself marked as copied.
ScriptHolder::ScriptHolder(const ScriptHolder& other)
    : sourceScript_(other.script_),
      scriptFileName_(other.scriptFileName_),
      scriptEnabled_(other.scriptEnabled_),
      scriptStarted_(other.scriptStarted_) {}

// With enabled 1, started 1 and a file name but no ready script, started goes out as 0, so the
// reader expects no script part.
void ScriptHolder::WriteScriptFields(Core::File& file) const {
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  // A record says its script started only when its script part follows:
  // a reader restarts such a script and reads its managed objects next.
  Core::WriteU8(file, scriptStarted_ && (WritesScriptPart() || !scriptEnabled_ || scriptFileName_.empty()) ? 1 : 0);
}

bool ScriptHolder::ReadScriptFields(Core::File& file, ScriptFields& fields) {
  ScriptFields read;
  read.enabled = Core::ReadU8(file);
  file >> read.fileName;
  read.copied = Core::ReadU8(file);
  read.started = Core::ReadU8(file);
  // The fields were read into a local, so a failed stream leaves the caller's copy as it was.
  if (file.Failed()) return false;
  fields = std::move(read);
  return true;
}

void ScriptHolder::CommitScriptFields(ScriptFields&& fields) {
  scriptEnabled_ = fields.enabled;
  scriptFileName_ = std::move(fields.fileName);
  scriptCopied_ = fields.copied;
  scriptStarted_ = fields.started;
  sourceScript_ = nullptr;
}

bool ScriptHolder::WritesScriptPart() const {
  return scriptEnabled_ && scriptStarted_ && !scriptFileName_.empty() && Internal::ScriptReady(script_);
}

void ScriptHolder::SaveScriptPart(Core::File& file) {
  if (!WritesScriptPart()) return;
  // A null entry writes nothing, not even a marker, so loading relies on the restarted script
  // filling the same slots in the same order.
  for (Core::Object* object : managedObjects_) {
    if (object) object->Save(file);
  }
  Internal::CallScriptHook(script_, Internal::Hook::Save);
}

bool ScriptHolder::RestartsScript() const { return scriptEnabled_ && scriptStarted_ && !scriptFileName_.empty(); }

bool ScriptHolder::RestartsScript(const Core::File& file) const { return !file.Failed() && RestartsScript(); }

// After a stream failure the remaining objects keep the state the script gave them, but the hook
// still runs.
void ScriptHolder::LoadManagedObjects(Core::File& file) {
  if (!Internal::ScriptReady(script_)) return;
  for (Core::Object* object : managedObjects_) {
    if (object && !file.Failed()) object->Load(file);
  }
  Internal::CallScriptHook(script_, Internal::Hook::Load);
}

}  // namespace Halvex
