#pragma once
// The player the saved-game tests' levels share: a box sprite named
// "player" at (5, 6) with a collision object on the game's first actor and a
// rigid body, and a "hat" mounted on it, added to the layer in that order.

#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_Object.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "physics2d/Physics2D_MassProperties.h"

namespace HalvexTest {

inline Halvex::Sprite* AddPlayerWithHat(Halvex::Layer* layer) {
  Core::SmartPtr<Halvex::SpriteAnimation> box = new Halvex::SpriteAnimation(
      Halvex::Game::GetDirectory() + "\\Resources\\Animations\\BOX.png", 1, 1, {0.1f});
  box->SetName("BOX");
  auto* player = new Halvex::Sprite({box});
  player->SetName("player");
  player->SetPosition(5, 6);
  auto* dynamic = new Collision2D::DynamicObject();
  dynamic->AddCollisionData(Halvex::Game::GetInstance()->GetCollisionAssets()[0], 0, 0);
  player->AddCollision(dynamic, layer->GetCollisionId());
  player->SetCollisionActorIndex(0);
  player->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
  layer->AddGameObject(player);
  auto* hat = new Halvex::GameObject();
  hat->SetName("hat");
  layer->AddGameObject(hat);
  player->Mount(hat);
  return player;
}

}  // namespace HalvexTest
