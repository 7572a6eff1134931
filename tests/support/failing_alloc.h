// The tests' allocator for the core: counts requests and live blocks, and can
// fail the n-th request from now, so each out-of-memory path can be shown.
#ifndef SEGMENTER_TESTS_SUPPORT_FAILING_ALLOC_H_
#define SEGMENTER_TESTS_SUPPORT_FAILING_ALLOC_H_

#include <cstddef>

// The n-th request from now (1: the next) fails, and only that one; 0 stops
// failing. Requests are yy_alloc and yy_realloc calls.
void fail_allocation_at(int n);
int allocation_requests();   // since the last reset_allocation_counts
long live_allocations();     // blocks allocated and not yet freed
size_t last_realloc_size();  // size asked by the latest yy_realloc
void reset_allocation_counts();

// Fails one request for as long as it lives, and stops failing after.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(int n) { fail_allocation_at(n); }
  ~ScopedAllocationFailure() { fail_allocation_at(0); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

#endif  // SEGMENTER_TESTS_SUPPORT_FAILING_ALLOC_H_
