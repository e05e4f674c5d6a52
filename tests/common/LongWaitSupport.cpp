#include "tests/common/LongWaitSupport.h"

#include <unistd.h>

#include <chrono>
#include <utility>

namespace HalvexTest {

LongWaitNote::LongWaitNote(std::string awaited, int longMs) {
  // A thread of its own, since many of these waits block in one call
  // (waitpid, poll) that nothing here could look in on.
  watcher_ = std::thread([this, awaited = std::move(awaited), longMs] {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    if (changed_.wait_until(lock, start + std::chrono::milliseconds(longMs), [this] { return over_; })) return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    // One write, so that the line stays whole beside the test's own output.
    const std::string line =
        "[  waiting ] still waiting, after " + std::to_string(seconds) + " s, for " + awaited + "\n";
    [[maybe_unused]] const ssize_t wrote = ::write(STDERR_FILENO, line.data(), line.size());
    changed_.wait(lock, [this] { return over_; });
  });
}

LongWaitNote::~LongWaitNote() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    over_ = true;
  }
  changed_.notify_all();
  watcher_.join();
}

}  // namespace HalvexTest
