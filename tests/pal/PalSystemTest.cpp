/*
 * Checks the PAL replacements for Win32 system services: the failure check, message boxes, path
 * lookup that ignores case, folder listing and resource paths. RecordingHandlers puts handlers
 * into PAL that write to the globals below, so a test can provoke a failure or a box and then read
 * what would have been shown and which exit code was asked for. FailureCheck and MessageBox are
 * two names for that fixture, just as ResolvePath and ListFolder both stand for TempFolder, which
 * works on real files in a fresh folder. Handlers are process-wide, so they are taken out again
 * after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pal/PAL_System.h"

namespace {

// ---- Failure check and message box -----------------------------------------

struct ShownBox {
  std::string caption;
  std::string text;
  // No real icon is expected to be -1, so a box whose icon was not filled in stands out.
  int icon = -1;
  std::vector<std::uint32_t> buttons;
};

// Global because the exit handler and the error source are plain functions that cannot capture the
// fixture. SetUp empties all three, or one test would see the boxes of another.
std::vector<ShownBox> shownBoxes;
std::vector<int> exitCodes;
std::string pendingText;

// Returns instead of ending the process, so the test goes on after CheckWin32Call and can look at
// the code.
void RecordExit(int code) { exitCodes.push_back(code); }
std::string PendingText() { return pendingText; }

class RecordingHandlers : public ::testing::Test {
protected:
  void SetUp() override {
    shownBoxes.clear();
    exitCodes.clear();
    pendingText.clear();
    answer = PAL::kButtonOK;
    // The handler captures this fixture, so it must be removed in TearDown, before the fixture is
    // destroyed.
    PAL::SetMessageBoxHandler([this](std::string_view caption, std::string_view text, int icon,
                                     const std::vector<std::uint32_t>& buttons) {
      shownBoxes.push_back({std::string(caption), std::string(text), icon, buttons});
      return answer;
    });
    PAL::SetExitHandler(&RecordExit);
    PAL::SetPendingErrorSource(&PendingText);
  }
  void TearDown() override {
    PAL::SetMessageBoxHandler({});
    PAL::SetExitHandler(nullptr);
    PAL::ClearPendingErrorSource();
  }

  // What the handler replies to each box; a test sets it before the call.
  std::uint32_t answer = PAL::kButtonOK;
};

using FailureCheck = RecordingHandlers;

TEST_F(FailureCheck, ReportsCallSiteAndEndsWithErrorCode) {
  PAL::SetWin32CallSite("DestroyWindow", "PAL::Window::Destory", 676, "PAL_Window");
  // errno has to be set after SetWin32CallSite, which clears it; the other way round the check
  // would find no error.
  errno = ENOENT;
  PAL::CheckWin32Call(true);

  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_EQ(shownBoxes[0].caption, "Error");
  // The line reported is one more than the line recorded: 676 becomes 677.
  EXPECT_EQ(shownBoxes[0].text, std::string("The \"DestroyWindow\" function failed with error 2: ") +
                                    std::strerror(ENOENT) +
                                    "\nEnclosing Function: PAL::Window::Destory\nFile: PAL_Window\nLine: 677");
  EXPECT_EQ(shownBoxes[0].icon, PAL::kIconError);
  EXPECT_EQ(shownBoxes[0].buttons, std::vector<std::uint32_t>{PAL::kButtonOK});
  EXPECT_EQ(exitCodes, std::vector<int>{ENOENT});
}

TEST_F(FailureCheck, PassesWithoutFailureOrWithoutError) {
  // An error left over from before the call site is cleared by it.
  errno = EINVAL;
  PAL::SetWin32CallSite("close", "Test", 1, "File");
  PAL::CheckWin32Call(true);
  // An error without a failure is not reported either.
  errno = EINVAL;
  pendingText = "stale";
  // errno and the pending text are both set here, yet the false argument alone keeps the check
  // silent.
  PAL::CheckWin32Call(false);
  EXPECT_TRUE(shownBoxes.empty());
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(FailureCheck, ErrorTextAndExitCodeByErrorSource) {
  struct Case {
    int error;
    // A pending text that is not empty takes the place of the strerror text, but number and exit
    // code still come from errno: EACCES with "GL context lost" shows error 13 with that text and
    // exits with 13.
    const char* pending;
    const char* expectedFragment;
    // An exit status keeps eight bits, so 256 would arrive as 0 and look like success; such codes,
    // like 0 itself, become 1.
    int expectedCode;
  };
  const Case cases[] = {
      {0, "Invalid window", "failed with error 0: Invalid window\n", 1},  // code 0 must not read as success
      {EACCES, "", "failed with error 13: Permission denied\n", EACCES},
      {EACCES, "GL context lost", "failed with error 13: GL context lost\n", EACCES},
      {256, "", "failed with error 256: ", 1},  // only the low byte survives exit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedFragment);
    shownBoxes.clear();
    exitCodes.clear();
    PAL::SetWin32CallSite("SDL_GL_MakeCurrent", "Test", 9, "File");
    pendingText = c.pending;
    // Set last, right before the check, because SetWin32CallSite clears errno and other calls in
    // between might change it.
    errno = c.error;
    PAL::CheckWin32Call(true);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_NE(shownBoxes[0].text.find(c.expectedFragment), std::string::npos) << shownBoxes[0].text;
    EXPECT_EQ(exitCodes, std::vector<int>{c.expectedCode});
  }
}

TEST_F(FailureCheck, LongTextIsNeitherCutNorOverflowing) {
  // Both names are far longer than usual, so a fixed buffer for the message would show up as
  // missing text or as an overflow.
  const std::string function(2000, 'f');
  const std::string file(1500, 'p');
  PAL::SetWin32CallSite(function.c_str(), "Test", 41, file.c_str());
  errno = EIO;
  PAL::CheckWin32Call(true);
  ASSERT_EQ(shownBoxes.size(), 1u);
  EXPECT_NE(shownBoxes[0].text.find(function), std::string::npos);
  EXPECT_NE(shownBoxes[0].text.find("File: " + file + "\nLine: 42"), std::string::npos);
}

using MessageBox = RecordingHandlers;

TEST_F(MessageBox, ButtonSetsShowTheirButtons) {
  using B = std::vector<std::uint32_t>;
  struct Case {
    // Sets that are not in the table, such as 999, fall back to a single OK button.
    std::uint32_t set;
    B buttons;
  };
  const Case cases[] = {
      {34, {PAL::kButtonOK, PAL::kButtonCancel}},
      {72, {PAL::kButtonAbort, PAL::kButtonRetry, PAL::kButtonIgnore}},
      {274, {PAL::kButtonYes, PAL::kButtonNo, PAL::kButtonCancel}},
      {272, {PAL::kButtonYes, PAL::kButtonNo}},
      {66, {PAL::kButtonRetry, PAL::kButtonCancel}},
      {134, {PAL::kButtonCancel, PAL::kButtonTryAgain, PAL::kButtonContinue}},
      {32, {PAL::kButtonOK}},
      {0, {PAL::kButtonOK}},  // Abort alone is a plain OK box
      {999, {PAL::kButtonOK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(PAL::ButtonsOfSet(c.set), c.buttons);
    shownBoxes.clear();
    // Goes through the whole call as well, to see that the handler gets the same buttons in the
    // same order as ButtonsOfSet returns.
    PAL::ShowMessageBox("Caption", "Text", PAL::kIconQuestion, c.set);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].buttons, c.buttons);
  }
}

TEST_F(MessageBox, ReturnsHandlersAnswerAndPassesIcon) {
  answer = PAL::kButtonNo;
  EXPECT_EQ(PAL::ShowMessageBox("Script Error", "bad", PAL::kIconError, 272), PAL::kButtonNo);
  // Set 32 offers only OK, yet the No from the handler comes back: the answer is not checked
  // against the buttons shown.
  EXPECT_EQ(PAL::ShowMessageBox("Note", "text", 17, 32), PAL::kButtonNo);
  ASSERT_EQ(shownBoxes.size(), 2u);
  EXPECT_EQ(shownBoxes[0].caption, "Script Error");
  EXPECT_EQ(shownBoxes[0].text, "bad");
  EXPECT_EQ(shownBoxes[0].icon, PAL::kIconError);
  EXPECT_EQ(shownBoxes[1].icon, PAL::kIconNone);  // unknown icon kinds show none
}

TEST(MessageBoxDefault, AnswersFirstButtonWithoutBlocking) {
  PAL::SetMessageBoxHandler({});
  // Without a handler the answer is the first button of the set, so it depends on the order in the
  // table above: 272 starts with Yes, 134 with Cancel.
  EXPECT_EQ(PAL::ShowMessageBox("Question", "Yes or no?", PAL::kIconQuestion, 272), PAL::kButtonYes);
  EXPECT_EQ(PAL::ShowMessageBox("Retry", "again?", PAL::kIconWarning, 134), PAL::kButtonCancel);
  EXPECT_EQ(PAL::ShowMessageBox("Note", "plain", PAL::kIconNone, 0), PAL::kButtonOK);
}

// ---- Paths ----------------------------------------------------------------

class TempFolder : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/halvex_pal_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void MakeFile(const std::string& relative) {
    // Creates the parent folders first, since an ofstream does not create them and would fail
    // without a word.
    std::filesystem::create_directories(std::filesystem::path(root + "/" + relative).parent_path());
    std::ofstream(root + "/" + relative) << "x";
  }

  std::string root;
};

using ResolvePath = TempFolder;

TEST_F(ResolvePath, MatchesComponentsIgnoringCase) {
  MakeFile("Resources/Sounds/Boom.WAV");
  MakeFile("Resources/Fonts/Small.fbf");
  struct Case {
    std::string input;
    // Only the case of the names and the separators change: a double slash becomes one and a
    // trailing one stays, while "." and ".." are kept as they are and not folded away.
    std::string expected;
  };
  const Case cases[] = {
      {root + "\\Resources\\Sounds\\Boom.WAV", root + "/Resources/Sounds/Boom.WAV"},
      {root + "\\resources\\SOUNDS\\boom.wav", root + "/Resources/Sounds/Boom.WAV"},
      {root + "\\RESOURCES\\sounds\\", root + "/Resources/Sounds/"},
      {root + "/resources//fonts/SMALL.FBF", root + "/Resources/Fonts/Small.fbf"},
      {root + "/resources/./sounds/../FONTS", root + "/Resources/./Sounds/../Fonts"},
      // Nothing matches: the converted path comes back unchanged.
      {root + "\\Resources\\Sounds\\Missing.wav", root + "/Resources/Sounds/Missing.wav"},
      {root + "\\NoSuch\\Boom.WAV", root + "/NoSuch/Boom.WAV"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(PAL::ResolvePath(c.input), c.expected);
  }
}

TEST_F(ResolvePath, FileQueriesFindMixedCaseNames) {
  MakeFile("Saves/Game1.sav");
  EXPECT_TRUE(PAL::FileExists(root + "\\saves\\GAME1.SAV"));
  // Each query also checks the kind: a folder is not a file, and a file is not a folder.
  EXPECT_FALSE(PAL::FileExists(root + "\\saves"));
  EXPECT_TRUE(PAL::FolderExists(root + "\\SAVES"));
  EXPECT_FALSE(PAL::FolderExists(root + "\\Saves\\Game1.sav"));
  EXPECT_FALSE(PAL::FileExists(root + "\\Saves\\Game2.sav"));
  EXPECT_FALSE(PAL::IsSystemFile(root + "\\Saves\\Game1.sav"));

  // A new folder under a parent written in another case lands in the parent.
  EXPECT_TRUE(PAL::CreateFolder(root + "\\saves\\Slot2\\"));
  EXPECT_TRUE(std::filesystem::is_directory(root + "/Saves/Slot2"));
  EXPECT_TRUE(PAL::CreateFolder(root + "\\Saves\\Slot2"));  // already there
  EXPECT_FALSE(PAL::CreateFolder(root + "\\Saves\\Game1.sav"));
  // Only the last component is created, so a missing parent makes the call fail.
  EXPECT_FALSE(PAL::CreateFolder(root + "\\Missing\\Deeper"));
}

using ListFolder = TempFolder;

TEST_F(ListFolder, ListsEverythingSortedIgnoringCase) {
  MakeFile("b.txt");
  MakeFile("A.txt");
  MakeFile("c.TXT");
  MakeFile("alpha/inner.txt");
  std::filesystem::create_directory(root + "/Zeta");
  // A comparison by bytes would put "Zeta" before "alpha". Ignoring case, "A.txt" still precedes
  // "alpha" because '.' sorts before 'l'.
  const std::vector<std::string> expected{".", "..", "A.txt", "alpha", "b.txt", "c.TXT", "Zeta"};
  EXPECT_EQ(PAL::ListFolder(root), expected);
  EXPECT_EQ(PAL::ListFolder(root + "\\"), expected);
  EXPECT_EQ(PAL::ListFolder(root + "\\ALPHA"), (std::vector<std::string>{".", "..", "inner.txt"}));
  // A missing folder gives an empty list, without even the two dot entries.
  EXPECT_TRUE(PAL::ListFolder(root + "/missing").empty());
}

TEST(ExecutableFolder, HoldsTheRunningExecutable) {
  const std::string folder = PAL::GetExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(PAL::FolderExists(folder));
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The link names the executable itself, so cutting it at the last slash must give the same
  // folder, with no slash at the end.
  EXPECT_EQ(self.substr(0, self.rfind('/')), folder);
}

TEST(ResourcePaths, TheTravellingPartStartsAtTheLastResourcesFolder) {
  const struct {
    const char* path;
    // The last match counts only within one spelling: "/resources/" is looked for before
    // "/Resources/", so an earlier lower-case folder wins over a later capitalised one. No match
    // gives an empty part.
    const char* part;
  } cases[] = {
      {"/opt/game/bin\\Resources\\Cursors\\Arrow.png", "\\Resources\\Cursors\\Arrow.png"},
      {"/home/Resources/game/bin/Resources/Skins/Plain", "/Resources/Skins/Plain"},
      {"C:\\Games\\x\\resources\\Music\\a.ogg", "\\resources\\Music\\a.ogg"},
      {"/games/resources/x/Resources/y.png", "/resources/x/Resources/y.png"},  // that letter case first
      {"/opt/game/bin/Pictures/Arrow.png", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PAL::ResourceRelativePart(c.path), c.part) << c.path;
}

TEST(ResourcePaths, ARelativePathStaysBelowTheResourcesFolder) {
  const struct {
    const char* path;
    // To count as relative, a path must begin with a separator and the whole folder name in either
    // spelling, then have something after it, with no empty, "." or ".." component.
    bool relative;
  } cases[] = {
      {"\\Resources\\Cursors\\Arrow.png", true},
      {"/resources/Music/a.ogg", true},
      {"/Resources/Skins/../../../etc/passwd", false},
      {"/Resources/./Arrow.png", false},
      {"/Resources//Arrow.png", false},
      {"/Resources/", false},
      {"Resources/Arrow.png", false},
      {"/opt/game/Resources/Arrow.png", false},
      {"/ResourcesX/Arrow.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PAL::IsResourceRelativePath(c.path), c.relative) << c.path;
}

}  // namespace
