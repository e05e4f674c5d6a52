#pragma once
// Where a particle system's new particles start and which way they first
// move. The base class answers through its script (the same script
// machinery as a game object); the shape emitters answer by themselves.
//
// Random draws come from the engine's generator in the order each shape
// documents, so a seeded run places every particle the same way.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/script/Halvex_ScriptHolder.h"
#include "math/Math_Vector2D.h"

namespace Halvex {

class ParticleEmitter : public Core::Object, public ScriptHolder {
  HVX_DECLARE_CLASS(ParticleEmitter)

public:
  ParticleEmitter();
  // The clone set-up: the source's script flags and file, no managed
  // objects, no script of its own (Clone starts one when the source's
  // script runs).
  ParticleEmitter(const ParticleEmitter& other);
  ~ParticleEmitter() override;

  Core::Object* GetScript() override;
  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  // The base part, then (every class) the shape's fields, then, for a
  // running script, its managed objects' records and its "Save" hook.
  void Save(Core::File& file) override;
  // A record cut short fails the stream and leaves the emitter as it was.
  // A record whose script ran starts it again once the whole emitter is
  // read: "Constructor", the managed objects' records, then "Load".
  void Load(Core::File& file) override;

  // Writes one new particle's start position and direction. The base asks
  // its script's "GetPositionAndDirection"; without a running script both
  // outputs keep the values they had.
  virtual void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction);
  // Once per particle-system update, before any emission.
  virtual void Update(float dt);

  // The same operation under the name the particle system calls it by.
  void GetPositionAndDirection(float t, Math::Vector2D& position, Math::Vector2D& direction) {
    Emit(t, position, direction);
  }

  // ---- Script (the file and flags are the ScriptHolder's) ---------------
  // Gives the emitter its script and runs it with the emitter as "self",
  // then its "Constructor"; the hooks then run and a save restarts it.
  // Does nothing while no script state exists, and refuses a file name
  // that is not a plain name in the scripts folder.
  void RunScript();
  // The emitter takes a counted reference to the object and releases it
  // when destroyed; its script sees it under that global name.
  void AddManagedObject(Core::Object* object, const Core::String& name);
  std::uint32_t GetManagedObjectCount() const { return static_cast<std::uint32_t>(managedObjects_.size()); }

protected:
  // The base part of the stream is the script fields (WriteScriptFields,
  // ReadScriptFields, CommitScriptFields). The end of every record: a
  // running script's managed objects and its "Save" / "Load" hooks
  // (SaveScriptPart; the load restarts the script first).
  void LoadScriptPart(Core::File& file);
  // The end of every Clone: a source whose script runs gives the copy a
  // script of its own running the same chunk, clones of its managed
  // objects, and then calls the copy's "OnClone" with the source.
  Core::Object* FinishClone(ParticleEmitter* copy) const;

};

}  // namespace Halvex
