// Reads arbitrary bytes as the saved records of the drawable content:
// particle systems with their emitters (an object stream of those classes),
// or the record of a built state machine. A read must fail cleanly on
// anything malformed and leave objects that still update and save.
//
// The first byte chooses: even, an object stream; odd, a state machine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/Halvex_StateMachine.h"
#include "renderer/Renderer_Texture.h"

namespace {

Core::Initializer g_core;

// No window: a texture that only knows its name.
class NamedTexture : public Renderer::ITexture {
public:
  explicit NamedTexture(const Core::String& name) : name_(name) {}
  std::uint32_t GetWidth() override { return 8; }
  std::uint32_t GetHeight() override { return 8; }
  std::uint32_t GetPixelFormat() override { return 0; }
  std::uint32_t GetKind() override { return 1; }
  std::uint32_t GetTextureId() override { return 0; }
  void Reload() override {}
  void DeleteTexture() override {}
  bool HasMipmaps() override { return true; }
  Core::String GetFileName() override { return name_; }

private:
  Core::String name_;
};

Core::SmartPtr<Renderer::ITexture> LoadNamed(const Core::String& path, bool) {
  return Core::SmartPtr<Renderer::ITexture>(new NamedTexture(path));
}

// Only the particle classes may be created by name, and a particle system
// only as a top-level record: the game-object record keeps its mounts as
// plain pointers, which in a saved game the layer that comes with them
// owns; a mount that only this stream makes would have no owner here.
class ParticleStream : public Core::MemoryFile {
public:
  using Core::MemoryFile::MemoryFile;
  bool MayCreate(const char* className) const override {
    static const char* const kEmitters[] = {
        "Halvex::ParticleEmitter", "Halvex::PointEmitter",     "Halvex::LineEmitter",
        "Halvex::CircleEmitter",   "Halvex::DiskEmitter",      "Halvex::RectangleEmitter",
        "Halvex::FilledRectangleEmitter"};
    for (const char* name : kEmitters) {
      if (std::strcmp(name, className) == 0) return true;
    }
    if (!systemAllowed) return false;
    if (std::strcmp(className, "Halvex::ParticleSystem") != 0 &&
        std::strcmp(className, "Halvex::ParticleSystemBase") != 0) {
      return false;
    }
    systemAllowed = false;
    return true;
  }
  mutable bool systemAllowed = false;
};

struct Owner {
  int ticks = 0;
  void Enter(float) { ++ticks; }
  bool Always(float) { return true; }
  bool Never(float) { return false; }
};

using Machine = Halvex::StateMachine<Owner>;
using StatePtr = Core::SmartPtr<Halvex::StateBase<Owner>>;

// Two leaf states and a nested two-state machine, as a game's builder
// would make them.
Core::SmartPtr<Machine> BuildMachine(Owner* owner) {
  auto leaf = [](const char* name, float minTime) {
    Core::SmartPtr<Halvex::State<Owner>> state(new Halvex::State<Owner>(minTime));
    state->SetName(name);
    state->SetOnEnter(&Owner::Enter);
    return state;
  };
  auto a = leaf("A", 0.5f);
  auto b = leaf("B", 0.0f);
  a->AddTransition(1, &Owner::Always, 0.2f);
  b->AddTransition(0, &Owner::Never);
  Core::SmartPtr<Machine> inner(new Machine({StatePtr(a.Get()), StatePtr(b.Get())}, 0, 0.0f, owner));
  inner->AddTransition(2, &Owner::Always);
  auto c = leaf("C", 1.0f);
  c->AddTransition(0, &Owner::Always);
  c->AddTransition(1, &Owner::Never, 3.0f);
  auto d = leaf("D", 0.0f);
  return Core::SmartPtr<Machine>(
      new Machine({StatePtr(d.Get()), StatePtr(inner.Get()), StatePtr(c.Get())}, 1, 0.0f, owner));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Renderer::SetTextureSource(&LoadNamed);
  const std::uint8_t mode = data[0];
  ParticleStream file(data + 1, static_cast<std::uint32_t>(size - 1));
  if (mode & 1) {
    Owner owner;
    auto machine = BuildMachine(&owner);
    machine->Load(file);
    for (int i = 0; i < 8; ++i) machine->Update(0.25f);
    Core::MemoryFile out;
    machine->Save(out);
    return 0;
  }
  std::vector<Core::SmartPtr<Core::Object>> read;
  for (int i = 0; i < 4 && !file.Failed(); ++i) {
    file.systemAllowed = true;
    read.emplace_back(file.ReadObject());
  }
  for (auto& object : read) {
    if (auto* system = dynamic_cast<Halvex::ParticleSystem*>(object.Get())) {
      for (int i = 0; i < 4; ++i) system->InternalUpdate(1.0f / 60);
      system->WarmUp(0.03f);
      Core::MemoryFile out;
      out.WriteObject(system);
    } else if (auto* emitter = dynamic_cast<Halvex::ParticleEmitter*>(object.Get())) {
      Math::Vector2D position, direction;
      emitter->GetPositionAndDirection(0.0f, position, direction);
    }
  }
  return 0;
}
