// Streams: every way of cutting the input gives the spans of one whole-text
// call, and a sentence comes out as soon as the bytes after it settle it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// Prose-like random text: words, marks, abbreviations, quotes, brackets,
// line breaks and empty lines, digits, characters outside Windows-1252,
// zero-width and combining characters, marked blocks.
std::string random_text(std::mt19937& random, size_t size) {
  // Every entry is complete UTF-8, so any sequence of them is valid text, with characters of one
  // to four bytes for the cuts to split. A hex escape takes in all hex digits that follow it, so a
  // new entry must not have a letter from a to f or a digit right after one.
  static const char* const pieces[] = {"the",
                                       "house",
                                       "Mr.",
                                       "Dr.",
                                       "etc.",
                                       "z.B.",
                                       "U.S.",
                                       "A.",
                                       "B.",
                                       "It",
                                       "Then",
                                       "She",
                                       "und",
                                       "Haus",
                                       "3.",
                                       "1999.",
                                       "...",
                                       ".",
                                       "!",
                                       "?",
                                       ",",
                                       ";",
                                       ":",
                                       "\"",
                                       "'",
                                       "(",
                                       ")",
                                       "\n",
                                       "\n\n",
                                       "\t",
                                       "  ",
                                       "caf\xc3\xa9",
                                       "\xc3\x84pfel",
                                       "\xe2\x80\x9c",
                                       "\xe2\x80\x9d",
                                       "\xf0\x9f\x98\x80",
                                       "\xe3\x80\x82",
                                       "\xcc\x81",
                                       "\xe2\x80\x8b",
                                       "\xef\xbc\x8e",
                                       ":t.",
                                       ":et.",
                                       "-",
                                       "2",
                                       "\xc2\xa0",
                                       "word.The",
                                       "Na\xc3\xafve"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  // About four pieces in ten get no space after them, which runs marks and words together, such as
  // "Mr.It".
  std::bernoulli_distribution space(0.6);
  std::string out;
  // The text is not trimmed to the size, since that could split a character; it may run over by
  // part of the last piece and its space.
  while (out.size() < size) {
    out += pieces[pick(random)];
    if (space(random)) out += ' ';
  }
  return out;
}

// Steps of 1 to most_piece bytes make the cuts strictly increasing and below size. A first step
// that reaches the size leaves no cuts, and the text goes in whole.
std::vector<size_t> random_cuts(std::mt19937& random, size_t size, size_t most_piece) {
  std::vector<size_t> cuts;
  std::uniform_int_distribution<size_t> step(1, most_piece);
  for (size_t at = step(random); at < size; at += step(random)) cuts.push_back(at);
  return cuts;
}

// For size 4 the cuts are 1, 2 and 3, which makes four pieces of one byte.
std::vector<size_t> every_byte(size_t size) {
  std::vector<size_t> cuts;
  for (size_t k = 1; k < size; ++k) cuts.push_back(k);
  return cuts;
}

struct Named {
  std::string name;
  std::string text;
};

std::vector<Named> corpus_texts() {
  std::vector<Named> out;
  for (const char* name : {"sample-en.txt", "sample-de.txt"})
    out.push_back({name, text_test::cp1252_to_utf8(
                             text_test::file_bytes(std::string(SEG_SAMPLE_DIR) + "/" + name))});
  for (const char* name : {"match-en.txt", "match-de.txt"})
    out.push_back({name, text_test::cp1252_to_utf8(
                             text_test::file_bytes(std::string(SEG_TEST_DATA_DIR) + "/" + name))});
  // Read as it is, without the conversion the files above need.
  out.push_back({"shared-texts.txt",
                 text_test::file_bytes(std::string(SEG_TEST_DATA_DIR) + "/shared-texts.txt")});
  std::mt19937 random(26);
  for (int k = 0; k < 6; ++k)
    out.push_back({"random " + std::to_string(k), random_text(random, 3000 + 2000 * k)});
  // NUL bytes end texts inside the input.
  std::string texts;
  // One and two NULs take turns, so that two in a row also put an empty text between two others.
  // The NULs come from a counted string because a literal would end at the first one.
  for (int k = 0; k < 5; ++k) texts += random_text(random, 700) + std::string(k % 2 + 1, '\0');
  out.push_back({"NUL-ended texts", texts});
  return out;
}

TEST(Stream, EveryCuttingGivesTheWholeTextSpans) {
  const text_test::Language english("en"), german("de");
  const std::vector<Named> texts = corpus_texts();
  std::mt19937 random(2026);
  for (const auto* language : {&english, &german}) {
    for (const bool line_mode : {false, true}) {
      for (const int32_t unit : {SEGTEXT_BYTES, SEGTEXT_UTF16}) {
        const segtext_options o = text_test::options(SEGTEXT_UTF8, unit, line_mode);
        // The whole-text call and the stream get the same options. Both handles then serve all
        // texts in turn, so anything a stream kept from one text would show in the spans of the
        // next.
        const text_test::Segmenter whole(language->get(), o);
        const text_test::Stream stream(language->get(), o);
        for (const Named& text : texts) {
          SCOPED_TRACE(text.name + " " + segtext_language_name(language->get()) +
                       (line_mode ? " line mode" : "") + (unit == SEGTEXT_UTF16 ? " UTF-16" : ""));
          const Spans expected = whole.segment(text.text);
          // Without this, two empty results would pass as equal.
          ASSERT_FALSE(expected.empty());
          // The first cutting has no cuts and feeds the text in one go. The others have pieces of
          // up to 7, 300 and 5000 bytes, so that cuts fall inside characters and words as well as
          // many sentences apart.
          std::vector<std::vector<size_t>> cuttings = {{},
                                                       random_cuts(random, text.text.size(), 7),
                                                       random_cuts(random, text.text.size(), 300),
                                                       random_cuts(random, text.text.size(), 5000)};
          // One-byte pieces once per text, in English without and in German
          // with line mode: the slowest cutting by far.
          if (unit == SEGTEXT_BYTES && line_mode == (language == &german))
            cuttings.push_back(every_byte(text.text.size()));
          for (size_t c = 0; c < cuttings.size(); ++c) {
            int32_t status = -1;
            EXPECT_EQ(text_test::stream(stream.get(), text.text, cuttings[c], &status), expected)
                << "cutting " << c;
            EXPECT_EQ(status, SEGTEXT_OK);
          }
        }
      }
    }
  }
}

TEST(Stream, DeliversASentenceOnceTheBytesAfterItSettleIt) {
  const text_test::Language english("en");
  const segtext_options o = text_test::options();
  segtext_stream* stream = nullptr;
  ASSERT_EQ(segtext_stream_create(english.get(), &o, &stream, nullptr), SEGTEXT_OK);
  // Offsets count from the start of the stream, not of the piece: the first three pieces are 33, 5
  // and 6 bytes long, so "Mr." starts at 44. Its sentence ends at 59 and is complete after " came.
  // And", but comes out only with the E at 64.
  struct Step {
    std::string piece;
    Spans delivered;  // all spans delivered so far
  } steps[] = {
      {"First one here. Second one here.\n", {{0, 15}}},
      {"Third", {{0, 15}}},
      // The line break ends the second sentence once the next line shows a
      // capital.
      {" one. ", {{0, 15}, {16, 32}}},
      {"Mr. Smith", {{0, 15}, {16, 32}, {33, 43}}},
      // Until a line break or a capital D, E, G, N or S, what follows could
      // still open a marked block that would take the sentence in.
      {" came. And", {{0, 15}, {16, 32}, {33, 43}}},
      {" Eve", {{0, 15}, {16, 32}, {33, 43}, {44, 59}}},
  };
  Spans spans;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.piece);
    ASSERT_EQ(segtext_stream_feed(stream, step.piece.data(), step.piece.size(), text_test::collect,
                                  &spans, nullptr),
              SEGTEXT_OK);
    EXPECT_EQ(spans, step.delivered);
  }
  // The last words have no sentence mark and nothing after them to settle them, so only the end of
  // the input brings out 60 to 67.
  ASSERT_EQ(segtext_stream_finish(stream, text_test::collect, &spans, nullptr), SEGTEXT_OK);
  EXPECT_EQ(spans, (Spans{{0, 15}, {16, 32}, {33, 43}, {44, 59}, {60, 67}}));
  // Finished, it starts anew from offset 0.
  spans.clear();
  // The cut at 2 parts "Hi" from its full stop.
  EXPECT_EQ(text_test::stream(stream, "Hi. Bye.", {2}), (Spans{{0, 3}, {4, 8}}));
  segtext_stream_destroy(stream);
}

