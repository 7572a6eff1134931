// The tables of the languages' abbreviations made at compile time: the hash
// slots name every entry, each from the slot where a search for its text
// arrives, the summaries of the words let every word be tried, and those of
// the parts every part of every entry of several parts.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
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

// Every word passes its table's summary, which still turns most other words
// away: a summary with every bit set would pass the test above and save
// nothing.
TEST(WordSummaries, LetEveryWordOfEveryLanguageBeTriedAndFewOthers) {
  for (const int32_t code : {0, 1}) {
    const lang::AbbreviationTable& words = lang::language_for(code)->words;
    ASSERT_NE(words.word_summary, nullptr);
    for (size_t i = 0; i < words.count; ++i) {
      const std::string text = words.entries[i].text;
      ASSERT_GE(text.size(), 2u);
      EXPECT_TRUE(words.word_summary->may_be_listed(text[0], text.data(), text.size() - 1)) << text;
    }
    size_t set = 0;
    for (const uint64_t bits : words.word_summary->bits) set += std::popcount(bits);
    EXPECT_LE(set, lang::WordSummary::bit_count / 4) << "language " << code;
  }
}

TEST(PartSummaries, LetEveryPartOfEveryLanguageBeTried) {
  for (const int32_t code : {0, 1}) {
    const lang::AbbreviationTable& parts = lang::language_for(code)->parts;
    ASSERT_GT(parts.count, 0u);
    EXPECT_NE(parts.part_summary.longest, SIZE_MAX) << "made for language " << code;
    for (size_t i = 0; i < parts.count; ++i) {
      const std::string entry = parts.entries[i].text;
      for (size_t start = 0; start < entry.size();) {
        size_t stop = entry.find(' ', start);
        if (stop == std::string::npos) stop = entry.size();
        std::string word = entry.substr(start, stop - start - 1);  // without its full stop
        EXPECT_TRUE(parts.part_summary.may_be_part(word.data(), word.size()))
            << entry << ": " << word;
        // The first part also stands capitalised at the start of a sentence.
        if (start == 0 && word[0] >= 'a' && word[0] <= 'z') {
          word[0] = static_cast<char>(word[0] - 0x20);
          EXPECT_TRUE(parts.part_summary.may_be_part(word.data(), word.size()))
              << entry << ": " << word;
        }
        start = stop + 1;
      }
    }
  }
}

}  // namespace
