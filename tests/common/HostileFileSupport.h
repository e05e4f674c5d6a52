#pragma once
// Names that stand for something a reader must not read as a file: a FIFO
// that no one writes (an open of it waits for a writer forever), a folder,
// a device that never ends reached through a symlink, and a sparse file one
// byte over the reader's bound. Made fresh in a folder of the test's own.
//
// AnswersPromptly runs a reader on one of them with a watchdog: a reader
// found waiting in the kernel is freed (the watchdog opens the FIFO's
// writing end and closes it again) and reported, so a regression fails the
// test instead of hanging it.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/WaitBoundSupport.h"

namespace HostileFiles {

struct Case {
  const char* kind;
  std::string path;
};

// In folder: <stem>_fifo<ending>, <stem>_folder<ending>, <stem>_zero<ending>
// and <stem>_over<ending> (bound + 1 bytes; no bound, no such case). Each
// case's path is the full name; the FIFO comes first.
inline std::vector<Case> Make(const std::string& folder, const std::string& stem, std::uint64_t bound,
                              const std::string& ending = "") {
  std::vector<Case> cases;
  const std::string base = folder + "/" + stem;
  ::mkfifo((base + "_fifo" + ending).c_str(), 0600);
  cases.push_back({"a FIFO with no writer", base + "_fifo" + ending});
  std::filesystem::create_directories(base + "_folder" + ending);
  cases.push_back({"a folder", base + "_folder" + ending});
  std::filesystem::create_symlink("/dev/zero", base + "_zero" + ending);
  cases.push_back({"/dev/zero through a symlink", base + "_zero" + ending});
  if (bound != ~std::uint64_t{0}) {
    const int fd = ::open((base + "_over" + ending).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(bound + 1));
      ::close(fd);
    }
    cases.push_back({"a file one byte over its bound", base + "_over" + ending});
  }
  return cases;
}

// Whether a thread of this process sleeps in a system call that waits for
// something from outside: an open of a FIFO that waits for a writer, a read
// that waits for data. A futex is left out: that is a lock, which a thread
// beside it (the watchdog's own allocations, say) may hold for a moment.
inline bool WaitsInTheKernel(pid_t thread) {
  if (!HalvexTest::ThreadSleeps(thread)) return false;
  // "running", or the call's number and arguments; -1 outside any call.
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long call = -1;
  return static_cast<bool>(in >> call) && call >= 0 && call != SYS_futex;
}

// True when call answered without waiting on anything outside: it never
// slept in the kernel for its file. Whatever a slow machine makes of its
// time, a reader that opens or reads a FIFO sleeps there until a writer
// comes; the watchdog then opens fifoToFree for writing, which lets the
// reader go, and the call counts as one that waited.
inline bool AnswersPromptly(const std::function<void()>& call, const std::string& fifoToFree) {
  const pid_t caller = static_cast<pid_t>(::gettid());
  std::atomic<bool> done{false};
  std::atomic<bool> freed{false};
  std::thread watchdog([&] {
    while (!done.load()) {
      if (WaitsInTheKernel(caller)) {
        freed = true;
        const int fd = ::open(fifoToFree.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  call();
  done = true;
  watchdog.join();
  return !freed.load();
}

}  // namespace HostileFiles
