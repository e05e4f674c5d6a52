/*
 * Turns a text stream of line segments and circles into calls on the sink, one for each accepted
 * shape. ReadStaticCollision drives it: ReadSection takes a label and a count, then a loop pulls
 * the items of each record in file order through a Scanner, which works on the caller's stream and
 * moves its position. A failure fills the report's error and returns at once; shapes handed over
 * before it stay with the sink, so the caller must expect partial results when complete is false.
 */
#include "halvex/Internal_StaticCollisionReader.h"

#include <cmath>
#include <limits>

namespace Halvex::Internal {

std::uint8_t StaticZByte(double z) {
  if (!std::isfinite(z)) return 0;
  const double truncated = std::trunc(z);
  // Both bounds are exact doubles; anything outside cannot be converted.
  if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0) return 0;
  // The unsigned step makes the low byte of a negative value come out by wrapping: -2.9 truncates
  // to -2, becomes 2^64 - 2 and keeps 254. The upper bound is refused with >= because 2^63 itself
  // does not fit the signed type, while -2^63 does.
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(truncated)) & 0xFFu);
}

namespace {

class Scanner {
public:
  explicit Scanner(std::istream& in) : in_(in) {}

  // The label's text is dropped without a comparison, so a section is known by its position alone.
  bool Word() {
    std::string word;
    return static_cast<bool>(in_ >> word);
  }

  bool Count(std::int64_t& out) { return static_cast<bool>(in_ >> out); }

  // Values beyond the float range come back as infinity (narrowing them
  // would be undefined), which the finiteness check then refuses.
  bool Number(float& out) {
    double value = 0.0;
    // Text that does not parse answers false and is reported as unreadable. 1e39 parses as a
    // double but exceeds the float range, so it succeeds here as infinity and is refused later as
    // not finite.
    if (!(in_ >> value)) return false;
    out = std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
              ? static_cast<float>(value)
              : std::numeric_limits<float>::infinity();
    return true;
  }

  bool NumberDouble(double& out) { return static_cast<bool>(in_ >> out); }

  // One non-whitespace character, whatever it is.
  bool Separator() {
    char c = 0;
    return static_cast<bool>(in_ >> c);
  }

  bool UserId(std::uint32_t& out) {
    // Read wide and check the range: the stream's unsigned extraction would
    // wrap a negative number silently.
    long long value = 0;
    if (!(in_ >> value)) return false;
    if (value < 0 || value > static_cast<long long>(std::numeric_limits<std::uint32_t>::max())) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
  }

private:
  std::istream& in_;
};

bool Finite(float v) { return std::isfinite(v); }

bool ReadSection(Scanner& scan, std::int64_t& count, const char* what, std::string& error) {
  if (!scan.Word()) {
    error = std::string("no ") + what + " section";
    return false;
  }
  if (!scan.Count(count)) {
    error = std::string("unreadable ") + what + " count";
    return false;
  }
  if (count > kMaxStaticRecords) {
    error = std::string(what) + " count " + std::to_string(count) + " is too large";
    return false;
  }
  return true;
}

}  // namespace

StaticCollisionReport ReadStaticCollision(std::istream& in, const StaticCollisionSink& sink) {
  StaticCollisionReport report;
  Scanner scan(in);
  std::int64_t count = 0;
  if (!ReadSection(scan, count, "line segment", report.error)) return report;
  for (std::int64_t i = 0; i < count; ++i) {
    float x0, y0, x1, y1;
    double z;
    std::uint32_t userId;
    // The && chain fixes the reading order and stops at the first failing item; the variables
    // above start uninitialised and are used below only when the whole chain succeeded.
    const bool ok = scan.Number(x0) && scan.Separator() && scan.Number(y0) && scan.Separator() && scan.Number(x1) &&
                    scan.Separator() && scan.Number(y1) && scan.Separator() && scan.NumberDouble(z) &&
                    scan.Separator() && scan.UserId(userId);
    if (!ok) {
      report.error = "line segment " + std::to_string(i) + " of " + std::to_string(count) + " is unreadable";
      return report;
    }
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) {
      report.error = "line segment " + std::to_string(i) + " has a coordinate that is not finite";
      return report;
    }
    // Without a segment function the record is still read, checked and counted.
    if (sink.segment) sink.segment(Math::Vector2D(x0, y0), Math::Vector2D(x1, y1), StaticZByte(z), userId);
    ++report.segments;
  }
  // Circles start where the last announced segment ended: with a count of 2 and three segments in
  // the file, the first item of the third would be taken for the circle label.
  if (!ReadSection(scan, count, "circle", report.error)) return report;
  for (std::int64_t i = 0; i < count; ++i) {
    float cx, cy, r;
    double z;
    std::uint32_t userId;
    const bool ok = scan.Number(cx) && scan.Separator() && scan.Number(cy) && scan.Separator() && scan.Number(r) &&
                    scan.Separator() && scan.NumberDouble(z) && scan.Separator() && scan.UserId(userId);
    if (!ok) {
      report.error = "circle " + std::to_string(i) + " of " + std::to_string(count) + " is unreadable";
      return report;
    }
    if (!Finite(cx) || !Finite(cy) || !Finite(r)) {
      report.error = "circle " + std::to_string(i) + " has a number that is not finite";
      return report;
    }
    if (sink.circle) sink.circle(Math::Vector2D(cx, cy), r, StaticZByte(z), userId);
    ++report.circles;
  }
  // Reached only after both loops; text behind the last circle is not looked at.
  report.complete = true;
  return report;
}

}  // namespace Halvex::Internal
