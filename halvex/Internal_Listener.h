#pragma once
// The camera the sound objects place themselves against: the active sound
// listener. Sounds need only its layer's depth, so they reach it through
// this accessor instead of the camera class.

namespace Halvex {

class GameObject;

namespace Internal {

// The active listener camera, or null.
GameObject* ListenerCamera();
// Stands in for the camera class where no camera exists (tests).
void SetListenerCamera(GameObject* camera);
// Depth of the listener camera's layer; 0 without a listener, and 0 for a
// listener that is in no layer (one just built, or one taken out of its
// layer) rather than reading through a missing layer.
float ListenerLayerZ();

}  // namespace Internal
}  // namespace Halvex
