// Users' lists of every size around the points where the tables grow: each
// is loaded and every one of its entries is found, and words next to them
// are not. A table that fills up makes a search for an absent word go round
// for ever, so these would hang rather than fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morphology/morphology.h"
#include "tests/support/word_lists.h"
#include "tokenizer/tokenizer.h"

namespace {

const size_t sizes[] = {1,  2,  3,  4,  5,  6,  7,  8,   9,   15, 16,
                        17, 31, 32, 33, 63, 64, 65, 127, 128, 129};

TEST(ListSizes, EveryWordOfAListOfAnySizeIsFoundAndNoOther) {
  for (const size_t size : sizes) {
    SCOPED_TRACE(testing::Message() << size << " words");
    std::vector<std::string> lines;
    for (size_t i = 0; i < size; ++i) lines.push_back(word_lists::word("zq", i));
    const std::string path = word_lists::write_list("sizes.words", lines);
    void* morph = qal_morph_create_embedded(1);
    ASSERT_NE(morph, nullptr);
    char message[256] = "";
    ASSERT_EQ(qal_morph_load_words(morph, path.c_str(), message, sizeof message), 0) << message;
    for (const word_lists::Lookup& answer : word_lists::look_up(morph, lines)) {
      EXPECT_EQ(answer.result, 0);
      EXPECT_EQ(answer.part_of_speech, QAL_MORPH_WORD);
      EXPECT_EQ(answer.extra, QAL_MORPH_FOUND_LISTED);
    }
    // "zqaa" is no word() of any number.
    const std::vector<std::string> absent = {word_lists::word("zq", size), "zq", "zqaa", "xq",
                                             "zqzzzz"};
    const std::vector<word_lists::Lookup> answers = word_lists::look_up(morph, absent);
    for (size_t i = 0; i < absent.size(); ++i) EXPECT_EQ(answers[i].result, 1) << absent[i];
    qal_morph_destroy(morph);
  }
}

TEST(ListSizes, EveryAbbreviationOfAListOfAnySizeIsFoundAndNoOther) {
  for (const size_t size : sizes) {
    SCOPED_TRACE(testing::Message() << size << " abbreviations");
    std::vector<std::string> lines;
    for (size_t i = 0; i < size; ++i) lines.push_back(word_lists::word("zq", i) + ". inner");
    const std::string path = word_lists::write_list("sizes.abbreviations", lines);
    void* tokenizer = qa_tokenizer_create(1);
    ASSERT_NE(tokenizer, nullptr);
    char message[256] = "";
    ASSERT_EQ(qa_tokenizer_load_abbreviations(tokenizer, path.c_str(), message, sizeof message), 0)
        << message;
    // A listed one is one token that holds its full stop; any other word
    // is a word and a full stop.
    for (size_t i = 0; i <= size; ++i) {
      const std::string w = word_lists::word("zq", i);
      const std::vector<int32_t> got = word_lists::tokens(tokenizer, "a " + w + ". b");
      ASSERT_GE(got.size(), 8u) << w;
      EXPECT_EQ(got[4], i < size ? 6 : 1) << w;
    }
    for (const std::string w : {"zq", "zqaa", "xq"})
      EXPECT_EQ(word_lists::tokens(tokenizer, std::string("a ") + w + ". b")[4], 1) << w;
    qa_tokenizer_destroy(tokenizer);
  }
}

}  // namespace
