/*
 * Mounts an engine camera under a game object's node and shares two pieces of file-wide state
 * among cameras: the sound listener pointer and the keyboard control's pose. Constructors attach
 * the engine camera, and a new camera takes the listener's part if it is vacant; ReleaseResources
 * gives the part up, and the destructor runs that release if nobody has. The field of view is held
 * both here and in the engine camera, so SetFOV and Load update the two together.
 * UpdateFromKeyboard moves the shared pose, then writes it over the node of the camera it was
 * called on.
 */
#include "halvex/Halvex_Camera.h"

#include <utility>

#include "core/Core_File.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "input/Input_Keyboard.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Quaternion.h"

namespace Halvex {

HVX_REGISTER_CLASS(Camera, "Halvex::Camera")

namespace {

// Holds no reference, so the pointer is valid only because ReleaseResources clears it before the
// listener camera goes.
Camera* activeListener = nullptr;

struct KeyboardControl {
  Math::Vector3D position{0.0f, 0.0f, 0.0f};
  Math::Quaternion orientation;
};

KeyboardControl& Control() {
  static KeyboardControl control;
  return control;
}

// Engine key codes of the debug control.
enum : int {
  kKeyLeft = 32,
  kKeyUp = 33,
  kKeyRight = 34,
  kKeyDown = 35,
  kKeyA = 53,
  kKeyC = 55,
  kKeyR = 70,
  kKeyS = 71,
  kKeyV = 74,
  kKeyW = 75,
  kKeyX = 76,
  kKeyZ = 78,
  kKeyQ = 69,
};

// Applied once per call, not scaled by frame time: 4 units for a move and 4 degrees for a turn.
constexpr float kControlStep = 4.0f;

// Subtracting the transformed origin cancels any translation in the matrix and leaves a pure
// direction. Unit length keeps a move exactly kControlStep long.
Math::Vector3D Axis(const Math::Matrix4x4& rotation, const Math::Vector3D& v) {
  Math::Vector3D axis = rotation * v - rotation * Math::Vector3D(0.0f, 0.0f, 0.0f);
  axis.Normalize();
  return axis;
}

// Normalising after each product stops rounding errors from building up over many small turns.
void Turn(Math::Quaternion& orientation, Math::Vector3D axis, float degrees) {
  orientation *= Math::QuaternionFromAxisAngle(axis, degrees);
  orientation.Normalize();
}

}  // namespace

Camera::Camera() : Camera(kDefaultFieldOfView) {}

// The node and camera_ each hold a reference to the engine camera. The listener's part is taken
// only when vacant, so later cameras do not steal the sound.
Camera::Camera(float fieldOfView)
    : camera_(new (__FILE__, __LINE__) Engine::Camera(fieldOfView, kNearPlane, kFarPlane)), fieldOfView_(fieldOfView) {
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(camera_.Get()));
  if (!activeListener) activeListener = this;
}

// Gets its own clone of the engine camera and never takes the listener's part, even when it is
// vacant. A copy of a released camera counts as released too. The script starts last, once the
// engine camera is attached.
Camera::Camera(const Camera& other)
    : GameObject(other),
      camera_(static_cast<Engine::Camera*>(other.camera_->Clone())),
      fieldOfView_(other.fieldOfView_),
      released_(other.released_) {
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(camera_.Get()));
  StartCopiedScript(other, true);
}

Camera::~Camera() {
  // The game object's destructor only reaches its own release, so the
  // listener is let go here.
  if (!released_) ReleaseResources();
  camera_.Reset();
}

Core::Object* Camera::Clone() const { return new (__FILE__, __LINE__) Camera(*this); }

void Camera::Update(float dt) { GameObject::Update(dt); }

// The flag is set before the base release, so a second call returns at once. Another camera's
// listener role is left alone.
void Camera::ReleaseResources() {
  if (released_) return;
  if (activeListener == this) activeListener = nullptr;
  released_ = 1;
  GameObject::ReleaseResources();
}

void Camera::SetFOV(float degrees) {
  fieldOfView_ = degrees;
  camera_->SetFOV(degrees);
}

void Camera::ComputeFrustum(Math::Frustum& out, std::int32_t width, std::int32_t height) const {
  camera_->ComputeFrustum(out, width, height);
}

Camera* Camera::GetActiveListener() { return activeListener; }

void Camera::MakeActiveListener() { activeListener = this; }
void Camera::ClearActiveListener() { activeListener = nullptr; }

bool Camera::GetListenerPosition(Math::Vector3D& out) {
  if (!activeListener) return false;
  const Math::Vector2D& p = activeListener->GetPosition();
  out = Math::Vector3D(p.x, p.y, GetListenerDepth());
  return true;
}

