#include "core/Core_File.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>

#include "pal/PAL_System.h"

namespace Core {

// ---- Object graph ---------------------------------------------------------

namespace {
// The streams alive on this thread, linked through the streams themselves
// (objects are only shared within a thread). A plain pointer needs no
// destructor, so objects destroyed at process exit can still walk it.
thread_local File* t_firstStream = nullptr;
}  // namespace

namespace Internal {
void ForgetObjectInStreams(const Object* object) {
  for (File* file = t_firstStream; file; file = file->nextStream_) file->ForgetObject(object);
}
}  // namespace Internal

File::File() : nextStream_(t_firstStream) {
  if (nextStream_) nextStream_->previousStream_ = this;
  t_firstStream = this;
}

File::~File() {
  if (previousStream_) {
    previousStream_->nextStream_ = nextStream_;
  } else if (t_firstStream == this) {
    t_firstStream = nextStream_;
  }
  if (nextStream_) nextStream_->previousStream_ = previousStream_;
}

void File::ForgetObject(const Object* object) {
  auto found = byAddress_.find(object);
  if (found == byAddress_.end()) return;
  table_[found->second].object = nullptr;
  byAddress_.erase(found);
}

namespace {
// A class name in string format, without building an engine string.
void WriteClassName(File& file, const char* name) {
  const auto length = static_cast<std::uint32_t>(std::strlen(name));
  WriteU32(file, length);
  file.Write(name, length);
}
}  // namespace

void File::WriteObject(Object* object) {
  if (!object) {
    WriteU8(*this, 0);
    return;
  }
  WriteU8(*this, 1);
  const char* name = object->GetClassName();
  auto found = byAddress_.find(object);
  if (found != byAddress_.end()) {
    WriteClassName(*this, name);
    WriteU32(*this, table_[found->second].id);
    return;
  }
  ++nextId_;
  // Listed before its body is written, so a reference back to it from
  // inside its own body closes the cycle instead of recursing.
  byAddress_.emplace(object, table_.size());
  table_.push_back({nextId_, object, name});
  WriteClassName(*this, name);
  WriteU32(*this, nextId_);
  object->Save(*this);
}

Object* File::ReadObject() { return ReadObjectOfKind(nullptr); }

Object* File::ReadObjectOfKind(KindCheck isKind) {
  if (failed_) return nullptr;
  const std::uint8_t present = ReadU8(*this);
  if (failed_ || present == 0) return nullptr;
  if (present != 1) {
    SetFailed();
    return nullptr;
  }
  const std::uint32_t nameLength = ReadU32(*this);
  if (failed_ || nameLength == 0 || nameLength > kMaxClassNameLength || nameLength > Remaining()) {
    SetFailed();
    return nullptr;
  }
  char name[kMaxClassNameLength + 1];
  Read(name, nameLength);
  name[nameLength] = '\0';
  const std::uint32_t id = ReadU32(*this);
  if (failed_) return nullptr;

  const ClassRegistration* record = GetClassRegistry().Find(name);
  auto known = byId_.find(id);
  if (known != byId_.end()) {
    // A back-reference must name the class its id was first read as;
    // anything else would hand the caller an object of another type.
    // An id whose object has been destroyed since cannot be handed out.
    const Entry& entry = table_[known->second];
    if (!entry.object || !record || std::strcmp(entry.className, record->className) != 0 ||
        (isKind && !isKind(entry.object))) {
      SetFailed();
      return nullptr;
    }
    return entry.object;
  }
  // An unknown class's body cannot be skipped, so the rest of the stream
  // cannot be trusted.
  if (!record || !record->creator || !MayCreate(record->className) || id == 0) {
    SetFailed();
    return nullptr;
  }
  if (depth_ >= kMaxObjectDepth) {
    SetFailed();
    return nullptr;
  }
  Object* object = record->creator();
  if (!object) {
    SetFailed();
    return nullptr;
  }
  if (isKind && !isKind(object)) {
    // Nobody has seen it yet: it goes before its body could be read into it.
    delete object;
    SetFailed();
    return nullptr;
  }
  const std::size_t index = table_.size();
  byId_.emplace(id, index);
  byAddress_.emplace(object, index);
  table_.push_back({id, object, record->className});
  ++depth_;
  object->Load(*this);
  --depth_;
  // A malformed stream can have the object released while its own body is
  // read (through a reference to it from inside that body); it is gone.
  if (!table_[index].object) {
    SetFailed();
    return nullptr;
  }
  return object;
}

bool File::MayCreate(const char*) const { return true; }

void File::ResetObjectTable() {
  table_.clear();
  byAddress_.clear();
  byId_.clear();
  nextId_ = 0;
  depth_ = 0;
}

std::uint32_t File::ReadCount(std::uint32_t maxCount, std::uint32_t elementSize) {
  const std::uint32_t count = ReadU32(*this);
  if (failed_) return 0;
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * elementSize;
  if (count > maxCount || bytes > Remaining()) {
    SetFailed();
    return 0;
  }
  return count;
}

// ---- Scalars --------------------------------------------------------------

namespace {
template <class T>
void WriteLittle(File& file, T value) {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
  file.Write(bytes, sizeof(T));
}
template <class T>
T ReadLittle(File& file) {
  unsigned char bytes[sizeof(T)];
  file.Read(bytes, sizeof(T));
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
  return value;
}
}  // namespace

void WriteU8(File& file, std::uint8_t value) { file.Write(&value, 1); }
void WriteU16(File& file, std::uint16_t value) { WriteLittle(file, value); }
void WriteU32(File& file, std::uint32_t value) { WriteLittle(file, value); }
void WriteI32(File& file, std::int32_t value) { WriteLittle(file, static_cast<std::uint32_t>(value)); }
void WriteU64(File& file, std::uint64_t value) { WriteLittle(file, value); }
void WriteF32(File& file, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteU32(file, bits);
}
void WriteF64(File& file, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  WriteU64(file, bits);
}
void WriteBool(File& file, bool value) { WriteU8(file, value ? 1 : 0); }

std::uint8_t ReadU8(File& file) {
  std::uint8_t value = 0;
  file.Read(&value, 1);
  return value;
}
std::uint16_t ReadU16(File& file) { return ReadLittle<std::uint16_t>(file); }
std::uint32_t ReadU32(File& file) { return ReadLittle<std::uint32_t>(file); }
std::int32_t ReadI32(File& file) { return static_cast<std::int32_t>(ReadLittle<std::uint32_t>(file)); }
std::uint64_t ReadU64(File& file) { return ReadLittle<std::uint64_t>(file); }
float ReadF32(File& file) {
  const std::uint32_t bits = ReadU32(file);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}
double ReadF64(File& file) {
  const std::uint64_t bits = ReadU64(file);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}
bool ReadBool(File& file) { return ReadU8(file) != 0; }

File& operator<<(File& file, const String& text) {
  WriteU32(file, static_cast<std::uint32_t>(text.size()));
  if (!text.empty()) file.Write(text.data(), static_cast<std::uint32_t>(text.size()));
  return file;
}

File& operator>>(File& file, String& text) {
  const std::uint32_t length = ReadU32(file);
  if (file.Failed()) return file;
  if (length > file.Remaining()) {
    file.SetFailed();
    text.clear();
    return file;
  }
  String bytes(length, '\0');
  if (length) file.Read(bytes.data(), length);
  const auto zero = bytes.find('\0');
  if (zero != String::npos) bytes.resize(zero);
  text = std::move(bytes);
  return file;
}

// ---- MemoryFile -----------------------------------------------------------

MemoryFile::MemoryFile(const std::uint8_t* data, std::uint32_t size) {
  if (data && size) buffer_.bytes.assign(data, data + size);
}

void MemoryFile::Write(const void* data, std::uint32_t size) {
  if (!size) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  buffer_.bytes.insert(buffer_.bytes.end(), bytes, bytes + size);
}

void MemoryFile::Read(void* data, std::uint32_t size) {
  if (!size) return;
  const std::uint64_t available = Remaining();
  const std::uint32_t copied = static_cast<std::uint32_t>(available < size ? available : size);
  if (copied) std::memcpy(data, buffer_.bytes.data() + buffer_.readPosition, copied);
  buffer_.readPosition += copied;
  if (copied < size) {
    std::memset(static_cast<std::uint8_t*>(data) + copied, 0, size - copied);
    SetFailed();
  }
}

std::uint64_t MemoryFile::Remaining() const {
  return buffer_.bytes.size() > buffer_.readPosition ? buffer_.bytes.size() - buffer_.readPosition : 0;
}

// ---- DiskFile -------------------------------------------------------------

DiskFile::DiskFile(const String& path, std::uint32_t mode) { Open(path, mode); }

DiskFile::~DiskFile() { Close(); }

void DiskFile::Open(const String& path, std::uint32_t mode) {
  Close();
  error_ = false;
  eof_ = false;
  size_ = 0;
  position_ = 0;
  const std::string resolved = PAL::ResolvePath(std::string_view(path.data(), path.size()));
  if (mode == kRead) {
    file_ = std::fopen(resolved.c_str(), "rb");
    struct stat info {};
    if (file_ && fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode)) {
      size_ = static_cast<std::uint64_t>(info.st_size);
    } else if (file_) {
      std::fclose(file_);
      file_ = nullptr;
    }
  } else if (mode == kWrite) {
    file_ = std::fopen(resolved.c_str(), "wb");
  }
  if (!file_) error_ = true;
}

void DiskFile::Close() {
  if (file_) {
    if (std::fclose(file_) != 0) error_ = true;
    file_ = nullptr;
  }
  ResetObjectTable();
}

bool DiskFile::HasError() const { return !file_ || error_ || eof_; }

void DiskFile::Write(const void* data, std::uint32_t size) {
  if (!size) return;
  if (!file_ || std::fwrite(data, 1, size, file_) != size) error_ = true;
}

void DiskFile::Read(void* data, std::uint32_t size) {
  if (!size) return;
  std::size_t got = 0;
  if (file_) got = std::fread(data, 1, size, file_);
  position_ += got;
  if (got < size) {
    std::memset(static_cast<std::uint8_t*>(data) + got, 0, size - got);
    if (file_ && std::feof(file_)) eof_ = true;
    error_ = true;
    SetFailed();
  }
}

std::uint64_t DiskFile::Remaining() const { return size_ > position_ ? size_ - position_ : 0; }

}  // namespace Core
