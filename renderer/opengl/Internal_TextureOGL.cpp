#include "renderer/opengl/Internal_TextureOGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "core/Core_Memory.h"
#include "pal/PAL_GLContext.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_PictureLevels.h"
#include "renderer/opengl/Internal_GLStateRecord.h"

namespace Renderer {

namespace {

// Plain byte order of the names: a name and its upper-case form are two
// keys. The registry holds no reference; textures remove themselves.
using Registry = std::map<Core::String, TextureOGL*>;
Registry* registry = nullptr;

std::optional<TextureLimits> limitsOverride;

// Every texture alive and every name made for one and not deleted yet
// (Reload leaves the name it replaces behind). A context outlives its
// renderer where a program hands it to the next one, so the last renderer
// to go deletes what is left here instead of leaving it to the context.
std::set<TextureOGL*>& LiveTextures() {
  static std::set<TextureOGL*> textures;
  return textures;
}

std::set<GLuint>& MadeNames() {
  static std::set<GLuint> names;
  return names;
}

int HighestBit(std::uint32_t value) {
  int bit = -1;
  while (value) {
    value >>= 1;
    ++bit;
  }
  return bit;
}

// Restores the unpack alignment when the upload is done.
class UnpackAlignment {
public:
  explicit UnpackAlignment(GLint alignment) {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  }
  ~UnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved_); }
  UnpackAlignment(const UnpackAlignment&) = delete;
  UnpackAlignment& operator=(const UnpackAlignment&) = delete;

private:
  GLint saved_ = 4;
};

}  // namespace

bool IsPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::uint32_t NextPowerOfTwo(std::uint32_t value) {
  if (value == 0) return 1;
  const int h = HighestBit(value);
  if (h == 31) return 1u << 31;
  return 1u << (h + 1);
}

std::uint32_t PreviousPowerOfTwo(std::uint32_t value) {
  if (value <= 1) return 1;
  const int h = HighestBit(value);
  if (value == (1u << h)) return 1u << (h - 1);
  return 1u << h;
}

std::uint32_t NearestPowerOfTwo(std::uint32_t value) {
  if (IsPowerOfTwo(value)) return value;
  const std::uint32_t up = NextPowerOfTwo(value);
  const std::uint32_t down = PreviousPowerOfTwo(value);
  // Differences as signed 32-bit numbers: above 2^31 the next power is
  // capped below the value and the difference turns negative.
  const auto upDistance = static_cast<std::int32_t>(up - value);
  const auto downDistance = static_cast<std::int32_t>(value - down);
  return upDistance > downDistance ? down : up;
}

TextureLimits GetTextureLimits() {
  if (limitsOverride) return *limitsOverride;
  TextureLimits limits;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  limits.maxSize = maxSize > 0 ? static_cast<std::uint32_t>(maxSize) : 64;
  limits.nonPowerOfTwo = IsExtensionSupported("GL_ARB_texture_non_power_of_two");
  return limits;
}

void SetTextureLimitsOverride(std::optional<TextureLimits> limits) { limitsOverride = limits; }

void CreateTextureRegistry() {
  if (!registry) registry = new Registry();
}

void DestroyTextureRegistry() {
  delete registry;
  registry = nullptr;
}

std::size_t GetTextureRegistrySize() { return registry ? registry->size() : 0; }

std::vector<Core::SmartPtr<ITexture>> GetRegisteredTextures() {
  std::vector<Core::SmartPtr<ITexture>> all;
  if (!registry) return all;
  all.reserve(registry->size());
  for (const auto& [name, texture] : *registry) all.emplace_back(texture);
  return all;
}

namespace {
TextureSource g_source = nullptr;
}

void SetTextureSource(TextureSource source) { g_source = source; }

