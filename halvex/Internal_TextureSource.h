#pragma once
// Where the game-facing objects get their pictures: the renderer's texture
// registry, which needs a current GL context to load a new picture.
// Programs without a window (tests, fuzz targets) put a source of their own
// in its place.

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace Halvex::Internal {

using TextureSource = Core::SmartPtr<Renderer::ITexture> (*)(const Core::String& path, bool mipmaps);

// The texture of a path through the current source; never null.
Core::SmartPtr<Renderer::ITexture> LoadTexture(const Core::String& path, bool mipmaps);
// Null restores the renderer's registry.
void SetTextureSource(TextureSource source);

}  // namespace Halvex::Internal
