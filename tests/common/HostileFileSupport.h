#pragma once
// Names that stand for something a reader must not read as a file: a FIFO
// that no one writes (an open of it waits for a writer forever), a folder,
// a device that never ends reached through a symlink, and a sparse file one
// byte over the reader's bound. Made fresh in a folder of the test's own.
//
// AnswersWithoutWaiting runs a reader on one of them with a watchdog: a
// thread seen waiting in an open of the FIFO for a writer is freed (the
// watchdog opens the FIFO's writing end and closes it again) and reported,
// so a regression fails the test instead of hanging it, however slow or
// busy the machine.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Whether a thread of this process other than `self` is stopped in an
// open of the FIFO that waits for a writer: in open or openat, for reading,
// without O_NONBLOCK, of a name that leads to the FIFO. The kernel tells
// what call a stopped thread is in and with what arguments; the name is read
// back from this process's memory through /proc, which fails cleanly if
// the thread has gone on and the memory with it.
inline bool SomeThreadWaitsToOpen(const struct stat& fifo, pid_t self) {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  bool waiting = false;
  for (const dirent* entry = nullptr; !waiting && (entry = ::readdir(tasks)) != nullptr;) {
    const pid_t task = static_cast<pid_t>(std::atoi(entry->d_name));
    if (task <= 0 || task == self) continue;
    const std::string where = "/proc/self/task/" + std::string(entry->d_name) + "/syscall";
    std::FILE* file = std::fopen(where.c_str(), "r");
    if (!file) continue;
    long call = -1;
    unsigned long args[3] = {};
    const int read = std::fscanf(file, "%ld %lx %lx %lx", &call, &args[0], &args[1], &args[2]);
    std::fclose(file);
    if (read != 4) continue;  // running, or in no call
    int folder = AT_FDCWD;
    unsigned long name = 0, flags = 0;
    if (call == SYS_openat) {
      folder = static_cast<int>(args[0]);
      name = args[1];
      flags = args[2];
#if defined(SYS_open)
    } else if (call == SYS_open) {
      name = args[0];
      flags = args[1];
#endif
    } else {
      continue;
    }
    if ((flags & O_NONBLOCK) != 0 || (flags & O_ACCMODE) != O_RDONLY || memory < 0) continue;
    char path[PATH_MAX] = {};
    const ssize_t got = ::pread(memory, path, sizeof path - 1, static_cast<off_t>(name));
    if (got <= 0) continue;
    path[got] = 0;
    struct stat named {};
    waiting = ::fstatat(folder, path, &named, 0) == 0 && named.st_dev == fifo.st_dev && named.st_ino == fifo.st_ino;
  }
  if (memory >= 0) ::close(memory);
  ::closedir(tasks);
  return waiting;
}

// True when call returned without any thread waiting to open fifoToFree (a
// FIFO; any other kind of file never waits to be opened). The watchdog
// looks at the process's threads a moment apart for as long as call runs;
// one seen waiting is freed by opening the FIFO for writing, and counted.
inline bool AnswersWithoutWaiting(const std::function<void()>& call, const std::string& fifoToFree) {
  struct stat fifo {};
  if (::stat(fifoToFree.c_str(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
    call();
    return true;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool freed = false;
  std::thread watchdog([&] {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    std::unique_lock<std::mutex> lock(mutex);
    // The pause only spaces the looks: there is no limit to their number.
    while (!changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return done; })) {
      if (!SomeThreadWaitsToOpen(fifo, self)) continue;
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
