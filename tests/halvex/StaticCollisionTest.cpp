// The static collision text file: free layout, any separator, the Z rule,
// and bad input that must stop the reader where it fails without a hang.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

#include "collision2d/Collision_CollisionEngine.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_StaticCollisionReader.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

using Halvex::Internal::ReadStaticCollision;
using Halvex::Internal::StaticCollisionReport;
using Halvex::Internal::StaticZByte;

// One type for both kinds of shape, so that a single list keeps the order in which the reader
// delivered them. A circle uses a and b for its centre, c for its radius and leaves d at 0.
struct Shape {
  bool circle;
  float a, b, c, d;
  // An int, since a std::uint8_t would be printed as a character in failure messages.
  int z;
  std::uint32_t userId;
  bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s) {
  return out << (s.circle ? "circle " : "segment ") << s.a << " " << s.b << " " << s.c << " " << s.d << " z" << s.z
             << " id" << s.userId;
}

// Runs the reader on a string and gathers what it hands to the sink. Callers that need just the
// report pass no list, and the shapes go to a local one.
StaticCollisionReport Read(const std::string& text, std::vector<Shape>* shapes = nullptr) {
  std::istringstream in(text);
  Halvex::Internal::StaticCollisionSink sink;
  std::vector<Shape> ignored;
  std::vector<Shape>& out = shapes ? *shapes : ignored;
  sink.segment = [&](const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t id) {
    out.push_back({false, a.x, a.y, b.x, b.y, z, id});
  };
  sink.circle = [&](const Math::Vector2D& c, float r, std::uint8_t z, std::uint32_t id) {
    out.push_back({true, c.x, c.y, r, 0, z, id});
  };
  return ReadStaticCollision(in, sink);
}

// The value is cut toward zero and taken modulo 256: 300 - 256 = 44, and -257.5 becomes -257 and
// then 255. NaN, infinity and 1e300 give 0.
TEST(StaticCollisionFile, ZKeepsTheLowByteOfTheTruncatedValue) {
  const struct {
    double z;
    int byte;
  } cases[] = {{2.7, 2},    {300, 44},     {-1, 255},   {1.5, 1},     {-0.9, 0}, {256, 0},
               {-257.5, 255}, {1e300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(StaticZByte(c.z), c.byte) << c.z;
}

TEST(StaticCollisionFile, LayoutIsFreeAndAnyCharacterSeparates) {
  std::vector<Shape> shapes;
  // A record is x, y, x, y, z, id for a segment and x, y, radius, z, id for a circle. Line ends
  // mean nothing more than other separators, a letter between two numbers separates as well, and
  // the words before the counts are skipped whatever they say.
  const StaticCollisionReport report = Read(
      "Segments 2\n"
      "0,0,10,0,2.7,7\r\n"
      "  1 ;2\t; 3 a 4 z -1\n\n ; 8\n"
      "Circles: 1 5|6|3|300|9",
      &shapes);
  EXPECT_TRUE(report.complete) << report.error;
  EXPECT_EQ(shapes, (std::vector<Shape>{{false, 0, 0, 10, 0, 2, 7}, {false, 1, 2, 3, 4, 255, 8}, {true, 5, 6, 3, 0, 44, 9}}));
  // An empty segment section followed by one circle with z 1.5.
  shapes.clear();
  EXPECT_TRUE(Read("L 0 C 1 1,2,3,1.5,4", &shapes).complete);
  EXPECT_EQ(shapes, (std::vector<Shape>{{true, 1, 2, 3, 0, 1, 4}}));
}

// The counts in the report are the complete records before the fault: the truncated second segment
// leaves 1. The huge counts leave 0 although a good record follows, so they are refused before any
// record is read. The value 4294967296 is one more than 32 bits can hold, and 1e40 is beyond the
// float range of about 3.4e38.
TEST(StaticCollisionFile, BadInputStopsWhereItFails) {
  const struct {
    const char* name;
    std::string text;
    std::uint32_t segments, circles;
  } cases[] = {
      {"empty", "", 0, 0},
      {"no count", "Segments", 0, 0},
      {"count not a number", "Segments many", 0, 0},
      {"truncated record", "S 2 0,0,1,1,0,1 0,0,1", 1, 0},
      {"fewer records than announced", "S 1 0,0,1,1,0,1 C 3 1,1,1,0,1", 1, 1},
      {"huge count", "S 99999999999 0,0,1,1,0,1", 0, 0},
      {"count beyond 64 bits", "S 999999999999999999999999 0,0,1,1,0,1", 0, 0},
      {"non-number coordinate", "S 1 0,x,1,1,0,1", 0, 0},
      {"NaN coordinate", "S 1 nan,0,1,1,0,1", 0, 0},
      {"infinite coordinate", "S 2 0,0,1,1,0,1 1e999,0,1,1,0,1", 1, 0},
      {"beyond float range", "S 1 1e300,0,1,1,0,1", 0, 0},
      {"negative user id", "S 1 0,0,1,1,0,-1", 0, 0},
      {"user id beyond 32 bits", "S 1 0,0,1,1,0,4294967296", 0, 0},
      {"infinite radius", "S 0 C 1 0,0,1e40,0,1", 0, 0},
  };
  for (const auto& c : cases) {
    const StaticCollisionReport report = Read(c.text);
    EXPECT_FALSE(report.complete) << c.name;
    EXPECT_FALSE(report.error.empty()) << c.name;
    EXPECT_EQ(report.segments, c.segments) << c.name;
    EXPECT_EQ(report.circles, c.circles) << c.name;
  }
  // A negative count reads no record and is no failure.
  const StaticCollisionReport negative = Read("S -5 C 0");
  EXPECT_TRUE(negative.complete);
  EXPECT_EQ(negative.segments, 0u);
}

// Gives each test a layer to read into and a temporary folder for its input files.
class StaticCollisionLayerTest : public HalvexTest::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("halvex_static_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    EngineFixture::TearDown();
  }
  std::string Write(const char* name, const std::string& text) {
    const std::filesystem::path path = folder / name;
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path) << text;
    return path.string();
  }
  std::filesystem::path folder;
};

