#pragma once
// Layers that need process-wide set-up in their tests (the network guard,
// SDL) register a hook here from a static object in their test sources.

#include <functional>
#include <vector>

namespace HalvexTest {

inline std::vector<std::function<void()>>& StartupHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

struct StartupHook {
  explicit StartupHook(std::function<void()> hook) { StartupHooks().push_back(std::move(hook)); }
};

inline void RunStartupHooks() {
  for (auto& hook : StartupHooks()) hook();
}

}  // namespace HalvexTest
