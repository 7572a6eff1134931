// Helpers shared by the tests of the drivers, readers and scanner runtime:
// host fragment lists, the fatal handler's output, and the check that a
// handle still scans correctly after whatever a test did to it.
#ifndef SEGMENTER_TESTS_SUPPORT_DRIVER_HELPERS_H_
#define SEGMENTER_TESTS_SUPPORT_DRIVER_HELPERS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "tests/support/failing_alloc.h"

struct Span {
  int32_t start;
  int32_t end;
};

// A host's FragmentList over its own copy of `text`, the fragments linked in
// order; the cursor starts null.
class HostList {
 public:
  HostList(std::string text, const std::vector<Span>& spans);
  HostList(const HostList&) = delete;
  HostList& operator=(const HostList&) = delete;

  FragmentList* list() { return &list_; }
  const char* text() const { return text_.c_str(); }
  const Fragment* fragment(size_t i) const { return &fragments_[i]; }
  // The cursor as a fragment index, -1 for null.
  int cursor_index() const;

 private:
  std::string text_;
  std::vector<Fragment> fragments_;
  FragmentList list_{};
};

// What scanner_fatal_error writes for `message`.
std::string handler_output(const char* message);

// Runs `run` with allocation request `fail_at` failing; returns what went to
// the standard error stream meanwhile.
template <typename Run>
std::string stderr_with_failure(int fail_at, Run run) {
  testing::internal::CaptureStderr();
  {
    ScopedAllocationFailure failure(fail_at);
    run();
  }
  return testing::internal::GetCapturedStderr();
}

// The handle segments a short text as it should: whatever happened before
// left it usable.
void expect_handle_scans(Segmenter* segmenter);

#endif  // SEGMENTER_TESTS_SUPPORT_DRIVER_HELPERS_H_
