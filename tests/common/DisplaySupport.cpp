/*
 * Turns environment variables, read anew on each call, into the display tests' choices; only the
 * skip note keeps state.
 */
#include "tests/common/DisplaySupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace HalvexTest {

bool DisplayRequired() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  const std::string value = ci;
  // The match is exact, so CI=False or CI=no still requires a display.
  return !(value.empty() || value == "0" || value == "false");
}

bool WindowsShared() {
  const char* perGame = std::getenv("HALVEX_TEST_VIDEO_PER_GAME");
  return !(perGame && std::string(perGame) == "1");
}

void NoteDisplaySkipped(const std::string& why) {
  static std::atomic<bool> said{false};
  // exchange tests and sets in one step, so concurrent callers still print one note.
  if (said.exchange(true)) return;
  std::fprintf(stderr,
               "note: no display (%s): tests that need a window are skipped; run them under xvfb-run, "
               "CI=true makes this a failure\n",
               why.c_str());
}

}  // namespace HalvexTest
