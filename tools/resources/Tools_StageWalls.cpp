/*
 * Turns the rows of each stage's play layer into wall blocks, a vertical band, ledges and wire
 * positions, and keeps them by level. Load lists the stage folders and passes each file's text to
 * ReadStageWallLayout, which first gathers the sprites it needs and then measures them with frame
 * sizes from the manifest. SetLayout records the level in levels_ and hands the layout to walls_.
 * HasPlayLayer answers from the first and PlayLayer from the second, so layouts must be loaded or
 * set before either is asked. Failures return false with a message.
 */
#include "tools/resources/Tools_StageWalls.h"

#include "pal/PAL_OutsideFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Tools {

namespace {

// The stage files' own limit; a bigger file is not a stage file.
constexpr std::uint64_t kMaxLayerFileBytes = 1u << 20;

// A blank-separated row: its kind word and its key=value fields, values as
// written (quotes kept). Blanks inside double quotes belong to the value.
struct Row {
  std::string kind;
  std::map<std::string, std::string> fields;  // anim keeps its first value
};

bool SplitRow(std::string_view line, Row& row, std::string& why) {
  row = {};
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
      // A backslash inside quotes takes the next character with it, so an escaped quote does not
      // end the value. If it is the line's last character, the quote is still open and the row is
      // refused below.
      if (quoted && line[i] == '\\') {
        ++i;
      } else if (line[i] == '"') {
        quoted = !quoted;
      }
      ++i;
    }
    if (quoted) {
      why = "a quote is not closed";
      return false;
    }
    words.push_back(line.substr(start, std::min(i, line.size()) - start));
  }
  if (words.empty()) return true;
  row.kind = std::string(words.front());
  for (std::size_t w = 1; w < words.size(); ++w) {
    // The split is at the first equals sign, so later ones stay in the value.
    const std::size_t eq = words[w].find('=');
    if (eq == std::string_view::npos || eq == 0) continue;  // rules rows and others: not ours
    // emplace does not replace, so of several anim fields the first one stays.
    row.fields.emplace(std::string(words[w].substr(0, eq)), std::string(words[w].substr(eq + 1)));
  }
  return true;
}

// A string value: bare, or quoted with \n \" \\ \t escapes; `rest` gets what
// follows a quoted string (an anim's ":CxR:delays").
bool ReadString(std::string_view value, std::string& out, std::string_view* rest = nullptr) {
  out.clear();
  if (value.empty() || value.front() != '"') {
    out = std::string(value);
    if (rest) *rest = {};
    return true;
  }
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      if (rest) *rest = value.substr(i + 1);
      // Without `rest`, text after the closing quote is an error; with it, the caller judges what
      // follows.
      return rest || i + 1 == value.size();
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= value.size()) return false;
    switch (value[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return false;
    }
  }
  return false;
}

