#include "core/Core_Initializer.h"
#include "engine/Engine_Application.h"
#include "math/Math_BoundingBox.h"
#include "pal/PAL_Window.h"

namespace Engine {

int Main(const char* commandLine) {
  Core::Initializer core;
  Math::BoundingBox::CreateMergeBuffer();
  {
    Core::SmartPtr<Application> application;
    CreateApplication(application, commandLine);
    // The pump runs before every frame, so a quit already queued means no
    // frame at all.
    while (application && PAL::ProcessMessages()) {
      application->BeginFrame();
      application->RunFrame();
      application->EndFrame();
    }
    if (application) application->Shutdown();
  }
  Math::BoundingBox::DestroyMergeBuffer();
  return 0;
}

}  // namespace Engine
