/*
 * Sends texture requests to a replaceable loader function, or to the renderer's own lookup while
 * none is set.
 */
#include "halvex/Internal_TextureSource.h"

namespace Halvex::Internal {

namespace {
TextureSource g_source = nullptr;
}

Core::SmartPtr<Renderer::ITexture> LoadTexture(const Core::String& path, bool mipmaps) {
  return g_source ? g_source(path, mipmaps) : Renderer::GetTexture(path, mipmaps);
}

void SetTextureSource(TextureSource source) { g_source = source; }

}  // namespace Halvex::Internal