bool ReadNumber(std::string_view text, float& out) {
  if (text.empty()) return false;
  if (text.front() == '+') return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up, so "1.5x" fails. The finite check is needed because from_chars
  // also accepts "inf" and "nan".
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool ReadPair(std::string_view text, float& a, float& b) {
  // Splits at the first comma; "1,2,3" fails because "2,3" is not a number. `a` may already be set
  // when this returns false.
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos && ReadNumber(text.substr(0, comma), a) &&
         ReadNumber(text.substr(comma + 1), b);
}

// The picture of a sprite's first animation: "WALL.png:1x1:1.0" or
// "\"A B.png\":2x1:0.2,0.2".
bool FirstPicture(const std::string& anim, std::string& picture) {
  // A quoted name may itself contain colons, so it is read to its closing quote; a bare one ends
  // at the first colon.
  if (!anim.empty() && anim.front() == '"') {
    std::string_view rest;
    return ReadString(anim, picture, &rest) && !rest.empty() && rest.front() == ':';
  }
  const std::size_t colon = anim.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  picture = anim.substr(0, colon);
  return true;
}

const ManifestEntry* FindPicture(const Manifest& manifest, const std::string& picture) {
  const std::string path = "Animations/" + picture;
  for (const ManifestEntry& e : manifest.entries) {
    // The match is exact and the first one wins. The pointer refers into the manifest, so it holds
    // only while the entries stay unchanged.
    if (e.path == path) return &e;
  }
  return nullptr;
}

struct Sprite {
  std::string name, cls, picture;
  // These defaults stand when a row has no scale or rot.
  float x = 0, y = 0, sx = 1, sy = 1, rotation = 0;
  bool physics = false;
  // Kept so that errors found after all rows are read can still name the row.
  int line = 0;
};

std::string At(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

bool ReadSprite(const Row& row, int line, Sprite& sprite, std::string& error) {
  sprite = {};
  sprite.line = line;
  auto field = [&](const char* key) -> const std::string* {
    const auto found = row.fields.find(key);
    return found == row.fields.end() ? nullptr : &found->second;
  };
  const std::string *name = field("name"), *cls = field("class"), *anim = field("anim"), *pos = field("pos"),
                    *physics = field("physics");
  if (!name || !cls || !anim || !pos || !physics) {
    error = At(line, "a sprite needs name, class, anim, pos and physics");
    return false;
  }
  if (!ReadString(*name, sprite.name) || !ReadString(*cls, sprite.cls) || !FirstPicture(*anim, sprite.picture)) {
    error = At(line, "cannot read the sprite's name, class or picture");
    return false;
  }
  if (!ReadPair(*pos, sprite.x, sprite.y)) {
    error = At(line, "pos is not x,y");
    return false;
  }
  // An absent scale is fine, but one that is present and unreadable is an error.
  if (const std::string* scale = field("scale"); scale && !ReadPair(*scale, sprite.sx, sprite.sy)) {
    error = At(line, "scale is not x,y");
    return false;
  }
  if (const std::string* rot = field("rot"); rot && !ReadNumber(*rot, sprite.rotation)) {
    error = At(line, "rot is not a number");
    return false;
  }
  if (*physics != "yes" && *physics != "no") {
    error = At(line, "physics is not yes or no");
    return false;
  }
  sprite.physics = *physics == "yes";
  return true;
}

bool IsWallPicture(const std::string& picture) { return picture == "WALL.png" || picture == "WALLB.png"; }

}  // namespace

bool ReadStageWallLayout(std::string_view text, const Manifest& manifest, WallLayout& layout, int& levelIndex,
                         bool& hasWalls, std::string& error) {
  layout = {};
  levelIndex = -1;
  hasWalls = false;
  std::vector<Sprite> walls, falls;
  std::optional<Sprite> floor, ceiling;
  int line = 0;
  std::size_t start = 0;
  // With `<=` a last line without a newline is still read: for "a\nb" the second line ends at 3,
  // start becomes 4 and the loop stops.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view content = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the file's own line
    // numbers.
    ++line;
    const std::size_t first = content.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || content[first] == '#') continue;
    Row row;
    std::string why;
    if (!SplitRow(content, row, why)) {
      error = At(line, why);
      return false;
    }
    if (row.kind == "collisionfile") {
      std::string file;
      int layer = -1;
      const auto found = row.fields.find("file");
      if (found == row.fields.end() || !ReadString(found->second, file) ||
          !ParseCollisionFileName(file, levelIndex, layer) || layer != 1) {
        error = At(line, "the collision file is not named level<i>_layer1.txt");
        return false;
      }
      continue;
    }
    if (row.kind != "sprite") continue;
    Sprite sprite;
    if (!ReadSprite(row, line, sprite, error)) return false;
    if (IsWallPicture(sprite.picture) && sprite.name != "pausemenu") {
      // Floor and ceiling are remembered for the band and also stay in `walls` as ordinary blocks.
      // If a name occurs twice, the last one sets the band.
      if (sprite.name == "floor") floor = sprite;
      if (sprite.name == "ceiling") ceiling = sprite;
      walls.push_back(sprite);
    } else if (sprite.cls == "FallClass" && sprite.physics) {
      falls.push_back(sprite);
    } else if (sprite.cls.rfind("Sparkwire", 0) == 0) {
      layout.wires.push_back({sprite.x, sprite.y});
    }
  }
  // Checked before the walls, so a layer with no blocks still needs its collisionfile row.
  if (levelIndex < 0) {
    error = "no collisionfile row";
    return false;
  }
  if (walls.empty()) return true;
  if (!floor || !ceiling) {
    error = "wall blocks without a \"floor\" and a \"ceiling\" to bound them";
    return false;
  }

  const ManifestEntry* wallPicture = nullptr;
  for (const Sprite& w : walls) {
    const ManifestEntry* entry = FindPicture(manifest, w.picture);
    // WallBlockFromSprite takes a single side length, so the frame must be square.
    if (!entry || entry->frameWidth == 0 || entry->frameWidth != entry->frameHeight) {
      error = At(w.line, "the manifest gives no square frame for " + w.picture);
      return false;
    }
    if (w.name == "floor") wallPicture = entry;
    WallBlock block;
    if (!WallBlockFromSprite(w.x, w.y, w.sx, w.sy, w.rotation, static_cast<float>(entry->frameWidth), block)) {
      error = At(w.line, "a wall block turned by other than quarter turns");
      return false;
    }
    layout.blocks.push_back(block);
  }
  // Neither this pointer nor the ceiling's can be null: both sprites are in `walls`, and the loop
  // above has found a picture for each block.
  const float floorSide = static_cast<float>(wallPicture->frameWidth);
  const ManifestEntry* ceilingPicture = FindPicture(manifest, ceiling->picture);
  const float ceilingSide = static_cast<float>(ceilingPicture->frameWidth);
  // Half the scaled height is taken off the centre. A 16-unit frame with scale 2 at y = -300 gives
  // -316. fabs keeps a mirrored sprite from moving the edge the wrong way.
  layout.bandBottom = floor->y - floorSide * 0.5f * std::fabs(floor->sy);
  layout.bandTop = ceiling->y + ceilingSide * 0.5f * std::fabs(ceiling->sy);

  for (const Sprite& f : falls) {
    if (f.y >= layout.bandBottom) continue;
    const ManifestEntry* entry = FindPicture(manifest, f.picture);
    if (!entry || entry->frameWidth == 0 || entry->frameHeight == 0) {
      error = At(f.line, "the manifest gives no frame size for " + f.picture);
      return false;
    }
    const float halfWidth = static_cast<float>(entry->frameWidth) * 0.5f;
    // A block 60 by 40 at (100, -400) gets its ledge at y = -422, from x = 62 to 138.
    const float ledgeY = f.y - static_cast<float>(entry->frameHeight) * 0.5f - 2.0f;
    layout.ledges.push_back({f.x - halfWidth - 8.0f, ledgeY, f.x + halfWidth + 8.0f, ledgeY, 0.0f, 1});
  }
  hasWalls = true;
  return true;
}

