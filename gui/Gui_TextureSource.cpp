/*
 * Routes picture loading through one global function pointer, read on each call, so a new loader
 * affects later calls only.
 */
#include "gui/Gui_TextureSource.h"

namespace GUI {

namespace {
TextureLoader g_loader = nullptr;
}

Core::SmartPtr<Renderer::ITexture> LoadTexture(const Core::String& fileName, bool mipmaps) {
  if (g_loader) return g_loader(fileName, mipmaps);
  return Renderer::GetTexture(fileName, mipmaps);
}

void SetTextureLoader(TextureLoader loader) { g_loader = loader; }

}  // namespace GUI
