#pragma once
// Names that stand for something a reader must not read as a file: a FIFO
// that no one writes (an open of it waits for a writer forever), a folder,
// a device that never ends reached through a symlink, and a sparse file one
// byte over the reader's bound. Made fresh in a folder of the test's own.
//
// AnswersPromptly runs a reader on one of them with a watchdog: a reader
// still blocked after a few seconds is freed (the watchdog opens the FIFO's
// writing end and closes it again) and reported, so a regression fails the
// test instead of hanging it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// True when call returned within the time; fifoToFree is opened for writing
// once the time is up, which lets a reader blocked on it go.
inline bool AnswersPromptly(const std::function<void()>& call, const std::string& fifoToFree,
                            std::chrono::milliseconds within = std::chrono::milliseconds(5000)) {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool freed = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      if (changed.wait_for(lock, within, [&] { return done; })) break;
      freed = true;
      const int fd = ::open(fifoToFree.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  });
  call();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  changed.notify_all();
  watchdog.join();
  return !freed;
}

}  // namespace HostileFiles
