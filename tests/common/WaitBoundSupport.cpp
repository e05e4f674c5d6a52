#include "tests/common/WaitBoundSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace HalvexTest {

namespace {
std::mutex watchedMutex;
std::vector<pid_t> watched;

std::vector<pid_t> TakingPart() {
  std::lock_guard<std::mutex> lock(watchedMutex);
  std::vector<pid_t> all{::getpid()};
  all.insert(all.end(), watched.begin(), watched.end());
  return all;
}

// How long each live thread of the process has waited for a core, in
// nanoseconds (the scheduler's own count: the second figure of schedstat).
void ReadWaits(pid_t pid, std::map<std::pair<pid_t, pid_t>, long long>& out) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (!tasks) return;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream in(folder + "/" + entry->d_name + "/schedstat");
    long long ran = 0, waited = 0;
    if (in >> ran >> waited) out[{pid, static_cast<pid_t>(std::atol(entry->d_name))}] = waited;
  }
  ::closedir(tasks);
}

// The state letter of /proc/.../stat: it follows the name, which is in
// brackets and may itself hold spaces and brackets.
char StateIn(const std::string& statPath) {
  std::string stat;
  std::getline(std::ifstream(statPath), stat);
  const std::size_t after = stat.rfind(')');
  return after != std::string::npos && after + 2 < stat.size() ? stat[after + 2] : '?';
}
}  // namespace

void WatchProcess(pid_t pid) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched.push_back(pid);
}

void ForgetProcess(pid_t pid) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched.erase(std::remove(watched.begin(), watched.end(), pid), watched.end());
}

bool ThreadSleeps(pid_t thread) { return StateIn("/proc/self/task/" + std::to_string(thread) + "/stat") == 'S'; }

std::string DescribeProcesses() {
  std::string out;
  for (pid_t pid : TakingPart()) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const char state = StateIn(folder + "/stat");
    long long ran = 0, waited = 0;
    if (DIR* tasks = ::opendir((folder + "/task").c_str())) {
      while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream in(folder + "/task/" + entry->d_name + "/schedstat");
        long long threadRan = 0, threadWaited = 0;
        if (in >> threadRan >> threadWaited) {
          ran += threadRan;
          waited += threadWaited;
        }
      }
      ::closedir(tasks);
    }
    out += "process " + std::to_string(pid) + (pid == ::getpid() ? " (this one)" : "") + ": state " + state +
           ", ran " + std::to_string(ran / 1000000) + " ms, waited for a core " + std::to_string(waited / 1000000) +
           " ms\n";
  }
  return out;
}

WaitBound::WaitBound(int ms) : start_(Clock::now()), bound_(std::max(ms, 0)) {
  end_ = start_ + bound_;
  nextLook_ = end_;
  for (pid_t pid : TakingPart()) ReadWaits(pid, startWaits_);
}

bool WaitBound::Over() {
  const Clock::time_point now = Clock::now();
  if (now < end_ || now < nextLook_) return false;
  // Only once the plain bound has passed are the waits for a core read,
  // and then at most every few milliseconds: a wait that ends in time
  // never reads them.
  std::map<std::pair<pid_t, pid_t>, long long> waits;
  for (pid_t pid : TakingPart()) ReadWaits(pid, waits);
  long long starved = 0;
  for (const auto& [thread, waited] : waits) {
    const auto before = startWaits_.find(thread);
    starved = std::max(starved, waited - (before == startWaits_.end() ? 0 : before->second));
  }
  // A thread that has ended takes its count with it: the bound never
  // shrinks.
  end_ = std::max(end_, start_ + bound_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(starved)));
  nextLook_ = now + std::chrono::milliseconds(20);
  return now >= end_;
}

int WaitBound::LeftMs() {
  if (Over()) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 1000));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  WaitBound bound(timeoutMs);
  while (!done()) {
    if (bound.Over()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace HalvexTest
