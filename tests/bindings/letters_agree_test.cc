// The public text header is self-contained, so it writes out the letters of
// Windows-1252 again; they must stay the letters our libraries know.
#include <cstdint>

#include "gtest/gtest.h"
#include "lang/letters.h"
#include "segmenter/segmenter.hpp"

namespace {

TEST(LettersAgree, TheHeadersLettersAndDigitsAreTheLibrariesOnes) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t code_point = segmenter::text::cp1252_code_point(static_cast<unsigned char>(b));
    const bool digit = b >= '0' && b <= '9';
    EXPECT_EQ(segmenter::text::is_alnum(code_point),
              lang::is_letter(static_cast<char>(b)) || digit);
  }
}

}  // namespace
