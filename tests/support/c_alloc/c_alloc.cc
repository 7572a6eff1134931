#include "tests/support/c_alloc/c_alloc.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// The allocator this one stands in front of: the C library's, or a
// sanitizer runtime's when one is loaded before it. Found on first use.
struct Next {
  void* (*malloc)(size_t);
  void* (*calloc)(size_t, size_t);
  void* (*realloc)(void*, size_t);
  void (*free)(void*);
};
Next next_allocator;
bool resolving = false;

// dlsym may itself allocate while the functions are being found: those few
// requests are served from here and never freed.
alignas(std::max_align_t) unsigned char bootstrap[4096];
size_t bootstrap_used = 0;

bool in_bootstrap(const void* pointer) {
  const auto* p = static_cast<const unsigned char*>(pointer);
  return p >= bootstrap && p < bootstrap + sizeof bootstrap;
}

void* bootstrap_allocate(size_t size) {
  const size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (sizeof bootstrap - bootstrap_used < rounded) return nullptr;
  void* block = bootstrap + bootstrap_used;
  bootstrap_used += rounded;
  return block;
}

bool resolve() {
  if (next_allocator.free != nullptr) return true;
  if (resolving) return false;
  resolving = true;
  Next found;
  found.malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(RTLD_NEXT, "malloc"));
  found.calloc = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(RTLD_NEXT, "calloc"));
  found.realloc = reinterpret_cast<void* (*)(void*, size_t)>(dlsym(RTLD_NEXT, "realloc"));
  found.free = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_NEXT, "free"));
  next_allocator = found;
  resolving = false;
  return true;
}

// Per thread and trivially initialised, so that the allocator can run before
// any constructor and on threads the test never watches.
struct State {
  bool watched;
  int countdown;
  int requests;
  long live;
};
thread_local State state;

bool watched_request_fails() {
  if (!state.watched) return false;
  ++state.requests;
  return state.countdown > 0 && --state.countdown == 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(size_t size) {
  if (!resolve()) return bootstrap_allocate(size);
  if (watched_request_fails()) return nullptr;
  void* block = next_allocator.malloc(size);
  if (block != nullptr && state.watched) ++state.live;
  return block;
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  if (!resolve()) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return bootstrap_allocate(count * size);  // static storage: already zero
  }
  if (watched_request_fails()) return nullptr;
  void* block = next_allocator.calloc(count, size);
  if (block != nullptr && state.watched) ++state.live;
  return block;
}

__attribute__((visibility("default"))) void* realloc(void* pointer, size_t size) {
  if (!resolve() || in_bootstrap(pointer)) return nullptr;  // never asked for
  if (watched_request_fails()) return nullptr;
  void* block = next_allocator.realloc(pointer, size);
  if (state.watched) {
    if (pointer == nullptr && block != nullptr) ++state.live;
    if (pointer != nullptr && size == 0 && block == nullptr) --state.live;
  }
  return block;
}

__attribute__((visibility("default"))) void free(void* pointer) {
  if (pointer == nullptr || in_bootstrap(pointer)) return;
  if (state.watched) --state.live;
  if (resolve()) next_allocator.free(pointer);
}

}  // extern "C"

// The C++ allocation functions over the ones above, as the C++ runtime has
// them, so that a sanitizer runtime's own operator new (which asks no
// malloc) does not keep C++ requests out of the figures.
void* operator new(size_t size) {
  for (;;) {
    if (void* block = malloc(size != 0 ? size : 1)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }

namespace c_alloc {

Watch::Watch(int fail_at) { state = State{true, fail_at, 0, 0}; }
Watch::~Watch() { state.watched = false; }
Figures Watch::figures() const { return Figures{state.requests, state.live}; }
void Watch::stop_failing() { state.countdown = 0; }

}  // namespace c_alloc
