/*
 * Writes segments and circles as text, one counted section for each kind, and reads the level and
 * layer numbers out of a collision file's name. Coordinates go through PutNumber, and both numbers
 * in a name through ParseIndex.
 */
#include "tools/resources/Tools_Collision.h"

#include <charconv>
#include <cmath>

namespace Tools {

namespace {

void PutNumber(std::string& out, float v) {
  char buffer[64];
  std::to_chars_result r{};
  // Whole values go out as integers, and the bound keeps the cast within long long. Other finite
  // values get the shortest fixed digits that read back as the same float; infinity and NaN become
  // 0.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9f) {
    r = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<long long>(v));
  } else {
    r = std::to_chars(buffer, buffer + sizeof(buffer), std::isfinite(v) ? v : 0.0f, std::chars_format::fixed);
  }
  out.append(buffer, r.ptr);
}

bool ParseIndex(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // "12x" leaves a character over and "-1" is negative, so both fail, though out may already hold
  // the number read.
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

std::string FormatStaticCollision(const std::vector<StaticSegment>& segments, const std::vector<StaticCircle>& circles) {
  std::string out = "Segments " + std::to_string(segments.size()) + "\n";
  for (const StaticSegment& s : segments) {
    for (const float v : {s.x0, s.y0, s.x1, s.y1, s.z}) {
      PutNumber(out, v);
      out += ',';
    }
    out += std::to_string(s.userId) + "\n";
  }
  out += "Circles " + std::to_string(circles.size()) + "\n";
  for (const StaticCircle& c : circles) {
    for (const float v : {c.cx, c.cy, c.r, c.z}) {
      PutNumber(out, v);
      out += ',';
    }
    out += std::to_string(c.userId) + "\n";
  }
  return out;
}

bool ParseCollisionFileName(std::string_view name, int& levelIndex, int& layer) {
  constexpr std::string_view kPrefix = "level", kMiddle = "_layer", kSuffix = ".txt";
  if (name.substr(0, kPrefix.size()) != kPrefix || name.size() < kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  // Prefix and suffix cannot overlap, so the length here never drops below zero.
  // "level3_layer12.txt" leaves "3_layer12", which gives 3 and 12.
  const std::string_view body = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t middle = body.find(kMiddle);
  if (middle == std::string_view::npos) return false;
  return ParseIndex(body.substr(0, middle), levelIndex) && ParseIndex(body.substr(middle + kMiddle.size()), layer);
}

}  // namespace Tools
