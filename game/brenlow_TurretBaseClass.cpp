#include "game/brenlow_TurretBaseClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"
#include "game/brenlow_TurretTopClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TurretBaseClass, "TurretBaseClass")

TurretBaseClass::TurretBaseClass() = default;
TurretBaseClass::TurretBaseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
TurretBaseClass::TurretBaseClass(const TurretBaseClass& other) : Halvex::Sprite(other) {}
TurretBaseClass::~TurretBaseClass() = default;

Core::Object* TurretBaseClass::Clone() const { return new (__FILE__, __LINE__) TurretBaseClass(*this); }

void TurretBaseClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, dyingFrames);
}

void TurretBaseClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, dyingFrames);
}

void TurretBaseClass::OnStart() { dyingFrames = 0; }

void TurretBaseClass::Update(float) {
  if (IsGamePaused()) return;
  const bool hit = Touches(*this, "explosion") || Touches(*this, "lightning");
  if (hit && dyingFrames == 0) {
    dyingFrames = 1;
    // Only the tops made on this very spot belong to this base; plain
    // sprites that share the name are no tops at all.
    std::vector<Halvex::GameObject*> tops;
    Halvex::GameObject::GetGameObjectsByName("turrettop", tops);
    for (Halvex::GameObject* object : tops) {
      auto* top = dynamic_cast<TurretTopClass*>(object);
      if (top && top->GetPositionX() == GetPositionX() && top->GetPositionY() == GetPositionY()) {
        top->dyingFrames = 1;
      }
    }
  }
  FadeKilledPart(*this, dyingFrames);
}

}  // namespace Brenlow
