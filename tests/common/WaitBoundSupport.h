#pragma once
// Bounds for a test's waits, counted in the time that the processes taking
// part could run rather than in wall-clock time. A test waits for the event
// it needs; the bound only ends a wait that would otherwise hang, and a
// machine busy with other work stretches it instead of failing the test.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace HalvexTest {

// A wait's bound, counted in the time that the processes taking part could
// run. On a machine with more work than cores (many sanitized test
// processes on two of them) a process spends most of its time ready to run
// but waiting for a core: that time is added to the bound, so a starved run
// waits longer instead of failing, while a process that is stuck, or a
// condition that never comes, still ends the wait after the bound on an
// idle machine. The processes taking part are this one and the ones handed
// to WatchProcess (a test's peers).
class WaitBound {
public:
  explicit WaitBound(int ms);
  // The bound has passed: the time since the start, less the longest time
  // any thread taking part waited for a core, is at least ms.
  bool Over();
  // Milliseconds left of the bound as it stands (at least 1 while not
  // over), for one blocking wait's timeout; a caller waits again until
  // Over().
  int LeftMs();

private:
  using Clock = std::chrono::steady_clock;
  // Nanoseconds each thread (by process and thread id) had waited for a
  // core at the start.
  std::map<std::pair<pid_t, pid_t>, long long> startWaits_;
  Clock::time_point start_;
  Clock::time_point end_;
  Clock::time_point nextLook_;
  std::chrono::milliseconds bound_;
};

// Processes whose waits for a core stretch every WaitBound from now on
// (until ForgetProcess).
void WatchProcess(pid_t pid);
void ForgetProcess(pid_t pid);
// One line per process taking part in the waits: its state (R running or
// ready, S sleeping, D in the kernel, Z gone), and, summed over its
// threads, the time it ran and the time it waited for a core. Said when a
// wait fails, it tells a starved process from a stuck one.
std::string DescribeProcesses();

// Whether a thread of this process sleeps (waits in the kernel for
// something other than a core), by its thread id.
bool ThreadSleeps(pid_t thread);

// Waits (1 ms sleeps) until done() holds; false once a WaitBound of
// timeoutMs is over.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace HalvexTest
