// The tokenizer's copy of the rules' quotation marks is the rules' set. (Its
// letters are all the letters of Windows-1252, from lang/, a wider set than
// the rules' LETTER on purpose: the word lists hold words such as "Œuvre".)
#include "tokenizer/byte_sets.h"

#include <gtest/gtest.h>

#include <cstring>

#include "scanner/rules/rule_tables.h"

namespace {

bool in(const char* set, int byte) {
  return byte != 0 && std::memchr(set, byte, std::strlen(set)) != nullptr;
}

TEST(TokenizerByteSets, QuotesAreTheRulesQuotes) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    EXPECT_EQ(tok::in_byte_set(tok::quote_bytes, c), in(rule_set_quote, b));
  }
}

}  // namespace
