/*
 * Judges resource names from outside, leaving the relative-path rule to the platform layer, and
 * reports unusable ones on stderr.
 */
#include "halvex/Internal_ResourceNames.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "pal/PAL_System.h"

namespace Halvex::Internal {

bool IsBareFileName(const Core::String& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\") == Core::String::npos;
}

bool IsResourceRelativePath(const Core::String& path) {
  return PAL::IsResourceRelativePath(std::string_view(path.data(), path.size()));
}

void ReportUnusableResource(const char* what, const Core::String& name, const char* reason) {
  static std::set<std::string> reported;
  // Newlines keep the three parts apart; the set lasts until the program ends, so the same report
  // is printed once per run.
  std::string key = std::string(what) + '\n' + reason + '\n' + Core::ToStdString(name);
  if (!reported.insert(std::move(key)).second) return;
  std::fprintf(stderr, "%s \"%s\": %s\n", what, PAL::ShownPath(name).c_str(), reason);
}

}  // namespace Halvex::Internal