TEST(Stream, InvalidUtf8StopsItAtTheFaultsOffsetUntilReset) {
  const text_test::Language english("en");
  const segtext_options o = text_test::options();
  segtext_stream* stream = nullptr;
  ASSERT_EQ(segtext_stream_create(english.get(), &o, &stream, nullptr), SEGTEXT_OK);
  // The byte at 34 opens a character of three bytes, but the third is a bracket. The fault is
  // placed at the character's first byte, not at the bracket at 36.
  const std::string text = "One here. See two. Do three. Four \xe2\x82( here.";
  int32_t status = 0;
  segtext_error error;
  // What the whole-text call delivers before the fault at byte 34.
  const Spans whole = text_test::segment(english.get(), text, o, &status, &error);
  ASSERT_EQ(status, SEGTEXT_INVALID_UTF8);
  ASSERT_EQ(error.offset, 34);
  // "Do three." is complete at 28 but missing here: the F after it is not one of the capitals that
  // settle a sentence, while the S and the D after the first two are.
  ASSERT_EQ(whole, (Spans{{0, 9}, {10, 18}}));
  for (const std::vector<size_t>& cuts :
       {std::vector<size_t>{}, std::vector<size_t>{35}, every_byte(text.size())}) {
    // The cut at 35 falls inside the faulty character, right after its first byte, so the stream
    // has to keep that byte's offset from one piece to the next to report 34.
    const Spans spans = text_test::stream(stream, text, cuts, &status, &error);
    EXPECT_EQ(status, SEGTEXT_INVALID_UTF8);
    EXPECT_EQ(error.offset, 34);
    EXPECT_EQ(spans, whole);
    Spans after;
    // After the fault even a valid byte is refused and delivers nothing.
    EXPECT_EQ(segtext_stream_feed(stream, "x", 1, text_test::collect, &after, &error),
              SEGTEXT_WRONG_STATE);
    EXPECT_TRUE(after.empty());
    // Needed before the next cutting, which uses the same stream and expects offsets from 0 again.
    segtext_stream_reset(stream);
  }
  // An incomplete character at the end is a fault when the input ends.
  EXPECT_EQ(text_test::stream(stream, "Hi. Do it. \xe2\x82", {}, &status, &error), (Spans{{0, 3}}));
  EXPECT_EQ(status, SEGTEXT_INVALID_UTF8);
  // The D settles "Hi." before the fault; "Do it." ends at 10 with only a space and the broken
  // character at 11 after it, so it is not delivered.
  EXPECT_EQ(error.offset, 11);
  segtext_stream_destroy(stream);
}

}  // namespace
