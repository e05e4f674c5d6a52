/*
 * Turns the balls touching a point into at most one element. Update waits on a countdown, then
 * tallies and destroys the balls in the collision results, adds the point's own colour and lets
 * ElementFor choose. MakeElement clones the stage's prototype of that element into the point's
 * layer, and the point destroys itself, so it acts once.
 */
#include "game/brenlow_DesClass.h"

#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_LightningClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_RainClass.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

HVX_REGISTER_CLASS(DesClass, "DesClass")

Element ElementFor(std::int32_t red, std::int32_t blue, std::int32_t green, std::int32_t yellow) {
  if (red + blue + green + yellow < 3) return Element::None;
  // The order of the tests settles mixed counts: red 2 with blue 1 gives Rain here and never
  // reaches the Explosion test.
  if (red >= 1 && blue >= 1) return Element::Rain;
  if (yellow >= 2) return Element::Lightning;
  // A green pair yields nothing and also blocks a blue or red pair beside it: green 2, blue 2
  // gives None.
  if (green >= 2) return Element::None;
  if (blue >= 2) return Element::Ice;
  if (red >= 2) return Element::Explosion;
  return Element::None;
}

namespace {

template <typename T>
void MakeElement(const char* name, const char* sound, const Math::Vector2D& at, Halvex::Layer* layer) {
  T* prototype = FindObject<T>(name);
  // Without a prototype there is no sound either.
  if (!prototype) return;
  if (Core::SmartPtr<T> element = CloneOf(prototype)) {
    element->SetOldPosition(at);
    element->SetPosition(at);
    if (layer) layer->AddGameObject(element.Get(), false, nullptr);
  }
  PlayNamedSound(sound);
}

}  // namespace

void DesClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  // A clone's 3 becomes 2, then 1, which acts; an object left at 0 stays there and never acts.
  if (actCountdown > 1) --actCountdown;
  if (actCountdown != 1) return;
  std::int32_t counts[5] = {};
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  const std::uint32_t hits = results.GetNumberOfCollidedSprites(true);
  for (std::uint32_t i = 0; i < hits; ++i) {
    Halvex::GameObject* object = results.GetCollidedSprite(i, true);
    if (!object) continue;
    const std::int32_t color = BallColorOf(object);
    if (color == 0) continue;
    ++counts[color];
    object->Destroy();
  }
  if (ballColor >= kRed && ballColor <= kYellow) ++counts[ballColor];
  const float x = GetPositionX(), y = GetPositionY();
  Halvex::Layer* layer = GetLayer();
  switch (ElementFor(counts[kRed], counts[kBlue], counts[kGreen], counts[kYellow])) {
    case Element::Rain: MakeElement<RainClass>("rain", "rainSound", {x, y + 25.0f}, layer); break;
    case Element::Lightning: MakeElement<LightningClass>("lightning", "elecSound", {x, y}, layer); break;
    case Element::Ice: MakeElement<IceClass>("ice", "iceSound", {x, y}, layer); break;
    case Element::Explosion: MakeElement<ExplosionClass>("explosion", "fireSound", {x + 5.0f, y}, layer); break;
    case Element::None: break;
  }
  Destroy();
}

}  // namespace Brenlow
