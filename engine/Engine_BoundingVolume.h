#pragma once
// The box every node carries for culling: a local box, its current (world)
// box and a debug mesh that draws it as twelve triangles.
//
// Every box the engine builds uses the corner order of Math::BoundingBox.

#include <cstdint>

#include "core/Core_Object.h"
#include "engine/Engine_Mesh.h"
#include "engine/Internal_ChangeStamp.h"
#include "math/Math_BoundingBox.h"
#include "math/Math_Matrix4x4.h"

namespace Engine {

// The box's twelve triangles over its eight corners (front, top, back,
// bottom, right, left faces, two each).
extern const std::uint32_t kBoxTriangleIndices[36];

// A mesh of eight positions of one colour and the box triangles, in one
// transparent group.
Core::SmartPtr<Mesh> CreateBoxMesh(const Math::Color& color);

class BoundingVolume {
public:
  // Local and current box span +-5; the debug colour is drawn at random.
  BoundingVolume();
  BoundingVolume(const BoundingVolume& other);  // the debug mesh is cloned
  BoundingVolume& operator=(const BoundingVolume& other);
  ~BoundingVolume() = default;

  void SetBox(const Math::BoundingBox& box);
  // Current corners := matrix x local corners (centre and faces untouched:
  // culling reads the corners only).
  void Transform(const Math::Matrix4x4& matrix);
  // The same box, built when it is first read instead of now (the stamp
  // moves now): a sprite sets its box from its quad matrix every frame it
  // is drawn, and most of those boxes are never read.
  void TransformOnRead(const Math::Matrix4x4& matrix);
  // Current centre and corners := those of the box around both current
  // boxes (faces untouched, as Transform leaves them).
  void Merge(const BoundingVolume& other);
  // The same without a new stamp: a group building its box in its update
  // took one when it moved its local box, and nobody reads the box before
  // the children's merges are all in.
  void MergeUnstamped(const BoundingVolume& other);
  void Restamp() { stamp_ = Internal::NextChangeStamp(); }
  // Moves with every new value of the current box (every call above, and
  // every hand-out of the box to write to).
  std::uint64_t GetStamp() const { return stamp_; }
  void RefreshDebugMesh();

  Core::SmartPtr<Mesh> GetDebugMesh() const { return debugMesh_; }
  const Math::BoundingBox& GetBox() const {
    Settle();
    return current_;
  }
  // Where the current box is kept, for asking the processor to fetch it:
  // it may still wait to be built.
  const Math::BoundingBox& BoxStorage() const { return current_; }
  const Math::BoundingBox& GetLocalBox() const { return local_; }
  // Whether the local box is laid out as SetExtents lays it out (then
  // Transform makes each corner as the matrix's rows 0-2 applied to it),
  // and its least and greatest corners.
  bool IsLocalExtentBox() const { return localIsExtentBox_; }
  const Math::Vector3D& GetLocalLow() const { return localLow_; }
  const Math::Vector3D& GetLocalHigh() const { return localHigh_; }
  Math::BoundingBox& CurrentBox() {
    Settle();
    Restamp();
    currentLaidOut_ = false;
    return current_;
  }
  const Math::Color& GetDebugColor() const { return debugColor_; }

private:
  // Whether the local corners are those SetExtents gives (corner 6 the
  // least, corner 0 the greatest): then Transform shares their products.
  static bool IsExtentBox(const Math::BoundingBox& box);
  // The corners of matrix x local box, into the current box.
  void BuildCorners(const Math::Matrix4x4& matrix) const;
  // Builds a box left for its first read.
  void Settle() const {
    if (pending_) {
      pending_ = false;
      BuildCorners(pendingMatrix_);
    }
  }

  // The least and greatest local corners, kept beside the flag and the
  // current box: Transform reads these instead of the local box, which lies
  // cache lines further on.
  std::uint64_t stamp_ = Internal::NextChangeStamp();
  bool localIsExtentBox_ = true;
  // Whether the current corners are laid out as SetCorners lays them out
  // (after a merge, or when set to such a box): the next merge reads two.
  mutable bool currentLaidOut_ = true;
  // A transformation whose box waits for its first read.
  mutable bool pending_ = false;
  Math::Vector3D localLow_;
  Math::Vector3D localHigh_;
  mutable Math::BoundingBox current_;
  Math::Matrix4x4 pendingMatrix_;
  Math::BoundingBox local_;
  Core::SmartPtr<Mesh> debugMesh_;
  Math::Color debugColor_;

public:
  // Gives the box back a stamp it had, for one that builds later the very
  // value that stamp was taken for (a group's box built on reading).
  void RestoreStamp(std::uint64_t stamp) { stamp_ = stamp; }
};

}  // namespace Engine
