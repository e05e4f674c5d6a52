#pragma once
// Root of the engine's class family: an intrusive reference count, the shared
// virtual operations (script, clone, save, load, class name and size) and
// class-level allocation from the engine memory pool.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct lua_State;

namespace Core {

class File;

// Empty, non-polymorphic base of Object and of the collision library's
// actors, frames and dynamic objects.
class Base {};

class Object : public Base {
public:
  Object() : referenceCount_(0) {}
  Object(const Object&) : Base(), referenceCount_(0) {}
  Object& operator=(const Object&) { return *this; }  // the count is never copied
  virtual ~Object();

  virtual Object* GetScript() { return nullptr; }
  virtual int PushToScript(lua_State* state);
  virtual Object* Clone() const;
  virtual void Save(File&) {}
  virtual void Load(File&) {}
  virtual const char* GetClassName() const { return "Object"; }
  virtual std::uint32_t GetClassSize() const { return sizeof(Object); }

  // Counted references (SmartPtr) use these; a count that returns to zero
  // deletes the object.
  void AddReference() { ++referenceCount_; }
  void RemoveReference() {
    if (--referenceCount_ == 0) delete this;
  }
  std::uint32_t GetReferenceCount() const { return referenceCount_; }

  // Class-level allocation from the engine memory pool.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const char* file, int line);
  static void operator delete(void* block, std::size_t size) noexcept;
  // Runs only when a constructor after the file-and-line new throws. The
  // block's size is unknown here, so it cannot go back to its size class and
  // stays allocated.
  static void operator delete(void* block, const char* file, int line) noexcept;

private:
  std::uint32_t referenceCount_;
};

// Called with every object as its destructor finishes, from any thread; a
// script layer uses it to let go of handles to objects that are gone.
// Null (the default) calls nothing.
using ObjectDestroyedHook = void (*)(const Object* object);
void SetObjectDestroyedHook(ObjectDestroyedHook hook);

// Counted reference to an Object (or a descendant).
template <class T>
class SmartPtr {
public:
  SmartPtr() noexcept : object_(nullptr) {}
  SmartPtr(std::nullptr_t) noexcept : object_(nullptr) {}
  SmartPtr(T* object) : object_(object) {
    if (object_) object_->AddReference();
  }
  SmartPtr(const SmartPtr& other) : SmartPtr(other.object_) {}
  template <class U>
  SmartPtr(const SmartPtr<U>& other) : SmartPtr(other.Get()) {}
  SmartPtr(SmartPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  template <class U>
  SmartPtr(SmartPtr<U>&& other) noexcept : object_(other.object_) {
    other.object_ = nullptr;
  }
  ~SmartPtr() { Reset(); }

  SmartPtr& operator=(const SmartPtr& other) { return Assign(other.object_); }
  SmartPtr& operator=(T* object) { return Assign(object); }
  SmartPtr& operator=(SmartPtr&& other) noexcept {
    if (this != &other) {
      T* old = object_;
      object_ = other.object_;
      other.object_ = nullptr;
      if (old) old->RemoveReference();
    }
    return *this;
  }

  void Reset() {
    T* old = object_;
    object_ = nullptr;
    if (old) old->RemoveReference();
  }

  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  bool operator==(const SmartPtr& other) const noexcept { return object_ == other.object_; }
  bool operator==(const T* other) const noexcept { return object_ == other; }

private:
  template <class U>
  friend class SmartPtr;

  // Raise the new object first, then lower the old one: the old object may
  // be the only thing keeping the new one alive.
  SmartPtr& Assign(T* object) {
    if (object == object_) return *this;
    if (object) object->AddReference();
    T* old = object_;
    object_ = object;
    if (old) old->RemoveReference();
    return *this;
  }

  T* object_;
};

using ObjectCreator = Object* (*)();

struct CStringLess {
  bool operator()(const char* a, const char* b) const;
};

struct ClassRegistration {
  ClassRegistration(const char* className, ObjectCreator creator);
  const char* className;
  ObjectCreator creator;
};

class ClassRegistry {
public:
  // The record of a name, or null: looking a name up never inserts it.
  const ClassRegistration* Find(const char* name) const;
  void Insert(const ClassRegistration& record);  // the first record of a name stays
  std::size_t Size() const { return records_.size(); }
  // Every registered name, in name order.
  std::vector<const char*> GetNames() const;

private:
  std::map<const char*, ClassRegistration, CStringLess> records_;
};

ClassRegistry& GetClassRegistry();

// A new object of the registered class, count 0; null for an unknown name.
Object* CreateObject(const char* className);

}  // namespace Core

#define HVX_CONCAT_INNER(a, b) a##b
#define HVX_CONCAT(a, b) HVX_CONCAT_INNER(a, b)

// Registers a creatable class under its name and gives it GetClassName and
// GetClassSize. Put HVX_DECLARE_CLASS(Type) in the class body and
// HVX_REGISTER_CLASS(Type, "Namespace::Type") in its source file, inside the
// class's namespace. A class whose source file nothing else references is
// dropped by the linker with its registration, so creatable classes keep
// their constructors out of line.
#define HVX_DECLARE_CLASS(Type)                              \
public:                                                      \
  static const ::Core::ClassRegistration& GetRegistration(); \
  const char* GetClassName() const override;                 \
  std::uint32_t GetClassSize() const override { return sizeof(Type); }

#define HVX_REGISTER_CLASS(Type, Name)                                               \
  const ::Core::ClassRegistration& Type::GetRegistration() {                         \
    static const ::Core::ClassRegistration record(                                   \
        Name, []() -> ::Core::Object* { return new (__FILE__, __LINE__) Type(); }); \
    return record;                                                                   \
  }                                                                                  \
  const char* Type::GetClassName() const { return Name; }                            \
  namespace {                                                                        \
  [[maybe_unused]] const ::Core::ClassRegistration& HVX_CONCAT(hvxRegistration_,    \
                                                               __COUNTER__) =          \
      Type::GetRegistration();                                                       \
  }
