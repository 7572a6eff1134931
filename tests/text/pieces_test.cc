// segtext_segment_piece: pieces chained as its contract says give the spans
// of one whole call, wherever the text is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// Cuts a text into pieces, segments them one after another and compares the spans with those of
// one call over the whole text. The helper below does the chaining: it keeps the last boundary
// reached, widens a piece that gets no further, and drops spans already taken. The tests feed it
// cuts from the planner as well as random ones. The tests after that check which inputs a piece
// call turns down and what the planner promises about its cuts, which must lie strictly inside the
// text because the helper adds both ends itself.
struct Chained {
  int32_t status = SEGTEXT_OK;
  Spans spans;
  size_t pieces = 0;  // pieces taken as they were cut, without a join
};

// The spans of `text` from its pieces cut at `cuts` (increasing, inside the
// text): a piece that finds no boundary, or none past the one before it,
// is joined to the next.
Chained chained(segtext_segmenter* segmenter, const std::string& text,
                const std::vector<size_t>& cuts) {
  // With 0 in front and the text's length behind, the piece from cut k to cut k + 1 is simply
  // bounds[k] to bounds[k + 1]. Without cuts the list is {0, size}, and the whole text is one
  // piece.
  std::vector<size_t> bounds{0};
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(text.size());
  Chained out;
  // Below any real boundary, so that the first one found counts as progress even if it is 0, and
  // the filter further down lets every span of the first piece through.
  int64_t previous = -1;
  for (size_t k = 0; k + 1 < bounds.size();) {
    size_t j = k + 1;
    segtext_piece piece{};
    // Widens the piece at its end only; its start stays at bounds[k]. With bounds {0, 100, 200,
    // 300} and no boundary for 100 to 200, the next try is 100 to 300. The loop has no limit of
    // its own on j: it relies on the piece that reaches the text's length giving a boundary past
    // the previous one.
    for (;; ++j) {
      segtext_error error;
      out.status = segtext_segment_piece(segmenter, text.data(), text.size(), bounds[k], bounds[j],
                                         &piece, &error);
      // The spans gathered so far stay in the result, so a caller has to look at the status before
      // it compares them.
      if (out.status != SEGTEXT_OK) return out;
      if (piece.boundary >= 0 && piece.boundary > previous) break;
    }
    // A widened piece has j beyond k + 1 and is not counted, so a low count shows that the joins
    // did the work.
    if (j == k + 1) ++out.pieces;
    // A boundary may lie past the cut where the next piece starts, so that piece can report
    // sentences that were already taken. With previous at 120, spans ending at 110 and 120 are
    // dropped and one ending at 150 is kept.
    for (size_t s = 0; s < piece.count; ++s)
      if (previous < 0 || piece.spans[s].end > previous)
        out.spans.emplace_back(piece.spans[s].start, piece.spans[s].end);
    previous = piece.boundary;
    // The next piece starts at the cut where this one ended, not at its boundary; the filter on
    // previous makes up for the difference.
    k = j;
  }
  return out;
}

