#pragma once
// The classes a saved game may name. The object-stream reader creates them
// by class name, so every program that reads saved games must carry their
// registrations: calling this (every program that links the halvex
// libraries does when it starts) keeps each class in the program, whatever
// else the program uses of it.

#include <vector>

namespace Halvex {

// The registered names, in the order of the list.
const std::vector<const char*>& RegisterClasses();

}  // namespace Halvex
