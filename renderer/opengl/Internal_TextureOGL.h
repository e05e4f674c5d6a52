#pragma once
// The OpenGL texture: loads its file when constructed, leaves the registry
// when destroyed.

#include <cstdint>
#include <memory>
#include <vector>

#include "pal/PAL_Picture.h"
#include "renderer/Renderer_AlphaCells.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {

class TextureOGL : public ITexture {
public:
  TextureOGL(const Core::String& fileName, bool mipmaps);
  ~TextureOGL() override;

  std::uint32_t GetWidth() override {
    if (uploadPending_) UploadPending();
    return width_;
  }
  std::uint32_t GetHeight() override {
    if (uploadPending_) UploadPending();
    return height_;
  }
  std::uint32_t GetPixelFormat() override { return pixelFormat_; }
  std::uint32_t GetKind() override { return 1; }
  std::uint32_t GetTextureId() override {
    if (uploadPending_) UploadPending();
    return textureName_;
  }
  // Made without a current GL context: nothing was uploaded yet, and the
  // texture loads its file the first time it is asked for its name or size
  // with a context current.
  bool IsUploadPending() const { return uploadPending_; }
  void Reload() override;
  void DeleteTexture() override;
  bool HasMipmaps() override { return hasMipmaps_; }
  Core::String GetFileName() override { return fileName_; }
  bool IsOpaque() override { return opaque_ && textureName_ != 0; }
  bool HasClearTexels() override { return alphaCells_ && alphaCells_->HasClearCells() && textureName_ != 0; }
  bool FindWrittenTexels(const TexelRect& within, float pixelsAcross, TexelRect& written) override {
    return alphaCells_ && textureName_ != 0 && alphaCells_->FindWritten(within, pixelsAcross, written);
  }

  using ITexture::Load;  // the object-stream Load stays visible
  void Load(const Core::String& fileName, bool mipmaps);
  // Decodes a picture file into its level chain and uploads it; false when
  // the name is not a picture or it cannot be decoded (error says why).
  bool LoadPicture(const Core::String& fileName, bool mipmaps, bool nonPowerOfTwo, std::uint32_t maxSize,
                   PAL::PictureError* error = nullptr);
  void Upload(const Core::SmartPtr<Surface>& surface, bool mipmaps);

  // The sizes of the levels last uploaded, level 0 first (what OpenGL was
  // given).
  const std::vector<std::pair<std::uint32_t, std::uint32_t>>& GetUploadedLevels() const { return uploaded_; }
  // Whether every texel of every level uploaded is the same; rgba is then
  // that texel (red, green, blue, alpha bytes).
  bool GetUniformTexel(std::uint8_t rgba[4]) const;

  // The minification and magnification filters the renderer last set on
  // this texture's name (0 when not known: OpenGL is asked instead), and
  // whether its wrap modes keep every sample off the border colour.
  void NoteFilters(std::int32_t minification, std::int32_t magnification, bool borderless = false) {
    minFilter_ = minification;
    magFilter_ = magnification;
    borderless_ = borderless && minification != 0;
  }
  bool IsBorderless() const { return borderless_ && textureName_ != 0; }
  // The size OpenGL holds of level 0, when the texture knows it (GLU's
  // mipmap builder picks a size of its own for other than powers of two).
  bool GetBaseLevelSize(std::uint32_t& width, std::uint32_t& height) const {
    if (!baseLevelKnown_ || uploaded_.empty()) return false;
    width = uploaded_[0].first;
    height = uploaded_[0].second;
    return true;
  }
  bool GetFilters(std::int32_t& minification, std::int32_t& magnification) const {
    minification = minFilter_;
    magnification = magFilter_;
    return minFilter_ != 0 && magFilter_ != 0 && textureName_ != 0;
  }

private:
  // Loads the file now when a context has become current since.
  void UploadPending();
  // A new texture name, bound, with no level uploaded yet.
  void BeginUpload();
  // Keeps the texel when the level's texels are all that texel (the first
  // level's when none was kept yet); forgets it otherwise.
  void NoteUniformLevel(const std::uint8_t* rgba, std::size_t texels);
  // Keeps whether this level's texels, and those of the levels before it,
  // all have alpha 255.
  void NoteOpaqueLevel(const std::uint8_t* rgba, std::size_t texels);

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t textureName_ = 0;
  std::uint32_t pixelFormat_ = 0;
  Core::String fileName_;
  bool mipmapsRequested_ = false;
  bool uploadPending_ = false;
  bool hasMipmaps_ = false;
  bool uniform_ = false;
  bool opaque_ = false;
  std::int32_t minFilter_ = 0;
  bool baseLevelKnown_ = false;
  bool borderless_ = false;
  std::int32_t magFilter_ = 0;
  std::uint8_t uniformTexel_[4] = {0, 0, 0, 0};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> uploaded_;
  // Of the picture's levels uploaded; null for a texture made otherwise.
  std::shared_ptr<const AlphaCells> alphaCells_;
};

// Deletes every texture name the textures made, also those they still
// hold (they keep no name afterwards). Needs the context they were made in
// current.
void ReleaseTextureNames();
// The names made and not deleted yet.
std::size_t GetMadeTextureNameCount();

}  // namespace Renderer
