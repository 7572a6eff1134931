// The C++ header when memory runs out inside the library: every failed
// request ends in std::bad_alloc or in the full result, never in sentences
// silently lost.
#include <new>
#include <vector>

#include "gtest/gtest.h"
#include "segmenter/segmenter.hpp"
#include "tests/support/failing_alloc.h"

namespace {

TEST(ExhaustedMemory, ThrowsOrGivesTheWholeResult) {
  const std::string text = "He left. Then she came. Mr. Smith stayed.\n\nA new one. Bye.";
  const std::vector<segmenter::Span> expected = segmenter::Segmenter().spans(text);
  ASSERT_EQ(expected.size(), 5u);
  int thrown = 0;
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    try {
      segmenter::Segmenter s;
      const ScopedAllocationFailure failure(n);
      EXPECT_EQ(s.spans(text), expected);
    } catch (const std::bad_alloc&) {
      ++thrown;
    }
  }
  EXPECT_GT(thrown, 0);  // some request of the scan did fail
}

}  // namespace
