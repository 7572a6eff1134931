// Whatever the bytes and the ends it is given, the layer reads only the
// text, gives ends inside it in order, and settles no further than it saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lang/languages.h"
#include "tests/refine/refine_fixture.h"

namespace {

using refine::LineBreaks;

// German, and Portuguese and Italian for the ends their writing shows
// without a full stop (semicolons, colons, headlines).
class RefineBadInput : public testing::TestWithParam<const char*> {};

TEST_P(RefineBadInput, GivesOrderedEndsInsideTheTextForAnyBytesAndEnds) {
  const int32_t language = segmenter::language_named(GetParam())->code;
  refine_test::Layer layer(language);
  // Also without our tokenizer and morphology: the language's own lists.
  const refine::Refiner bare(language, nullptr, nullptr);
  std::mt19937 random(27);
  static constexpr char bytes[] = "aZ1.!?:;,)(\"'\n\n  \t-\x95\x93\x84\xAB\xBB\xBF\xA0\0";
  const std::string alphabet =
      std::string(bytes, sizeof bytes) + "etc. U.S. 100. 1.) Mr. p.m. :) O A Os ; : ";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const size_t length = random() % 400;
    while (text.size() < length) text += alphabet[random() % alphabet.size()];
    std::vector<int32_t> ends;
    for (int k = random() % 12; k > 0; --k)
      ends.push_back(static_cast<int32_t>(random() % (length + 20)) - 10);
    for (const LineBreaks policy : {LineBreaks::never, LineBreaks::always, LineBreaks::automatic})
      for (const bool complete : {false, true})
        for (const refine::Refiner* refiner : {&layer.refiner(), &bare}) {
          refine::Result result;
          refiner->refine(text, ends, policy, complete, &result);
          int32_t before = 0;
          for (const refine::End& end : result.ends) {
            EXPECT_GT(end.offset, before);
            EXPECT_LE(end.offset, static_cast<int32_t>(text.size()));
            before = end.offset;
          }
          EXPECT_LE(result.settled, result.released);
          EXPECT_LE(result.released, static_cast<int32_t>(text.size()));
          if (complete) {
            EXPECT_EQ(result.settled, static_cast<int32_t>(text.size()));
          } else {
            for (const refine::End& end : result.ends) EXPECT_LE(end.offset, result.released);
          }
        }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RefineBadInput, testing::Values("de", "pt", "it"));

}  // namespace
