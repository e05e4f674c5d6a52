// The options file: every kind of file the game may meet at start-up, the
// exact bytes written, and a write that fails keeping the old file.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "game/brenlow_Options.h"

namespace {
namespace options_test {

// One row of the table: the bytes of a file and what ReadOptions must report for them. A field of
// expected whose line is not reached holds its default.
struct Case {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file at all
  // True for an empty file too, since opening the file and finding a good header are reported
  // apart.
  bool opened;
  bool headerOk;
  // Counts the values taken before the read stops, 5 at most; the header line is not counted.
  int valuesRead;
  Brenlow::Options expected;
};

Brenlow::Options Make(int mode, int cycle, int soundOff, float volume, bool fullscreen) {
  Brenlow::Options o;
  o.gameMode = mode;
  o.mouseCycle = cycle;
  o.soundOff = soundOff;
  o.volume = volume;
  o.fullscreen = fullscreen;
  return o;
}

// What the options hold when no value is read. A partial read changes only the fields it reached:
// "blheader\n2\n" gives Make(2, 1, 0, 5.0f, false).
const Brenlow::Options kDefaults = Make(0, 1, 0, 5.0f, false);

// Owns a fresh folder and removes it with its contents at the end of the scope, also when a failed
// ASSERT returns early. Do not copy one: the first copy to go would delete the folder under the
// other.
class TempFolder {
public:
  TempFolder() {
    char pattern[] = "/tmp/brenlow_options_XXXXXX";
    // mkdtemp writes over the X characters in place, so the pattern has to be a writable array;
    // path_ keeps the name after the array is gone.
    path_ = ::mkdtemp(pattern);
  }
  ~TempFolder() {
    // With an error code to fill, remove_all reports a file system failure there instead of
    // throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }
  // Counts direct entries only: a subfolder is one, whatever it holds. A folder that cannot be
  // opened gives 0.
  int Entries() const {
    int n = 0;
    if (DIR* dir = ::opendir(path_.c_str())) {
      while (dirent* e = ::readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
      ::closedir(dir);
    }
    return n;
  }

private:
  std::string path_;
};

// Binary mode keeps the bytes as they are. A missing file gives the same empty string as an empty
// one, so compare the result with text that is not empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Options, EveryKindOfFileStartsWithSaneValues) {
  // Values are taken line by line until one is refused, and nothing after that line counts. In the
  // garbage row 1 is taken and "yes" refused, so valuesRead is 1 although good numbers follow. The
  // binary row gives its length because a plain C string would end at the zero byte.
  const Case cases[] = {
      {"missing", std::nullopt, false, false, 0, kDefaults},
      {"empty", std::string(""), true, false, 0, kDefaults},
      {"header only", std::string("blheader\n"), true, true, 0, kDefaults},
      {"header without line end", std::string("blheader"), true, true, 0, kDefaults},
      {"header plus blank", std::string("blheader \n2\n0\n1\n7\n0\n"), true, false, 0, kDefaults},
      {"other header", std::string("BLHEADER\n2\n0\n1\n7\n0\n"), true, false, 0, kDefaults},
      {"short: mode only", std::string("blheader\n2\n"), true, true, 1, Make(2, 1, 0, 5.0f, false)},
      {"full", std::string("blheader\n1\n0\n1\n3.5\n1\n"), true, true, 5, Make(1, 0, 1, 3.5f, true)},
      {"CRLF", std::string("blheader\r\n2\r\n0\r\n1\r\n7\r\n1\r\n"), true, true, 5, Make(2, 0, 1, 7.0f, true)},
      {"volume 25 is read as is (the game clamps)", std::string("blheader\n0\n1\n0\n25\n0\n"), true, true, 5,
       Make(0, 1, 0, 25.0f, false)},
      {"volume -3", std::string("blheader\n0\n1\n0\n-3\n0\n"), true, true, 5, Make(0, 1, 0, -3.0f, false)},
      {"leading blanks, trailing text, signs", std::string("blheader\n  +2xyz\n\t1 \n-0\n 4.25e0 volume\n 7\n"),
       true, true, 5, Make(2, 1, 0, 4.25f, true)},
      {"mode outside 0..2 is kept", std::string("blheader\n-7\n1\n0\n5\n0\n"), true, true, 5,
       Make(-7, 1, 0, 5.0f, false)},
      {"switches other than 0 read as 1", std::string("blheader\n0\n2\n-5\n5\n0\n"), true, true, 5,
       Make(0, 1, 1, 5.0f, false)},
      {"garbage line stops the read", std::string("blheader\n1\nyes\n1\n9\n1\n"), true, true, 1,
       Make(1, 1, 0, 5.0f, false)},
      {"empty line stops the read", std::string("blheader\n1\n0\n\n9\n1\n"), true, true, 2,
       Make(1, 0, 0, 5.0f, false)},
      {"'+-' is no number", std::string("blheader\n+-1\n"), true, true, 0, kDefaults},
      {"huge integer", std::string("blheader\n99999999999999999999\n0\n"), true, true, 0, kDefaults},
      {"just past 32 bits", std::string("blheader\n1\n2147483648\n"), true, true, 1, Make(1, 1, 0, 5.0f, false)},
      {"32-bit limits", std::string("blheader\n-2147483648\n2147483647\n0\n5\n0\n"), true, true, 5,
       Make(INT32_MIN, 1, 0, 5.0f, false)},
      {"NaN volume", std::string("blheader\n1\n0\n1\nnan\n1\n"), true, true, 3, Make(1, 0, 1, 5.0f, false)},
      {"infinite volume", std::string("blheader\n1\n0\n1\n-inf\n1\n"), true, true, 3, Make(1, 0, 1, 5.0f, false)},
      {"volume beyond a float", std::string("blheader\n1\n0\n1\n1e300\n1\n"), true, true, 3,
       Make(1, 0, 1, 5.0f, false)},
      {"binary junk", std::string("blheader\n\x01\xff\x00 2\n", 14), true, true, 0, kDefaults},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("options.txt");
    // All rows share one path, so a row without a file would otherwise find the file of the row
    // before it.
    std::remove(path.c_str());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadOptions opens it. An empty string still creates a file; nullopt does not.
    if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
    const Brenlow::OptionsRead read = Brenlow::ReadOptions(path);
    EXPECT_EQ(read.opened, c.opened);
    EXPECT_EQ(read.headerOk, c.headerOk);
    EXPECT_EQ(read.valuesRead, c.valuesRead);
    EXPECT_EQ(read.options.gameMode, c.expected.gameMode);
    EXPECT_EQ(read.options.mouseCycle, c.expected.mouseCycle);
    EXPECT_EQ(read.options.soundOff, c.expected.soundOff);
    EXPECT_FLOAT_EQ(read.options.volume, c.expected.volume);
    EXPECT_EQ(read.options.fullscreen, c.expected.fullscreen);
  }
}

TEST(Options, AFileLargerThanTheReadLimitIsReadFromItsStart) {
  TempFolder folder;
  const std::string path = folder.File("options.txt");
  std::string text = "blheader\n2\n0\n1\n6\n0\n";
  // The header and five values take the first 19 bytes, and the filler puts the end of the file
  // well past the limit.
  text.append(Brenlow::kOptionsReadLimit * 2, 'x');
  std::ofstream(path, std::ios::binary) << text;
  const Brenlow::OptionsRead read = Brenlow::ReadOptions(path);
  EXPECT_EQ(read.valuesRead, 5);
  EXPECT_EQ(read.options.gameMode, 2);
}

TEST(Options, TheWriterWritesExactlySixLines) {
  // Switches are written as 0 or 1, and the volume in its short form: 5.0f as 5, and 6.6f as 6.6
  // although the float is not exactly that.
  EXPECT_EQ(Brenlow::FormatOptions(kDefaults), "blheader\n0\n1\n0\n5\n0\n");
  EXPECT_EQ(Brenlow::FormatOptions(Make(2, 0, 1, 3.5f, true)), "blheader\n2\n0\n1\n3.5\n1\n");
  EXPECT_EQ(Brenlow::FormatOptions(Make(-1, 1, 0, 6.6f, false)), "blheader\n-1\n1\n0\n6.6\n0\n");
  EXPECT_EQ(Brenlow::FormatOptions(Make(0, 1, 0, 0.1f, false)), "blheader\n0\n1\n0\n0.1\n0\n");
  EXPECT_EQ(Brenlow::FormatOptions(Make(0, 1, 0, 10.0f, false)), "blheader\n0\n1\n0\n10\n0\n");
}

TEST(Options, WrittenOptionsReadBackTheSame) {
  TempFolder folder;
  const std::string path = folder.File("options.txt");
  // Each value differs from its default, so a field lost in writing or reading cannot pass
  // unnoticed.
  const Brenlow::Options written = Make(1, 0, 1, 6.6f, true);
  ASSERT_TRUE(Brenlow::WriteOptions(path, written));
  const Brenlow::OptionsRead read = Brenlow::ReadOptions(path);
  EXPECT_EQ(read.valuesRead, 5);
  EXPECT_EQ(read.options.gameMode, 1);
  EXPECT_EQ(read.options.mouseCycle, 0);
  EXPECT_EQ(read.options.soundOff, 1);
  EXPECT_FLOAT_EQ(read.options.volume, 6.6f);
  EXPECT_TRUE(read.options.fullscreen);
  // Writing again replaces the file; no temporary file is left behind.
  ASSERT_TRUE(Brenlow::WriteOptions(path, kDefaults));
  // This text is two bytes shorter than the first one (5 against 6.6), so a tail left from the old
  // file would show here.
  EXPECT_EQ(Slurp(path), "blheader\n0\n1\n0\n5\n0\n");
  EXPECT_EQ(folder.Entries(), 1);
}

TEST(Options, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  TempFolder folder;
  // A folder cannot be replaced by the new file: the rename fails.
  const std::string blocked = folder.File("options.txt");
  ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
  std::ofstream(blocked + "/keep") << "old";
  EXPECT_FALSE(Brenlow::WriteOptions(blocked, kDefaults));
  EXPECT_EQ(Slurp(blocked + "/keep"), "old");
  // Only the blocking folder itself may remain; a temporary file left beside it would make this 2.
  EXPECT_EQ(folder.Entries(), 1);
  // No folder to write into at all.
  EXPECT_FALSE(Brenlow::WriteOptions(folder.File("missing/options.txt"), kDefaults));
}

}  // namespace options_test
}  // namespace
