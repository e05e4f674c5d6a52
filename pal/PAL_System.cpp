/*
 * Implements the engine's platform services on POSIX: the check of failed calls, the message box,
 * and paths and folders. A checked call is bracketed by SetWin32CallSite, which records where it
 * is and clears errno, and CheckWin32Call, which reports a failure through ShowMessageBox and then
 * ends the process through the exit handler. The message box handler is shared state behind a
 * mutex, while the recorded call site has no lock. File queries go through ResolvePath, which
 * turns backslashes into slashes and searches folders for another letter case only when the path
 * does not exist as written.
 */
#include "pal/PAL_System.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace PAL {

namespace {

// ---- Failure check --------------------------------------------------------

// The recorded call site. Used on the main thread only, like the checked
// calls it describes.
struct CallSite {
  std::string function;
  std::string enclosingFunction;
  std::string file;
  int line = 0;
};

CallSite& RecordedCallSite() {
  static CallSite site;
  return site;
}

std::atomic<PendingErrorSource> pendingErrorSource{nullptr};

// Ends the process at once, without running static destructors or atexit functions.
void ExitProcess(int code) { std::_Exit(code); }
std::atomic<ExitHandler> exitHandler{&ExitProcess};

// ---- Message box ----------------------------------------------------------

std::uint32_t WriteToStandardError(std::string_view caption, std::string_view text, int /*icon*/,
                                   const std::vector<std::uint32_t>& buttons) {
  // The views need not be null-terminated, so their lengths are passed as precisions.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  return buttons.empty() ? static_cast<std::uint32_t>(kButtonOK) : buttons.front();
}

// Guards the handler returned by CurrentHandler; hold it for every access to that reference.
std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHandler& CurrentHandler() {
  static MessageBoxHandler handler = &WriteToStandardError;
  return handler;
}

// ---- Paths ----------------------------------------------------------------

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only A to Z and compares byte by byte, so accented letters in UTF-8 must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Case-insensitive order, ties broken by the exact bytes so that the order
// never depends on how the file system returned the names.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes above 0x7F sort after ASCII whether or not char is signed.
    const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
    const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string ToSystemSeparators(std::string_view path) {
  std::string converted(path);
  std::replace(converted.begin(), converted.end(), '\\', '/');
  return converted;
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// A folder that cannot be opened gives an empty list, just like a missing one. Sorting here also
// makes the choice in MatchIgnoringCase repeatable.
std::vector<std::string> ReadFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (!directory) return names;
  while (const dirent* entry = readdir(directory)) names.emplace_back(entry->d_name);
  closedir(directory);
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

// Finds a path again component by component, ignoring letter case. Empty
// when some component has no match.
std::string MatchIgnoringCase(const std::string& path) {
  // Needs a non-empty path; ResolvePath returns before this call when it has none.
  const bool absolute = path.front() == '/';
  const bool trailingSlash = path.size() > 1 && path.back() == '/';
  std::string resolved = absolute ? "/" : "";
  std::size_t position = 0;
  while (position < path.size()) {
    std::size_t end = path.find('/', position);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(position, end - position);
    position = end + 1;
    if (component.empty()) continue;  // repeated separators

    const std::string folder = resolved.empty() ? "." : resolved;
    std::string name = component;
    // An exact name wins over a folder search. Otherwise the first match in sorted order is taken:
    // for "arrow.png" with both "Arrow.png" and "ARROW.png" on disk, that is "ARROW.png", as 'R'
    // sorts before 'r'.
    if (component != "." && component != ".." && !Exists(resolved + component)) {
      const std::vector<std::string> names = ReadFolder(folder);
      auto match = std::find_if(names.begin(), names.end(),
                                [&component](const std::string& candidate) { return EqualIgnoringCase(candidate, component); });
      if (match == names.end()) return {};
      name = *match;
    }
    resolved += name;
    // The slash lets the next component be appended directly, so the result ends in one too many
    // unless the path had its own.
    resolved += '/';
  }
  // The size test keeps the root "/" from becoming empty.
  if (!trailingSlash && resolved.size() > 1) resolved.pop_back();
  return resolved;
}

}  // namespace

// ---- Failure check --------------------------------------------------------

void SetWin32CallSite(const char* function, const char* enclosingFunction, int line, const char* file) {
  CallSite& site = RecordedCallSite();
  site.function = function ? function : "";
  site.enclosingFunction = enclosingFunction ? enclosingFunction : "";
  site.file = file ? file : "";
  site.line = line + 1;
  // The pending source only reports; the windowing layer clears SDL's own
  // text next to this call, since it alone may touch SDL.
  errno = 0;
}

// Depends on SetWin32CallSite having run just before the checked call: a successful call need not
// reset errno, so an old value would be reported as this failure's.
void CheckWin32Call(bool failed) {
  if (!failed) return;
  const int error = errno;  // before anything below can change it
  std::string pending;
  if (PendingErrorSource source = pendingErrorSource.load()) pending = source();
  if (error == 0 && pending.empty()) return;  // failed without saying why: passes

  // The source's text takes precedence over errno's. The number shown is still errno, so it can be
  // 0 beside such a text.
  const std::string reason = pending.empty() ? std::string(std::strerror(error)) : pending;
  const CallSite& site = RecordedCallSite();
  const char* format = "The \"%s\" function failed with error %d: %s\nEnclosing Function: %s\nFile: %s\nLine: %d";
  // The first snprintf only measures; the second may write size() + 1 bytes because the string
  // keeps room for its terminator.
  const int length = std::snprintf(nullptr, 0, format, site.function.c_str(), error, reason.c_str(),
                                   site.enclosingFunction.c_str(), site.file.c_str(), site.line);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) {
    std::snprintf(text.data(), text.size() + 1, format, site.function.c_str(), error, reason.c_str(),
                  site.enclosingFunction.c_str(), site.file.c_str(), site.line);
  }
  ShowMessageBox("Error", text, kIconError, kButtonOK);

