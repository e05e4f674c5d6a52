#pragma once
// A line for the waits that have no bound of their own. Some of a test's
// waits end only with what they wait for (an X server's start, a window
// manager's answer, a program's end): a bound there would fail a test that
// a busy machine merely slowed. When what they wait for never comes, ctest's
// limit ends the test, and what ctest shows with the timeout is all its
// reader gets. A LongWaitNote held over such a wait puts one line on stderr
// once the wait has lasted long, naming what it waits for; that line is in
// the output ctest shows. It only speaks: it never ends or fails the wait.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace HalvexTest {

class LongWaitNote {
public:
  // `awaited` completes "still waiting for ...": what would end the wait.
  // "Long" is a WaitBound of longMs, so a machine busy with other work
  // stretches it: the line is never said of a wait that is merely starved.
  explicit LongWaitNote(std::string awaited, int longMs = kLongMs);
  ~LongWaitNote();
  LongWaitNote(const LongWaitNote&) = delete;
  LongWaitNote& operator=(const LongWaitNote&) = delete;

  // A minute of the time the processes taking part could run: far past
  // any of these waits on a loaded machine, well inside ctest's limit of
  // five minutes a test.
  static constexpr int kLongMs = 60000;

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool over_ = false;
  std::thread watcher_;
};

}  // namespace HalvexTest
