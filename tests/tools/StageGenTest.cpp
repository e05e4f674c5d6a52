// brenlow_stagegen run as the build runs it: the folder name it shows goes
// into the generated source as escaped text whatever it holds, and a name
// that is not a file is refused for what it is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/LongWaitSupport.h"

// Runs the generator as a child process on a private copy of a fixture stage and judges it by exit
// code, captured output and the source it writes. SetUp makes the temporary folder and the copy, a
// test may damage that copy, and RunGenerator then blocks until the child ends and reads its log
// from the same folder, so the folder has to exist before the run.
extern char** environ;

namespace StageGenTest {

struct GeneratorRun {
  // Stays -1 when the spawn or the wait fails or a signal ends the child, which no real exit code
  // can equal.
  int status = -1;
  std::string said;  // stdout and stderr
};

GeneratorRun RunGenerator(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<char*> argv;
  std::string program = HALVEX_STAGEGEN;
  argv.push_back(program.data());
  // The argv pointers point into these strings, so the vector must not grow or go away before the
  // spawn.
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string log = folder + "/said.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Has to follow the open: stderr then shares stdout's file and offset, and neither overwrites
  // the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  GeneratorRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    const HalvexTest::LongWaitNote note("brenlow_stagegen (pid " + std::to_string(pid) + ") to end");
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.said = text.str();
  return run;
}

class StageGen : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/halvex_stagegen_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::filesystem::copy(HALVEX_FIXTURE_STAGE, folder_ + "/stage");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

TEST_F(StageGen, TheShownFolderIsEscapedWhateverItHolds) {
  const std::string output = folder_ + "/out.cpp";
  // Unescaped, the quote would end the literal, the newline would start a directive and the last
  // backslash would swallow the next character.
  const std::string shown = "we\"ird\n#error injected\\";
  const GeneratorRun run = RunGenerator({"Fixture", folder_ + "/stage", shown, output}, folder_);
  ASSERT_EQ(run.status, 0) << run.said;
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string generated = text.str();
  EXPECT_EQ(generated.find(shown), std::string::npos);
  // No line of the output starts with what came after the newline.
  std::istringstream lines(generated);
  std::string line;
  while (std::getline(lines, line)) EXPECT_NE(line.rfind("#error", 0), 0u) << line;
  // Octal escapes take at most three digits, so \042 cannot absorb the text after it.
  EXPECT_NE(generated.find("\"we\\042ird\\n\"\n    \"#error injected\\134/layer0.txt\""), std::string::npos)
      << generated;
}

TEST_F(StageGen, ANameThatIsNotAFileIsRefusedForWhatItIs) {
  std::filesystem::remove(folder_ + "/stage/layer1.txt");
  // The name still exists, so the refusal must come from its kind.
  std::filesystem::create_directory(folder_ + "/stage/layer1.txt");
  const GeneratorRun run = RunGenerator({"Fixture", folder_ + "/stage", "shown", folder_ + "/out.cpp"}, folder_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.said, "shown/layer1.txt: is a folder, not a file\n");
}

}  // namespace StageGenTest
