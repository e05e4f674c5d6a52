#pragma once
// A line for the waits that have no bound of their own. Some of a test's
// waits end only with what they wait for (an X server's start, a window
// manager's answer, a program's end): a bound there would fail a test that
// a busy machine merely slowed. When what they wait for never comes, ctest's
// limit ends the test, and what ctest shows with the timeout is all its
// reader gets. A LongWaitNote held over such a wait puts one line on stderr
// once the wait has lasted long, naming what it waits for; that line is in
// the output ctest shows. It only speaks: it never ends or fails the wait.
// "Long" is wall time, as ctest's limit is: counted as a WaitBound, in the
// time the processes taking part could run, it would stretch with their
// waits for a core, and on a loaded machine the line would come after the
// limit or never, just where a hung test needs it most.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace HalvexTest {

class LongWaitNote {
public:
  // `awaited` completes "still waiting for ...": what would end the wait.
  // The line comes once the wait has lasted longMs of wall time, however
  // busy the machine: on a loaded one it may be said of a wait that is
  // merely slow, which costs a line and nothing more.
  explicit LongWaitNote(std::string awaited, int longMs = kLongMs);
  ~LongWaitNote();
  LongWaitNote(const LongWaitNote&) = delete;
  LongWaitNote& operator=(const LongWaitNote&) = delete;

  // A minute: far past any of these waits on an idle machine (a loaded
  // one may outlast it, and then the line only says so), and well inside
  // ctest's limit of five minutes a test, so that the line is there when
  // the limit ends a hung one.
  static constexpr int kLongMs = 60000;

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool over_ = false;
  std::thread watcher_;
};

}  // namespace HalvexTest
