#pragma once
// The engine's geometry: parallel vertex arrays, an index array and groups
// (index ranges drawn as one unit), handed to the renderer as client arrays.
// Nodes fill meshes on the CPU and pass them to the render queue inside
// render items.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

struct MeshGroup {
  std::uint32_t first = 0;
  std::uint32_t last = 0;  // inclusive
  std::int32_t reserved = -1;
  bool transparent = false;
};

struct SecondaryColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

static_assert(sizeof(Math::Vector3D) == 12, "positions and normals reach OpenGL as packed float triples");
static_assert(sizeof(Math::Vector2D) == 8, "texture coordinates reach OpenGL as packed float pairs");
static_assert(sizeof(Math::Color) == 16, "colours reach OpenGL as packed float quadruples");

class Mesh : public Core::Object {
public:
  Mesh() = default;
  // Arrays are copied, attached effects cloned, buffers shared.
  Mesh(const Mesh& other);
  ~Mesh() override;

  Core::Object* Clone() const override;

  void AddGroup(const MeshGroup& group) { groups_.push_back(group); }
  void AddPosition(const Math::Vector3D& position) { positions_.push_back(position); }
  void AddColor(const Math::Color& color) { colors_.push_back(color); }
  void AddTexCoord(const Math::Vector2D& coordinate) { texCoords_.push_back(coordinate); }
  void AddIndex(std::uint32_t index) { indices_.push_back(index); }
  void AddEffect(Core::SmartPtr<Core::Object> effect) { effects_.push_back(std::move(effect)); }
  // Out-of-range indices are ignored.
  void SetPosition(std::uint32_t index, const Math::Vector3D& position);
  void SetColor(std::uint32_t index, const Math::Color& color);
  void ReservePositions(std::uint32_t count) { positions_.reserve(count); }
  void ReserveTexCoords(std::uint32_t count) { texCoords_.reserve(count); }
  void ReserveColors(std::uint32_t count) { colors_.reserve(count); }
  // Empties every array; the buffers and the primitive type stay.
  void Clear();

  void SetPrimitiveType(std::uint32_t type) { primitiveType_ = type; }
  std::uint32_t GetPrimitiveType() const { return primitiveType_; }

  Core::SmartPtr<Renderer::BufferObject> GetVertexBuffer() const { return vertexBuffer_; }
  Core::SmartPtr<Renderer::BufferObject> GetIndexBuffer() const { return indexBuffer_; }
  void SetVertexBuffer(Core::SmartPtr<Renderer::BufferObject> buffer) { vertexBuffer_ = std::move(buffer); }
  void SetIndexBuffer(Core::SmartPtr<Renderer::BufferObject> buffer) { indexBuffer_ = std::move(buffer); }
  void SetBuffers(Renderer::IRenderer* renderer);

  // Drawing (the render queue's item pass).
  std::uint32_t GetGroupCount() const { return static_cast<std::uint32_t>(groups_.size()); }
  // Null when there is no such group.
  const MeshGroup* GetGroup(std::int32_t index) const;
  // The range DrawGroup draws; false when it draws nothing.
  bool GetDrawRange(std::int32_t index, std::uint32_t& first, std::uint32_t& last) const;
  void SetArrays(Renderer::IRenderer* renderer) const;
  void ResetArrays(Renderer::IRenderer* renderer) const;
  // Draws the group's range; a missing group, or a range past the end of the
  // arrays it addresses, draws nothing.
  void DrawGroup(Renderer::IRenderer* renderer, std::int32_t index) const;

  const std::vector<MeshGroup>& Groups() const { return groups_; }
  const std::vector<Math::Vector3D>& Positions() const { return positions_; }
  std::vector<Math::Vector3D>& TransformedPositions() { return transformedPositions_; }
  std::vector<Math::Vector3D>& Normals() { return normals_; }
  std::vector<Math::Vector3D>& TransformedNormals() { return transformedNormals_; }
  const std::vector<Math::Color>& Colors() const { return colors_; }
  std::vector<SecondaryColor>& SecondaryColors() { return secondaryColors_; }
  const std::vector<Math::Vector2D>& TexCoords() const { return texCoords_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  std::uint32_t GetEffectCount() const { return static_cast<std::uint32_t>(effects_.size()); }
  Core::SmartPtr<Core::Object> GetEffect(std::uint32_t index) const { return effects_[index]; }

private:
  std::vector<MeshGroup> groups_;
  std::vector<Math::Vector3D> positions_;
  std::vector<Math::Vector3D> transformedPositions_;
  std::vector<Math::Vector3D> normals_;
  std::vector<Math::Vector3D> transformedNormals_;
  std::vector<Math::Color> colors_;
  std::vector<SecondaryColor> secondaryColors_;
  std::vector<Math::Vector2D> texCoords_;
  std::vector<std::uint32_t> indices_;
  std::vector<Core::SmartPtr<Core::Object>> effects_;
  Core::SmartPtr<Renderer::BufferObject> vertexBuffer_;
  Core::SmartPtr<Renderer::BufferObject> indexBuffer_;
  std::uint32_t primitiveType_ = Renderer::kTriangles;
};

}  // namespace Engine
