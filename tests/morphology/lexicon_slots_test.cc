// The hash slots of a lexicon find exactly the keys that the binary search
// finds, whatever collides: full tables of one or two slots more than keys,
// keys that share their slot, and absent keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "morphology/lexicon_table.h"

namespace {

struct Table {
  std::string pool;
  std::vector<morph::LexiconKey> keys;
  std::vector<uint32_t> slots;

  // `words` sorted by byte value, as the lexicons hold them.
  explicit Table(const std::vector<std::string>& words, size_t slot_count = 0) {
    for (const std::string& word : words) {
      keys.push_back({static_cast<uint32_t>(pool.size()), 0});
      pool += word;
      pool.push_back('\0');
    }
    slots.assign(slot_count != 0 ? slot_count : morph::slot_count_for(keys.size()), 0);
    morph::fill_slots(pool.c_str(), keys.data(), keys.size(), slots.data(), slots.size());
  }

  morph::Lexicon lexicon(bool with_slots) const {
    return {pool.c_str(),
            keys.data(),
            static_cast<uint32_t>(keys.size()),
            nullptr,
            with_slots && !slots.empty() ? slots.data() : nullptr,
            slots.empty() ? 0 : static_cast<uint32_t>(slots.size() - 1),
            static_cast<uint32_t>(pool.size()),
            0};
  }
};

const morph::LexiconKey* find(const morph::Lexicon& lexicon, const std::string& key) {
  return morph::find_key(lexicon, key.c_str(), morph::key_hash(key.c_str()));
}

// Fifteen keys, sorted by unsigned byte value.
const std::vector<std::string> words = {"",
                                        "a",
                                        "ab",
                                        "abc",
                                        "b",
                                        "haus",
                                        "h\xe4user",
                                        "i",
                                        "it's",
                                        "ja",
                                        "list",
                                        "nein",
                                        "the",
                                        "zz\xff",
                                        "\xfc"
                                        "ber"};
const std::vector<std::string> absent = {"aa", "abcd", "c", "hauser", "th", "\xff", "zz"};

TEST(LexiconSlots, FindTheSameEntriesAsTheBinarySearch) {
  // The default size, a table with one free slot (long probe runs) and a
  // sparse one.
  for (const size_t slot_count : {size_t{0}, size_t{16}, size_t{64}}) {
    const std::vector<std::string>& keys = words;
    const Table table(keys, slot_count);
    const morph::Lexicon slotted = table.lexicon(true);
    const morph::Lexicon searched = table.lexicon(false);
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(find(slotted, keys[i]), &table.keys[i]) << keys[i] << " in " << slot_count;
      EXPECT_EQ(find(searched, keys[i]), &table.keys[i]) << keys[i];
    }
    for (const std::string& key : absent) {
      EXPECT_EQ(find(slotted, key), nullptr) << key << " in " << slot_count;
      EXPECT_EQ(find(searched, key), nullptr) << key;
    }
  }
}

// A table whose slots are all taken, which slot_count_for never makes: a
// search for an absent key still ends.
TEST(LexiconSlots, ASearchOfAFullTableEnds) {
  const std::vector<std::string> keys(words.begin(), words.begin() + 8);
  const Table full(keys, 8);
  const morph::Lexicon slotted = full.lexicon(true);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(find(slotted, keys[i]), &full.keys[i]);
  for (const std::string& key : absent) EXPECT_EQ(find(slotted, key), nullptr) << key;
}

TEST(LexiconSlots, SizesKeepAFreeSlotAndLeaveEmptyLexiconsWithout) {
  EXPECT_EQ(morph::slot_count_for(0), 0u);
  EXPECT_EQ(morph::slot_count_for(morph::max_slotted_keys + 1), 0u);
  for (const size_t keys : {1, 2, 3, 10, 87015, 450000}) {
    const size_t slots = morph::slot_count_for(keys);
    EXPECT_EQ(slots & (slots - 1), 0u) << keys;
    EXPECT_GE(slots, keys + keys / 2) << keys;
    EXPECT_GT(slots, keys) << keys;
  }
  const Table empty({});
  EXPECT_EQ(find(empty.lexicon(true), "a"), nullptr);
  // Keys too many for slots get none, and filling them writes nothing.
  const morph::LexiconKey key{0, 0};
  morph::fill_slots("a", &key, 1, nullptr, 0);
}

}  // namespace
