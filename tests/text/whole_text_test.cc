// The whole-text call: the former C++ header's result (tests/support/
// reference_spans.h) on the samples and the test texts, in every unit and
// both encodings; characters that convert to
// nothing; invalid UTF-8; the array forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reference_spans.h"
#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

Spans header_spans(ReferenceSpans& reference, const std::string& text, bool characters) {
  Spans out;
  for (const auto& [start, end] : reference.spans(text, characters))
    out.emplace_back(static_cast<int64_t>(start), static_cast<int64_t>(end));
  return out;
}

// The test texts: the samples, the matcher's texts, and the shared texts
// (UTF-8, with characters outside Windows-1252, kept whole with their
// separators).
std::vector<std::pair<std::string, std::string>> texts() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : {"sample-en.txt", "sample-de.txt"})
    out.emplace_back(name, text_test::cp1252_to_utf8(
                               text_test::file_bytes(std::string(SEG_SAMPLE_DIR) + "/" + name)));
  for (const char* name : {"match-en.txt", "match-de.txt"})
    out.emplace_back(name, text_test::cp1252_to_utf8(
                               text_test::file_bytes(std::string(SEG_TEST_DATA_DIR) + "/" + name)));
  out.emplace_back("shared-texts.txt",
                   text_test::file_bytes(std::string(SEG_TEST_DATA_DIR) + "/shared-texts.txt"));
  return out;
}

TEST(WholeText, GivesTheCppHeadersSpansInEveryUnit) {
  const text_test::Language english("en"), german("de");
  const auto all = texts();
  for (const bool line_mode : {false, true}) {
    for (const auto* language : {&english, &german}) {
      const int32_t code = segtext_language_code(language->get());
      ReferenceSpans reference(code, line_mode);
      const text_test::Segmenter bytes(
          language->get(),
          text_test::exact(text_test::options(SEGTEXT_UTF8, SEGTEXT_BYTES, line_mode)));
      const text_test::Segmenter code_points(
          language->get(),
          text_test::exact(text_test::options(SEGTEXT_UTF8, SEGTEXT_CODE_POINTS, line_mode)));
      for (const auto& [name, utf8] : all) {
        ASSERT_GT(utf8.size(), 500u) << name;
        SCOPED_TRACE(name + " " + segtext_language_name(language->get()) +
                     (line_mode ? " line mode" : ""));
        EXPECT_EQ(bytes.segment(utf8), header_spans(reference, utf8, false));
        EXPECT_EQ(code_points.segment(utf8), header_spans(reference, utf8, true));
      }
    }
  }
}

TEST(WholeText, Cp1252InputGivesTheHeadersSpans) {
  const text_test::Language english("en");
  const std::string text = text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  ReferenceSpans reference(1, false, segmenter::Encoding::cp1252);
  const Spans expected = header_spans(reference, text, false);
  ASSERT_GT(expected.size(), 100u);
  for (const int32_t unit : {SEGTEXT_BYTES, SEGTEXT_CODE_POINTS, SEGTEXT_UTF16})
    EXPECT_EQ(text_test::segment(english.get(), text,
                                 text_test::exact(text_test::options(SEGTEXT_CP1252, unit))),
              expected)
        << unit;
}

// Latin-1 input (a host's one-byte strings) gives the spans of the same
// characters in UTF-8, counted in characters; its C1 controls are not
// Windows-1252's characters (0x85 is no ellipsis, 0x94 no quotation mark)
// but stand in as their UTF-8 forms do, between sentences and inside them.
TEST(WholeText, Latin1InputGivesTheSpansOfTheSameCharactersInUtf8) {
  const text_test::Language english("en"), german("de");
  std::vector<std::string> latin1 = {
      "Er sagt nein\x85 Dann geht er. Sie bleibt\x94 hier.",
      "One.\x85Two. Three\x80 four.\x9f Five.\x8d\x8d",
      "\x96"
      "Caf\xe9 \xa0"
      "au lait. Stra\xdf"
      "e, \xbfs\xed? \xabNein.\xbb Ende.\n\nNext\x85\x85",
  };
  // The German sample without its characters outside Latin-1, with a C1
  // control after every sentence end of some paragraphs.
  std::string sample;
  for (const char c : text_test::file_bytes(SEG_SAMPLE_DIR "/sample-de.txt")) {
    const char32_t cp = segmenter::text::cp1252_code_point(static_cast<unsigned char>(c));
    if (cp < 0x100) sample.push_back(c);
    if (c == '.' && sample.size() % 3 == 0) sample.push_back('\x85');
  }
  latin1.push_back(sample);
  for (const std::string& text : latin1) {
    std::string utf8;
    for (const char c : text) segmenter::text::append_utf8(&utf8, static_cast<unsigned char>(c));
    SCOPED_TRACE(text.substr(0, 60));
    for (const auto* language : {&english, &german}) {
      for (const bool exact : {true, false}) {
        const auto with = [exact](segtext_options o) { return exact ? text_test::exact(o) : o; };
        const Spans expected = text_test::segment(
            language->get(), utf8, with(text_test::options(SEGTEXT_UTF8, SEGTEXT_CODE_POINTS)));
        ASSERT_FALSE(expected.empty());
        for (const int32_t unit : {SEGTEXT_BYTES, SEGTEXT_CODE_POINTS, SEGTEXT_UTF16})
          EXPECT_EQ(text_test::segment(language->get(), text,
                                       with(text_test::options(SEGTEXT_LATIN1, unit))),
                    expected)
              << unit << (exact ? " exact" : "");
      }
    }
  }
}

