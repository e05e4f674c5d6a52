#pragma once
// Lights handed to the renderer. The vector is the direction of a
// directional light and the position of point and spot lights.

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Vector3D.h"

namespace Renderer {

class Light : public Core::Object {
public:
  Math::Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Math::Color specular{1.0f, 1.0f, 1.0f, 1.0f};
  bool enabled = true;
  Math::Vector3D vector;
};

class DirectionalLight : public Light {
public:
  DirectionalLight() { vector = Math::Vector3D(0.0f, 0.0f, -1.0f); }
};

class PointLight : public Light {
public:
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
};

class SpotLight : public Light {
public:
  Math::Vector3D direction{0.0f, 0.0f, -1.0f};
  float exponent = 0.0f;
  float cutOff = 180.0f;
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
};

// What the renderer loads into one OpenGL light.
struct LightRecord {
  enum Kind : std::uint32_t { kPoint = 0, kSpot = 1, kDirectional = 2 };
  std::uint32_t kind = kDirectional;
  Math::Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Math::Color specular{1.0f, 1.0f, 1.0f, 1.0f};
  Math::Vector3D position{0.0f, 0.0f, 0.0f};
  Math::Vector3D direction{0.0f, 0.0f, -1.0f};
  float spotExponent = 0.0f;
  float spotCutOff = 180.0f;
  float constantAttenuation = 1.0f;
  float linearAttenuation = 0.0f;
  float quadraticAttenuation = 0.0f;
  bool enabled = false;
};

// A null light gives the default record, which switches the light off.
LightRecord MakeLightRecord(const Light* light);

}  // namespace Renderer
