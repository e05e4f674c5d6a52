#include "game/brenlow_CameraClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(CameraClass, "CameraClass")

CameraClass::CameraClass() : Halvex::Camera(45.0f) {}
CameraClass::CameraClass(float fieldOfView) : Halvex::Camera(fieldOfView) {}
CameraClass::CameraClass(const CameraClass& other) = default;
CameraClass::~CameraClass() = default;

Core::Object* CameraClass::Clone() const { return new (__FILE__, __LINE__) CameraClass(*this); }

void CameraClass::Update(float dt) {
  (void)dt;
  if (PlayerClass* player = FindObject<PlayerClass>("player")) SetPositionX(player->GetPositionX());
}

}  // namespace Brenlow
