#pragma once
// Homogeneous 4-vector: the frustum's plane equations on their way through a
// 4x4 matrix.

namespace Math {

struct Vector4D {
  float x;
  float y;
  float z;
  float w;

  Vector4D() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  Vector4D(float xValue, float yValue, float zValue, float wValue) : x(xValue), y(yValue), z(zValue), w(wValue) {}
  Vector4D(const Vector4D&) = default;
  Vector4D& operator=(const Vector4D&) = default;

  void Set(float xValue, float yValue, float zValue, float wValue) {
    x = xValue;
    y = yValue;
    z = zValue;
    w = wValue;
  }
};

static_assert(sizeof(Vector4D) == 16, "Vector4D is four packed floats");

}  // namespace Math
