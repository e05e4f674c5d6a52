#pragma once
// The script side of an object that runs a script of its own (a game
// object, a particle emitter): the script file and flags its record
// carries, the running script and the one it was copied from, and the
// objects its script made and handed over. The owner decides how a script
// starts and what its managed objects' lifetime is; what it saves, and in
// which order, is the same for every owner and lives here.

#include <cstdint>
#include <vector>

#include "core/Core_String.h"

class LuaScript;

namespace Core {
class File;
class Object;
}  // namespace Core

namespace Halvex {

class ScriptHolder {
public:
  // The file name only: the file is "Resources/Scripts/<name>" under the
  // game's folder.
  void SetScript(const Core::String& fileName) { scriptFileName_ = fileName; }
  const Core::String& GetScriptFileName() const { return scriptFileName_; }
  LuaScript* GetLuaScript() const { return script_; }
  LuaScript* GetSourceScript() const { return sourceScript_; }
  bool IsScriptEnabled() const { return scriptEnabled_ != 0; }
  bool IsScriptStarted() const { return scriptStarted_ != 0; }
  bool IsScriptCopied() const { return scriptCopied_ != 0; }
  // The two flags a saved record carries, for code that builds a scripted
  // object the way a loaded level would give it (tools, tests): the hooks
  // run only while enabled, and a save restarts only a started script.
  void SetScriptFlags(bool enabled, bool started) {
    scriptEnabled_ = enabled ? 1 : 0;
    scriptStarted_ = started ? 1 : 0;
  }

protected:
  ScriptHolder() = default;
  // The clone set-up: the source's flags and file, its script as the one
  // to copy from, no script and no managed objects of its own yet.
  ScriptHolder(const ScriptHolder& other);
  ScriptHolder& operator=(const ScriptHolder&) = delete;
  ~ScriptHolder() = default;

  // The script fields of a record (enabled, file name, copied, started),
  // as read from a stream before they are applied.
  struct ScriptFields {
    std::uint8_t enabled = 0;
    Core::String fileName;
    std::uint8_t copied = 0;
    std::uint8_t started = 0;
  };
  void WriteScriptFields(Core::File& file) const;
  // Changes nothing; false when the stream has failed.
  static bool ReadScriptFields(Core::File& file, ScriptFields& fields);
  void CommitScriptFields(ScriptFields&& fields);

  // Whether SaveScriptPart writes anything: the same test a reader makes
  // from the record (enabled, started, a file name), and a running script.
  bool WritesScriptPart() const;
  // The end of a record: a running script's managed objects and its
  // "Save" hook.
  void SaveScriptPart(Core::File& file);
  // Whether a record just read says its script ran, so that the owner
  // starts it again before LoadManagedObjects. The first form once the
  // script fields are committed, before the stream is read to its end.
  bool RestartsScript() const;
  bool RestartsScript(const Core::File& file) const;
  // The managed objects' records into the objects the restarted script
  // made anew, then its "Load" hook.
  void LoadManagedObjects(Core::File& file);

  std::vector<Core::Object*> managedObjects_;
  std::vector<Core::String> managedObjectNames_;
  LuaScript* sourceScript_ = nullptr;
  LuaScript* script_ = nullptr;
  Core::String scriptFileName_;
  std::uint8_t scriptEnabled_ = 0;
  std::uint8_t scriptStarted_ = 0;
  std::uint8_t scriptCopied_ = 0;
};

}  // namespace Halvex
