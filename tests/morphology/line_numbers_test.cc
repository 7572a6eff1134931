// Bad lines past 2^31 of a word list: the message names the line itself, and
// the C functions, whose result is 32 bits, give INT32_MAX for it rather
// than a number that wrapped round to a negative one or to -1.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lang/word_file.h"

namespace {

TEST(LineNumbers, MessagesNameLinesPastTwoToTheThirtyFirstAndResultsSaturate) {
  struct Case {
    int64_t line;
    const char* message;
    int32_t result;
  };
  const Case cases[] = {
      {1, "w.txt:1: bad", 1},
      {INT32_MAX, "w.txt:2147483647: bad", INT32_MAX},
      {int64_t{INT32_MAX} + 1, "w.txt:2147483648: bad", INT32_MAX},
      {int64_t{1} << 32, "w.txt:4294967296: bad", INT32_MAX},
      {int64_t{5} << 32 | 3, "w.txt:21474836483: bad", INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lang::line_message("w.txt", c.line, "bad"), c.message);
    EXPECT_EQ(lang::reported_line(c.line), c.result) << c.line;
  }
}

}  // namespace
