#include "core/Core_File.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <limits>
#include <new>

#include "pal/PAL_OutsideFile.h"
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

IndexMap::~IndexMap() { std::free(slots_); }

void IndexMap::Swap(IndexMap& other) {
  std::swap(slots_, other.slots_);
  std::swap(slotCount_, other.slotCount_);
  std::swap(size_, other.size_);
  std::swap(generation_, other.generation_);
  std::swap(shift_, other.shift_);
}

std::size_t IndexMap::Home(std::uint64_t key) const {
  // Fibonacci hashing: the top bits of the product spread pointers, whose
  // low bits are alike, and consecutive ids alike.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

std::size_t IndexMap::Find(std::uint64_t key) const {
  if (size_ == 0) return kAbsent;
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t i = Home(key);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.generation != generation_) return kAbsent;
    if (slot.key == key) return slot.index;
  }
}

void IndexMap::Insert(std::uint64_t key, std::size_t index) {
  if (2 * (size_ + 1) > slotCount_) Rehash(slotCount_ < 16 ? 16 : 2 * slotCount_);
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t i = Home(key);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.generation != generation_) {
      slot = {key, static_cast<std::uint32_t>(index), generation_};
      ++size_;
      return;
    }
    if (slot.key == key) return;
  }
}

void IndexMap::Erase(std::uint64_t key) {
  if (size_ == 0) return;
  const std::size_t mask = slotCount_ - 1;
  std::size_t hole = Home(key);
  for (;; hole = (hole + 1) & mask) {
    if (slots_[hole].generation != generation_) return;
    if (slots_[hole].key == key) break;
  }
  // Close the hole: a later entry of the run moves into it unless its home
  // lies cyclically after the hole (it would then be found before it).
  for (std::size_t next = (hole + 1) & mask; slots_[next].generation == generation_; next = (next + 1) & mask) {
    const std::size_t home = Home(slots_[next].key);
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole].generation = 0;
  --size_;
}

void IndexMap::Clear() {
  if (size_ == 0) return;
  size_ = 0;
  if (++generation_ == 0) {
    // After 2^32 clears an old slot could pass for held again: start over.
    std::memset(static_cast<void*>(slots_), 0, slotCount_ * sizeof(Slot));
    generation_ = 1;
  }
}

void IndexMap::Reserve(std::size_t count) {
  std::size_t slotCount = 16;
  while (slotCount < 2 * count) slotCount *= 2;
  if (slotCount > slotCount_) Rehash(slotCount);
}

void IndexMap::Rehash(std::size_t slotCount) {
  // Table indices are 32-bit: no stream holds four billion objects in memory.
  auto* fresh = static_cast<Slot*>(std::calloc(slotCount, sizeof(Slot)));
  if (!fresh) throw std::bad_alloc();
  Slot* old = slots_;
  const std::size_t oldCount = slotCount_;
  const std::uint32_t oldGeneration = generation_;
  slots_ = fresh;
  slotCount_ = slotCount;
  generation_ = 1;
  shift_ = 64;
  for (std::size_t n = slotCount; n > 1; n /= 2) --shift_;
  size_ = 0;
  for (std::size_t i = 0; i < oldCount; ++i) {
    if (old[i].generation == oldGeneration) Insert(old[i].key, old[i].index);
  }
  std::free(old);
}
}  // namespace Internal

namespace {
std::uint64_t KeyOf(const Object* object) { return reinterpret_cast<std::uintptr_t>(object); }
}  // namespace

File::File() : nextStream_(t_firstStream) {
  if (nextStream_) nextStream_->previousStream_ = this;
  t_firstStream = this;
}

struct File::Spare {
  // Bounds on what is kept: enough for streams of tens of thousands of
  // objects, while a one-off giant stream's storage goes back.
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 16;
  static constexpr std::size_t kMaxSlots = std::size_t{1} << 17;

  std::vector<Entry> table;
  Internal::IndexMap slots;
  std::vector<std::uint8_t> bytes;
};

namespace {
// One spare for the whole process, not one per thread: a loader or saver
// thread's first stream then takes what earlier streams left on any
// thread, instead of faulting in and zeroing fresh pages for its tables,
// which cost a thread's first stream of 10,000 objects several times what
// the stream itself does. Only taking and leaving storage holds the lock,
// once or twice a stream.
constinit std::mutex g_spareMutex;
}  // namespace

File::SpareLock::SpareLock() : lock_(g_spareMutex) {}
File::SpareLock::~SpareLock() = default;

File::Spare* File::SharedSpare(const SpareLock&) {
  // Plain statics, so that streams destroyed after the owner below (at
  // process exit) find the spare closed instead of freed.
  static constinit Spare* spare = nullptr;
  static constinit bool closed = false;
  if (spare || closed) return spare;
  struct Owner {
    Owner() = default;
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    ~Owner() {
      std::lock_guard<std::mutex> lock(g_spareMutex);
      delete spare;
      spare = nullptr;
      closed = true;
    }
  };
  static Owner owner;
  spare = new Spare();
  return spare;
}

