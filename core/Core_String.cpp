#include "core/Core_String.h"

#include <cstdint>
#include <cstdio>

namespace Core {

String ToString(int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%i", value);
  return String(buffer);
}

String ToString(double value) {
  // snprintf never writes past the buffer; a value too long for it (1e45
  // and beyond, or inf/nan, which need no room) is measured first and
  // formatted in full.
  char buffer[64];
  int length = std::snprintf(buffer, sizeof(buffer), "%.16lf", value);
  if (length < 0) return String();
  if (static_cast<std::size_t>(length) < sizeof(buffer)) return String(buffer, static_cast<std::size_t>(length));
  String text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.16lf", value);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

WString ToWideString(const String& text) {
  WString wide;
  wide.reserve(text.size());
  for (char c : text) {
    const auto signedByte = static_cast<std::int8_t>(c);
    wide.push_back(static_cast<char16_t>(static_cast<std::int16_t>(signedByte)));
  }
  return wide;
}

String GetFileName(const String& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == String::npos) return path;
  return path.substr(slash + 1);
}

}  // namespace Core
