#pragma once
// The player's options file "options.txt": six text lines (the header
// "blheader", mode, mouse cycle, sound off, master volume, fullscreen 0/1).
// Reading and writing know nothing of the running game, so the table of
// odd files is tested without a window.

#include <cstdint>
#include <string>
#include <string_view>

namespace Brenlow {

struct Options {
  std::int32_t gameMode = 0;
  std::int32_t mouseCycle = 1;
  std::int32_t soundOff = 0;
  float volume = 5.0f;
  bool fullscreen = false;
};

// How far a read got. Values take effect in file order, so a file that stops
// early (or at a line that is not a number) keeps what came before it.
struct OptionsRead {
  bool opened = false;     // false: no file (the game then goes fullscreen)
  bool headerOk = false;   // the first line was exactly "blheader"
  int valuesRead = 0;      // 0..5: mode, mouse cycle, sound off, volume, fullscreen
  Options options;         // defaults where nothing was read
};

inline constexpr const char* kOptionsFileName = "options.txt";
inline constexpr const char* kOptionsHeader = "blheader";
// More than any options file needs (six short lines); a larger file is
// read up to here.
inline constexpr std::size_t kOptionsReadLimit = 4 * 1024;

// The lines of an options file already in memory.
OptionsRead ParseOptions(std::string_view text);
// Reads the file at path (opened = false when it cannot be opened).
OptionsRead ReadOptions(const std::string& path);

// The exact bytes written for these options (LF line ends).
std::string FormatOptions(const Options& options);
// Writes through a temporary file beside path and renames it over path, so a
// failed write leaves the old file whole. False when anything failed.
bool WriteOptions(const std::string& path, const Options& options);

}  // namespace Brenlow