void File::TakeSpareTables() {
  SpareLock lock;
  Spare* spare = SharedSpare(lock);
  if (!spare) return;
  if (table_.capacity() == 0) table_.swap(spare->table);
  if (byAddress_.SlotCount() == 0) byAddress_.Swap(spare->slots);
}

void File::LeaveSpareTables() {
  if (table_.capacity() == 0 && byAddress_.SlotCount() == 0 && byId_.SlotCount() == 0) return;
  SpareLock lock;
  Spare* spare = SharedSpare(lock);
  if (!spare) return;
  if (table_.capacity() > spare->table.capacity() && table_.capacity() <= Spare::kMaxEntries) {
    table_.clear();
    table_.swap(spare->table);
  }
  for (Internal::IndexMap* map : {&byAddress_, &byId_}) {
    if (map->SlotCount() > spare->slots.SlotCount() && map->SlotCount() <= Spare::kMaxSlots) {
      map->Clear();
      map->Swap(spare->slots);
    }
  }
}

File::~File() {
  LeaveSpareTables();
  if (previousStream_) {
    previousStream_->nextStream_ = nextStream_;
  } else if (t_firstStream == this) {
    t_firstStream = nextStream_;
  }
  if (nextStream_) nextStream_->previousStream_ = previousStream_;
}

void File::ForgetObject(const Object* object) {
  const std::size_t found = byAddress_.Find(KeyOf(object));
  if (found == Internal::IndexMap::kAbsent) return;
  table_[found].object = nullptr;
  byAddress_.Erase(KeyOf(object));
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
  const std::size_t found = byAddress_.Find(KeyOf(object));
  if (found != Internal::IndexMap::kAbsent) {
    WriteClassName(*this, name);
    WriteU32(*this, table_[found].id);
    return;
  }
  if (table_.capacity() == 0) TakeSpareTables();
  ++nextId_;
  // Listed before its body is written, so a reference back to it from
  // inside its own body closes the cycle instead of recursing.
  byAddress_.Insert(KeyOf(object), table_.size());
  table_.push_back({nextId_, false, object, name});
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
  const std::size_t known = IndexOfId(id);
  if (known != Internal::IndexMap::kAbsent) {
    // A back-reference must name the class its id was first read as;
    // anything else would hand the caller an object of another type.
    // An id whose object has been destroyed since cannot be handed out.
    const Entry& entry = table_[known];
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
  if (table_.capacity() == 0) TakeSpareTables();
  const std::size_t index = table_.size();
  // A writer numbers objects 1, 2, 3... in the order of the table, so the
  // id of a well-formed stream finds its entry by position; only other ids
  // need the map.
  if (id != index + 1) byId_.Insert(id, index);
  byAddress_.Insert(KeyOf(object), index);
  table_.push_back({id, true, object, record->className});
  if (keeper_) keeper_->emplace_back(object);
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
  byAddress_.Clear();
  byId_.Clear();
  nextId_ = 0;
  depth_ = 0;
}

void File::ReserveObjects(std::uint32_t count) {
  if (table_.capacity() == 0) TakeSpareTables();
  table_.reserve(count);
  byAddress_.Reserve(count);
}

std::size_t File::IndexOfId(std::uint32_t id) const {
  if (id != 0 && id <= table_.size() && table_[id - 1].id == id && table_[id - 1].read) return id - 1;
  return byId_.Find(id);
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
  if (data && size) {
    Grow(size);
    buffer_.bytes.assign(data, data + size);
  }
}

MemoryFile::~MemoryFile() {
  std::vector<std::uint8_t>& bytes = buffer_.bytes;
  if (bytes.capacity() < kSpareBytesMin || bytes.capacity() > kSpareBytesMax) return;
  {
    SpareLock lock;
    Spare* spare = SharedSpare(lock);
    if (!spare || bytes.capacity() <= spare->bytes.capacity()) return;
    bytes.clear();
    bytes.swap(spare->bytes);
  }
  // What the spare held before goes outside the lock.
  std::vector<std::uint8_t>().swap(bytes);
}

void MemoryFile::Grow(std::size_t needed) {
  std::vector<std::uint8_t>& bytes = buffer_.bytes;
  if (needed <= bytes.capacity()) return;
  if (needed >= kSpareBytesMin / 2) {
    std::vector<std::uint8_t> taken;
    {
      SpareLock lock;
      Spare* spare = SharedSpare(lock);
      if (spare && spare->bytes.capacity() >= needed) taken.swap(spare->bytes);
    }
    if (taken.capacity() != 0) {
      taken.assign(bytes.begin(), bytes.end());
      bytes.swap(taken);
      return;
    }
  }
  std::size_t capacity = bytes.capacity() < 64 ? 64 : 2 * bytes.capacity();
  if (capacity < needed) capacity = needed;
  bytes.reserve(capacity);
}

void MemoryFile::Reserve(std::uint32_t bytes) { Grow(bytes); }

void MemoryFile::Clear() {
  buffer_.bytes.clear();
  buffer_.readPosition = 0;
  ResetObjectTable();
  ClearFailure();
}

void MemoryFile::Assign(const std::uint8_t* data, std::uint32_t size) {
  Clear();
  if (data && size) {
    Grow(size);
    buffer_.bytes.assign(data, data + size);
  }
}

namespace {
// Scalar fields come one to eight bytes at a time: copies of those sizes
// are inlined instead of going through a library call each.
void CopyBytes(void* to, const void* from, std::uint32_t size) {
  switch (size) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, size); break;
  }
}
}  // namespace

