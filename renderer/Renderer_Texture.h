#pragma once
// Textures and the texture registry: one texture per exact file name, shared
// through counted references and forgotten when its last reference goes.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Renderer {

// A rectangle of texture coordinates, s0 to s1 by t0 to t1.
struct TexelRect {
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
  bool Empty() const { return !(s0 < s1 && t0 < t1); }
};

class ITexture : public Core::Object {
public:
  virtual std::uint32_t GetWidth() = 0;
  virtual std::uint32_t GetHeight() = 0;
  virtual std::uint32_t GetPixelFormat() = 0;
  virtual std::uint32_t GetKind() = 0;  // 1: two-dimensional
  virtual std::uint32_t GetTextureId() = 0;
  virtual void Reload() = 0;
  virtual void DeleteTexture() = 0;
  virtual bool HasMipmaps() = 0;
  virtual Core::String GetFileName() = 0;
  // Whether every texel of every level OpenGL holds has alpha 255, so that
  // any sample of it is fully opaque. False when not known.
  virtual bool IsOpaque() { return false; }
  // Whether some part of level 0 holds only texels of alpha 0, known from
  // the picture it was loaded from.
  virtual bool HasClearTexels() { return false; }
  // The rectangle within `within` outside which every sample (linear, edges
  // clamped) reads only texels of alpha 0, for a draw of `within` over at
  // least pixelsAcross window pixels on either side; empty when no sample
  // inside it reads any other. False when not known.
  virtual bool FindWrittenTexels(const TexelRect& within, float pixelsAcross, TexelRect& written) {
    (void)within;
    (void)pixelsAcross;
    (void)written;
    return false;
  }
};

// The one place every layer finds a picture. Never null: a file that
// cannot be read gives the default pattern. An existing texture of exactly
// this name is shared and keeps its own mipmaps request. Loading a new
// picture needs a current GL context; programs without one (tests, fuzz
// targets, benchmarks) set a source of their own, which then answers every
// call.
Core::SmartPtr<ITexture> GetTexture(const Core::String& fileName, bool mipmaps);
using TextureSource = Core::SmartPtr<ITexture> (*)(const Core::String& fileName, bool mipmaps);
// Null restores the registry.
void SetTextureSource(TextureSource source);
void CreateTextureRegistry();
void DestroyTextureRegistry();
std::size_t GetTextureRegistrySize();
// A counted reference to every texture alive, in file-name order; empty
// without a registry.
std::vector<Core::SmartPtr<ITexture>> GetRegisteredTextures();

bool IsPowerOfTwo(std::uint32_t value);
std::uint32_t NextPowerOfTwo(std::uint32_t value);
std::uint32_t PreviousPowerOfTwo(std::uint32_t value);
std::uint32_t NearestPowerOfTwo(std::uint32_t value);

// What the driver allows: non-power-of-two sizes and the largest side.
struct TextureLimits {
  bool nonPowerOfTwo = false;
  std::uint32_t maxSize = 0;
};
// The limits textures load with: the override when one is set, else the
// driver's.
TextureLimits GetTextureLimits();
// Lets tests reach the power-of-two and size-limit paths on a driver that
// has neither limit. An empty value restores the driver's.
void SetTextureLimitsOverride(std::optional<TextureLimits> limits);

}  // namespace Renderer
