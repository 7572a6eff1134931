/*
 * Backs the scanner's allocation functions with malloc and passes requests through one countdown,
 * kept with the counters in unlocked globals.
 */
#include "tests/support/failing_alloc.h"

#include <cstdlib>

#include "scanner/scanner.h"

namespace {
int countdown = 0;
int requests = 0;
long live = 0;
size_t realloc_size = 0;

bool should_fail() {
  ++requests;
  if (countdown == 0) return false;
  // After fail_allocation_at(3) two requests pass, the third reaches 0 and fails, and later ones
  // pass again.
  return --countdown == 0;
}
}  // namespace

void fail_allocation_at(int n) { countdown = n; }
int allocation_requests() { return requests; }
long live_allocations() { return live; }
size_t last_realloc_size() { return realloc_size; }
void reset_allocation_counts() {
  requests = 0;
  realloc_size = 0;
}

void* yy_alloc(size_t size, Scanner*) {
  if (should_fail()) return nullptr;
  void* pointer = std::malloc(size);
  if (pointer != nullptr) ++live;
  return pointer;
}

void* yy_realloc(void* pointer, size_t size, Scanner*) {
  realloc_size = size;
  if (should_fail()) return nullptr;
  void* grown = std::realloc(pointer, size);
  // Resizing an existing block replaces it, so live grows just for a null pointer.
  if (grown != nullptr && pointer == nullptr) ++live;
  return grown;
}

void yy_free(void* pointer, Scanner*) {
  if (pointer != nullptr) --live;
  std::free(pointer);
}
