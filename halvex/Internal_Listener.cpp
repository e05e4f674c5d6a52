/*
 * Holds one global, uncounted pointer to the listener camera and looks its layer up at each call,
 * so a change of layer takes effect at once.
 */
#include "halvex/Internal_Listener.h"

#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"

namespace Halvex::Internal {

namespace {
GameObject* listenerCamera = nullptr;
}

GameObject* ListenerCamera() { return listenerCamera; }

void SetListenerCamera(GameObject* camera) { listenerCamera = camera; }

float ListenerLayerZ() {
  GameObject* camera = ListenerCamera();
  if (!camera) return 0.0f;
  Layer* layer = camera->GetLayer();
  return layer ? layer->GetZOrder() : 0.0f;
}

}  // namespace Halvex::Internal
