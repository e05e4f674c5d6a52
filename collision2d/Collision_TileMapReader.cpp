// The tile-map text file. Labels are fixed-width and skipped by length, so
// only their widths matter:
//
//   XX=<columns>             3 + number
//   XX=<rows>                3 + number
//   XXXX=<cell size>         5 + number
//   XXXXXXXXXXX=<tiles>      12 + number
//   <blank line>
//   per tile: a title line; 5 + frame count n; 11 + n delays; 13 + n images;
//             4 + n ids (values separated by one space); a blank line
//   XXXXXXXXXXX=<M>          12 + number of used cells
//   M lines (column,row,tile)
//
// The file is outside input: every count is checked against what a map may
// hold and against the text that is left before anything is allocated, and
// anything that does not fit the layout fails the whole read.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

// A field holds at most 11 characters before its terminator.
constexpr std::size_t kFieldWidth = 12;

// Text mode: a CR LF pair reads as one line end.
std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Leading blanks, an optional sign, then digits up to the first non-digit;
// no digits give 0. Header lines have no length limit, so the magnitude
// saturates far beyond any count the checks accept instead of overflowing.
std::int64_t ParseInteger(std::string_view field) {
  constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = std::min(kSaturated, value * 10 + (field[i] - '0'));
  }
  return negative ? -value : value;
}