TEST(WholeText, CountsInEveryUnit) {
  const text_test::Language english("en");
  struct Case {
    std::string text;
    Spans bytes, code_points, utf16;
  } cases[] = {
      {"He left. Then she came.", {{0, 8}, {9, 23}}, {{0, 8}, {9, 23}}, {{0, 8}, {9, 23}}},
      // A two-byte and a three-byte character.
      {"Caf\xc3\xa9 \xe2\x82\xac. Then she came.",
       {{0, 10}, {11, 25}},
       {{0, 7}, {8, 22}},
       {{0, 7}, {8, 22}}},
      // Characters past U+FFFF: four bytes, one code point, two UTF-16 units.
      {"Done. \xf0\x9f\x98\x80 Next one. Great \xf0\x9f\x91\x8d!",
       {{0, 5}, {6, 20}, {21, 32}},
       {{0, 5}, {6, 17}, {18, 26}},
       {{0, 5}, {6, 18}, {19, 28}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_test::segment(english.get(), c.text, text_test::options()), c.bytes);
    EXPECT_EQ(text_test::segment(english.get(), c.text,
                                 text_test::options(SEGTEXT_UTF8, SEGTEXT_CODE_POINTS)),
              c.code_points);
    EXPECT_EQ(
        text_test::segment(english.get(), c.text, text_test::options(SEGTEXT_UTF8, SEGTEXT_UTF16)),
        c.utf16);
  }
}

// A character that converts to nothing belongs to a sentence, never to the
// white space between them: with the character before it, or after a
// blank with the one after it.
TEST(WholeText, CharactersThatConvertToNothingStayInASentence) {
  const text_test::Language english("en");
  const std::string acute = "\xcc\x81";     // U+0301, combining
  const std::string zwsp = "\xe2\x80\x8b";  // U+200B, zero width
  struct Case {
    std::string text;
    Spans spans;
  } cases[] = {
      {"He left. " + acute + "Then she came.", {{0, 8}, {9, 25}}},
      {"He left." + acute + " Then she came.", {{0, 10}, {11, 25}}},
      {"He left. " + zwsp + zwsp + "Then she came.", {{0, 8}, {9, 29}}},
      {acute + "He left. Then she came.", {{0, 10}, {11, 25}}},
      {"He left" + acute + ". Then she came" + acute, {{0, 10}, {11, 26}}},
      // A byte-order mark is no part of the text.
      {"\xef\xbb\xbfHe left. \xef\xbb\xbf" + acute + "Then.", {{3, 11}, {15, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_test::segment(english.get(), c.text, text_test::options()), c.spans);
  }
}

TEST(WholeText, NulEndsATextAndOffsetsGoOn) {
  const text_test::Language english("en");
  const std::string text = std::string("He left. Then") + '\0' + "she came. Bye.";
  EXPECT_EQ(text_test::segment(english.get(), text, text_test::options()),
            (Spans{{0, 8}, {9, 13}, {14, 23}, {24, 28}}));
}

TEST(WholeText, InvalidUtf8DeliversTheSettledSentencesThenTheOffset) {
  const text_test::Language english("en");
  // Whatever comes at the fault, the sentences that end well before it stay.
  std::string prose;
  for (int k = 0; k < 400; ++k) prose += "Sentence number " + std::to_string(k) + " is here. ";
  struct Case {
    std::string before;
    std::string fault;
  } cases[] = {{prose, "\xff"},         {prose, "\xc3("},
               {prose, "\xed\xa0\x80"}, {prose, "\xf4\x90\x80\x80"},
               {prose, "\xc0\xaf"},     {prose + "Tail", "\xe2\x82"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string text = c.before + c.fault + " More text. And more.";
    segtext_error error;
    int32_t status = 0;
    const Spans got =
        text_test::segment(english.get(), text, text_test::options(), &status, &error);
    EXPECT_EQ(status, SEGTEXT_INVALID_UTF8);
    EXPECT_EQ(error.offset, static_cast<int64_t>(c.before.size()));
    EXPECT_NE(std::string(error.message).find(std::to_string(c.before.size())), std::string::npos);
    // The same text with the fault replaced: what was delivered is its
    // beginning, and only the last sentence or two before the fault wait.
    const Spans replaced = text_test::segment(
        english.get(), text,
        text_test::options(SEGTEXT_UTF8, SEGTEXT_BYTES, false, SEGTEXT_INVALID_REPLACE));
    ASSERT_GE(replaced.size(), 402u);
    ASSERT_GE(got.size(), 398u);
    EXPECT_EQ(got, Spans(replaced.begin(), replaced.begin() + static_cast<long>(got.size())));
  }
}

TEST(WholeText, ArrayFormsGiveTheSameSpans) {
  const text_test::Language english("en");
  const std::string text = "One here. Two here. Three here. Four here.";
  const segtext_options o = text_test::options();
  segtext_segmenter* segmenter = nullptr;
  ASSERT_EQ(segtext_segmenter_create(english.get(), &o, &segmenter, nullptr), SEGTEXT_OK);
  const Spans expected = text_test::segment(english.get(), text, o);
  ASSERT_EQ(expected.size(), 4u);

  segtext_span spans[4] = {};
  size_t count = 99;
  segtext_error error;
  // Too small: the first ones, the number there are, and NO_SPACE.
  EXPECT_EQ(segtext_segment_spans(segmenter, text.data(), text.size(), spans, 2, &count, &error),
            SEGTEXT_NO_SPACE);
  EXPECT_EQ(error.status, SEGTEXT_NO_SPACE);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(spans[1].end, expected[1].second);
  EXPECT_EQ(spans[2].end, 0);  // nothing written past the capacity
  EXPECT_EQ(segtext_segment_spans(segmenter, text.data(), text.size(), nullptr, 0, &count, nullptr),
            SEGTEXT_NO_SPACE);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(segtext_segment_spans(segmenter, text.data(), text.size(), spans, 4, &count, nullptr),
            SEGTEXT_OK);
  EXPECT_EQ(spans[3].start, expected[3].first);

  const segtext_span* owned = nullptr;
  EXPECT_EQ(segtext_segment_all(segmenter, text.data(), text.size(), &owned, &count, nullptr),
            SEGTEXT_OK);
  ASSERT_EQ(count, 4u);
  for (size_t k = 0; k < count; ++k)
    EXPECT_EQ(std::make_pair(owned[k].start, owned[k].end), expected[k]);
  segtext_segmenter_destroy(segmenter);
}

TEST(WholeText, RefusesBadArgumentsAndSaysWhy) {
  const text_test::Language english("en");
  segtext_options o = text_test::options();
  o.unit = 7;
  segtext_segmenter* segmenter = nullptr;
  segtext_error error;
  EXPECT_EQ(segtext_segmenter_create(english.get(), &o, &segmenter, &error),
            SEGTEXT_INVALID_ARGUMENT);
  EXPECT_EQ(segmenter, nullptr);
  EXPECT_STRNE(error.message, "");
  EXPECT_EQ(segtext_language_open("klingon", nullptr, nullptr, &error), SEGTEXT_INVALID_ARGUMENT);
  segtext_language* language = nullptr;
  EXPECT_EQ(segtext_language_open("klingon", nullptr, &language, &error), SEGTEXT_UNKNOWN_LANGUAGE);
  EXPECT_EQ(language, nullptr);
  EXPECT_EQ(segtext_segment(nullptr, "x", 1, text_test::collect, nullptr, &error),
            SEGTEXT_INVALID_ARGUMENT);
  EXPECT_STREQ(segtext_status_message(SEGTEXT_INVALID_UTF8), "invalid UTF-8");
  EXPECT_STREQ(segtext_status_message(12345), "unknown status");
  EXPECT_STREQ(segtext_version(), SEG_PROJECT_VERSION);
}

}  // namespace