  // Only the low eight bits of an exit status survive; a code that would
  // read as success ends with 1 instead.
  const int code = (error & 0xFF) == 0 ? 1 : error;
  // A handler that returns lets this function return to its caller, and the program goes on after
  // the failed call.
  ExitHandler handler = exitHandler.load();
  (handler ? handler : &ExitProcess)(code);
}

void SetPendingErrorSource(PendingErrorSource source) { pendingErrorSource.store(source); }
void ClearPendingErrorSource() { pendingErrorSource.store(nullptr); }

void SetExitHandler(ExitHandler handler) { exitHandler.store(handler ? handler : &ExitProcess); }

// ---- Message box ----------------------------------------------------------

std::vector<std::uint32_t> ButtonsOfSet(std::uint32_t buttonSet) {
  // The whole value must match, not single bits: 34 (32 | 2) is OK and Cancel, while 288 (256 |
  // 32) has no entry and gives OK alone.
  switch (buttonSet) {
    case kButtonOK | kButtonCancel:
      return {kButtonOK, kButtonCancel};
    // Abort is 0 and adds no bit, so Retry with Ignore (72) shows all three buttons.
    case kButtonAbort | kButtonRetry | kButtonIgnore:
      return {kButtonAbort, kButtonRetry, kButtonIgnore};
    case kButtonYes | kButtonNo | kButtonCancel:
      return {kButtonYes, kButtonNo, kButtonCancel};
    case kButtonYes | kButtonNo:
      return {kButtonYes, kButtonNo};
    case kButtonRetry | kButtonCancel:
      return {kButtonRetry, kButtonCancel};
    case kButtonTryAgain | kButtonContinue | kButtonCancel:
      // Cancel comes first, which makes it the answer of the stderr handler and the Return key
      // default of the SDL box.
      return {kButtonCancel, kButtonTryAgain, kButtonContinue};
    default:
      return {kButtonOK};
  }
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  // An empty std::function would throw when called, so the stored handler is always callable.
  CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(&WriteToStandardError);
}

