#include "game/brenlow_SmokeClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SmokeClass, "SmokeClass")

namespace {
constexpr std::int32_t kUpdatesAfterStop = 120;
}

SmokeClass::SmokeClass() = default;
SmokeClass::SmokeClass(const Core::String& picturePath, std::uint32_t count, float size,
                       const Math::Vector2D& gravity)
    : Halvex::ParticleSystem(picturePath, count, size, gravity) {}
SmokeClass::SmokeClass(const SmokeClass& other) : Halvex::ParticleSystem(other) {}
SmokeClass::~SmokeClass() = default;

Core::Object* SmokeClass::Clone() const { return new (__FILE__, __LINE__) SmokeClass(*this); }

void SmokeClass::Save(Core::File& file) {
  Halvex::ParticleSystem::Save(file);
  WriteFields(file, countdown_);
}

void SmokeClass::Load(Core::File& file) {
  Halvex::ParticleSystem::Load(file);
  ReadFields(file, countdown_);
}

void SmokeClass::OnStart() { countdown_ = 0; }

void SmokeClass::InternalUpdate(float dt) {
  if (IsGamePaused()) return;
  Halvex::ParticleSystem::InternalUpdate(dt);
}

void SmokeClass::Update(float) {
  if (countdown_ != 0) ++countdown_;
  if (countdown_ > kUpdatesAfterStop) Destroy();
}

void SmokeClass::Stop() {
  countdown_ = 1;
  SetEmissionRate(0.0f, 0.0f);
}

}  // namespace Brenlow
