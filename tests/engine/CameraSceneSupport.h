#pragma once
// The view the engine's GL tests draw through: a scene graph holding an eye
// 100 units out along +z, looking down -z through a 45-degree camera.

#include "core/Core_Object.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "math/Math_Matrix4x4.h"
#include "tests/common/GlTestSupport.h"

namespace EngineTest {

inline void MakeCameraScene(Renderer::IRenderer* renderer, Core::SmartPtr<Engine::SceneGraph>& scene,
                            Core::SmartPtr<Engine::TransformationGroup>& eye, Core::SmartPtr<Engine::Camera>& camera) {
  scene = new Engine::SceneGraph(renderer);
  eye = new Engine::TransformationGroup();
  eye->SetTransformation(Math::TranslationMatrix(0, 0, 100));
  camera = new Engine::Camera(45.0f, 0.1f, 10000.0f);
  scene->AddChild(eye);
  eye->AddChild(camera);
}

// One frame of the scene through the camera into the whole test window,
// cleared to one colour first.
inline void RenderWholeWindow(Engine::SceneGraph& scene, const Core::SmartPtr<Engine::Camera>& camera) {
  Core::SmartPtr<Engine::Viewport> all = new Engine::Viewport(0, 0, HalvexTest::kGlWidth, HalvexTest::kGlHeight);
  all->SetClearColor(Math::Color(0.1f, 0.2f, 0.3f, 1.0f));
  scene.UpdateScene(1.0f / 60.0f);
  scene.SetViewportCount(1);
  scene.SetViewportIndex(0);
  scene.RenderViewport(camera, all);
}

}  // namespace EngineTest