std::uint32_t ShowMessageBox(std::string_view caption, std::string_view text, int iconKind, std::uint32_t buttonSet) {
  MessageBoxHandler handler;
  {
    // A copy, so a handler may replace itself or block without holding the
    // lock.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = CurrentHandler();
  }
  // Handlers only see the known kinds; 7 or -1 arrives as kIconNone.
  const int icon = (iconKind >= kIconInformation && iconKind <= kIconQuestion) ? iconKind : kIconNone;
  return handler(caption, text, icon, ButtonsOfSet(buttonSet));
}

// ---- Paths and files ------------------------------------------------------

std::string ResolvePath(std::string_view path) {
  std::string converted = ToSystemSeparators(path);
  if (converted.empty() || Exists(converted)) return converted;
  std::string matched = MatchIgnoringCase(converted);
  // One unmatched component discards the whole search, including letter case already corrected in
  // earlier ones. A path to a new file thus comes back as written.
  return matched.empty() ? converted : matched;
}

std::string ShownPath(std::string_view path) { return ToSystemSeparators(path); }

std::string ResourceRelativePart(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  std::size_t at = normal.rfind("/resources");
  if (at == std::string::npos) at = normal.rfind("/Resources");
  // Replacing separators keeps the length, so the position found in the copy also fits the
  // original path.
  return at == std::string::npos ? std::string() : std::string(path.substr(at));
}

bool IsResourceRelativePath(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.rfind("/resources/", 0) != 0 && normal.rfind("/Resources/", 0) != 0) return false;
  std::size_t start = 1;
  // The <= gives a trailing separator its own empty component: "/resources/" has 11 characters,
  // start reaches 11, and the empty part is refused.
  while (start <= normal.size()) {
    std::size_t end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    const std::string_view part = std::string_view(normal).substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string GetExecutableFolder() {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0) return ".";
    // readlink neither terminates the text nor reports a cut. A result that fills the buffer may
    // be incomplete, so a 256-byte path is read again with 512 bytes.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);  // possibly cut: try again with more room
  }
  const std::size_t slash = target.rfind('/');
  // At the root the folder is empty, so "folder\Resources" still reaches
  // "/Resources".
  return slash == std::string::npos ? target : target.substr(0, slash);
}

bool FileExists(std::string_view path) {
  struct stat info {};
  // Whatever exists and is not a folder counts as a file, devices and pipes included.
  return stat(ResolvePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FolderExists(std::string_view path) {
  struct stat info {};
  return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSystemFile(std::string_view /*path*/) { return false; }

std::vector<std::string> ListFolder(std::string_view path) {
  const std::string folder = ResolvePath(path);
  // ReadFolder would take an empty name as the current folder; here an empty path lists nothing.
  if (folder.empty()) return {};
  return ReadFolder(folder);
}

// Creates one level only, so the parent must already exist. A folder that is already there counts
// as success.
bool CreateFolder(std::string_view path) {
  std::string converted = ToSystemSeparators(path);
  while (converted.size() > 1 && converted.back() == '/') converted.pop_back();
  if (converted.empty()) return false;
  // The parent may exist under another letter case; the new name is kept as
  // written.
  const std::size_t slash = converted.rfind('/');
  std::string target = converted;
  // The parent is resolved alone, since resolving the full path would fail on the new name and
  // lose the parent's corrected case. Without a slash, or directly under the root, there is no
  // parent to look up.
  if (slash != std::string::npos && slash != 0) {
    target = ResolvePath(converted.substr(0, slash)) + converted.substr(slash);
  }
  if (mkdir(target.c_str(), 0755) == 0) return true;
  // EEXIST is also reported when a file has the name, hence the second test. errno is read first,
  // before the stat in FolderExists can change it.
  return errno == EEXIST && FolderExists(target);
}

}  // namespace PAL
