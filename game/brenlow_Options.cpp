#include "game/brenlow_Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pal/PAL_OutsideFile.h"

namespace Brenlow {

namespace {

// Splits off the next line (without its LF and one trailing CR, so a file
// written on Windows reads the same). False at the end of the text.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find('\n');
  line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// Leading white space and an optional '+' go before the number, as the C
// readers allow; a '-' is left to from_chars.
const char* NumberStart(std::string_view line) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p != end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f' || *p == '\r')) ++p;
  if (p != end && *p == '+') {
    ++p;
    if (p != end && *p == '-') return end;  // "+-5" is no number
  }
  return p;
}

// The line's leading decimal integer; whatever follows it is ignored. False
// when the line does not start with one or it does not fit 32 bits.
bool LeadingInt(std::string_view line, std::int32_t& out) {
  const char* p = NumberStart(line);
  const char* end = line.data() + line.size();
  std::int32_t value = 0;
  const auto [next, error] = std::from_chars(p, end, value, 10);
  if (error != std::errc() || next == p) return false;
  out = value;
  return true;
}

// The line's leading real number; false unless it is finite as a float (a
// NaN would pass the volume clamp untouched).
bool LeadingFloat(std::string_view line, float& out) {
  const char* p = NumberStart(line);
  const char* end = line.data() + line.size();
  float value = 0.0f;
  const auto [next, error] = std::from_chars(p, end, value, std::chars_format::general);
  if (error != std::errc() || next == p || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

OptionsRead ParseOptions(std::string_view text) {
  OptionsRead read;
  read.opened = true;
  std::string_view line;
  if (!NextLine(text, line) || line != kOptionsHeader) return read;
  read.headerOk = true;
  Options& o = read.options;
  std::int32_t number = 0;
  // The two switches are read as 0 or 1: the menu toggles them by flipping
  // the low bit, which would never turn a 2 off.
  if (!NextLine(text, line) || !LeadingInt(line, number)) return read;
  o.gameMode = number;
  ++read.valuesRead;
  if (!NextLine(text, line) || !LeadingInt(line, number)) return read;
  o.mouseCycle = number != 0 ? 1 : 0;
  ++read.valuesRead;
  if (!NextLine(text, line) || !LeadingInt(line, number)) return read;
  o.soundOff = number != 0 ? 1 : 0;
  ++read.valuesRead;
  float volume = 0.0f;
  if (!NextLine(text, line) || !LeadingFloat(line, volume)) return read;
  o.volume = volume;
  ++read.valuesRead;
  if (!NextLine(text, line) || !LeadingInt(line, number)) return read;
  o.fullscreen = number != 0;
  ++read.valuesRead;
  return read;
}

OptionsRead ReadOptions(const std::string& path) {
  std::string text;
  if (!PAL::ReadOutsideFile(path, kOptionsReadLimit, text, PAL::OversizeFile::ReadStart)) return OptionsRead{};
  return ParseOptions(text);
}

std::string FormatOptions(const Options& options) {
  char volume[64];
  // %g of a double: the shortest form of at most six significant digits
  // (5 -> "5", 3.5 -> "3.5").
  std::snprintf(volume, sizeof(volume), "%g", static_cast<double>(options.volume));
  std::string out = kOptionsHeader;
  out += '\n';
  out += std::to_string(options.gameMode) + '\n';
  out += std::to_string(options.mouseCycle) + '\n';
  out += std::to_string(options.soundOff) + '\n';
  out += volume;
  out += '\n';
  out += options.fullscreen ? "1\n" : "0\n";
  return out;
}

bool WriteOptions(const std::string& path, const Options& options) {
  const std::string text = FormatOptions(options);
  std::vector<char> temp(path.begin(), path.end());
  for (char c : std::string_view(".XXXXXX")) temp.push_back(c);
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0644) == 0;
  std::size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.data(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.data());
  return ok;
}

}  // namespace Brenlow
