#pragma once
// RGBA colour in floats. Handed to OpenGL as client arrays, so it stays four
// packed floats without virtual functions.

namespace Core {
class File;
}

namespace Math {

struct Color {
  float r;
  float g;
  float b;
  float a;

  // Opaque black.
  constexpr Color() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
  constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  constexpr Color(const Color&) = default;
  Color& operator=(const Color&) = default;

  Color& Set(const Color& other) {
    r = other.r;
    g = other.g;
    b = other.b;
    a = other.a;
    return *this;
  }
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const Color& c) const { return !(*this == c); }

  static const Color Black;
  static const Color White;
};

inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};

static_assert(sizeof(Color) == 16, "Color is handed to OpenGL as four packed floats");

// The stream form of a colour everywhere in the engine: r, g, b, a as four
// little-endian floats (16 bytes). Like ReadVector2D, the reader gives what
// it read even when the stream has failed: a record reader reads all its
// values and keeps them only when the stream is still good, so a refused
// record leaves its object as it was. The operators keep the old colour on
// a failed read themselves.
void WriteRGBA(Core::File& file, const Color& color);
Color ReadRGBA(Core::File& file);

Core::File& operator<<(Core::File& file, const Color& color);
Core::File& operator>>(Core::File& file, Color& color);

}  // namespace Math
