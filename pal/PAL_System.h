#pragma once
// The platform services below the engine core: the failure check of checked
// platform calls, the message box, paths and file-system queries. POSIX only;
// the SDL message box is installed as the handler by the windowing layer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace PAL {

// ---- Failure check --------------------------------------------------------
// Records the call site (the line is stored as line + 1) and clears the
// pending error (SDL's error text and errno).
void SetWin32CallSite(const char* function, const char* enclosingFunction, int line, const char* file);
// When failed is set and an error is pending, shows
// "The \"%s\" function failed with error %d: %s\nEnclosing Function: %s\nFile: %s\nLine: %d"
// in a box titled "Error" and ends the process with the error code (a code
// whose low byte is 0 exits with 1). A failure without an error passes.
void CheckWin32Call(bool failed);

// Where the failure check's error text comes from: the windowing layer adds
// SDL's error string. Returns an empty string when there is none.
using PendingErrorSource = std::string (*)();
void SetPendingErrorSource(PendingErrorSource source);
void ClearPendingErrorSource();

// Replaces how the process ends after a failed check (tests record instead).
using ExitHandler = void (*)(int code);
void SetExitHandler(ExitHandler handler);  // null restores std::_Exit

// ---- Message box ----------------------------------------------------------
// Engine button bits.
enum MessageBoxButton : std::uint32_t {
  kButtonAbort = 0,
  kButtonCancel = 2,
  kButtonContinue = 4,
  kButtonIgnore = 8,
  kButtonNo = 16,
  kButtonOK = 32,
  kButtonRetry = 64,
  kButtonTryAgain = 128,
  kButtonYes = 256,
};
enum MessageBoxIcon : int { kIconNone = 0, kIconInformation = 1, kIconWarning = 2, kIconError = 3, kIconQuestion = 4 };

// The buttons a button set shows, in order (the table of button sets;
// anything else is OK alone).
std::vector<std::uint32_t> ButtonsOfSet(std::uint32_t buttonSet);

// Shows a box and returns the engine bit of the button pressed. The handler
// receives the caption, text, icon kind and the buttons of the set; the
// default handler writes to stderr and answers the first button (never
// blocks).
using MessageBoxHandler = std::function<std::uint32_t(std::string_view caption, std::string_view text, int icon,
                                                      const std::vector<std::uint32_t>& buttons)>;
void SetMessageBoxHandler(MessageBoxHandler handler);  // empty restores the stderr handler
std::uint32_t ShowMessageBox(std::string_view caption, std::string_view text, int iconKind, std::uint32_t buttonSet);

// ---- Paths and files ------------------------------------------------------
// Turns an engine path ('\' separators) into a path on this system and, when
// it does not exist as written, finds it again matching each component
// without regard to letter case. Returns the converted path unchanged when
// nothing matches.
std::string ResolvePath(std::string_view path);
// An engine path as a message shows it to the player: with this system's
// separators, whatever the engine or a file wrote, and nothing looked up.
std::string ShownPath(std::string_view path);
// The executable's folder, from /proc/self/exe, without a trailing slash.
std::string GetExecutableFolder();
bool FileExists(std::string_view path);
bool FolderExists(std::string_view path);
bool IsSystemFile(std::string_view path);  // always false here
// The names in a folder, "." and ".." included, sorted ignoring case.
std::vector<std::string> ListFolder(std::string_view path);
bool CreateFolder(std::string_view path);

// ---- Resource paths that travel -------------------------------------------
// Files that go from one installation to another (saved games) name a
// resource by the part of its path from the resources folder on
// ("\Resources\Cursors\Arrow.png"), never by the folder the game ran from.
//
// The part of path from its last "\resources" (that letter case first), else
// its last "\Resources", on; empty when it has neither. Either separator
// counts, and the path's own separators are kept.
std::string ResourceRelativePart(std::string_view path);
// Whether path is such a part: a separator, "resources" or "Resources", a
// separator, and no component that is empty, "." or "..".
bool IsResourceRelativePath(std::string_view path);

}  // namespace PAL