// Draws pieces - 1 offsets from 1 to size - 1; for size 100 that is 1 + r % 99, so 1 to 99. The
// size must be at least 2, or the remainder would be taken by zero. Equal draws are merged, which
// keeps the cuts strictly increasing but can leave fewer pieces than asked for.
std::vector<size_t> random_cuts(size_t size, size_t pieces, std::mt19937& random) {
  std::vector<size_t> cuts;
  for (size_t k = 1; k < pieces; ++k) cuts.push_back(1 + random() % (size - 1));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

segtext_options with_line_breaks(int32_t line_breaks) {
  segtext_options o = text_test::options();
  o.line_breaks = line_breaks;
  return o;
}

TEST(Pieces, ChainedPiecesGiveTheWholeTextsSpans) {
  const text_test::Language english("en");
  const text_test::Language german("de");
  ASSERT_NE(english.get(), nullptr);
  ASSERT_NE(german.get(), nullptr);
  const std::string en = text_test::long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 40);
  const std::string de = text_test::long_utf8(SEG_SAMPLE_DIR "/sample-de.txt", 30);
  const std::string match_en =
      text_test::cp1252_to_utf8(text_test::file_bytes(SEG_TEST_DATA_DIR "/match-en.txt"));
  const std::string shared = text_test::file_bytes(SEG_TEST_DATA_DIR "/shared-texts.txt");
  // Prose without an empty line: no piece finds a boundary, all are joined.
  std::string one_paragraph = match_en;
  std::replace(one_paragraph.begin(), one_paragraph.end(), '\n', ' ');
  struct Case {
    const char* name;
    segtext_language* language;
    const std::string* text;
    size_t pieces;  // about how many pieces to cut it into
  };
  const Case cases[] = {
      {"en", english.get(), &en, 6},
      {"en, small pieces", english.get(), &en, 60},
      {"de", german.get(), &de, 6},
      {"de, small pieces", german.get(), &de, 60},
      {"match-en", english.get(), &match_en, 5},
      {"shared texts", english.get(), &shared, 8},
      {"one paragraph", english.get(), &one_paragraph, 4},
  };
  // One generator serves all cases in turn, so adding or moving a case changes the random cuts of
  // those after it. With the seed fixed, each run of the test still sees the same cuts.
  std::mt19937 random(31);
  for (const int32_t line_breaks :
       {SEGTEXT_LINE_BREAKS_AUTO, SEGTEXT_LINE_BREAKS_NEVER, SEGTEXT_LINE_BREAKS_ALWAYS}) {
    const segtext_options o = with_line_breaks(line_breaks);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", line breaks " << line_breaks);
      const text_test::Segmenter segmenter(c.language, o);
      const Spans whole = segmenter.segment(*c.text);
      // Planned cuts, then random ones, which mostly miss.
      std::vector<size_t> planned(c.pieces * 2);
      size_t count = 0;
      // The + 1 keeps the piece size above zero and rounds the division up or past it: 1000 bytes
      // in 6 pieces gives 167. The buffer has room for twice the wanted number of cuts, and a plan
      // that needs more fails here.
      ASSERT_EQ(segtext_plan_pieces(segmenter.get(), c.text->data(), c.text->size(),
                                    c.text->size() / c.pieces + 1, planned.data(), planned.size(),
                                    &count, nullptr),
                SEGTEXT_OK);
      // Only the first count entries were filled in; the zeros left behind them would break the
      // increasing order that the chaining needs.
      planned.resize(count);
      const Chained got = chained(segmenter.get(), *c.text, planned);
      ASSERT_EQ(got.status, SEGTEXT_OK);
      ASSERT_EQ(got.spans, whole);
      // The long texts are really cut, not done whole by joins.
      if (c.text == &en || c.text == &de) {
        // Some planned pieces may still be joined, so only more than half are required: for 60
        // pieces, at least 31 taken as cut.
        EXPECT_GT(got.pieces, c.pieces / 2);
      }
      for (int round = 0; round < 2; ++round) {
        // Nothing moves these cuts to the start of a line or a character, so they may fall inside
        // either.
        const std::vector<size_t> cuts = random_cuts(c.text->size(), c.pieces, random);
        const Chained random_got = chained(segmenter.get(), *c.text, cuts);
        ASSERT_EQ(random_got.status, SEGTEXT_OK);
        ASSERT_EQ(random_got.spans, whole) << "round " << round;
      }
    }
  }
}

