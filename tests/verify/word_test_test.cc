// The word tests and the lemma lookup against a scripted morphology.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "api/internals.h"
#include "extern/qal_morph.h"
#include "tests/support/scripted_extern.h"
#include "verify/verify.h"

namespace {

// Checks word_test and lemma_lookup against morphology answers scripted in advance, covering the
// result and, in most tests, how many lookups were made. Two tables of WordCase rows go through
// check, which scripts a row's one word, sets the language and compares both numbers. The
// remaining tests cover what a row can't express: the arguments handed to the morphology, non-zero
// results, a missing segmenter or tokenizer, an empty morphology slot and a null word.
class WordTestFixture : public testing::Test {
 protected:
  // Members are initialised before this body runs, so the pointer set here is not wiped by the
  // braces on segmenter.
  WordTestFixture() { segmenter.tokenizer = handle.get(); }

  int morph_object = 0;  // stands for the morphology handle
  FakeTokenizerHandle handle{&morph_object};
  Segmenter segmenter{};
};

// Rows are filled by position, and the defaults mean one lookup in language 1, English. A row that
// needs another language must therefore spell out lookups too: a tail of 0, 1, 2 means want 0
// after one lookup in language 2.
struct WordCase {
  int line;
  std::string word;
  WordTest test;
  std::optional<MorphAnswer> answer;  // none: the word is unknown
  int want;
  size_t lookups = 1;
  int32_t language = 1;
};

// Part of speech 3 is neither the name class nor one of the values 1 and 2 that capitalised_cases
// treats specially, so it never decides a capitalised row by itself.
const MorphAnswer lower_lemma{.lemma = "then", .part_of_speech = 3};
const MorphAnswer a_name{.lemma = "paris", .part_of_speech = QAL_MORPH_NAME};

// An unknown word counts as not a name, so its not_a_name row wants 1 while its a_name row wants
// 0. The rows with unknown test numbers still script an answer, so the expected 0 comes from the
// test number and not from a failed lookup.
const WordCase known_and_class_cases[] = {
    {__LINE__, "Then", WordTest::known, lower_lemma, 1},
    {__LINE__, "Then", WordTest::known, std::nullopt, 0},
    {__LINE__, "Paris", WordTest::a_name, a_name, 1},
    {__LINE__, "Then", WordTest::a_name, lower_lemma, 0},
    {__LINE__, "Then", WordTest::a_name, std::nullopt, 0},
    {__LINE__, "Paris", WordTest::not_a_name, a_name, 0},
    {__LINE__, "Then", WordTest::not_a_name, lower_lemma, 1},
    {__LINE__, "Then", WordTest::not_a_name, std::nullopt, 1},
    // Unknown test numbers answer 0 without asking.
    {__LINE__, "Then", WordTest{0}, lower_lemma, 0, 0},
    {__LINE__, "Then", WordTest{3}, lower_lemma, 0, 0},
    {__LINE__, "Then", WordTest{9}, lower_lemma, 0, 0},
    {__LINE__, "Then", WordTest{12}, lower_lemma, 0, 0},
    {__LINE__, "Then", WordTest{-1}, lower_lemma, 0, 0},
};

// The lookup count tells apart two ways of answering 0: "then" wants 0 with no lookup because its
// first byte already fails, while an unknown "Then" wants 0 after one. Lemmas such as "\x8e" "bc"
// are split in two literals because b and c are hex digits and would otherwise be read as part of
// the escape.
const WordCase capitalised_cases[] = {
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma, lower_lemma, 1},
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma, std::nullopt, 0},
    // A first byte that lower-casing leaves alone fails before the lookup.
    {__LINE__, "", WordTest::capitalised_over_lower_lemma, lower_lemma, 0, 0},
    {__LINE__, "1st", WordTest::capitalised_over_lower_lemma, lower_lemma, 0, 0},
    {__LINE__, " Then", WordTest::capitalised_over_lower_lemma, lower_lemma, 0, 0},
    {__LINE__, "then", WordTest::capitalised_over_lower_lemma, lower_lemma, 0, 0},
    {__LINE__, "\xc4rger", WordTest::capitalised_over_lower_lemma, lower_lemma, 0,
     0},  // a hyphen in code page 858
    // These count as changed by lower-casing and reach the lookup.
    {__LINE__, "\xe0x", WordTest::capitalised_over_lower_lemma, lower_lemma, 1},
    {__LINE__, "@home", WordTest::capitalised_over_lower_lemma, lower_lemma, 1},
    {__LINE__, "\x01", WordTest::capitalised_over_lower_lemma, lower_lemma, 1},
    // Part of speech 2 never passes; 1 fails in language 0 only.
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "then", .part_of_speech = 2}, 0},
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "then", .part_of_speech = 2}, 0, 1, 2},
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "then", .part_of_speech = 1}, 1},
    {__LINE__, "Then", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "then", .part_of_speech = 1}, 0, 1, 0},
    // The lemma's first byte, normalised, must not be changed by lower-casing.
    {__LINE__, "Paris", WordTest::capitalised_over_lower_lemma, MorphAnswer{.lemma = "Paris"}, 0},
    {__LINE__, "Abc", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "\x8e"
                          "bc"},
     0},
    {__LINE__, "Abc", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "\xc4"
                          "bc"},
     1},
    {__LINE__, "Abc", WordTest::capitalised_over_lower_lemma, MorphAnswer{.lemma = "1bc"}, 1},
    {__LINE__, "Abc", WordTest::capitalised_over_lower_lemma, MorphAnswer{.lemma = ""}, 1},
    // The English pronoun, byte for byte and in English only.
    {__LINE__, "I", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "i", .part_of_speech = 5}, 0},
    {__LINE__, "I", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "i", .part_of_speech = 5}, 1, 1, 2},
    {__LINE__, "I", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "i", .part_of_speech = 5}, 1, 1, 0},
    {__LINE__, "Is", WordTest::capitalised_over_lower_lemma,
     MorphAnswer{.lemma = "is", .part_of_speech = 5}, 1},
};

