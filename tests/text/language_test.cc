// Languages: names, and users' word lists read once at opening for every
// handle made from the language, with their faults reported there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/word_lists.h"
#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// Opens languages by name or with word lists from files, and checks the handle, the status and the
// error that come back. The tests that bring lists go through open_with, which puts the paths into
// an options struct; the test of names calls segtext_language_open itself, without options. The
// options only point into the two vectors taken by value, so they hold good until open_with
// returns and no longer. The caller has to release the language it gets, and a failed opening is
// expected to give null.
segtext_language* open_with(const char* name, std::vector<const char*> abbreviations,
                            std::vector<const char*> words, int32_t* status, segtext_error* error) {
  segtext_language_options options;
  segtext_language_options_init(&options);
  options.abbreviation_files = abbreviations.data();
  options.abbreviation_file_count = abbreviations.size();
  options.word_files = words.data();
  options.word_file_count = words.size();
  segtext_language* language = nullptr;
  *status = segtext_language_open(name, &options, &language, error);
  return language;
}

// A name may be a word, a short form or a decimal number, and its case counts: "english" opens,
// "English" does not. A number without a short form is its own name, so 7 gives "7" where 28268
// gives "nl". 99999999999 does not fit into the 32-bit code and is refused, not cut down.
TEST(Language, NamesAndCodes) {
  struct Case {
    const char* name;
    int32_t status;
    int32_t code;
    const char* short_name;
  } cases[] = {{"en", SEGTEXT_OK, 1, "en"},
               {"english", SEGTEXT_OK, 1, "en"},
               {"de", SEGTEXT_OK, 0, "de"},
               {"german", SEGTEXT_OK, 0, "de"},
               {"1", SEGTEXT_OK, 1, "en"},
               {"7", SEGTEXT_OK, 7, "7"},
               {"french", SEGTEXT_OK, 26226, "fr"},
               {"28268", SEGTEXT_OK, 28268, "nl"},
               {"-3", SEGTEXT_OK, -3, "-3"},
               {"English", SEGTEXT_UNKNOWN_LANGUAGE, -1, ""},
               {"", SEGTEXT_UNKNOWN_LANGUAGE, -1, ""},
               {"99999999999", SEGTEXT_UNKNOWN_LANGUAGE, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    segtext_language* language = nullptr;
    segtext_error error;
    EXPECT_EQ(segtext_language_open(c.name, nullptr, &language, &error), c.status);
    EXPECT_EQ(error.status, c.status);
    // A failed row gets here without a language, so these two calls also fix what a null handle
    // answers: code -1 and an empty name.
    EXPECT_EQ(segtext_language_code(language), c.code);
    EXPECT_STREQ(segtext_language_name(language), c.short_name);
    // A language without word lists still segments.
    if (language != nullptr) {
      EXPECT_EQ(text_test::segment(language, "He left. Then.", text_test::options()).size(), 2u);
    }
    segtext_language_release(language);
  }
}

TEST(Language, UsersListsServeEveryHandleMadeFromIt) {
  const std::string abbreviations = word_lists::write_list("text-abbr.txt", {"Foo. inner"});
  int32_t status = 0;
  segtext_error error;
  // A bare handle instead of a text_test::Language, because the test must release it before the
  // last use of the stream.
  segtext_language* with = open_with("en", {abbreviations.c_str()}, {}, &status, &error);
  ASSERT_EQ(status, SEGTEXT_OK) << error.message;
  const text_test::Language without("en");
  const std::string text = "He met Foo. Bar came along.";
  EXPECT_EQ(text_test::segment(without.get(), text, text_test::options()).size(), 2u);
  // The list stays with the language after the file is gone.
  std::remove(abbreviations.c_str());
  const text_test::Stream stream(with, text_test::options());
  EXPECT_EQ(text_test::segment(with, text, text_test::options()), (Spans{{0, 27}}));
  EXPECT_EQ(text_test::stream(stream.get(), text, {5, 11}), (Spans{{0, 27}}));
  segtext_language_release(with);  // the stream keeps its own reference
  EXPECT_EQ(text_test::stream(stream.get(), text, {}), (Spans{{0, 27}}));
}

TEST(Language, AListThatDoesNotReadFailsTheOpening) {
  const std::string bad_abbreviation =
      word_lists::write_list("text-bad-abbr.txt", {"# a comment", "Mr. title", "Xy. sometimes"});
  const std::string bad_words =
      word_lists::write_list("text-bad-words.txt", {"Haus noun", "Dach noun,klingon"});
  const std::string missing = testing::TempDir() + "text-no-such-list.txt";
  struct Case {
    std::vector<const char*> abbreviations, words;
    int32_t status;
    // Counted from 1; 0 where the file itself cannot be read and there is no line to name.
    int64_t line;
    std::string in_message;
  } cases[] = {
      {{bad_abbreviation.c_str()}, {}, SEGTEXT_BAD_LINE, 3, "text-bad-abbr.txt:3"},
      {{}, {bad_words.c_str()}, SEGTEXT_BAD_LINE, 2, "text-bad-words.txt:2"},
      {{missing.c_str()}, {}, SEGTEXT_CANNOT_READ, 0, "text-no-such-list.txt"},
      {{}, {missing.c_str()}, SEGTEXT_CANNOT_READ, 0, "text-no-such-list.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in_message);
    int32_t status = 0;
    segtext_error error;
    segtext_language* language = open_with("de", c.abbreviations, c.words, &status, &error);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(language, nullptr);
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(std::string(error.message).find(c.in_message), std::string::npos) << error.message;
  }
}

}  // namespace
