#pragma once
// The camera's view volume: its projection, six inward-facing planes (top,
// bottom, near, far, right, left) and eight corners in the box corner order.

#include "math/Math_BoundingBox.h"
#include "math/Math_Classification.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Plane.h"

namespace Math {

class Frustum {
public:
  enum PlaneIndex { kTop = 0, kBottom, kNear, kFar, kRight, kLeft };

  Matrix4x4 projection;
  Plane planes[6];
  Vector3D corners[8];

  Frustum() = default;

  // Planes and corners in view space from a perspective projection.
  void SetPerspective(const Matrix4x4& projectionMatrix);
  // Moves the current planes and corners by the camera-to-world matrix.
  void Transform(const Matrix4x4& cameraToWorld);
  // OUTSIDE when every corner of the box lies behind one plane, else
  // INTERSECTING when some corner lies behind some plane, else INSIDE.
  Classification Classify(const BoundingBox& box) const;
  // True only when Classify cannot say OUTSIDE for the box whose corners are
  // the matrix's affine images of the box from low to high (its rows 0-2
  // applied to each corner, no division by w), as those corners come out in
  // floats. A box near a plane, or with numbers too large or not numbers,
  // gives false: the caller then builds the corners and classifies them.
  // Far cheaper than building the eight corners: a scene classifies every
  // drawn sprite each frame, and nearly all lie well inside.
  bool SurelyNotOutside(const Matrix4x4& matrix, const Vector3D& low, const Vector3D& high) const;
};

// A frustum's six planes laid out four to a row, as SurelyNotOutside reads
// them: made once when a frustum is set and then asked for every drawn
// sprite, it saves gathering the planes for each. It holds a copy: made
// again whenever the frustum it came from changes.
class FrustumLanes {
public:
  explicit FrustumLanes(const Frustum& frustum);
  // The answer Frustum::SurelyNotOutside gives for the frustum this was
  // made from.
  bool SurelyNotOutside(const Matrix4x4& matrix, const Vector3D& low, const Vector3D& high) const;

private:
  // Planes 0-3, then 4, 5, 4, 5 (the second row's last two lanes repeat
  // its first two): each plane's normal and point, and their sizes.
  float normalX_[8], normalY_[8], normalZ_[8];
  float pointX_[8], pointY_[8], pointZ_[8];
  float sizeNX_[8], sizeNY_[8], sizeNZ_[8];
  float sizePX_[8], sizePY_[8], sizePZ_[8];
};

}  // namespace Math
