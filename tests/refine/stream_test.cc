// The layer over a text that arrives in pieces: what it settles never
// changes, it settles all but the last paragraph, and a call that starts
// where an earlier one settled goes on as one call over the whole text.
#include "refine/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lang/languages.h"
#include "tests/refine/refine_fixture.h"

namespace {

using refine::LineBreaks;
using refine_test::Layer;

const char* const mixed_text =
    "Opening hours\nMonday to Friday 9 to 5\n\n"
    "The committee met on Monday and agreed that the new\n"
    "building should open in the spring, once the roof and\n"
    "the heating are finished. We moved to the U.S. How do you like it?\n\n"
    "Steps: 1.) Fill the kettle 2.) Boil the water 3.) Pour it.\n\n"
    "We met Peter W. May at noon. He worked at Delta Cos. for a year.\n";

std::vector<int32_t> offsets(const refine::Result& result) {
  std::vector<int32_t> out;
  for (const refine::End& end : result.ends) out.push_back(end.offset);
  return out;
}

TEST(RefineStream, SettlesWhatTheWholeTextGivesAndNoMore) {
  Layer layer(1);
  const std::string text = mixed_text;
  const std::vector<int32_t> whole = layer.ends(text, LineBreaks::automatic);
  int32_t settled_before = 0;
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string prefix = text.substr(0, cut);
    refine::Result result;
    layer.refiner().refine(prefix, layer.faithful(prefix), LineBreaks::automatic, false, &result);
    ASSERT_LE(result.settled, static_cast<int32_t>(cut));
    ASSERT_GE(result.settled, settled_before) << "at " << cut;
    settled_before = result.settled;
    ASSERT_GE(result.released, result.settled);
    std::vector<int32_t> expected;
    for (const int32_t end : whole)
      if (end <= result.settled || end < result.released) expected.push_back(end);
    std::vector<int32_t> got = offsets(result);
    EXPECT_EQ(got, expected) << "at " << cut;
  }
  // Every paragraph but the last is settled before the text is complete.
  EXPECT_GT(settled_before, static_cast<int32_t>(text.rfind("We met")) - 3);
}

TEST(RefineStream, GoesOnFromWhereItSettled) {
  Layer layer(1);
  const std::string text = mixed_text;
  const std::vector<int32_t> faithful = layer.faithful(text);
  const std::vector<int32_t> whole = layer.ends(text, LineBreaks::automatic);
  refine::Result first;
  const std::string head = text.substr(0, text.find("Steps") + 10);
  layer.refiner().refine(head, layer.faithful(head), LineBreaks::automatic, false, &first);
  ASSERT_GT(first.settled, 0);
  std::vector<int32_t> rest_faithful;
  for (const int32_t end : faithful)
    if (end > first.settled) rest_faithful.push_back(end - first.settled);
  refine::Result rest;
  layer.refiner().refine(std::string_view(text).substr(static_cast<size_t>(first.settled)),
                         rest_faithful, LineBreaks::automatic, true, &rest);
  std::vector<int32_t> joined = offsets(first);
  for (const int32_t end : offsets(rest)) joined.push_back(first.settled + end);
  EXPECT_EQ(joined, whole);
}

// Portuguese ends that look further on than a word: the semicolons of a
// list, a quotation after a colon, headlines without a mark; one paragraph
// beyond the cap.
const char* const portuguese_text =
    "Chuva forte fecha estradas no norte O temporal de ontem cortou estradas; Os bombeiros "
    "chegaram cedo. O autarca disse: \xabVamos reabrir tudo.\xbb Menu: Sopa; Peixe; Fruta e "
    "caf\xe9. Equipa vence em casa Os adeptos festejaram; ela ficou. Os grupos A e B seguem.\n";

