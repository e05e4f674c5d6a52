#pragma once
// Every picture the GUI loads goes through here. Production asks the
// renderer's texture registry; tests that run without a GL context install a
// loader of their own that answers textures of a known size.

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace GUI {

using TextureLoader = Core::SmartPtr<Renderer::ITexture> (*)(const Core::String& fileName, bool mipmaps);

// Never null in production (the registry falls back to its pattern).
Core::SmartPtr<Renderer::ITexture> LoadTexture(const Core::String& fileName, bool mipmaps);
// Null restores the texture registry.
void SetTextureLoader(TextureLoader loader);

}  // namespace GUI
