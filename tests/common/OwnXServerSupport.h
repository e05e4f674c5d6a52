#pragma once
// An Xvfb of the test's own: one 1280 x 1024 screen, no window manager, and
// no other test's windows, pointer warps or key presses. Tests that move
// the pointer or press keys through XTEST use it so that tests running at
// the same time on the shared display cannot disturb them, nor they those.
// The server ends with the object.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/common/LongWaitSupport.h"
#include "tests/common/SpawnSupport.h"

namespace HalvexTest {

class OwnXServer {
public:
  OwnXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Only the server holds the write end: it closes when the server ends.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    SpawnRequest request;
    request.program = "Xvfb";
    request.searchPath = true;
    // -noreset: a server resets when its last client leaves and drops a
    // client connecting meanwhile, as the game may just after a probe.
    request.arguments = {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp", "-noreset"};
    pid_ = Spawn(request);
    close(fds[1]);
    // The server writes its display number once it accepts clients, however
    // long its start takes on a busy machine. The wait ends with the
    // number's line, or with the server's end: its write end of the pipe
    // closes then, and its pidfd turns readable even where another child,
    // spawned meanwhile, holds a copy of that end.
    const int ended = OpenEndOf(pid_);
    const LongWaitNote note("Xvfb (pid " + std::to_string(pid_) + ") to write its display number");
    std::string number;
    bool complete = false;
    while (pid_ > 0 && !complete) {
      pollfd waits[2] = {{fds[0], POLLIN, 0}, {ended, POLLIN, 0}};
      if (poll(waits, ended >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (waits[0].revents != 0) {
        char c = 0;
        const ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1) break;  // no writer left: the server has ended
        if (c == '\n') {
          complete = true;
        } else {
          number += c;
        }
      } else if (waits[1].revents != 0) {
        break;  // ended without a word
      }
    }
    if (ended >= 0) close(ended);
    close(fds[0]);
    if (complete && !number.empty()) name_ = ":" + number;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      const LongWaitNote note("Xvfb (pid " + std::to_string(pid_) + ") to end after SIGTERM");
      waitpid(pid_, nullptr, 0);
    }
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // ":N", or empty when the server did not come up (no Xvfb installed).
  const std::string& Name() const { return name_; }

private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace HalvexTest
