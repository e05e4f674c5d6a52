/*
 * Checks how PAL opens files that come from outside the program: by path, with a size bound and
 * with a reason for a refusal. The fixture gives each test a fresh folder, in which
 * HostileFiles::Make builds the names to refuse, while a plain ten-byte file shows what gets
 * through. The tests pin down the result and also where the reason goes: to the caller's string,
 * to stderr, or nowhere when the file is missing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pal/PAL_OutsideFile.h"
#include "tests/common/HostileFileSupport.h"

namespace PalOutsideFileTest {

class OutsideFile : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/halvex_outside_XXXXXX";
    // mkdtemp writes the final name over the X's in place, so the pattern must be a writable array
    // and is copied to folder_ only afterwards.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // With an error_code, remove_all reports trouble there instead of throwing, so a failed
    // cleanup does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

// Every way in refuses every kind of name that is not a bounded regular
// file, at once, with one line that names the file and says why.
TEST_F(OutsideFile, NamesThatAreNotBoundedFilesAreRefusedAtOnceWithTheirReason) {
  constexpr std::uint64_t kBound = 4096;
  const std::vector<HostileFiles::Case> cases = HostileFiles::Make(folder_, "input", kBound);
  const struct {
    const char* way;
    std::function<bool(const std::string&, std::string&)> open;
  } ways[] = {
      {"ReadOutsideFile",
       [](const std::string& path, std::string& why) {
         std::vector<std::uint8_t> bytes;
         return PAL::ReadOutsideFile(path, kBound, bytes, PAL::OversizeFile::Refuse, &why);
       }},
      {"OpenOutsideFileStream",
       [](const std::string& path, std::string& why) {
         std::FILE* file = PAL::OpenOutsideFileStream(path, kBound, nullptr, &why);
         if (file) std::fclose(file);
         return file != nullptr;
       }},
      {"OpenOutsideFile",
       [](const std::string& path, std::string& why) {
         // This way has no parameter for the reason: it comes back in the result. An open
         // descriptor belongs to the caller, who has to close it.
         PAL::OutsideFile file = PAL::OpenOutsideFile(path, kBound);
         why = file.refusal;
         if (file.descriptor >= 0) ::close(file.descriptor);
         return file.descriptor >= 0;
       }},
  };
  // Takes the first case as the FIFO, so the order in which Make lists its cases matters here.
  const std::string fifo = cases[0].path;
  for (const auto& way : ways) {
    for (const HostileFiles::Case& c : cases) {
      // Starts as true so that a way which never gave an answer also fails the EXPECT_FALSE below.
      bool opened = true;
      std::string why;
      EXPECT_TRUE(HostileFiles::AnswersWithoutWaiting([&] { opened = way.open(c.path, why); }, fifo))
          << way.way << " waited on " << c.kind;
      EXPECT_FALSE(opened) << way.way << " opened " << c.kind;
      // rfind with position 0 can only match at the very start, so the path must open the message
      // and not just occur in it.
      EXPECT_EQ(why.rfind(c.path + ": ", 0), 0u) << way.way << ", " << c.kind << ": " << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
  }
}

TEST_F(OutsideFile, ARefusalIsOneLineOnStderrUnlessTheCallerTakesIt) {
  const std::vector<HostileFiles::Case> cases = HostileFiles::Make(folder_, "input", 16);
  for (const HostileFiles::Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PAL::ReadOutsideFile(c.path, 16, bytes));
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reported.rfind(c.path + ": ", 0), 0u) << c.kind << ": " << reported;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;

    std::string why;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PAL::ReadOutsideFile(c.path, 16, bytes, PAL::OversizeFile::Refuse, &why));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.kind;
    EXPECT_FALSE(why.empty());
  }
  // A missing file is refused without a word: readers probe optional files.
  std::vector<std::uint8_t> bytes;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(PAL::ReadOutsideFile(folder_ + "/missing", 16, bytes));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(OutsideFile, RegularFilesReadWholeOrUpToTheBound) {
  const std::string path = folder_ + "/plain";
  // The temporary stream is closed at the end of this statement, so the ten bytes are on file
  // before the first read.
  std::ofstream(path, std::ios::binary) << "0123456789";
  const struct {
    // The bound is inclusive: ten bytes pass at 10 and are refused at 9. With ReadStart a bound of
    // 4 succeeds and yields "0123".
    std::uint64_t bound;
    PAL::OversizeFile oversize;
    bool ok;
    const char* expected;
  } cases[] = {
      {10, PAL::OversizeFile::Refuse, true, "0123456789"},
      {9, PAL::OversizeFile::Refuse, false, ""},
      {4, PAL::OversizeFile::ReadStart, true, "0123"},
      {PAL::kNoFileSizeBound, PAL::OversizeFile::Refuse, true, "0123456789"},
  };
  for (const auto& c : cases) {
    std::string text, why;
    EXPECT_EQ(PAL::ReadOutsideFile(path, c.bound, text, c.oversize, &why), c.ok) << c.bound;
    EXPECT_EQ(text, c.expected) << c.bound;
  }
  // A symlink to a regular file is that file.
  std::filesystem::create_symlink(path, folder_ + "/link");
  std::uint64_t size = 0;
  // The size must be that of the file the link leads to, 10 bytes, which also just fits the bound.
  std::FILE* file = PAL::OpenOutsideFileStream(folder_ + "/link", 10, &size);
  ASSERT_NE(file, nullptr);
  char first = 0;
  EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);  // reads block as usual again
  EXPECT_EQ(first, '0');
  EXPECT_EQ(size, 10u);
  std::fclose(file);
}

}  // namespace PalOutsideFileTest
