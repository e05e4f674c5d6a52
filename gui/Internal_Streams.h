#pragma once
// Bounds and list codecs the GUI's saved-game records share. Links between
// controls travel as object references; the HUD checks them once the whole
// tree is read.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Core_File.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_Rectangle.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace GUI::Internal {

// Longest picture or cursor path a record may hold.
inline constexpr std::uint32_t kMaxPathLength = 4096;

// Most entries a reference list may announce in a stream.
inline constexpr std::uint32_t kMaxListEntries = 1u << 16;

inline void WriteList(Core::File& file, const std::vector<Core::SmartPtr<Control>>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (const auto& entry : list) file.WriteObject(entry.Get());
}

inline void WriteList(Core::File& file, const std::vector<Control*>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (Control* entry : list) file.WriteObject(entry);
}

template <class List>
void ReadList(Core::File& file, List& list) {
  list.clear();
  // Each reference takes at least one byte.
  const std::uint32_t count = file.ReadCount(kMaxListEntries, 1);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    if (Control* control = ReadLinked<Control>(file)) list.emplace_back(control);
  }
}

// One value of a record, by the codec its type has everywhere in the engine.
inline void ReadValue(Core::File& file, float& value) { value = Core::ReadF32(file); }
inline void ReadValue(Core::File& file, std::uint8_t& value) { value = Core::ReadU8(file); }
inline void ReadValue(Core::File& file, std::uint16_t& value) { value = Core::ReadU16(file); }
inline void ReadValue(Core::File& file, std::uint32_t& value) { value = Core::ReadU32(file); }
inline void ReadValue(Core::File& file, std::int32_t& value) { value = Core::ReadI32(file); }
inline void ReadValue(Core::File& file, Math::Vector2D& value) { value = Math::ReadVector2D(file); }
inline void ReadValue(Core::File& file, Math::Color& value) { value = Math::ReadRGBA(file); }
inline void ReadValue(Core::File& file, Core::String& value) { file >> value; }
inline void ReadValue(Core::File& file, NRectangle& value) { file >> value; }
inline void ReadValue(Core::File& file, TRectangle& value) { ReadTRectangle(file, value); }
template <class T>
void ReadValue(Core::File& file, T*& value) {
  value = ReadLinked<T>(file);
}
template <class T>
void ReadValue(Core::File& file, Core::SmartPtr<T>& value) {
  value = ReadLinked<T>(file);
}
inline void ReadValue(Core::File& file, std::vector<Core::SmartPtr<Control>>& value) { ReadList(file, value); }

// The fields of one record (a class's and its bases'), each read into a
// copy and handed to the object together once the whole record has read:
// a stream that fails part way, or had failed before, leaves the object as
// it was.
class StagedRecord {
public:
  explicit StagedRecord(Core::File& file) : file_(file) {}
  StagedRecord(const StagedRecord&) = delete;
  StagedRecord& operator=(const StagedRecord&) = delete;

  Core::File& File() { return file_; }

  template <class T>
  void Read(T& field) {
    auto copy = std::make_shared<T>(field);
    ReadValue(file_, *copy);
    commits_.push_back([&field, copy] { field = std::move(*copy); });
  }

  // Hands every field its value, unless the stream has failed.
  bool Commit() {
    if (file_.Failed()) return false;
    for (const auto& commit : commits_) commit();
    commits_.clear();
    return true;
  }

private:
  Core::File& file_;
  std::vector<std::function<void()>> commits_;
};

}  // namespace GUI::Internal
