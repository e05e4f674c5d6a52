#pragma once
// Starting another program from a test. The test executables run threads
// (the core's, the network engine's, the sanitizer runtime's): a plain
// fork() copies whatever lock another thread held at that moment, and a
// child that allocates or reads the environment before its exec can wait on
// it forever. posix_spawn builds everything the child needs (its arguments,
// environment, working folder, descriptors) in this process first, and the
// child does nothing but exec.

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace HalvexTest {

struct SpawnRequest {
  std::string program;  // a path, or a name looked up in PATH when searchPath is set
  bool searchPath = false;
  std::vector<std::string> arguments;  // argv[1..]
  // "NAME=value" entries that replace NAME in this process's environment.
  std::vector<std::string> environment;
  // Variables of this process's environment starting with one of these
  // are left out of the child's.
  std::vector<std::string> dropPrefixes;
  std::string folder;              // the child's working folder; empty: this one
  std::vector<int> closeInChild;   // descriptors the child must not hold
  bool quietOutput = false;        // the child's standard output goes to /dev/null
  // When set, the child's standard output or error goes to this file, made
  // or emptied (a relative path is taken from this process's folder).
  std::string outputFile;
  std::string errorFile;
};

// The child's pid, or -1 when it could not be started.
inline pid_t Spawn(const SpawnRequest& request) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  for (char** at = environ; at && *at; ++at) {
    const std::string entry(*at);
    bool keep = true;
    for (const std::string& prefix : request.dropPrefixes) keep = keep && entry.rfind(prefix, 0) != 0;
    for (const std::string& set : request.environment) keep = keep && nameOf(entry) != nameOf(set);
    if (keep) env.push_back(entry);
  }
  env.insert(env.end(), request.environment.begin(), request.environment.end());

  std::vector<std::string> args{request.program};
  args.insert(args.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : request.closeInChild) posix_spawn_file_actions_addclose(&actions, fd);
  if (request.quietOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::pair<int, const std::string*> files[] = {{1, &request.outputFile}, {2, &request.errorFile}};
  for (const auto& [fd, path] : files) {
    if (!path->empty()) posix_spawn_file_actions_addopen(&actions, fd, path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
  pid_t pid = -1;
  const int failed = request.searchPath
                         ? posix_spawnp(&pid, request.program.c_str(), &actions, nullptr, argv.data(), envp.data())
                         : posix_spawn(&pid, request.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// A descriptor that turns readable when the child ends (a pidfd), or -1
// where the kernel offers none. Polled beside what a test waits for from
// the child, it ends the wait when the child can no longer send it, with no
// clock. The caller closes it.
inline int OpenEndOf(pid_t pid) {
#if defined(SYS_pidfd_open)
  if (pid > 0) return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
  (void)pid;
  return -1;
}

}  // namespace HalvexTest
