#pragma once
// GUI geometry in window pixels, origin bottom-left, y up (the mouse's
// convention). NRectangle is the rectangle of controls, clips and hit
// tests; TRectangle adds a texture coordinate per corner and is the quad the
// GUI draws.

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Core {
class File;
}

namespace GUI {

class NRectangle {
public:
  NRectangle() = default;
  NRectangle(float leftValue, float bottomValue, float widthValue, float heightValue)
      : left(leftValue), bottom(bottomValue), width(widthValue), height(heightValue) {}
  NRectangle(const NRectangle&) = default;
  NRectangle& operator=(const NRectangle&) = default;
  virtual ~NRectangle() = default;

  virtual Core::Object* GetScript() { return nullptr; }
  // Scripts are not part of this build: nothing is pushed.
  virtual int PushToScript(lua_State*) { return 0; }

  void SetPosition(const Math::Vector2D& position) {
    left = position.x;
    bottom = position.y;
  }
  Math::Vector2D GetPosition() const { return Math::Vector2D(left, bottom); }
  void SetLeft(float value) { left = value; }
  void SetBottom(float value) { bottom = value; }
  void SetWidth(float value) { width = value; }
  void SetHeight(float value) { height = value; }
  float GetLeft() const { return left; }
  float GetBottom() const { return bottom; }
  float GetWidth() const { return width; }
  float GetHeight() const { return height; }
  float GetRight() const { return left + width; }
  float GetTop() const { return bottom + height; }

  // Borders included; NaN is never inside.
  bool IsInside(float x, float y) const;
  // At least one pixel each way.
  bool IsValid() const { return width >= 1.0f && height >= 1.0f; }

  // out is written in every case (a zero or negative extent when a and b do
  // not overlap); true only for an overlap of at least 1 x 1.
  static bool Intersect(NRectangle& out, const NRectangle& a, const NRectangle& b);

  bool operator!=(const NRectangle& other) const {
    return left != other.left || bottom != other.bottom || width != other.width || height != other.height;
  }
  bool operator==(const NRectangle& other) const { return !(*this != other); }

  float left = 0.0f;
  float bottom = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class TRectangle : public NRectangle {
public:
  enum Corner : unsigned { kBottomLeft = 0, kBottomRight = 1, kTopRight = 2, kTopLeft = 3 };

  TRectangle() { SetDefaultTexCoords(); }
  TRectangle(float leftValue, float bottomValue, float widthValue, float heightValue)
      : NRectangle(leftValue, bottomValue, widthValue, heightValue) {
    SetDefaultTexCoords();
  }
  explicit TRectangle(const NRectangle& rectangle) : NRectangle(rectangle) { SetDefaultTexCoords(); }

  // Corners past 3 are ignored (set) or answer corner 3 (get).
  void SetTexCoord(unsigned corner, const Math::Vector2D& uv);
  const Math::Vector2D& GetTexCoord(unsigned corner) const { return texCoords[corner < 4 ? corner : 3]; }

  // The part of r inside c, its texture cut in proportion. False (out
  // untouched) when less than 1 x 1 is left. Mirrored coordinates stay
  // mirrored; rotated ones are not supported.
  static bool Clip(TRectangle& out, const TRectangle& r, const NRectangle& c);

  Math::Vector2D texCoords[4];

private:
  void SetDefaultTexCoords();
};

Core::File& operator<<(Core::File& file, const NRectangle& rectangle);
Core::File& operator>>(Core::File& file, NRectangle& rectangle);
// Geometry then the u and v of corners 0..3.
void WriteTRectangle(Core::File& file, const TRectangle& rectangle);
void ReadTRectangle(Core::File& file, TRectangle& rectangle);

}  // namespace GUI
