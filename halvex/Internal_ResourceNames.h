#pragma once
// Checks on resource names that come from outside (saved games, network
// records) before they become paths, and the one-line report of a resource
// that could not be used.

#include "core/Core_String.h"

namespace Halvex::Internal {

// A file name without any folder part: not empty, no '/' or '\', and not
// "." or "..".
bool IsBareFileName(const Core::String& name);

// A path below the resources folder as saved games keep it: it starts with
// a separator and "resources" or "Resources", and no part of it is empty,
// "." or "..". Either separator is accepted.
bool IsResourceRelativePath(const Core::String& path);

// One line on stderr naming what could not be used and why; a name already
// reported for the same reason is not reported again, so a level that is
// rebuilt does not repeat itself. The name is shown with '/' for every '\',
// as the platform opens it, however the engine or a saved game wrote it.
void ReportUnusableResource(const char* what, const Core::String& name, const char* reason);

}  // namespace Halvex::Internal