void MemoryFile::Write(const void* data, std::uint32_t size) {
  if (!size) return;
  std::vector<std::uint8_t>& bytes = buffer_.bytes;
  const std::size_t at = bytes.size();
  if (bytes.capacity() - at < size) {
    // Bytes of this very buffer move when it grows.
    const auto source = reinterpret_cast<std::uintptr_t>(data);
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const bool own = at != 0 && source >= start && source < start + at;
    const std::size_t offset = own ? source - start : 0;
    Grow(at + size);
    if (own) data = bytes.data() + offset;
  }
  bytes.resize(at + size);
  CopyBytes(bytes.data() + at, data, size);
}

void MemoryFile::Read(void* data, std::uint32_t size) {
  if (!size) return;
  const std::uint64_t available = Remaining();
  const std::uint32_t copied = static_cast<std::uint32_t>(available < size ? available : size);
  if (copied) CopyBytes(data, buffer_.bytes.data() + buffer_.readPosition, copied);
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

DiskFile::DiskFile(const String& path, std::uint32_t mode, std::uint64_t maxReadBytes) {
  Open(path, mode, maxReadBytes);
}

DiskFile::~DiskFile() { Close(); }

void DiskFile::Open(const String& path, std::uint32_t mode, std::uint64_t maxReadBytes) {
  Close();
  error_ = false;
  eof_ = false;
  size_ = 0;
  position_ = 0;
  const std::string resolved = PAL::ResolvePath(std::string_view(path.data(), path.size()));
  if (mode == kRead) {
    file_ = PAL::OpenOutsideFileStream(resolved, maxReadBytes, &size_);
  } else if (mode == kWrite) {
    file_ = std::fopen(resolved.c_str(), "wb");
  }
  writing_ = mode == kWrite;
  if (!file_) error_ = true;
  if (file_ && !buffer_) buffer_.reset(new std::uint8_t[kBufferBytes]);
}

void DiskFile::Flush() {
  if (writing_ && bufferEnd_ != 0) {
    if (!file_ || std::fwrite(buffer_.get(), 1, bufferEnd_, file_) != bufferEnd_) error_ = true;
  }
  bufferStart_ = 0;
  bufferEnd_ = 0;
}

void DiskFile::Close() {
  Flush();
  if (file_) {
    if (std::fclose(file_) != 0) error_ = true;
    file_ = nullptr;
  }
  // A failed read belongs to the stream just closed, not to the next one.
  ResetObjectTable();
  ClearFailure();
}

bool DiskFile::HasError() const { return !file_ || error_ || eof_; }

void DiskFile::Write(const void* data, std::uint32_t size) {
  if (!size) return;
  if (!file_ || !writing_) {
    error_ = true;
    return;
  }
  if (kBufferBytes - bufferEnd_ < size) {
    Flush();
    if (size >= kBufferBytes) {
      if (std::fwrite(data, 1, size, file_) != size) error_ = true;
      return;
    }
  }
  CopyBytes(buffer_.get() + bufferEnd_, data, size);
  bufferEnd_ += size;
}

void DiskFile::Read(void* data, std::uint32_t size) {
  if (!size) return;
  if (bufferEnd_ - bufferStart_ >= size) {
    CopyBytes(data, buffer_.get() + bufferStart_, size);
    bufferStart_ += size;
    position_ += size;
    return;
  }
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t got = 0;
  while (got < size) {
    if (bufferStart_ == bufferEnd_) {
      if (!file_ || writing_) break;
      if (size - got >= kBufferBytes) {
        got += std::fread(out + got, 1, size - got, file_);
        break;
      }
      bufferStart_ = 0;
      bufferEnd_ = std::fread(buffer_.get(), 1, kBufferBytes, file_);
      if (bufferEnd_ == 0) break;
    }
    const std::size_t step = std::min<std::size_t>(size - got, bufferEnd_ - bufferStart_);
    std::memcpy(out + got, buffer_.get() + bufferStart_, step);
    bufferStart_ += step;
    got += step;
  }
  position_ += got;
  if (got < size) {
    std::memset(out + got, 0, size - got);
    if (file_ && std::feof(file_)) eof_ = true;
    error_ = true;
    SetFailed();
  }
}

std::uint64_t DiskFile::Remaining() const { return size_ > position_ ? size_ - position_ : 0; }

}  // namespace Core
