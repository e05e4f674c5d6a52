/*
 * Gives objects their pool storage, their teardown notices, a Lua wrapper and creation by name.
 * Registrations insert themselves into one shared map as they are constructed. CreateObject looks
 * a name up there and runs the stored creator, which allocates through the file-and-line new.
 */
#include "core/Core_Object.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/Core_File.h"
#include "core/Core_Memory.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace Core {

int Object::PushToScript(lua_State* state) {
  // The userdata holds a bare pointer and takes no reference, so it does not keep the object
  // alive.
  auto* userdata = static_cast<Object**>(lua_newuserdata(state, sizeof(Object*)));
  *userdata = this;
  luaL_getmetatable(state, "Object");
  return lua_setmetatable(state, -2);
}

namespace {
std::atomic<ObjectDestroyedHook> destroyedHook{nullptr};
}

void SetObjectDestroyedHook(ObjectDestroyedHook hook) { destroyedHook.store(hook, std::memory_order_release); }

Object::~Object() {
  Internal::ForgetObjectInStreams(this);
  // Derived parts are already destroyed here, so the hook can use the pointer as an identity but
  // cannot reach derived overrides.
  if (ObjectDestroyedHook hook = destroyedHook.load(std::memory_order_acquire)) hook(this);
}

Object* Object::Clone() const { return new (__FILE__, __LINE__) Object(*this); }

void* Object::operator new(std::size_t size) { return operator new(size, "unknown", -1); }

void* Object::operator new(std::size_t size, const char* file, int line) {
  void* block = PoolAllocate(size, file, line);
  if (!block) throw std::bad_alloc();
  return block;
}

// The virtual destructor makes size that of the dynamic type, so the block returns to the size
// class it came from.
void Object::operator delete(void* block, std::size_t size) noexcept { PoolFree(block, size); }

void Object::operator delete(void*, const char*, int) noexcept { AllocatorLock lock; }

bool CStringLess::operator()(const char* a, const char* b) const {
  return std::strcmp(a, b) < 0;  // strcmp compares as unsigned char
}

ClassRegistration::ClassRegistration(const char* name, ObjectCreator create)
    : className(name), creator(create) {
  GetClassRegistry().Insert(*this);
}

const ClassRegistration* ClassRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  auto it = records_.find(name);
  return it == records_.end() ? nullptr : &it->second;
}

// The key is the caller's pointer, not a copy of the text, so the name must outlive the registry.
void ClassRegistry::Insert(const ClassRegistration& record) { records_.emplace(record.className, record); }

std::vector<const char*> ClassRegistry::GetNames() const {
  std::vector<const char*> names;
  names.reserve(records_.size());
  for (const auto& [name, record] : records_) names.push_back(name);
  return names;
}

ClassRegistry& GetClassRegistry() {
  // Built on first call, so static registrations in other source files work in whatever order they
  // run.
  static ClassRegistry registry;
  return registry;
}

Object* CreateObject(const char* className) {
  const ClassRegistration* record = GetClassRegistry().Find(className);
  return (record && record->creator) ? record->creator() : nullptr;
}

namespace {
const ClassRegistration g_objectRegistration("Object",
                                             []() -> Object* { return new (__FILE__, __LINE__) Object(); });
}

}  // namespace Core
