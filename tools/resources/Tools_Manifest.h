#pragma once
// The resource manifest: one line per file the game reads under Resources/,
// tab-separated, with a header line naming the columns. Lines starting with
// '#' are comments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct ManifestEntry {
  std::string path;  // relative to Resources/, '/' separated, exact case
  std::string kind;  // picture, particle, cursor, font-metrics, font-picture, sound, music, ...
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  std::uint32_t frames = 0;
  std::uint32_t frameWidth = 0;
  std::uint32_t frameHeight = 0;
  bool loop = false;
  std::string usedBy;
  std::string note;
  int line = 0;  // where it stands in the manifest, for messages

  // Last path component without its extension ("RAYSTAND", "30 - Real Deal_0").
  std::string Stem() const;
  // Last path component ("RAYSTAND.png").
  std::string FileName() const;
};

struct Manifest {
  std::vector<ManifestEntry> entries;
};

// Parses manifest text. On failure returns false and says why (with the line
// number) in error; the manifest is then incomplete and must not be used.
bool ParseManifest(std::string_view text, Manifest& out, std::string& error);
bool LoadManifest(const std::string& file, Manifest& out, std::string& error);

// A path the generator may write below its output folder: relative, no empty,
// "." or ".." component, no backslash or control character.
bool IsSafeRelativePath(std::string_view path);

}  // namespace Tools