// A listener outside any layer (never added, or left by a load that could
// not re-link it) hears from depth 0 rather than from a layer it lacks.
float Camera::GetListenerDepth() {
  if (!activeListener) return 0.0f;
  const Layer* layer = activeListener->GetLayer();
  return layer ? layer->GetZOrder() : 0.0f;
}

void Camera::WriteActiveListener(Core::File& file) { file.WriteObject(activeListener); }

void Camera::ReadActiveListener(Core::File& file) {
  // A null record changes nothing here: the present listener stays unless ClearActiveListener is
  // called.
  if (Camera* camera = file.ReadObjectAs<Camera>()) camera->MakeActiveListener();
}

void Camera::Save(Core::File& file) {
  SaveGameObjectPart(file);
  Core::WriteU8(file, released_);
  Core::WriteF32(file, fieldOfView_);
  SaveClassPart(file);
  SaveScriptPart(file);
}

// As every record: one cut short leaves the camera as it was.
void Camera::Load(Core::File& file) {
  GameObjectPart part;
  ReadGameObjectPart(file, part);
  const std::uint8_t released = Core::ReadU8(file);
  const float fieldOfView = Core::ReadF32(file);
  // The last point where loading can back out. Up to here values sit in locals and parts; the
  // lines below change the camera.
  if (file.Failed() || !ReadClassPart(file)) return;
  CommitGameObjectPart(std::move(part));
  released_ = released;
  fieldOfView_ = fieldOfView;
  // The engine camera keeps its own field of view, which would otherwise stay at the value from
  // before the load.
  camera_->SetFOV(fieldOfView_);
  CommitClassPart();
  LoadScriptPart(file);
}

// The three axes are taken once, before any key is looked at, so moves and turns in one call all
// use the starting orientation. With no rotation, holding up and Q moves (0, 0, 0) to (0, 4, -4).
void Camera::UpdateFromKeyboard() {
  KeyboardControl& control = Control();
  control.orientation.Normalize();
  Math::Matrix4x4 rotation;
  Math::ToMatrix(control.orientation, rotation);
  const Math::Vector3D forward = Axis(rotation, Math::Vector3D(0.0f, 0.0f, -1.0f));
  const Math::Vector3D right = Axis(rotation, Math::Vector3D(1.0f, 0.0f, 0.0f));
  const Math::Vector3D up = Axis(rotation, Math::Vector3D(0.0f, 1.0f, 0.0f));

  Game* game = Game::GetInstance();
  // A running game's keyboard is used even if it is null; the current keyboard serves only when
  // there is no game.
  const Input::Keyboard* keyboard = game ? game->GetKeyboard() : Input::Keyboard::GetCurrent();
  if (keyboard) {
    const auto held = [&](int code) { return keyboard->IsPressed(code); };
    if (held(kKeyUp)) control.position = control.position + forward * kControlStep;
    if (held(kKeyDown)) control.position = control.position + forward * -kControlStep;
    if (held(kKeyQ)) control.position = control.position + up * kControlStep;
    if (held(kKeyA)) control.position = control.position + up * -kControlStep;
    if (held(kKeyZ)) control.position = control.position + right * -kControlStep;
    if (held(kKeyX)) control.position = control.position + right * kControlStep;
    if (held(kKeyW)) Turn(control.orientation, right, -kControlStep);
    if (held(kKeyS)) Turn(control.orientation, right, kControlStep);
    if (held(kKeyRight)) Turn(control.orientation, up, kControlStep);
    if (held(kKeyLeft)) Turn(control.orientation, up, -kControlStep);
    if (held(kKeyV)) Turn(control.orientation, forward, kControlStep);
    if (held(kKeyC)) Turn(control.orientation, forward, -kControlStep);
    // Tested last, so it overrides the moves and turns of the same call. An angle of 0 means no
    // rotation, whatever the axis.
    if (held(kKeyR)) {
      control.position = Math::Vector3D(0.0f, 0.0f, 0.0f);
      Math::Vector3D axis(0.0f, 0.0f, -1.0f);
      control.orientation = Math::QuaternionFromAxisAngle(axis, 0.0f);
    }
  }
  Math::Matrix4x4 turn;
  Math::ToMatrix(control.orientation, turn);
  // Replaces the node's whole transformation, even with no keyboard. The turn applies before the
  // translation, so the camera rotates in place instead of swinging around the origin.
  GetNode()->SetTransformation(
      Math::TranslationMatrix(control.position.x, control.position.y, control.position.z) * turn);
}

// Nodes keep their transformation until the next UpdateFromKeyboard writes the fresh pose.
void Camera::ResetKeyboardControl() { Control() = KeyboardControl(); }

Math::Vector3D Camera::GetKeyboardControlPosition() { return Control().position; }

}  // namespace Halvex
