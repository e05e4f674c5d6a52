#pragma once
// Binary object streams. A File is a byte sink and source with an object
// graph writer and reader on top; MemoryFile keeps the bytes in memory,
// DiskFile in a binary file.
//
// Reading is bounded: a read past the end zero-fills what it could not read
// and sets a sticky failure flag; counts and lengths are checked against the
// bytes that remain before anything is allocated; once a stream has failed,
// ReadObject returns null so loops over it stop.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Core {

class File;
namespace Internal {
// Forgets a destroyed object in every stream alive on the calling thread.
// Streams are used by one thread at a time and not handed between threads.
void ForgetObjectInStreams(const Object* object);

// The object tables' lookups: a 64-bit key to a table index, held in one
// open-addressed array (linear probing) so that filing an object allocates
// nothing and a cleared map keeps its slots for the next stream. A slot is
// empty unless it carries the map's current generation: clearing bumps the
// generation instead of touching every slot, and fresh slots come zeroed
// from the allocator (generation 0 is never current), so a new map's pages
// are only written where keys land.
class IndexMap {
public:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

  IndexMap() = default;
  ~IndexMap();
  IndexMap(const IndexMap&) = delete;
  IndexMap& operator=(const IndexMap&) = delete;

  std::size_t Find(std::uint64_t key) const;  // kAbsent when not held
  void Insert(std::uint64_t key, std::size_t index);  // a held key keeps its index
  void Erase(std::uint64_t key);
  void Clear();  // keeps the slots
  void Reserve(std::size_t count);
  std::size_t Size() const { return size_; }
  std::size_t SlotCount() const { return slotCount_; }
  // Exchanges storage and contents with another map.
  void Swap(IndexMap& other);

private:
  struct Slot {
    std::uint64_t key;
    std::uint32_t index;
    std::uint32_t generation;  // held while equal to the map's generation
  };
  std::size_t Home(std::uint64_t key) const;
  void Rehash(std::size_t slotCount);

  Slot* slots_ = nullptr;  // slotCount_ of them, a power of two, at most half held
  std::size_t slotCount_ = 0;
  std::size_t size_ = 0;
  std::uint32_t generation_ = 1;
  unsigned shift_ = 64;
};
}  // namespace Internal

class File {
public:
  // Nesting depth of objects inside objects beyond which a read fails.
  static constexpr std::uint32_t kMaxObjectDepth = 512;
  // Longest class name accepted from a stream.
  static constexpr std::uint32_t kMaxClassNameLength = 256;

  File();
  virtual ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  virtual void Write(const void* data, std::uint32_t size) = 0;
  // Reads exactly size bytes; on a short read the rest is zero-filled and
  // the stream is marked failed.
  virtual void Read(void* data, std::uint32_t size) = 0;
  // Bytes left to read.
  virtual std::uint64_t Remaining() const = 0;

  void WriteObject(Object* object);
  // The object read, or null (a null record, or a failed stream). A new
  // object has count 0: the caller takes the first counted reference.
  Object* ReadObject();
  // ReadObject, checked to be a T before its body is read; anything else
  // fails the stream (a new object of the wrong kind is deleted unread).
  template <class T>
  T* ReadObjectAs() {
    return dynamic_cast<T*>(ReadObjectOfKind(&IsKind<T>));
  }

  // Called by Object's destructor for the streams alive on this thread: a
  // destroyed object is forgotten, so a later reference to its id fails the
  // read and a new object at the same address gets an id of its own.
  void ForgetObject(const Object* object);

  bool Failed() const { return failed_; }
  void SetFailed() { failed_ = true; }

  // Reads a u32 count of elements of elementSize bytes each and checks it
  // against maxCount and against the bytes that remain; a bad count fails
  // the stream and gives 0.
  std::uint32_t ReadCount(std::uint32_t maxCount, std::uint32_t elementSize);

  // Makes room in the object table for this many objects, so a stream of
  // about that size files its objects without growing the table.
  void ReserveObjects(std::uint32_t count);

  // Which classes this stream may create by name. Streams from untrusted
  // peers narrow this to an allow-list.
  virtual bool MayCreate(const char* className) const;

  // While set, every object the reader creates is also appended, counted,
  // to this list: a reader of an untrusted stream releases the list when it
  // is done, so objects that only plain pointers took (or nothing) are freed
  // instead of leaked. Null (the default) keeps nothing.
  void KeepCreatedObjects(std::vector<SmartPtr<Object>>* keeper) { keeper_ = keeper; }

protected:
  using KindCheck = bool (*)(const Object*);
  template <class T>
  static bool IsKind(const Object* object) {
    return dynamic_cast<const T*>(object) != nullptr;
  }
  Object* ReadObjectOfKind(KindCheck isKind);

  // Forget the object table, so the stream starts a fresh graph. The
  // table's storage is kept for the next graph.
  void ResetObjectTable();
  void ClearFailure() { failed_ = false; }

  // Storage that streams which have ended (on any thread) left behind, for
  // the next stream to take instead of faulting in fresh pages and growing
  // from nothing: one object table, one slot array and one byte buffer,
  // each bounded in size, shared by the process under a lock. Null once
  // the process is shutting down.
  struct Spare;
  class SpareLock {
  public:
    SpareLock();
    ~SpareLock();
    SpareLock(const SpareLock&) = delete;
    SpareLock& operator=(const SpareLock&) = delete;

  private:
    std::unique_lock<std::mutex> lock_;
  };
  static Spare* SharedSpare(const SpareLock&);
  // The byte buffer a memory stream may take when it must grow past its
  // storage (kept only from this size up).
  static constexpr std::size_t kSpareBytesMin = std::size_t{64} << 10;
  static constexpr std::size_t kSpareBytesMax = std::size_t{4} << 20;

private:
  void TakeSpareTables();
  void LeaveSpareTables();

