/*
 * Reads the tab-separated resource table into entries and checks every row before anything is
 * generated from it. LoadManifest fetches the text and ParseManifest walks it line by line: first
 * the header, then one entry per row. Parsing stops at the first bad row with a message naming its
 * line, and out then still holds the rows before it, so callers must go by the return value.
 */
#include "tools/resources/Tools_Manifest.h"

#include "pal/PAL_OutsideFile.h"

#include <charconv>
#include <set>
#include <sstream>

namespace Tools {

namespace {

// A manifest is a table of a few hundred short rows.
constexpr std::uint64_t kMaxManifestBytes = std::uint64_t{4} << 20;
// The order is the file format: ParseManifest takes fields by position, with the counts at 2 to 8,
// loop at 9, used_by at 10 and note at 11. A new column has to change those indices as well.
constexpr const char* kColumns[] = {"path",   "kind",    "width",   "height", "cols",    "rows",
                                    "frames", "frame_w", "frame_h", "loop",   "used_by", "note"};
constexpr std::size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

// Keeps empty fields, so n tabs always give n + 1 fields. The views point into the caller's text
// and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Empty means 0: only some kinds have sizes.
bool ParseCount(std::string_view field, std::uint32_t& out) {
  // from_chars takes no sign or leading space for an unsigned value and reports overflow. The end
  // check refuses leftovers such as the "px" in "12px".
  out = 0;
  if (field.empty()) return true;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size();
}

std::string At(int line, const std::string& what) { return "manifest line " + std::to_string(line) + ": " + what; }

}  // namespace

std::string ManifestEntry::FileName() const {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "fonts/MenuFont.fbf" gives "MenuFont", and "a.b.png" gives "a.b". The
// generator looks up fonts and skins by this stem.
std::string ManifestEntry::Stem() const {
  std::string name = FileName();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The generator joins these paths to its output folder, where a leading slash would replace the
// folder and ".." would climb out of it. Empty parts are refused too, so "a//b" and "a/" both
// fail.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (const char c : path) {
    // Without the cast, bytes above 0x7f would be negative where char is signed and would be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f) return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool ParseManifest(std::string_view text, Manifest& out, std::string& error) {
  out.entries.clear();
  bool sawHeader = false;
  std::set<std::string> seen;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // Drops the CR of a CRLF ending, which would otherwise stick to the last field and make blank
    // lines look filled.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    const std::vector<std::string_view> fields = SplitTabs(line);
    // Empty columns at the end of a row still need their tabs: a row always has 11.
    if (fields.size() != kColumnCount) {
      error = At(lineNumber, "expected " + std::to_string(kColumnCount) + " tab-separated fields, found " +
                                 std::to_string(fields.size()));
      return false;
    }
    if (!sawHeader) {
      for (std::size_t i = 0; i < kColumnCount; ++i) {
        if (fields[i] != kColumns[i]) {
          error = At(lineNumber, "header column " + std::to_string(i + 1) + " should be \"" + kColumns[i] + "\"");
          return false;
        }
      }
      sawHeader = true;
      continue;
    }

    ManifestEntry entry;
    entry.line = lineNumber;
    entry.path = std::string(fields[0]);
    entry.kind = std::string(fields[1]);
    if (!IsSafeRelativePath(entry.path)) {
      error = At(lineNumber, "unsafe or empty path \"" + entry.path + "\"");
      return false;
    }
    // Entries are written by parallel workers, so two rows with one path would have two threads
    // writing the same file.
    if (!seen.insert(entry.path).second) {
      error = At(lineNumber, "duplicate path \"" + entry.path + "\"");
      return false;
    }
    if (entry.kind.empty()) {
      error = At(lineNumber, "missing kind");
      return false;
    }
    // Must follow the order of kColumns from index 2, because the loop pairs the two by position.
    std::uint32_t* counts[] = {&entry.width,  &entry.height,     &entry.cols,       &entry.rows,
                               &entry.frames, &entry.frameWidth, &entry.frameHeight};
    for (std::size_t i = 0; i < 7; ++i) {
      if (!ParseCount(fields[2 + i], *counts[i])) {
        error = At(lineNumber, std::string("column \"") + kColumns[2 + i] + "\" is not a whole number");
        return false;
      }
    }
    if (fields[9] == "yes") {
      entry.loop = true;
    } else if (!fields[9].empty() && fields[9] != "no") {
      error = At(lineNumber, "column \"loop\" must be yes, no or empty");
      return false;
    }
    entry.usedBy = std::string(fields[10]);
    entry.note = std::string(fields[11]);
    out.entries.push_back(std::move(entry));
  }
  // An empty or comment-only file ends here, while a header without rows succeeds with no entries.
  if (!sawHeader) {
    error = "manifest has no header line";
    return false;
  }
  return true;
}

bool LoadManifest(const std::string& file, Manifest& out, std::string& error) {
  std::string text, refusal;
  if (!PAL::ReadOutsideFile(file, kMaxManifestBytes, text, PAL::OversizeFile::Refuse, &refusal)) {
    error = "cannot open manifest " + refusal;
    return false;
  }
  // Entries copy their strings out of text, so they stay valid once it is gone.
  return ParseManifest(text, out, error);
}

}  // namespace Tools
