// The C++ header with each C allocator request of one call failed in turn:
// the scan's, the tokenizer's (which the library reads as "no sentence end")
// and the header's own. Every call ends in std::bad_alloc or in the whole
// result, never in sentences silently lost.
#include <new>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "segmenter/segmenter.hpp"
#include "tests/support/c_alloc/c_alloc.h"

namespace {

TEST(ExhaustedCAllocator, EveryFailedRequestThrowsOrGivesTheWholeResult) {
  const std::string text =
      "He left. Then she came. Mr. Smith stayed.\n\nA new one. Bye. \xc2\xbbGo!\xc2\xab she "
      "said. J. R. Tolkien wrote it. The end";
  for (const bool line_mode : {false, true}) {
    SCOPED_TRACE(line_mode ? "line mode" : "paragraphs");
    segmenter::Options options;
    options.line_mode = line_mode;
    segmenter::Segmenter s(options);
    const std::vector<segmenter::Span> expected = s.spans(text, segmenter::Unit::characters);
    ASSERT_GE(expected.size(), 8u);
    int requests = 0;
    {
      const c_alloc::Watch watch;
      s.spans(text, segmenter::Unit::characters);
      requests = watch.figures().requests;
    }
    ASSERT_GT(requests, 0);
    int thrown = 0;
    for (int fail_at = 1; fail_at <= requests; ++fail_at) {
      SCOPED_TRACE(testing::Message() << "failing request " << fail_at << " of " << requests);
      std::vector<segmenter::Span> got;
      try {
        const c_alloc::Watch watch(fail_at);
        got = s.spans(text, segmenter::Unit::characters);
      } catch (const std::bad_alloc&) {
        ++thrown;
        continue;
      }
      EXPECT_EQ(got, expected);
    }
    EXPECT_GT(thrown, 0);
    // Memory back, the handle gives the whole result again.
    EXPECT_EQ(s.spans(text, segmenter::Unit::characters), expected);
  }
}

}  // namespace
