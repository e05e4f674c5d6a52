/*
 * Rewrites the text on each update from the application's current rate, passed through Format.
 */
#include "game/brenlow_Framerate.h"

#include <cmath>

#include "engine/Engine_Application.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Framerate, "Framerate")


Core::String Framerate::Format(double framesPerSecond) {
  // NaN and infinities both fail this test.
  return Core::ToString(std::isfinite(framesPerSecond) ? framesPerSecond : 0.0);
}

void Framerate::Update(float dt) {
  (void)dt;
  const Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
  // Without an application the rate counts as 0.
  SetText(Format(application ? application->GetCurrentFrameRate() : 0.0));
}

}  // namespace Brenlow
