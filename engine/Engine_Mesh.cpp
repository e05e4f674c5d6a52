/*
 * Copies, edits and draws geometry held in parallel arrays. To draw, SetArrays gives the renderer
 * pointers into the mesh's vectors, DrawGroup draws a group whose range GetDrawRange accepts, and
 * ResetArrays takes the pointers back. The vectors must not be resized or freed between the first
 * and last of these steps.
 */
#include "engine/Engine_Mesh.h"

namespace Engine {

Mesh::Mesh(const Mesh& other)
    : Core::Object(other),
      groups_(other.groups_),
      positions_(other.positions_),
      transformedPositions_(other.transformedPositions_),
      normals_(other.normals_),
      transformedNormals_(other.transformedNormals_),
      colors_(other.colors_),
      secondaryColors_(other.secondaryColors_),
      texCoords_(other.texCoords_),
      indices_(other.indices_),
      vertexBuffer_(other.vertexBuffer_),
      indexBuffer_(other.indexBuffer_),
      primitiveType_(other.primitiveType_) {
  // A null effect stays as a null entry, so effect indices are the same in the copy.
  effects_.reserve(other.effects_.size());
  for (const auto& effect : other.effects_) effects_.emplace_back(effect ? effect->Clone() : nullptr);
}

Mesh::~Mesh() {
  indexBuffer_.Reset();
  vertexBuffer_.Reset();
}

Core::Object* Mesh::Clone() const { return HVX_NEW Mesh(*this); }

void Mesh::SetPosition(std::uint32_t index, const Math::Vector3D& position) {
  // Only the source position changes. While transformed positions exist, SetArrays goes on passing
  // those, so the edit does not show until they are refreshed.
  if (index < positions_.size()) positions_[index] = position;
}

void Mesh::SetColor(std::uint32_t index, const Math::Color& color) {
  if (index < colors_.size()) colors_[index] = color;
}

void Mesh::Clear() {
  groups_.clear();
  positions_.clear();
  transformedPositions_.clear();
  normals_.clear();
  transformedNormals_.clear();
  colors_.clear();
  secondaryColors_.clear();
  texCoords_.clear();
  indices_.clear();
  effects_.clear();
}

void Mesh::SetBuffers(Renderer::IRenderer* renderer) {
  renderer->SetVertexBuffer(0, vertexBuffer_);
  renderer->SetIndexBuffer(indexBuffer_);
}

// The pointer leads into the group list, so adding a group or clearing the mesh may invalidate it.
const MeshGroup* Mesh::GetGroup(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= groups_.size()) return nullptr;
  return &groups_[static_cast<std::size_t>(index)];
}

void Mesh::SetArrays(Renderer::IRenderer* renderer) const {
  // Transformed positions, when present, take the place of the source ones; normals are chosen the
  // same way, but independently.
  if (!transformedPositions_.empty()) {
    renderer->SetVertexArray(&transformedPositions_[0].x);
  } else if (!positions_.empty()) {
    renderer->SetVertexArray(&positions_[0].x);
  }
  // Without indices the renderer keeps the index array it had, so one set for an earlier mesh must
  // already have been dropped through ResetArrays. The optional arrays below are passed as null
  // instead.
  if (!indices_.empty()) renderer->SetIndexArray(indices_.data());
  if (!transformedNormals_.empty()) {
    renderer->SetNormalArray(&transformedNormals_[0].x);
  } else {
    renderer->SetNormalArray(normals_.empty() ? nullptr : &normals_[0].x);
  }
  renderer->SetColorArray(colors_.empty() ? nullptr : &colors_[0].r);
  renderer->SetSecondaryColorArray(secondaryColors_.empty() ? nullptr : &secondaryColors_[0].r);
  renderer->SetTexCoordArray(0, texCoords_.empty() ? nullptr : &texCoords_[0].x);
  renderer->SetPrimitiveType(static_cast<int>(primitiveType_));
}

void Mesh::ResetArrays(Renderer::IRenderer* renderer) const {
  renderer->SetVertexArray(nullptr);
  renderer->SetIndexArray(nullptr);
  renderer->SetNormalArray(nullptr);
  renderer->SetColorArray(nullptr);
  renderer->SetSecondaryColorArray(nullptr);
  renderer->SetTexCoordArray(0, nullptr);
}

bool Mesh::GetDrawRange(std::int32_t index, std::uint32_t& first, std::uint32_t& last) const {
  const MeshGroup* group = GetGroup(index);
  // The last entry is inclusive, so equal ends still draw one element.
  if (!group || group->last < group->first) return false;
  // The renderer reads the client arrays straight from memory: a range that
  // runs past them would read beyond the end.
  const std::size_t vertexCount = transformedPositions_.empty() ? positions_.size() : transformedPositions_.size();
  // With indices the range counts index entries, not vertices: for 4 vertices and 6 indices, 0 to
  // 5 is accepted and 0 to 6 refused. Without the indices, 0 to 3 is the longest range.
  const std::size_t addressed = indices_.empty() ? vertexCount : indices_.size();
  if (group->last >= addressed) return false;
  // The outputs are written only on success; after a false return they hold what the caller put
  // there.
  first = group->first;
  last = group->last;
  return true;
}

void Mesh::DrawGroup(Renderer::IRenderer* renderer, std::int32_t index) const {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  if (GetDrawRange(index, first, last)) renderer->DrawRange(first, last);
}

}  // namespace Engine