// Each row gets a morphology of its own that knows just its word.
void check(const WordCase& c, Segmenter& segmenter) {
  // A failed expectation reports a line inside this function; the trace adds the line of the table
  // row.
  SCOPED_TRACE(c.line);
  ScriptedMorphology morph;
  if (c.answer.has_value()) {
    morph.knows(c.word, *c.answer);
  } else {
    morph.unknown(c.word);
  }
  // The segmenter is shared by all rows of a test, so the language is set each time; otherwise a
  // row after one in language 0 or 2 would inherit it.
  segmenter.language = c.language;
  // The empty word arrives as a pointer to a NUL, not as a null pointer, which has its own test.
  EXPECT_EQ(word_test(c.word.c_str(), &segmenter, c.test), c.want);
  EXPECT_EQ(morph.lookup_count(), c.lookups);
}

TEST_F(WordTestFixture, KnownWordAndClass21) {
  for (const WordCase& c : known_and_class_cases) check(c, segmenter);
}

TEST_F(WordTestFixture, CapitalisedWordWithLowerCaseLemma) {
  for (const WordCase& c : capitalised_cases) check(c, segmenter);
}

TEST_F(WordTestFixture, LookupGoesToTheMorphologyInTheTokenizerRecord) {
  ScriptedMorphology morph;
  // The values 21 and 9 differ from each other and from the preset -1, so swapped or unwritten
  // outputs would show.
  morph.knows("Then", {.lemma = "then", .part_of_speech = 21, .extra = 9});
  char lemma[16] = "untouched";
  int32_t part_of_speech = -1;
  int32_t extra = -1;
  EXPECT_EQ(lemma_lookup(&segmenter, "Then", lemma, sizeof lemma, &part_of_speech, &extra), 1);
  EXPECT_STREQ(lemma, "then");
  EXPECT_EQ(part_of_speech, 21);
  EXPECT_EQ(extra, 9);
  ASSERT_EQ(morph.lookup_count(), 1u);
  // Comparing addresses proves that the morphology comes from the tokenizer record; the value of
  // morph_object plays no part.
  EXPECT_EQ(morph.lookups()[0].morph, &morph_object);
  EXPECT_EQ(morph.lookups()[0].word, "Then");
  EXPECT_EQ(morph.lookups()[0].lemma_size, 16);

  // The word tests hand over a buffer of 256 bytes.
  EXPECT_EQ(word_test("Then", &segmenter, WordTest::a_name), 1);
  ASSERT_EQ(morph.lookup_count(), 2u);
  EXPECT_EQ(morph.lookups()[1].lemma_size, 256);
}

