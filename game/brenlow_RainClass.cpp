/*
 * Registers RainClass by name; its behaviour comes from the ElementSprite base.
 */
#include "game/brenlow_RainClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(RainClass, "RainClass")

}  // namespace Brenlow
