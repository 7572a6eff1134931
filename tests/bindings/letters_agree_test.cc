// The public headers are self-contained, so they write out the code page and
// the letters of Windows-1252 again; they must stay the ones our libraries
// know.
#include <cstdint>

#include "gtest/gtest.h"
#include "lang/cp1252.h"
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

TEST(LettersAgree, TheHeadersCodePageIsTheLibrariesOne) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(segmenter::text::cp1252_code_point(static_cast<unsigned char>(b)),
              lang::cp1252_code_point(static_cast<unsigned char>(b)));
  }
  // Every character up to the end of the General Punctuation and Letterlike
  // blocks, where the last of the 0x80 row's characters lie, and a few past.
  for (char32_t c = 0; c < 0x2200; ++c) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    EXPECT_EQ(segmenter::text::cp1252_byte(c), lang::cp1252_byte(c));
  }
  EXPECT_EQ(segmenter::text::cp1252_byte(0x1F600), -1);
  EXPECT_EQ(lang::cp1252_byte(0x1F600), -1);
}

}  // namespace
