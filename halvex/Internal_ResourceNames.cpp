#include "halvex/Internal_ResourceNames.h"

#include <cstdio>
#include <set>
#include <string>

namespace Halvex::Internal {

bool IsBareFileName(const Core::String& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\") == Core::String::npos;
}

Core::String WithForwardSlashes(const Core::String& path) {
  Core::String out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool IsResourceRelativePath(const Core::String& path) {
  const Core::String normal = WithForwardSlashes(path);
  if (normal.rfind("/resources/", 0) != 0 && normal.rfind("/Resources/", 0) != 0) return false;
  std::size_t start = 1;
  while (start <= normal.size()) {
    std::size_t end = normal.find('/', start);
    if (end == Core::String::npos) end = normal.size();
    const Core::String part = normal.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void ReportUnusableResource(const char* what, const Core::String& name, const char* reason) {
  static std::set<std::string> reported;
  std::string key = std::string(what) + '\n' + reason + '\n' + Core::ToStdString(name);
  if (!reported.insert(std::move(key)).second) return;
  std::fprintf(stderr, "%s \"%s\": %s\n", what, Core::ToStdString(name).c_str(), reason);
}

}  // namespace Halvex::Internal