// The stream helper over pieces of any size, holding only the bytes from
// its start on, gives what one call over the whole text gives.
void expect_pieces_give_the_whole(int32_t language, const char* sample) {
  Layer layer(language);
  std::string text;
  for (int k = 0; k < 40; ++k) text += sample;
  const auto size = static_cast<int64_t>(text.size());
  const std::vector<int32_t> faithful = layer.faithful(text);
  for (const LineBreaks policy : {LineBreaks::never, LineBreaks::always, LineBreaks::automatic}) {
    std::vector<refine::StreamEnd> whole;
    for (const refine::End& end : layer.result(text, policy).ends)
      whole.push_back({end.offset, end.reason});
    // The faithful ends settled up to the bytes that came, or, as a faithful
    // run settles them, only up to its last end before them.
    for (const bool lagging : {false, true}) {
      SCOPED_TRACE(lagging ? "lagging" : "up to the bytes");
      std::mt19937 random(28);
      refine::Stream stream(layer.refiner(), policy);
      std::vector<refine::StreamEnd> got;
      size_t given = 0;  // faithful ends handed over so far
      for (int64_t at = 0; at < size;) {
        at = std::min<int64_t>(size, at + 1 + random() % 700);
        std::vector<int64_t> ends;
        while (given < faithful.size() && faithful[given] <= at) ends.push_back(faithful[given++]);
        const int64_t settled = at == size || !lagging ? at : given > 0 ? faithful[given - 1] : 0;
        // The bytes that came so far, from the first one the stream needs.
        const int64_t base = stream.start();
        const std::string held =
            text.substr(static_cast<size_t>(base), static_cast<size_t>(at - base));
        stream.advance(held, base, ends, settled, at == size, &got);
      }
      EXPECT_EQ(got, whole);
      EXPECT_EQ(stream.start(), 0);  // a complete text starts the stream anew
    }
  }
}

TEST(RefineStream, InPiecesGivesWhatTheWholeTextGives) {
  expect_pieces_give_the_whole(1, mixed_text);
  SCOPED_TRACE("Portuguese");
  expect_pieces_give_the_whole(segmenter::language_named("pt")->code, portuguese_text);
}

// A text of several windows, in large pieces with the faithful ends lagging
// far behind: the stream goes through every window and waits where the
// settled ends stop.
TEST(RefineStream, GoesThroughWindowsOfALongText) {
  Layer layer(1);
  std::string text;
  while (text.size() < (size_t{5} << 19)) text += mixed_text;
  const auto size = static_cast<int64_t>(text.size());
  const std::vector<int32_t> faithful = layer.faithful(text);
  std::vector<refine::StreamEnd> whole;
  for (const refine::End& end : layer.result(text, LineBreaks::automatic).ends)
    whole.push_back({end.offset, end.reason});
  refine::Stream stream(layer.refiner(), LineBreaks::automatic);
  std::vector<refine::StreamEnd> got;
  size_t given = 0;
  for (const int64_t at : {int64_t{1} << 19, int64_t{9} << 18, size}) {
    std::vector<int64_t> ends;
    while (given < faithful.size() && faithful[given] <= at) ends.push_back(faithful[given++]);
    const int64_t settled = at == size ? at : given > 0 ? faithful[given / 2] : 0;
    const int64_t base = stream.start();
    stream.advance(
        std::string_view(text).substr(static_cast<size_t>(base), static_cast<size_t>(at - base)),
        base, ends, settled, at == size, &got);
    EXPECT_LE(stream.start(), at);
  }
  EXPECT_EQ(got, whole);
}

// Inside a paragraph that is still open, an end goes out once the words
// after it are in; under auto not past a line break, which waits for the
// paragraph's other lines.
TEST(RefineStream, ReleasesEndsInsideTheOpenParagraph) {
  Layer layer(1);
  const std::string text = "We met at noon. Then we left for the station and";
  refine::Result result;
  layer.refiner().refine(text, layer.faithful(text), LineBreaks::automatic, false, &result);
  EXPECT_EQ(result.settled, 0);
  ASSERT_EQ(result.ends.size(), 1u);
  EXPECT_EQ(result.ends[0].offset, 15);
  EXPECT_GT(result.released, 15);
  const std::string lines = "Opening hours\nMonday to Friday. Closed on Sunday and";
  layer.refiner().refine(lines, layer.faithful(lines), LineBreaks::automatic, false, &result);
  EXPECT_TRUE(result.ends.empty());
  EXPECT_LE(result.released, 13);
  // Always ends the line at once.
  layer.refiner().refine(lines, layer.faithful(lines), LineBreaks::always, false, &result);
  ASSERT_EQ(result.ends.size(), 2u);
  EXPECT_EQ(result.ends[0].offset, 13);
  EXPECT_EQ(result.ends[1].offset, 31);
  // Nothing goes out past where the faithful ends are known.
  layer.refiner().refine(text, layer.faithful(text), LineBreaks::automatic, false, &result, 10);
  EXPECT_TRUE(result.ends.empty());
  EXPECT_LE(result.released, 11);
}

