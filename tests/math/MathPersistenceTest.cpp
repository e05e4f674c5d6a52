/*
 * Fixes the byte layout in which the math types are saved. One Core::MemoryFile collects the
 * written bytes and others built over those bytes feed the reads, so the checks cover both
 * directions. The types are stored as plain 32-bit floats without a header, which is why the
 * expected sizes are four times the number of floats. The stream operators and the Save and Load
 * methods are both exercised through the same helper.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Color.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Matrix3x3.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector2D.h"
#include "tests/math/MathTestSupport.h"

namespace {

using Math::Vector2D;

// Writes value, checks the byte count, reads it back into a fresh value and
// then reads from a stream one byte short, which must leave the target as
// it was.
template <class T, class Write, class Read, class Equal>
void RoundTrip(const T& value, std::uint32_t size, const T& other, Write write, Read read, Equal equal) {
  Core::MemoryFile out;
  write(out, value);
  // A wrong count ends the helper here, before size is used as the length of the buffer to read.
  ASSERT_EQ(out.Bytes().size(), size);

  Core::MemoryFile in(out.Bytes().data(), size);
  // other has to differ from value: a read that did nothing would otherwise pass here, and a
  // partly written target would go unnoticed in the short read below.
  T back = other;
  read(in, back);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(equal(back, value));

  Core::MemoryFile shortFile(out.Bytes().data(), size - 1);
  T untouched = other;
  read(shortFile, untouched);
  EXPECT_TRUE(shortFile.Failed());
  EXPECT_TRUE(equal(untouched, other));
}

TEST(Persistence, Vector2DIsTwoLittleEndianFloats) {
  Core::MemoryFile out;
  out << Vector2D(1.0f, -2.0f);
  // 1.0f has the bits 0x3F800000 and -2.0f the bits 0xC0000000, each stored lowest byte first.
  const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
  EXPECT_EQ(out.Bytes(), expected);

  auto eq = [](const Vector2D& a, const Vector2D& b) { return a == b; };
  RoundTrip(
      Vector2D(1.25f, -3.5e7f), 8, Vector2D(9, 9), [](Core::File& f, const Vector2D& v) { f << v; },
      [](Core::File& f, Vector2D& v) { f >> v; }, eq);
  RoundTrip(
      Vector2D(-0.0f, 0.1f), 8, Vector2D(9, 9), [](Core::File& f, const Vector2D& v) { v.Save(f); },
      [](Core::File& f, Vector2D& v) { v.Load(f); }, eq);
}

TEST(Persistence, ColorIsSixteenBytes) {
  RoundTrip(
      Math::Color(0.1f, 0.2f, 0.3f, 0.4f), 16, Math::Color::White,
      [](Core::File& f, const Math::Color& c) { f << c; }, [](Core::File& f, Math::Color& c) { f >> c; },
      [](const Math::Color& a, const Math::Color& b) { return a == b; });
}

TEST(Persistence, MatricesWriteEveryElementInIndexOrder) {
  Math::Matrix4x4 m4 = Math::TranslationMatrix(1, 2, 3) * Math::RotationMatrixZ(33);
  RoundTrip(
      m4, 64, Math::Matrix4x4(), [](Core::File& f, const Math::Matrix4x4& m) { f << m; },
      [](Core::File& f, Math::Matrix4x4& m) { f >> m; },
      [](const Math::Matrix4x4& a, const Math::Matrix4x4& b) { return a == b; });

  Math::Matrix3x3 m3 = Math::TranslationMatrix3x3(4, 5) * Math::RotationMatrix3x3(-12);
  RoundTrip(
      m3, 36, Math::Matrix3x3(), [](Core::File& f, const Math::Matrix3x3& m) { m.Save(f); },
      [](Core::File& f, Math::Matrix3x3& m) { m.Load(f); },
      [](const Math::Matrix3x3& a, const Math::Matrix3x3& b) { return a == b; });

  // Element 2 (the x translation) is the third float of the stream.
  Core::MemoryFile out;
  m3.Save(out);
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  // Two reads skip elements 0 and 1. The translation is the left factor of m3, so the rotation
  // leaves the offset of 4 in element 2 exact.
  Core::ReadF32(in);
  Core::ReadF32(in);
  EXPECT_EQ(Core::ReadF32(in), 4.0f);
}

TEST(Persistence, ShapesWriteTheirPointsAndRadius) {
  RoundTrip(
      Math::LineSegment2D(Vector2D(1, 2), Vector2D(-3, 4.5f)), 16, Math::LineSegment2D(Vector2D(7, 7), Vector2D(8, 8)),
      [](Core::File& f, const Math::LineSegment2D& s) { s.Save(f); },
      [](Core::File& f, Math::LineSegment2D& s) { s.Load(f); },
      [](const Math::LineSegment2D& a, const Math::LineSegment2D& b) {
        return a.points[0] == b.points[0] && a.points[1] == b.points[1];
      });
  // A centre of two floats and a radius make 3 * 4 = 12 bytes.
  RoundTrip(
      Math::Circle2D(Vector2D(-1, 2), 0.75f), 12, Math::Circle2D(), [](Core::File& f, const Math::Circle2D& c) { c.Save(f); },
      [](Core::File& f, Math::Circle2D& c) { c.Load(f); },
      [](const Math::Circle2D& a, const Math::Circle2D& b) { return a.center == b.center && a.radius == b.radius; });
}

}  // namespace