bool StageDataGeometry::Load(const std::string& stagesFolder, const Manifest& manifest, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> stages;
  // increment sets ec afresh, so an entry whose checks failed is merely passed over, while a
  // failure to list the folder ends the loop and is reported after it.
  for (fs::directory_iterator it(stagesFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && fs::is_regular_file(it->path() / "layer1.txt", ec)) stages.push_back(it->path());
  }
  if (ec) {
    error = "cannot list stage folder \"" + stagesFolder + "\": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting makes the same stage be reported first on each run.
  std::sort(stages.begin(), stages.end());
  for (const fs::path& stage : stages) {
    const fs::path file = stage / "layer1.txt";
    const std::string shown = file.string();
    std::string text, refusal;
    if (!PAL::ReadOutsideFile(shown, kMaxLayerFileBytes, text, PAL::OversizeFile::Refuse, &refusal)) {
      error = refusal;
      return false;
    }
    WallLayout layout;
    int level = -1;
    bool hasWalls = false;
    std::string why;
    if (!ReadStageWallLayout(text, manifest, layout, level, hasWalls, why)) {
      error = "\"" + shown + "\": " + why;
      return false;
    }
    // Skipped before the duplicate check, so stages without walls may share a level number.
    if (!hasWalls) continue;
    // levels_ is not cleared by Load, so loading the same stages twice into one object is refused
    // here.
    if (levels_.count(level)) {
      error = "\"" + shown + "\": a second stage for level " + std::to_string(level);
      return false;
    }
    SetLayout(level, std::move(layout));
  }
  return true;
}

void StageDataGeometry::SetLayout(int levelIndex, WallLayout layout) {
  // The set and the layouts are changed together only here, which keeps HasPlayLayer in step with
  // what PlayLayer can draw on.
  levels_.insert(levelIndex);
  walls_.SetLayout(levelIndex, std::move(layout));
}

bool StageDataGeometry::HasPlayLayer(int levelIndex) const { return levels_.count(levelIndex) != 0; }

bool StageDataGeometry::PlayLayer(int levelIndex, std::vector<StaticSegment>& segments,
                                  std::vector<StaticCircle>& circles, std::string& error) const {
  return walls_.PlayLayer(levelIndex, segments, circles, error);
}

}  // namespace Tools
