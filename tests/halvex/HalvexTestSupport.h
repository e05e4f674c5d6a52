#pragma once
// Game-object tests without a window: the framework's engines are a real
// collision engine and physics engine owned by the fixture (no sound, the
// idle network API, no scene graph), every counter the framework touches
// starts from zero, and small game-object classes record their hooks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "halvex/Halvex_GameObject.h"
#include "tests/halvex/BoxActorSupport.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_EngineSet.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace HalvexTest {

// Hooks and updates in the order they ran, shared by all recorders.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public Halvex::GameObject {
public:
  explicit Recorder(const char* name) { SetName(name); }
  void OnStart() override { Journal().push_back("start " + Core::ToStdString(GetName())); }
  void OnEnd() override { Journal().push_back("end " + Core::ToStdString(GetName())); }
  void Update(float dt) override {
    (void)dt;
    ++updates;
    Journal().push_back("update " + Core::ToStdString(GetName()));
    if (onUpdate) onUpdate();
  }
  void ApplyRenderState(float dt) override {
    (void)dt;
    ++renderStates;
  }
  void ReleaseResources() override {
    if (!IsDestroyed()) Journal().push_back("release " + Core::ToStdString(GetName()));
    GameObject::ReleaseResources();
  }

  int updates = 0;
  int renderStates = 0;
  std::function<void()> onUpdate;
};

inline Collision2D::DynamicObject* NewBoxObject(BoxActor& box) {
  auto* object = new Collision2D::DynamicObject();
  object->AddCollisionData(&box.actor, 0, 0);
  object->SetCollisionType(1);
  for (int z = 0; z < 256; ++z) object->SetCanCollid(static_cast<std::uint8_t>(z), 1);
  return object;
}

class EngineFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Journal().clear();
    Collision2D::CollisionLayer::SetLayerCounter(0);
    Collision2D::StaticCollisionCircle::ResetSerialCounter();
    Collision2D::StaticCollisionLineSegment::ResetSerialCounter();
    Halvex::GameObject::ResetIDCounter();
    collision = std::make_unique<Collision2D::CollisionEngine>();
    physics = new Physics2D::PhysicsEngine();
    network = std::make_unique<Halvex::HvxNet>();
    Halvex::Internal::Engines() = {collision.get(), physics.Get(), nullptr, network.get(), nullptr};
  }
  void TearDown() override {
    layer.Reset();
    Halvex::Internal::Engines() = {};
    network.reset();
    physics.Reset();
    collision.reset();
  }

  // A layer with its own collision layer over a 400 x 400 area around the
  // origin.
  Halvex::Layer& MakeLayer() {
    layer = new Halvex::Layer(0.0f);
    layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
    return *layer;
  }

  std::unique_ptr<Collision2D::CollisionEngine> collision;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics;
  std::unique_ptr<Halvex::HvxNet> network;
  Core::SmartPtr<Halvex::Layer> layer;
};

}  // namespace HalvexTest