// Cut at every byte, an open paragraph releases only ends that the whole
// text has too: the Portuguese ends that look past the next word wait for
// it ("casa A e" may go on as "casa A era"), and a semicolon waits for the
// end of its sentence (a second one makes a list).
TEST(RefineStream, ReleasesOnlyEndsThatMoreTextKeeps) {
  Layer layer(segmenter::language_named("pt")->code);
  const std::string text =
      "Equipa perde em casa A era do treinador acabou. Menu: Sopa quente; Peixe do dia; Fruta. "
      "Fim";
  const std::vector<int32_t> faithful = layer.faithful(text);
  const std::vector<int32_t> whole = layer.ends(text, LineBreaks::automatic);
  for (size_t cut = 1; cut < text.size(); ++cut) {
    const std::string head = text.substr(0, cut);
    std::vector<int32_t> known;
    for (const int32_t end : faithful)
      if (static_cast<size_t>(end) <= cut) known.push_back(end);
    refine::Result result;
    layer.refiner().refine(head, known, LineBreaks::automatic, false, &result,
                           static_cast<int32_t>(cut));
    std::vector<int32_t> expected;
    for (const int32_t end : whole)
      if (end < result.released) expected.push_back(end);
    EXPECT_EQ(offsets(result), expected) << head;
  }
}

// A paragraph longer than the cap is not held whole: the lookahead stays
// bounded, and the ends settled in it are those of the whole text.
TEST(RefineStream, SettlesInsideAParagraphBeyondTheCap) {
  Layer layer(1);
  std::string text;
  while (text.size() < 3 * refine::Refiner::paragraph_cap)
    text += "The lamp was bright and the room was warm. ";
  const std::vector<int32_t> whole = layer.ends(text, LineBreaks::automatic);
  refine::Result result;
  layer.refiner().refine(text, layer.faithful(text), LineBreaks::automatic, false, &result);
  EXPECT_GE(result.settled, static_cast<int32_t>(2 * refine::Refiner::paragraph_cap) - 100);
  ASSERT_FALSE(result.ends.empty());
  for (const refine::End& end : result.ends)
    EXPECT_TRUE(std::binary_search(whole.begin(), whole.end(), end.offset)) << end.offset;
}

}  // namespace

namespace {

// Two pieces cut at every byte, the faithful ends settled up to the cut: a
// word cut short ("No." of "No.boi", which the text ends with there), or
// the last word before blanks ("No." before "1"), may be another word when
// the rest comes, and nothing it decides goes out early.
TEST(RefineStream, CutAtEveryByteGivesWhatTheWholeTextGives) {
  Layer layer(1);
  struct Case {
    std::string text;
    std::vector<int32_t> faithful;  // the six functions' when empty
  };
  const Case cases[] = {
      // (Found by fuzzing: a faithful end inside the glued word.)
      {"zroof roof\"n_\nthe heatingfininis(ed. No.boi", {40}},
      // (Found by fuzzing, with no faithful end: the number after the
      // blanks makes "No." an abbreviation, and "ed." closes no sentence
      // before it.)
      {"ed. No.   1", {1000}},
      {"The heating (ed. No.   1) came.", {1000}},
      {"He read the heating (ed. No.boi) notes. We moved to the U.S. How do you\n"
       "like it? Mr. Smith came.\n\n1. The item\n",
       {}},
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    const std::vector<int32_t> faithful = c.faithful.empty() ? layer.faithful(text) : c.faithful;
    const auto size = static_cast<int64_t>(text.size());
    for (const LineBreaks policy : {LineBreaks::never, LineBreaks::automatic}) {
      refine::Result result;
      layer.refiner().refine(text, faithful, policy, true, &result);
      const std::vector<refine::StreamEnd> whole = refine_test::stream_ends(result);
      for (int64_t cut = 0; cut < size; ++cut) {
        refine::Stream stream(layer.refiner(), policy);
        std::vector<refine::StreamEnd> got;
        size_t given = 0;
        refine_test::feed(stream, text, faithful, &given, cut, &got);
        refine_test::feed(stream, text, faithful, &given, size, &got);
        EXPECT_EQ(got, whole) << text << "\ncut at " << cut;
      }
    }
  }
}

}  // namespace