TEST(Pieces, WhatIsNotCutIsRefused) {
  const text_test::Language english("en");
  const std::string text = "One sentence.\n\nAnother one here. And more.\n\nLast one.";
  struct Case {
    const char* name;
    segtext_options options;
    std::string text;
    int32_t status;
    int64_t offset;
  };
  std::string with_nul = text;
  // Offsets 20 and 30 both lie in the second paragraph, past the end of the piece from 0 to 10
  // asked for below. The refusals thus show that the text beyond the piece counts too.
  with_nul[20] = '\0';
  std::string invalid = text;
  invalid[30] = '\xFF';
  const Case cases[] = {
      {"characters", text_test::options(SEGTEXT_UTF8, SEGTEXT_CODE_POINTS), text,
       SEGTEXT_INVALID_ARGUMENT, -1},
      {"exact", text_test::exact(text_test::options()), text, SEGTEXT_INVALID_ARGUMENT, -1},
      {"a NUL", text_test::options(), with_nul, SEGTEXT_INVALID_ARGUMENT, -1},
      {"invalid UTF-8", text_test::options(), invalid, SEGTEXT_INVALID_UTF8, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const text_test::Segmenter segmenter(english.get(), c.options);
    segtext_piece piece{};
    segtext_error error;
    EXPECT_EQ(
        segtext_segment_piece(segmenter.get(), c.text.data(), c.text.size(), 0, 10, &piece, &error),
        c.status);
    EXPECT_EQ(error.status, c.status);
    // Only the encoding fault names a byte; the other refusals, the NUL among them, carry -1.
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_EQ(piece.count, 0u);
  }
  const text_test::Segmenter segmenter(english.get(), text_test::options());
  segtext_piece piece{};
  // A piece that ends before it starts, 20 to 10, is a wrong argument and not an empty piece.
  EXPECT_EQ(
      segtext_segment_piece(segmenter.get(), text.data(), text.size(), 20, 10, &piece, nullptr),
      SEGTEXT_INVALID_ARGUMENT);
  EXPECT_EQ(segtext_segment_piece(nullptr, text.data(), text.size(), 0, 10, &piece, nullptr),
            SEGTEXT_INVALID_ARGUMENT);
  // A piece that runs to the end is the whole text's tail, its boundary the
  // text's length.
  ASSERT_EQ(segtext_segment_piece(segmenter.get(), text.data(), text.size(), 0, SIZE_MAX, &piece,
                                  nullptr),
            SEGTEXT_OK);
  EXPECT_EQ(piece.boundary, static_cast<int64_t>(text.size()));
  Spans spans;
  for (size_t s = 0; s < piece.count; ++s)
    spans.emplace_back(piece.spans[s].start, piece.spans[s].end);
  EXPECT_EQ(spans, segmenter.segment(text));
}

TEST(Pieces, PlanGivesIncreasingCutsAndSaysHowManyWhenTheyDoNotFit) {
  const text_test::Language english("en");
  const text_test::Segmenter segmenter(english.get(), text_test::options());
  const std::string text = text_test::long_utf8(SEG_SAMPLE_DIR "/sample-en.txt", 8);
  size_t count = 0;
  // Asking with no buffer is the way to learn the size: the call reports that the cuts do not fit
  // but still sets the count.
  ASSERT_EQ(segtext_plan_pieces(segmenter.get(), text.data(), text.size(), 10000, nullptr, 0,
                                &count, nullptr),
            SEGTEXT_NO_SPACE);
  ASSERT_GT(count, 2u);
  // One slot more than needed, so that the second count must come from the cuts written and not
  // from the buffer's size.
  std::vector<size_t> cuts(count + 1, 0);
  size_t again = 0;
  ASSERT_EQ(segtext_plan_pieces(segmenter.get(), text.data(), text.size(), 10000, cuts.data(),
                                cuts.size(), &again, nullptr),
            SEGTEXT_OK);
  EXPECT_EQ(again, count);
  cuts.resize(again);
  EXPECT_TRUE(std::is_sorted(cuts.begin(), cuts.end()));
  // Sorted order alone would allow two equal cuts, which would make an empty piece; no equal
  // neighbours makes the order strict.
  EXPECT_EQ(std::adjacent_find(cuts.begin(), cuts.end()), cuts.end());
  EXPECT_GT(cuts.front(), 0u);
  EXPECT_LT(cuts.back(), text.size());
  // A text that is not cut: planning says so as a piece would.
  std::string with_nul = text;
  with_nul[text.size() / 2] = '\0';
  segtext_error error;
  EXPECT_EQ(segtext_plan_pieces(segmenter.get(), with_nul.data(), with_nul.size(), 10000,
                                cuts.data(), cuts.size(), &count, &error),
            SEGTEXT_INVALID_ARGUMENT);
  std::string invalid = text;
  invalid[1000] = '\xFF';
  EXPECT_EQ(segtext_plan_pieces(segmenter.get(), invalid.data(), invalid.size(), 10000, cuts.data(),
                                cuts.size(), &count, &error),
            SEGTEXT_INVALID_UTF8);
  EXPECT_EQ(error.offset, 1000);
}

}  // namespace
