#include "tests/support/c_alloc/c_alloc.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

namespace {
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
  if (watched_request_fails()) return nullptr;
  void* block = __libc_malloc(size);
  if (block != nullptr && state.watched) ++state.live;
  return block;
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  if (watched_request_fails()) return nullptr;
  void* block = __libc_calloc(count, size);
  if (block != nullptr && state.watched) ++state.live;
  return block;
}

__attribute__((visibility("default"))) void* realloc(void* pointer, size_t size) {
  if (watched_request_fails()) return nullptr;
  void* block = __libc_realloc(pointer, size);
  if (state.watched) {
    if (pointer == nullptr && block != nullptr) ++state.live;
    if (pointer != nullptr && size == 0 && block == nullptr) --state.live;
  }
  return block;
}

__attribute__((visibility("default"))) void free(void* pointer) {
  if (pointer != nullptr && state.watched) --state.live;
  __libc_free(pointer);
}

}  // extern "C"

namespace c_alloc {

Watch::Watch(int fail_at) { state = State{true, fail_at, 0, 0}; }
Watch::~Watch() { state.watched = false; }
Figures Watch::figures() const { return Figures{state.requests, state.live}; }
void Watch::stop_failing() { state.countdown = 0; }

}  // namespace c_alloc