float ParseFloat(std::string_view field) {
  const std::string copy(field);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

class TextCursor {
public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  std::size_t Remaining() const { return text_.size() - position_; }
  bool AtEnd() const { return position_ >= text_.size(); }

  bool Skip(std::size_t count) {
    if (count > Remaining()) return false;
    position_ += count;
    return true;
  }

  bool SkipLine() {
    while (position_ < text_.size()) {
      if (text_[position_++] == '\n') return true;
    }
    return false;
  }

  // Characters up to one of the terminators, which is consumed and
  // returned; at least minLength and at most kFieldWidth - 1 characters.
  bool Field(std::string_view terminators, std::size_t minLength, std::string_view& field, char& terminator) {
    const std::size_t start = position_;
    for (std::size_t i = 0; i < kFieldWidth && start + i < text_.size(); ++i) {
      const char c = text_[start + i];
      if (terminators.find(c) != std::string_view::npos) {
        if (i < minLength) return false;
        field = text_.substr(start, i);
        terminator = c;
        position_ = start + i + 1;
        return true;
      }
    }
    return false;
  }

  // A number that ends its line.
  bool LineNumber(std::int64_t& value) {
    std::string_view field;
    char terminator = 0;
    if (!Field("\n", 0, field, terminator)) return false;
    value = ParseInteger(field);
    return true;
  }

  // count values separated by single spaces, the last ending the line.
  template <class Convert>
  bool List(std::int64_t count, Convert convert) {
    for (std::int64_t i = 0; i < count; ++i) {
      std::string_view field;
      char terminator = 0;
      if (!Field(" \n", 0, field, terminator)) return false;
      if ((terminator == '\n') != (i == count - 1)) return false;
      convert(static_cast<std::size_t>(i), field);
    }
    return true;
  }

  // A number of a cell line: one to 11 characters before its terminator.
  bool CellNumber(char expected, std::int64_t& value) {
    std::string_view field;
    char terminator = 0;
    const char terminators[1] = {expected};
    if (!Field(std::string_view(terminators, 1), 1, field, terminator)) return false;
    value = ParseInteger(field);
    return true;
  }

private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// Smallest text a tile can take: title line end, four labels, a one-frame
// list each, the blank line.
constexpr std::size_t kMinTileText = 1 + 5 + 2 + 11 + 2 + 13 + 2 + 4 + 2 + 1;
// "0 " per value of each of the three lists.
constexpr std::size_t kMinFrameText = 3 * 2;
// "(0,0,0)" and its line end.
constexpr std::size_t kMinCellLineText = 8;

struct ParsedMap {
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::int32_t dimension = 0;
  std::vector<Tile> tiles;
  std::vector<Cell> cells;
};

bool Parse(std::string_view text, ParsedMap& map) {
  TextCursor in(text);
  std::int64_t columns = 0, rows = 0, dimension = 0, tileCount = 0;
  if (!in.Skip(3) || !in.LineNumber(columns)) return false;
  if (!in.Skip(3) || !in.LineNumber(rows)) return false;
  if (!in.Skip(5) || !in.LineNumber(dimension)) return false;
  if (!in.Skip(12) || !in.LineNumber(tileCount)) return false;

  // Width and Height are Dimension times the counts and must stay i32.
  if (columns < 0 || rows < 0 || columns > TileMap::kMaxCells || rows > TileMap::kMaxCells ||
      columns * rows > TileMap::kMaxCells || dimension <= 0 || dimension > INT32_MAX ||
      dimension * columns > INT32_MAX || dimension * rows > INT32_MAX || tileCount < 0 ||
      tileCount > TileMap::kMaxTiles || static_cast<std::uint64_t>(tileCount) * kMinTileText > in.Remaining()) {
    return false;
  }
  map.columns = static_cast<std::int32_t>(columns);
  map.rows = static_cast<std::int32_t>(rows);
  map.dimension = static_cast<std::int32_t>(dimension);
  map.tiles.resize(static_cast<std::size_t>(tileCount));
  map.cells.resize(static_cast<std::size_t>(columns * rows));

  if (!in.Skip(1)) return false;
  for (Tile& tile : map.tiles) {
    std::int64_t frames = 0;
    if (!in.SkipLine() || !in.Skip(5) || !in.LineNumber(frames)) return false;
    if (frames < 1 || frames > TileMap::kMaxFramesPerTile ||
        static_cast<std::uint64_t>(frames) * kMinFrameText > in.Remaining()) {
      return false;
    }
    const std::size_t n = static_cast<std::size_t>(frames);
    std::vector<float> delays(n);
    std::vector<std::uint32_t> images(n);
    std::vector<std::uint8_t> ids(n);
    if (!in.Skip(11) || !in.List(frames, [&](std::size_t i, std::string_view f) { delays[i] = ParseFloat(f); })) {
      return false;
    }
    if (!in.Skip(13) || !in.List(frames, [&](std::size_t i, std::string_view f) {
          images[i] = static_cast<std::uint32_t>(ParseInteger(f));
        })) {
      return false;
    }
    if (!in.Skip(4) || !in.List(frames, [&](std::size_t i, std::string_view f) {
          ids[i] = static_cast<std::uint8_t>(ParseInteger(f));
        })) {
      return false;
    }
    if (!in.Skip(1)) return false;
    tile.Set(static_cast<std::int32_t>(frames), images.data(), delays.data(), ids.data());
  }

  std::int64_t usedCells = 0;
  if (!in.Skip(12) || !in.LineNumber(usedCells)) return false;
  if (usedCells < 0 || static_cast<std::uint64_t>(usedCells) * (kMinCellLineText - 1) > in.Remaining()) return false;
  for (std::int64_t i = 0; i < usedCells; ++i) {
    std::int64_t column = 0, row = 0, tileIndex = 0;
    if (!in.Skip(1) || !in.CellNumber(',', column) || !in.CellNumber(',', row) || !in.CellNumber(')', tileIndex)) {
      return false;
    }
    // The line end; the last line may end the file without one.
    if (!in.Skip(1) && i + 1 < usedCells) return false;
    if (column < 0 || column >= columns || row < 0 || row >= rows || tileIndex < 0 || tileIndex >= tileCount) {
      return false;
    }
    Cell& cell = map.cells[static_cast<std::size_t>(column * rows + row)];
    cell.MyTile = &map.tiles[static_cast<std::size_t>(tileIndex)];
    cell.isUsed = 1;
    cell.myTileIndex = static_cast<std::int32_t>(tileIndex);
  }
  return true;
}

}  // namespace

bool TileMap::ReadInformationText(std::string_view text) {
  if (text.size() > kMaxFileBytes) return false;
  const std::string normalised = NormaliseLineEnds(text);
  ParsedMap parsed;
  if (!Parse(normalised, parsed)) return false;
  // Moving the vectors keeps the tiles where the cells point.
  Dimension = parsed.dimension;
  NumberOfColumns = parsed.columns;
  NumberOfRows = parsed.rows;
  numberOfTiles = static_cast<std::int32_t>(parsed.tiles.size());
  Width = Dimension * NumberOfColumns;
  Height = Dimension * NumberOfRows;
  tiles = std::move(parsed.tiles);
  cells = std::move(parsed.cells);
  return true;
}

bool TileMap::ReadInformation(const Core::String& path) {
  Core::DiskFile file(path, Core::DiskFile::kRead, kMaxFileBytes);
  const std::uint64_t size = file.Remaining();
  if (file.Failed() || size > kMaxFileBytes) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0) file.Read(text.data(), static_cast<std::uint32_t>(size));
  // An unopened file reads as a failed stream.
  if (file.Failed() || (size == 0 && file.HasError())) return false;
  return ReadInformationText(text);
}

}  // namespace Collision2D
