// The text library's default: the refinement layer over the six functions'
// result, with auto line breaks; `exact` gives their result.
#include <gtest/gtest.h>

#include <string>

#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// Compares the spans of short English texts with offsets worked out by hand, first for the default
// options against exact ones, then for the line break policies. A last test cuts a sample file
// into even pieces and expects a stream to give the spans of the whole-text call under the same
// policies.
segtext_options with_line_breaks(int32_t line_breaks, bool exact = false) {
  segtext_options o = text_test::options();
  o.line_breaks = line_breaks;
  o.exact = exact ? 1 : 0;
  return o;
}

TEST(Refined, IsTheDefaultAndExactGivesTheSixFunctions) {
  segtext_options defaults;
  segtext_options_init(&defaults);
  EXPECT_EQ(defaults.line_breaks, SEGTEXT_LINE_BREAKS_AUTO);
  EXPECT_EQ(defaults.exact, 0);
  const text_test::Language english("en");
  const std::string text = "We moved to the U.S. How do you like it?";
  // The first sentence is bytes 0 to 20, its end exclusive, and the space at 20 belongs to neither
  // span. By default the text splits after the abbreviation; exact keeps it as one.
  EXPECT_EQ(text_test::segment(english.get(), text, defaults), (Spans{{0, 20}, {21, 40}}));
  EXPECT_EQ(text_test::segment(english.get(), text, text_test::exact(defaults)), (Spans{{0, 40}}));
}

TEST(Refined, LineBreaksFollowThePolicy) {
  const text_test::Language english("en");
  // The first line fills 0 to 13 and the second 14 to 30; the line feeds at the end belong to no
  // span. AUTO splits these short lines but leaves the wrapped sentence below whole.
  const std::string lines = "Opening hours\nMonday to Friday\n\n";
  const std::string wrapped =
      "The committee met on Monday and agreed that the new\n"
      "building should open in the spring, once the roof and\n"
      "the heating are finished.";
  struct {
    int32_t line_breaks;
    Spans lines;
    Spans wrapped;
  } cases[] = {
      {SEGTEXT_LINE_BREAKS_NEVER, {{0, 30}}, {{0, 131}}},
      {SEGTEXT_LINE_BREAKS_ALWAYS, {{0, 13}, {14, 30}}, {{0, 51}, {52, 105}, {106, 131}}},
      {SEGTEXT_LINE_BREAKS_AUTO, {{0, 13}, {14, 30}}, {{0, 131}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line_breaks);
    EXPECT_EQ(text_test::segment(english.get(), lines, with_line_breaks(c.line_breaks)), c.lines);
    EXPECT_EQ(text_test::segment(english.get(), wrapped, with_line_breaks(c.line_breaks)),
              c.wrapped);
  }
  // Exact: ALWAYS is the six functions' line mode, AUTO as NEVER.
  EXPECT_EQ(
      text_test::segment(english.get(), lines, with_line_breaks(SEGTEXT_LINE_BREAKS_AUTO, true)),
      (Spans{{0, 30}}));
}

TEST(Refined, AStreamGivesWhatTheWholeTextGives) {
  const text_test::Language english("en");
  const std::string text = text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  for (const int32_t line_breaks :
       {SEGTEXT_LINE_BREAKS_NEVER, SEGTEXT_LINE_BREAKS_ALWAYS, SEGTEXT_LINE_BREAKS_AUTO}) {
    segtext_options o = with_line_breaks(line_breaks);
    // The sample's bytes go in unconverted, so the options have to name their encoding.
    o.encoding = SEGTEXT_CP1252;
    const Spans whole = text_test::segment(english.get(), text, o);
    const text_test::Stream stream(english.get(), o);
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
      std::vector<size_t> cuts;
      // Cuts fall at multiples of the piece size and stay below the text's length: 10000 bytes in
      // pieces of 4096 are cut at 4096 and 8192.
      for (size_t at = piece; at < text.size(); at += piece) cuts.push_back(at);
      int32_t status = 0;
      segtext_error error;
      EXPECT_EQ(text_test::stream(stream.get(), text, cuts, &status, &error), whole) << piece;
      EXPECT_EQ(status, SEGTEXT_OK) << error.message;
    }
  }
}

}  // namespace
