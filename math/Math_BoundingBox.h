#pragma once
// Axis-aligned box with its centre, eight corners and six outward face
// planes: the bounding volume of scene nodes.
//
// Corner order (sign of each coordinate against the centre):
//   0 (+,+,+)  1 (-,+,+)  2 (-,+,-)  3 (+,+,-)
//   4 (+,-,+)  5 (-,-,+)  6 (-,-,-)  7 (+,-,-)
// Faces: 0 top (y+), 1 bottom (y-), 2 front (z+), 3 back (z-), 4 right (x+),
// 5 left (x-); each normal's length is the face's area.

#include <span>

#include "math/Math_Plane.h"
#include "math/Math_Vector3D.h"

namespace Math {

class BoundingBox {
public:
  Vector3D center;
  Vector3D corners[8];
  Plane faces[6];

  BoundingBox() = default;

  // Centre, corners and faces of the box spanning minimum to maximum.
  void SetExtents(const Vector3D& minimum, const Vector3D& maximum);

  // The box around every corner of every box, grown by margin on each side
  // (a negative margin counts as 0). The centre is that of the box before it
  // grows. An empty list gives a default (all zero) box.
  static BoundingBox Merge(std::span<const BoundingBox> boxes, float margin);
  // The same for two boxes.
  static BoundingBox Merge(const BoundingBox& a, const BoundingBox& b, float margin);
  // The centre and corners of Merge(a, b, 0) written into out, its faces
  // left as they are: for boxes whose faces nobody reads (a scene node's
  // world box, merged every frame). out may be a or b.
  static void MergeCorners(const BoundingBox& a, const BoundingBox& b, BoundingBox& out);
  // The same, to the bit, for an a whose corners are the ones SetCorners
  // lays out (as MergeCorners leaves them): two of its corners say what all
  // eight would.
  static void MergeCornersIntoLaidOut(const BoundingBox& a, const BoundingBox& b, BoundingBox& out);

  // The process-wide merge buffer lives from engine start-up to shutdown;
  // main thread only. The merges above no longer depend on it.
  static void CreateMergeBuffer();
  static void DestroyMergeBuffer();

private:
  void SetCorners(const Vector3D& minimum, const Vector3D& maximum);
  // Centre and corners of a merge whose corners span lo to hi.
  void SetMerged(const Vector3D& lo, const Vector3D& hi);
  void SetCornersAndFaces(const Vector3D& minimum, const Vector3D& maximum);
};

}  // namespace Math
