// The line a wait without a bound says once it has lasted long: it comes
// after its period of wall time however little of a core the processes the
// waits watch are given, since it is there for the run that hangs on a
// loaded machine as much as for one on an idle machine.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/common/LongWaitSupport.h"
#include "tests/common/SpawnSupport.h"
#include "tests/common/WaitBoundSupport.h"

namespace {

// Busy loops that share one core. The starved ones run at the lowest
// priority a process may take (nice 19): each is ready to run all the time
// and waits for the core nearly all of it, and between them they take a
// turn every few milliseconds, so that the scheduler's count of their
// waits grows with the wall clock. They take part in every wait while they
// live.
class StarvedProcesses {
public:
  StarvedProcesses(int busy, int starved) {
    CPU_ZERO(&allowed_);
    if (::sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed_)) ++core;
    if (core == CPU_SETSIZE) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    HalvexTest::SpawnRequest loop;
    loop.program = "sh";
    loop.searchPath = true;
    // A loop that ends with this process, should it be killed before it
    // could end the loops.
    loop.arguments = {"-c", "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do :; done"};
    started_ = true;
    for (int i = 0; i < busy + starved; ++i) {
      const pid_t pid = HalvexTest::Spawn(loop);
      if (pid <= 0) {
        started_ = false;
        return;
      }
      pids_.push_back(pid);
      started_ = started_ && ::sched_setaffinity(pid, sizeof one, &one) == 0;
      if (i < busy) continue;
      started_ = started_ && ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 19) == 0;
      HalvexTest::WatchProcess(pid);
    }
  }
  // A starved process ends only in a turn on a core, so all of them are
  // let onto every core and killed before any is waited for.
  ~StarvedProcesses() {
    for (const pid_t pid : pids_) {
      HalvexTest::ForgetProcess(pid);
      ::sched_setaffinity(pid, sizeof allowed_, &allowed_);
      ::kill(pid, SIGKILL);
    }
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  StarvedProcesses(const StarvedProcesses&) = delete;
  StarvedProcesses& operator=(const StarvedProcesses&) = delete;

  bool Started() const { return started_; }

private:
  cpu_set_t allowed_;
  std::vector<pid_t> pids_;
  bool started_ = false;
};

// This process's standard error goes into a pipe while it lives.
class HeldStderr {
public:
  HeldStderr() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    read_ = ends[0];
  }
  ~HeldStderr() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    if (read_ >= 0) ::close(read_);
  }
  HeldStderr(const HeldStderr&) = delete;
  HeldStderr& operator=(const HeldStderr&) = delete;

  bool Held() const { return read_ >= 0 && saved_ >= 0; }

  // The next line written, however long it takes to come.
  std::string NextLine() {
    std::string line;
    char c = 0;
    for (;;) {
      const ssize_t got = ::read(read_, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || c == '\n') return line;
      line += c;
    }
  }

private:
  int saved_ = -1;
  int read_ = -1;
};

// Behind four busy loops each starved process gets about a four-hundredth
// of the core (less on a loaded machine), so a period counted in the time
// the least served of them could run would last ten minutes of wall time,
// past ctest's limit for the test.
constexpr int kBusy = 4;
constexpr int kStarved = 120;
constexpr int kPeriodMs = 1500;

TEST(LongWaitNote, SpeaksAfterItsPeriodOfWallTimeHoweverStarvedTheWatchedProcesses) {
  StarvedProcesses starved(kBusy, kStarved);
  ASSERT_TRUE(starved.Started()) << "could not start busy loops on one core, some at nice 19";
  HeldStderr stderrPipe;
  ASSERT_TRUE(stderrPipe.Held());
  const std::string awaited = "the starved processes to end";
  const HalvexTest::LongWaitNote note(awaited, kPeriodMs);
  const std::string line = stderrPipe.NextLine();
  const std::string head = "[  waiting ] still waiting, after ";
  const std::string tail = " s, for " + awaited;
  EXPECT_TRUE(line.size() > head.size() + tail.size() && line.rfind(head, 0) == 0 &&
              line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      << line;
}

}  // namespace
