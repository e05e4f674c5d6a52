#pragma once
// The engine's strings (standard strings on the memory pool) and the string
// helpers.

#include <string>
#include <string_view>

#include "core/Core_Memory.h"

namespace Core {

using String = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
using WString = std::basic_string<char16_t, std::char_traits<char16_t>, PoolAllocator<char16_t>>;

inline String ToCoreString(std::string_view text) { return String(text.data(), text.size()); }
inline std::string ToStdString(const String& text) { return std::string(text.data(), text.size()); }

String ToString(int value);     // "%i"
String ToString(double value);  // "%.16lf"; never writes past its buffer
// One 16-bit unit per byte, each byte sign-extended as a signed 8-bit value.
WString ToWideString(const String& text);
// The part after the last '\' or '/'; the whole path when it has neither.
String GetFileName(const String& path);

}  // namespace Core
