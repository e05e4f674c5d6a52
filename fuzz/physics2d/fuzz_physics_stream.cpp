// Reads a physics engine from arbitrary bytes. A read that succeeds must
// give an engine that can be stepped and saved again.

#include <cstddef>
#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Core::Initializer core;
  if (size > (1u << 20)) return 0;
  Core::MemoryFile file(data, static_cast<std::uint32_t>(size));
  Core::SmartPtr<Physics2D::PhysicsEngine> engine(file.ReadObjectAs<Physics2D::PhysicsEngine>());
  if (engine && !file.Failed()) {
    // Few iterations: the point is reaching every row writer, not settling.
    engine->GetSolver().SetIterations(2);
    engine->Update(0.02f);
    engine->PostCollisionUpdate(0.02f);
    engine->Update(0.0f);
    Core::MemoryFile out;
    out.WriteObject(engine.Get());
  }
  return 0;
}