Core::SmartPtr<ITexture> GetTexture(const Core::String& fileName, bool mipmaps) {
  if (g_source) return g_source(fileName, mipmaps);
  if (registry) {
    auto found = registry->find(fileName);
    if (found != registry->end()) return Core::SmartPtr<ITexture>(found->second);
  }
  auto* texture = HVX_NEW TextureOGL(fileName, mipmaps);
  if (registry) (*registry)[fileName] = texture;
  return Core::SmartPtr<ITexture>(texture);
}

TextureOGL::TextureOGL(const Core::String& fileName, bool mipmaps) : fileName_(fileName) {
  LiveTextures().insert(this);
  Load(fileName, mipmaps);
}

TextureOGL::~TextureOGL() {
  LiveTextures().erase(this);
  if (registry) {
    auto found = registry->find(fileName_);
    if (found != registry->end() && found->second == this) registry->erase(found);
  }
  DeleteTexture();
}

void TextureOGL::Reload() { Load(fileName_, mipmapsRequested_); }

void TextureOGL::DeleteTexture() {
  if (textureName_ != 0) {
    DeleteTextureName(textureName_);
    MadeNames().erase(textureName_);
    textureName_ = 0;
  }
}

void ReleaseTextureNames() {
  // A texture kept past its context draws as no texture rather than with a
  // name the next context may have given to another one.
  for (TextureOGL* texture : LiveTextures()) texture->DeleteTexture();
  for (const GLuint name : MadeNames()) DeleteTextureName(name);
  MadeNames().clear();
}

std::size_t GetMadeTextureNameCount() { return MadeNames().size(); }

void TextureOGL::UploadPending() {
  if (PAL::HasCurrentGLContext()) Load(fileName_, mipmapsRequested_);
}

void TextureOGL::Load(const Core::String& fileName, bool mipmaps) {
  mipmapsRequested_ = mipmaps;
  hasMipmaps_ = mipmaps;
  if (!PAL::HasCurrentGLContext()) {
    // Without a current context OpenGL has nowhere to put the texture, and
    // GLU's mipmap builder crashes: nothing is uploaded until a context is
    // current (the game always has one; a tool or a reader may not).
    if (!uploadPending_) {
      std::fprintf(stderr, "Renderer: texture \"%s\" is not uploaded without a current GL context; it is once "
                           "one is current\n",
                   PAL::ShownPath(fileName).c_str());
    }
    uploadPending_ = true;
    width_ = height_ = pixelFormat_ = 0;
    return;
  }
  uploadPending_ = false;
  const TextureLimits limits = GetTextureLimits();
  PAL::PictureError pictureError = PAL::PictureError::None;
  if (LoadPicture(fileName, mipmaps, limits.nonPowerOfTwo, limits.maxSize, &pictureError)) return;
  // The picture path has had its one try: a file that failed to decode goes
  // straight to the raw reader.
  Core::SmartPtr<Surface> surface(
      HVX_NEW Surface(std::string_view(fileName.data(), fileName.size()), Surface::SkipPicture{pictureError}));
  Upload(surface, mipmaps);
}

bool TextureOGL::LoadPicture(const Core::String& fileName, bool mipmaps, bool nonPowerOfTwo, std::uint32_t maxSize,
                             PAL::PictureError* error) {
  width_ = height_ = pixelFormat_ = 0;
  // The chain comes made from the process's kept levels when this file has
  // been loaded with these limits before: a new game, a restart and a level
  // switch take the same pictures again.
  const std::shared_ptr<const PictureLevels> levels = GetPictureLevels(
      std::string_view(fileName.data(), fileName.size()), mipmaps, nonPowerOfTwo, maxSize, error);
  if (!levels) return false;
  width_ = levels->width;
  height_ = levels->height;
  BeginUpload();
  UnpackAlignment alignment(1);
  for (std::size_t level = 0; level < levels->sizes.size(); ++level) {
    const auto [w, h] = levels->sizes[level];
    const std::uint8_t* rows = levels->GetLevel(level);
    NoteUniformLevel(rows, static_cast<std::size_t>(w) * h);
    NoteOpaqueLevel(rows, static_cast<std::size_t>(w) * h);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                 0, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    uploaded_.emplace_back(w, h);
  }
  alphaCells_ = levels->alphaCells;
  return true;
}

