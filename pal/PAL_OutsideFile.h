#pragma once
// Every file the engine, the game and the tools read from outside opens
// through here. A name can stand for something that is not a file: a FIFO
// with no writer (an open that never returns), a device that never ends
// (/dev/zero), a folder, or a file far larger than its reader ever needs.
// The opener never waits, takes regular files only, checks the size against
// the reader's bound before a byte is read, and reports a refusal as one
// line on stderr: "<file>: <why>", or hands that line to a caller that asks
// for it to report in its own words. A file that does not exist is not
// reported (readers probe for optional files); it is refused all the same.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace PAL {

// No bound beyond what a regular file holds: for readers that read a
// stream piece by piece, each piece checked against what remains.
inline constexpr std::uint64_t kNoFileSizeBound = ~std::uint64_t{0};

enum class OversizeFile {
  Refuse,    // a file over the bound is refused whole
  ReadStart  // only the bound's first bytes are read (lines that stop early)
};

struct OutsideFile {
  int descriptor = -1;  // open for reading, blocking, close-on-exec; -1 when refused
  std::uint64_t size = 0;
  std::string refusal;  // "<file>: <why>" when refused
};

// Opens path (taken as written: resolve engine paths first) as above.
// The caller owns the descriptor.
OutsideFile OpenOutsideFile(std::string_view path, std::uint64_t maxBytes,
                            OversizeFile oversize = OversizeFile::Refuse);

// The same as a stdio stream (null when refused). With refusal given, the
// line goes there and not to stderr. size, when given, gets the file's size.
std::FILE* OpenOutsideFileStream(std::string_view path, std::uint64_t maxBytes, std::uint64_t* size = nullptr,
                                 std::string* refusal = nullptr);

// Reads the whole file (or, with ReadStart, at most maxBytes of it). A file
// that grows past the bound while it is read is refused too. False leaves
// out empty. With refusal given, the line goes there and not to stderr.
bool ReadOutsideFile(std::string_view path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out,
                     OversizeFile oversize = OversizeFile::Refuse, std::string* refusal = nullptr);
bool ReadOutsideFile(std::string_view path, std::uint64_t maxBytes, std::string& out,
                     OversizeFile oversize = OversizeFile::Refuse, std::string* refusal = nullptr);

}  // namespace PAL
