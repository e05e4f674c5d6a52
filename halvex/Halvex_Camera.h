#pragma once
// A game object that carries an engine camera under its node, so moving,
// turning or mounting the object moves the view. Viewports show the scene
// through a camera.
//
// One camera at a time is the sound listener: the first camera built takes
// the part, MakeActiveListener hands it over, and releasing the listener
// camera leaves none. Each frame the level puts the sound engine's listener
// where the listener camera is.

#include "engine/Engine_Camera.h"
#include "halvex/Halvex_GameObject.h"
#include "math/Math_Frustum.h"
#include "math/Math_Vector3D.h"

namespace Halvex {

class Camera : public GameObject {
  HVX_DECLARE_CLASS(Camera)

public:
  static constexpr float kDefaultFieldOfView = 45.0f;
  static constexpr float kNearPlane = 0.1f;
  static constexpr float kFarPlane = 10000.0f;

  // The class registry's camera has the default field of view.
  Camera();
  explicit Camera(float fieldOfView);
  Camera(const Camera& other);
  ~Camera() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;
  void ReleaseResources() override;

  void SetFOV(float degrees);
  float GetFOV() const { return fieldOfView_; }
  Engine::Camera* GetEngineCamera() const { return camera_.Get(); }
  void ComputeFrustum(Math::Frustum& out, std::int32_t width, std::int32_t height) const;

  // ---- The sound listener -----------------------------------------------------
  static Camera* GetActiveListener();
  void MakeActiveListener();
  // No camera is the listener afterwards (a saved game without one).
  static void ClearActiveListener();
  bool IsReleased() const { return released_ != 0; }
  bool IsActiveListener() const { return GetActiveListener() == this; }
  // Where the sound listener belongs: the listener camera's x and y and the
  // depth (z order) of its layer, 0 for a camera outside any layer. False
  // with no listener.
  static bool GetListenerPosition(Math::Vector3D& out);
  // The depth alone: the listener camera's layer z order, 0 with no
  // listener or no layer.
  static float GetListenerDepth();

  // The active listener in a saved game: an object record (the null record
  // with none); reading makes the camera read the listener.
  static void WriteActiveListener(Core::File& file);
  static void ReadActiveListener(Core::File& file);

  // A free-flying debug control over the current keyboard; the position and
  // orientation it moves are shared by every camera.
  void UpdateFromKeyboard();
  static void ResetKeyboardControl();
  static Math::Vector3D GetKeyboardControlPosition();

private:
  Core::SmartPtr<Engine::Camera> camera_;
  float fieldOfView_ = kDefaultFieldOfView;
  std::uint8_t released_ = 0;
};

}  // namespace Halvex