void TextureOGL::NoteUniformLevel(const std::uint8_t* rgba, std::size_t texels) {
  const bool first = uploaded_.empty();
  if (!first && !uniform_) return;
  uniform_ = texels > 0;
  if (first && uniform_) std::memcpy(uniformTexel_, rgba, 4);
  for (std::size_t i = 0; i < texels && uniform_; ++i) uniform_ = std::memcmp(rgba + i * 4, uniformTexel_, 4) == 0;
}

void TextureOGL::NoteOpaqueLevel(const std::uint8_t* rgba, std::size_t texels) {
  if (!uploaded_.empty() && !opaque_) return;
  opaque_ = texels > 0;
  for (std::size_t i = 0; i < texels && opaque_; ++i) opaque_ = rgba[i * 4 + 3] == 255;
}

bool TextureOGL::GetUniformTexel(std::uint8_t rgba[4]) const {
  if (!uniform_ || textureName_ == 0) return false;
  std::memcpy(rgba, uniformTexel_, 4);
  return true;
}

void TextureOGL::BeginUpload() {
  textureName_ = 0;
  uniform_ = false;
  opaque_ = false;
  alphaCells_.reset();
  NoteFilters(0, 0);  // a new name has OpenGL's defaults, not the renderer's
  baseLevelKnown_ = true;
  uploaded_.clear();
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name != 0) MadeNames().insert(name);
  textureName_ = name;
  BindTexture2D(name);
}

void TextureOGL::Upload(const Core::SmartPtr<Surface>& surface, bool mipmaps) {
  pixelFormat_ = surface->GetFormat();
  width_ = surface->GetWidth();
  height_ = surface->GetHeight();
  UnpackAlignment alignment(1);
  BeginUpload();
  if (mipmaps) {
    hasMipmaps_ = true;
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, static_cast<GLint>(width_), static_cast<GLint>(height_), GL_RGBA,
                      GL_UNSIGNED_BYTE, surface->GetPixels());
    uploaded_.emplace_back(width_, height_);
    baseLevelKnown_ = false;
    return;
  }
  hasMipmaps_ = false;
  const TextureLimits limits = GetTextureLimits();
  const std::uint32_t maxSize = limits.maxSize;
  const bool fits = width_ <= maxSize && height_ <= maxSize;
  if (fits && (limits.nonPowerOfTwo || (IsPowerOfTwo(width_) && IsPowerOfTwo(height_)))) {
    NoteUniformLevel(static_cast<const std::uint8_t*>(surface->GetPixels()),
                     static_cast<std::size_t>(width_) * height_);
    NoteOpaqueLevel(static_cast<const std::uint8_t*>(surface->GetPixels()),
                    static_cast<std::size_t>(width_) * height_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, surface->GetPixels());
    uploaded_.emplace_back(width_, height_);
    return;
  }
  const std::uint32_t w2 = std::min(NearestPowerOfTwo(width_), maxSize);
  const std::uint32_t h2 = std::min(NearestPowerOfTwo(height_), maxSize);
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(w2) * h2 * 4);
  gluScaleImage(GL_RGBA, static_cast<GLint>(width_), static_cast<GLint>(height_), GL_UNSIGNED_BYTE,
                surface->GetPixels(), static_cast<GLint>(w2), static_cast<GLint>(h2), GL_UNSIGNED_BYTE, scaled.data());
  NoteOpaqueLevel(scaled.data(), static_cast<std::size_t>(w2) * h2);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w2), static_cast<GLsizei>(h2), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, scaled.data());
  uploaded_.emplace_back(w2, h2);
}

}  // namespace Renderer