TEST_F(WordTestFixture, AnyNonZeroResultIsNotFound) {
  for (const int32_t result : {1, -1, 7}) {
    SCOPED_TRACE(result);
    ScriptedMorphology morph;
    // One script serves all three lookups below, each of which gets this result.
    morph.unknown("Then", result);
    char lemma[256] = "";
    int32_t part_of_speech = 0;
    int32_t extra = 0;
    EXPECT_EQ(lemma_lookup(&segmenter, "Then", lemma, sizeof lemma, &part_of_speech, &extra), 0);
    EXPECT_EQ(word_test("Then", &segmenter, WordTest::known), 0);
    EXPECT_EQ(word_test("Then", &segmenter, WordTest::not_a_name), 1);
  }
}

TEST(WordTest, WithoutSegmenterOrTokenizerNothingIsFound) {
  ScriptedMorphology morph;  // any lookup would be an unscripted call
  Segmenter segmenter{};
  char lemma[256] = "untouched";
  int32_t part_of_speech = -1;
  int32_t extra = -1;
  // The cast gives both list elements the same pointer type; a bare nullptr would stop the list's
  // type from being deduced.
  for (Segmenter* s : {static_cast<Segmenter*>(nullptr), &segmenter}) {
    SCOPED_TRACE(s == nullptr ? "no segmenter" : "no tokenizer");
    EXPECT_EQ(lemma_lookup(s, "Then", lemma, sizeof lemma, &part_of_speech, &extra), 0);
    EXPECT_EQ(word_test("Then", s, WordTest::capitalised_over_lower_lemma), 0);
    EXPECT_EQ(word_test("Then", s, WordTest::known), 0);
    EXPECT_EQ(word_test("Then", s, WordTest::not_a_name), 1);
    EXPECT_EQ(word_test("Then", s, WordTest::a_name), 0);
  }
  // Checked after both passes, so neither the null segmenter nor the missing tokenizer may write
  // to the outputs.
  EXPECT_STREQ(lemma, "untouched");
  EXPECT_EQ(part_of_speech, -1);
  EXPECT_EQ(morph.lookup_count(), 0u);
}

// An attached tokenizer whose morphology slot is empty: every word is found,
// with an empty lemma and part of speech 0.
TEST(WordTest, EmptyMorphologySlotFindsEveryWordWithoutAnswers) {
  ScriptedMorphology morph;
  FakeTokenizerHandle handle;
  Segmenter segmenter{};
  segmenter.tokenizer = handle.get();
  char lemma[256] = "untouched";
  int32_t part_of_speech = -1;
  int32_t extra = -1;
  // Found, yet nothing is written: the caller's presets survive, so a result of 1 alone does not
  // mean the outputs were filled.
  EXPECT_EQ(lemma_lookup(&segmenter, "xyz", lemma, sizeof lemma, &part_of_speech, &extra), 1);
  EXPECT_STREQ(lemma, "untouched");
  EXPECT_EQ(part_of_speech, -1);
  EXPECT_EQ(extra, -1);
  for (const int32_t language : {0, 1, 2}) {
    SCOPED_TRACE(language);
    segmenter.language = language;
    // "Xyz" passes in all three languages because an empty lemma is accepted and part of speech 0
    // is neither 1 nor 2; "xyz" still fails on its first byte.
    EXPECT_EQ(word_test("Xyz", &segmenter, WordTest::capitalised_over_lower_lemma), 1);
    EXPECT_EQ(word_test("xyz", &segmenter, WordTest::capitalised_over_lower_lemma), 0);
    EXPECT_EQ(word_test("xyz", &segmenter, WordTest::known), 1);
    EXPECT_EQ(word_test("", &segmenter, WordTest::known), 1);
    EXPECT_EQ(word_test("xyz", &segmenter, WordTest::not_a_name), 1);
    EXPECT_EQ(word_test("xyz", &segmenter, WordTest::a_name), 0);
  }
  segmenter.language = 1;
  // The pronoun is refused even with an empty lemma, so this rule does not depend on the lemma
  // being "i".
  EXPECT_EQ(word_test("I", &segmenter, WordTest::capitalised_over_lower_lemma),
            0);  // English still knows "I"
  EXPECT_EQ(morph.lookup_count(), 0u);
}

// Null gives the same four answers as a missing tokenizer, unlike the empty word, which an empty
// morphology slot reports as known.
TEST_F(WordTestFixture, NullWordIsNeverKnown) {
  EXPECT_EQ(word_test(nullptr, &segmenter, WordTest::capitalised_over_lower_lemma), 0);
  EXPECT_EQ(word_test(nullptr, &segmenter, WordTest::known), 0);
  EXPECT_EQ(word_test(nullptr, &segmenter, WordTest::not_a_name), 1);
  EXPECT_EQ(word_test(nullptr, &segmenter, WordTest::a_name), 0);
}

}  // namespace