  friend void Internal::ForgetObjectInStreams(const Object* object);

  struct Entry {
    std::uint32_t id;
    bool read;  // filed by the reader (ids of written objects are not looked up)
    Object* object;
    const char* className;  // registered name (static storage)
  };
  std::vector<Entry> table_;    // in order of first appearance
  Internal::IndexMap byAddress_;  // object -> table index
  Internal::IndexMap byId_;       // reader: id -> table index, for ids not at their position
  std::size_t IndexOfId(std::uint32_t id) const;  // the reader's entry of an id, or kAbsent
  std::uint32_t nextId_ = 0;
  std::uint32_t depth_ = 0;
  bool failed_ = false;
  std::vector<SmartPtr<Object>>* keeper_ = nullptr;
  File* previousStream_ = nullptr;  // the streams alive on this thread
  File* nextStream_ = nullptr;
};

// Little-endian scalar fields. Floats travel as their IEEE bit patterns.
void WriteU8(File& file, std::uint8_t value);
void WriteU16(File& file, std::uint16_t value);
void WriteU32(File& file, std::uint32_t value);
void WriteI32(File& file, std::int32_t value);
void WriteU64(File& file, std::uint64_t value);
void WriteF32(File& file, float value);
void WriteF64(File& file, double value);
void WriteBool(File& file, bool value);  // one byte, 0 or 1

std::uint8_t ReadU8(File& file);
std::uint16_t ReadU16(File& file);
std::uint32_t ReadU32(File& file);
std::int32_t ReadI32(File& file);
std::uint64_t ReadU64(File& file);
float ReadF32(File& file);
double ReadF64(File& file);
bool ReadBool(File& file);  // any nonzero byte is true

// Strings: u32 length, then the bytes without terminator.
File& operator<<(File& file, const String& text);
// Reads the u32 length and that many bytes (a length beyond what remains
// fails the stream and leaves the string empty); the string ends at the
// first zero byte among them.
File& operator>>(File& file, String& text);

class MemoryBuffer {
public:
  std::uint32_t GetSize() const { return static_cast<std::uint32_t>(bytes.size()); }
  std::uint32_t readPosition = 0;
  std::vector<std::uint8_t> bytes;
};

class MemoryFile : public File {
public:
  MemoryFile() = default;
  MemoryFile(const std::uint8_t* data, std::uint32_t size);
  // Leaves a large byte buffer to the next memory stream on this thread.
  ~MemoryFile() override;

  // Room for this many bytes, so a stream of about that size is written
  // without the buffer growing and copying on the way.
  void Reserve(std::uint32_t bytes);
  // Starts over empty with a fresh object stream (ids from 1), keeping the
  // byte buffer's and the object table's storage: a file reused for one
  // stream after another writes each without going back to the heap.
  void Clear();
  // Starts over reading a copy of these bytes, likewise keeping storage.
  void Assign(const std::uint8_t* data, std::uint32_t size);

  void Write(const void* data, std::uint32_t size) override;
  void Read(void* data, std::uint32_t size) override;
  std::uint64_t Remaining() const override;

  MemoryBuffer& GetBuffer() { return buffer_; }
  const MemoryBuffer& GetBuffer() const { return buffer_; }
  const std::vector<std::uint8_t>& Bytes() const { return buffer_.bytes; }

private:
  // Makes room for this many bytes in all, growing geometrically.
  void Grow(std::size_t needed);

  MemoryBuffer buffer_;
};

class DiskFile : public File {
public:
  enum Mode : std::uint32_t { kRead = 0, kWrite = 1 };

  // No bound on a file read but what a regular file holds.
  static constexpr std::uint64_t kAnySize = ~std::uint64_t{0};

  DiskFile() = default;
  DiskFile(const String& path, std::uint32_t mode, std::uint64_t maxReadBytes = kAnySize);
  ~DiskFile() override;

  // Mode 0 reads, mode 1 writes (truncating); any other mode opens nothing.
  // The path goes through the platform path resolver. A file to read must
  // be a regular file of at most maxReadBytes: a pipe, a device or a folder
  // opens nothing (and never waits for a writer), and the refusal is
  // reported on stderr.
  void Open(const String& path, std::uint32_t mode, std::uint64_t maxReadBytes = kAnySize);
  // Closes the file and forgets the object table and any failure, so a
  // reopened file starts a fresh object stream (ids from 1 again).
  void Close();
  // True when no file is open or the stream has hit an error or its end.
  bool HasError() const;

  void Write(const void* data, std::uint32_t size) override;
  void Read(void* data, std::uint32_t size) override;
  std::uint64_t Remaining() const override;

private:
  // Streams go a few bytes at a time; each library call on the FILE costs
  // a lock and more than the copy, so bytes pass through a buffer of the
  // file's own and the library sees large blocks.
  static constexpr std::size_t kBufferBytes = std::size_t{32} << 10;
  void Flush();

  std::FILE* file_ = nullptr;
  bool writing_ = false;
  bool error_ = false;
  bool eof_ = false;
  std::uint64_t size_ = 0;      // when open for reading
  std::uint64_t position_ = 0;  // bytes read so far
  std::unique_ptr<std::uint8_t[]> buffer_;  // kBufferBytes, made on the first open
  std::size_t bufferStart_ = 0;  // reading: the next byte to hand out
  std::size_t bufferEnd_ = 0;    // reading: bytes fetched; writing: bytes waiting
};

}  // namespace Core
