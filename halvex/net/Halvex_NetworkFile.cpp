/*
 * Writes and rebuilds game objects as a presence flag, a class name and the object's own network
 * record. Reading follows the same order and checks the stream after each stage, since a failed
 * read gives zeros that would pass for values.
 */
#include "halvex/net/Halvex_NetworkFile.h"

#include <cstring>
#include <vector>

#include "halvex/Halvex_GameObject.h"

namespace Halvex {

Core::File& operator<<(Core::File& file, const std::string& text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  Core::WriteU32(file, length);
  if (length != 0) file.Write(text.data(), length);
  return file;
}

Core::File& operator>>(Core::File& file, std::string& text) {
  const std::uint32_t length = Core::ReadU32(file);
  if (length == 0 || file.Failed()) return file;
  // Checked before anything is allocated: a length the stream cannot hold
  // is a lie, not a string.
  if (length > file.Remaining()) {
    file.SetFailed();
    return file;
  }
  std::vector<char> bytes(length);
  file.Read(bytes.data(), length);
  // The bytes "ab", zero, "c" give the text "ab", while the stream has moved by 4.
  const void* zero = std::memchr(bytes.data(), 0, length);
  const std::size_t used = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data()) : length;
  text.assign(bytes.data(), used);
  return file;
}

void NetworkFile::WriteNetworkObject(Core::Object* object) {
  auto* gameObject = dynamic_cast<GameObject*>(object);
  // Null or an object of another kind becomes a single 0 byte, which the reader returns as null.
  Core::WriteU8(*this, gameObject ? 1 : 0);
  if (!gameObject) return;
  *this << std::string(gameObject->GetClassName());
  gameObject->NetworkSave(*this);
}

Core::Object* NetworkFile::ReadNetworkObject() {
  if (Core::ReadU8(*this) == 0 || Failed()) return nullptr;
  std::string className;
  *this >> className;
  // A name of length 0 leaves className empty and is refused here.
  if (Failed() || className.empty() || className.size() > kMaxClassNameLength) {
    SetFailed();
    return nullptr;
  }
  Core::Object* object = Core::CreateObject(className.c_str());
  // The stream is not marked failed in this case, unlike the other refusals.
  if (!object) return nullptr;  // unknown class: its record stays unread
  auto* gameObject = dynamic_cast<GameObject*>(object);
  if (!gameObject) {
    delete object;
    SetFailed();
    return nullptr;
  }
  gameObject->NetworkLoad(*this);
  // Nobody else holds the half-loaded object yet, so it is deleted directly.
  if (Failed()) {
    delete object;
    return nullptr;
  }
  return object;
}

}  // namespace Halvex