TEST_F(StaticCollisionLayerTest, TheLayerKeepsWhatWasReadAndSaysWhetherItWasAll) {
  Halvex::Layer& layer = MakeLayer();
  Collision2D::CollisionLayer* statics = collision->GetLayer(layer.GetCollisionId());
  EXPECT_TRUE(layer.ReadInformation_StaticCollision(Core::ToCoreString(Write("whole.txt", "S 1 0,0,10,0,2.7,7 C 1 5,5,2,1,3"))));
  // Slot 0 is taken from the start, so the first shape read is at index 1 and one segment makes
  // the number 2.
  ASSERT_EQ(statics->GetLineSegmentsNumber(), 2u);  // slot 0 counts too
  ASSERT_EQ(statics->GetCirclesNumber(), 2u);
  EXPECT_EQ(statics->GetStaticLineSegment(1)->GetZCollision(), 2);
  EXPECT_EQ(statics->GetStaticLineSegment(1)->GetUserId(), 7u);
  EXPECT_EQ(statics->GetStaticCircle(1)->GetShape()->radius, 2.0f);

  // Failures are reported on stderr; capturing it lets the test check that each message names the
  // file concerned.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(layer.ReadInformation_StaticCollision(Core::ToCoreString(Write("cut.txt", "S 3 1,1,2,2,0,1 1,1"))));
  EXPECT_FALSE(layer.ReadInformation_StaticCollision(Core::ToCoreString((folder / "missing.txt").string())));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cut.txt"), std::string::npos);
  EXPECT_NE(said.find("missing.txt"), std::string::npos);
  // The cut file announced three segments and gave one whole one, which stays although the call
  // answered false: 2 + 1 = 3. The missing file added nothing.
  EXPECT_EQ(statics->GetLineSegmentsNumber(), 3u);
}

}  // namespace
