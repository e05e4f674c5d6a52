// The limit on one input's time, for every fuzz target. The link wraps each
// target's entry (see halvex_fuzzer), so this file sees where every input
// begins and ends. A watch thread samples the fuzzing thread once a second;
// an input that has run for too long is reported as a slow input and ended
// with a deadly signal on the fuzzing thread, which has libFuzzer print
// where it stands and save the input, as for a crash.
//
// The time counted is the fuzzing thread's own: the wall clock less its
// waits for a core (the scheduler's count), as scripts/fuzz.sh counts a
// whole run. libFuzzer's own limit counts the wall clock, which a loaded
// machine stretches past any figure; this one a load cannot reach, while an
// input that spins or blocks (a deadlock, a wait that never ends) still
// does. Where the kernel keeps no such count, the thread's CPU time stands
// in (blind to blocking, but the outer limit of scripts/fuzz.sh remains).
//
// The watch allocates nothing: libFuzzer counts the allocations made during
// an input to look for leaks, and the watch runs during inputs.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Far beyond what any input needs: the slowest targets run some twenty
// inputs a second under the sanitizers. An input is stopped within two
// seconds past it (one sample to see it begin, one to see it over), so by
// 27 s of its own time.
constexpr std::int64_t kLimitSeconds = 25;
constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr std::int64_t kLongestStepNs = 2 * kNsPerSecond;

// Odd while an input runs: each input adds one as it begins and one as it
// ends, so a value the watch sees twice is the same input still running.
std::atomic<std::uint64_t> g_inputMarks{0};
pthread_t g_fuzzThread;
char g_schedstatPath[64];

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// The monotonic clock less the fuzzing thread's waits for a core so far
// (the second figure of its schedstat); false when it cannot be read.
bool ClockLessCoreWaits(std::int64_t& ns) {
  const int fd = open(g_schedstatPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = '\0';
  char* ranEnd = nullptr;
  std::strtoull(text, &ranEnd, 10);
  char* waitedEnd = nullptr;
  const unsigned long long waited = std::strtoull(ranEnd, &waitedEnd, 10);
  if (ranEnd == text || waitedEnd == ranEnd) return false;
  ns = MonotonicNs() - static_cast<std::int64_t>(waited);
  return true;
}

bool ThreadCpuNs(std::int64_t& ns) {
  clockid_t clock;
  timespec now{};
  if (pthread_getcpuclockid(g_fuzzThread, &clock) != 0 || clock_gettime(clock, &now) != 0) return false;
  ns = static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
  return true;
}

// One count for the life of the process, chosen by the first reading:
// differences between two kinds of clock would mean nothing.
bool g_countCoreWaits = true;

bool FuzzThreadClock(std::int64_t& ns) {
  return g_countCoreWaits ? ClockLessCoreWaits(ns) : ThreadCpuNs(ns);
}

void Say(const char* text) {
  std::size_t left = 0;
  while (text[left] != '\0') ++left;
  while (left > 0) {
    const ssize_t put = write(STDERR_FILENO, text, left);
    if (put <= 0) return;
    text += put;
    left -= static_cast<std::size_t>(put);
  }
}

void* Watch(void*) {
  {
    std::int64_t probe = 0;
    g_countCoreWaits = ClockLessCoreWaits(probe);
  }
  std::uint64_t timed = 0;  // the mark of the input being timed; 0 for none
  std::int64_t ran = 0;
  std::int64_t last = 0;
  const timespec second{1, 0};
  for (;;) {
    clock_nanosleep(CLOCK_MONOTONIC, 0, &second, nullptr);
    const std::uint64_t mark = g_inputMarks.load(std::memory_order_acquire);
    std::int64_t now = 0;
    if (mark % 2 == 0 || !FuzzThreadClock(now)) continue;
    if (mark != timed) {
      timed = mark;
      ran = 0;
      last = now;
      continue;
    }
    // One sample's step counts for at most two seconds: a longer one means
    // the watch did not run either, as when the whole process is stopped (a
    // debugger, job control), which the input must not be charged for.
    ran += std::min(now - last, kLongestStepNs);
    last = now;
    if (ran < kLimitSeconds * kNsPerSecond) continue;
    // The input that was timed, not one that began a moment ago.
    if (g_inputMarks.load(std::memory_order_acquire) != mark) continue;
    char line[320];
    std::snprintf(line, sizeof line,
                  "==%d== ERROR: slow input: one input has run for %lld s of %s, past the limit of "
                  "%lld s; ending it so that it is saved\n",
                  static_cast<int>(getpid()), static_cast<long long>(ran / kNsPerSecond),
                  g_countCoreWaits ? "the fuzzing thread's own time (its waits for a core left out)"
                                   : "the fuzzing thread's CPU time",
                  static_cast<long long>(kLimitSeconds));
    Say(line);
    pthread_kill(g_fuzzThread, SIGABRT);
    return nullptr;
  }
}

bool StartWatch() {
  g_fuzzThread = pthread_self();
  std::snprintf(g_schedstatPath, sizeof g_schedstatPath, "/proc/self/task/%d/schedstat",
                static_cast<int>(gettid()));
  // The watch takes no signals: one sent to the process (scripts/fuzz.sh's
  // last resort) then lands on a thread whose stack tells something.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_t watch;
  const int failed = pthread_create(&watch, nullptr, Watch, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (failed != 0) {
    Say("slow input watch: cannot start a thread; inputs go untimed\n");
    return false;
  }
  pthread_detach(watch);
  return true;
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool watching = StartWatch();
  static_cast<void>(watching);
  g_inputMarks.fetch_add(1, std::memory_order_release);
  const int result = __real_LLVMFuzzerTestOneInput(data, size);
  g_inputMarks.fetch_add(1, std::memory_order_release);
  return result;
}
