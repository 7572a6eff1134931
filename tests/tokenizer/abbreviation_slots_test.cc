// The hash slots of the languages' abbreviation tables name every entry,
// each from the slot where a search for its text arrives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lang/language.h"

namespace {

// The entry that a search for `text` through the slots arrives at, or null.
const lang::Abbreviation* probe(const lang::AbbreviationTable& table, const std::string& text) {
  for (size_t at = lang::abbreviation_hash(text.c_str()) & table.slot_mask;;
       at = (at + 1) & table.slot_mask) {
    const uint16_t slot = table.slots[at];
    if (slot == 0) return nullptr;
    if (text == table.entries[slot - 1].text) return &table.entries[slot - 1];
  }
}

TEST(AbbreviationSlots, FindEveryWordOfEveryLanguageAndNothingElse) {
  for (const int32_t code : {0, 1}) {
    const lang::Language* language = lang::language_for(code);
    ASSERT_NE(language, nullptr);
    const lang::AbbreviationTable& words = language->words;
    ASSERT_NE(words.slots, nullptr);
    EXPECT_EQ(words.slot_mask & (words.slot_mask + 1), 0u) << "a power of two";
    EXPECT_GE(words.slot_mask + 1, 2 * words.count) << "half of the slots free";
    for (size_t i = 0; i < words.count; ++i) {
      const std::string text = words.entries[i].text;
      EXPECT_EQ(probe(words, text), &words.entries[i]) << text;
      EXPECT_EQ(probe(words, text + "."), nullptr) << text;
      EXPECT_EQ(probe(words, text.substr(0, text.size() - 1)), nullptr) << text;
    }
  }
}

}  // namespace
