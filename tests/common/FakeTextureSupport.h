#pragma once
// A texture of a given size and name that owns no GL object, for tests that
// need texture sizes and names but no window.

#include <cstdint>
#include <utility>

#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace HalvexTest {

class FakeTexture : public Renderer::ITexture {
public:
  explicit FakeTexture(std::uint32_t width = 1, std::uint32_t height = 1, Core::String name = "fake.png")
      : width_(width), height_(height), name_(std::move(name)) {}
  std::uint32_t GetWidth() override { return width_; }
  std::uint32_t GetHeight() override { return height_; }
  std::uint32_t GetPixelFormat() override { return 0; }
  std::uint32_t GetKind() override { return 1; }
  std::uint32_t GetTextureId() override { return 0; }
  void Reload() override {}
  void DeleteTexture() override {}
  bool HasMipmaps() override { return false; }
  Core::String GetFileName() override { return name_; }

private:
  std::uint32_t width_;
  std::uint32_t height_;
  Core::String name_;
};

}  // namespace HalvexTest
