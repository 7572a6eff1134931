// Rules 15, 17 and 18 on matches set up by hand, with the scripted
// tokenizer and morphology: which word is tested, what the verification
// sees, and what each action keeps, gives back, counts and reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/scanner/rules/action_harness.h"
#include "tests/support/scripted_extern.h"

namespace {

using std::string_literals::operator""s;
using Words = std::vector<std::string>;
using Tokens = std::vector<ScriptedToken>;

constexpr int32_t length_before = 3;

// Known words of every row; other words are unknown.
const std::vector<std::pair<std::string, MorphAnswer>> lexicon = {
    {"Smith", {.lemma = "Smith", .part_of_speech = 4}},
    {"Jos\xe9", {.lemma = "Jos\xe9", .part_of_speech = 4}},
    {"Paris", {.lemma = "Paris", .part_of_speech = 21}},
    {"A.B.Smith", {.lemma = "A.B.Smith", .part_of_speech = 4}},
    {"left!", {.lemma = "left!", .part_of_speech = 3}},
    {"Then", {.lemma = "Then", .part_of_speech = 3}},  // fails word test 1
};

// The handle state and what the action leaves, as for the other actions.
struct Want {
  ActionResult result = ActionResult::go_on;
  int32_t added = 0;  // to length
  std::string back = "";
  std::vector<int32_t> reports = {};
  int32_t depth = 0;
};

struct VerifiedCase {
  int line;
  int32_t rule;
  std::string before = {};  // buffered text ahead of the match
  std::string match;
  std::string after;
  // The verification's text and the tokens it gets; no call when unset.
  std::optional<std::pair<std::string, Tokens>> tokenized = std::nullopt;
  Want want;
  std::optional<Words> lookups = std::nullopt;
  int32_t line_mode = 0;
  int32_t depth = 0;
  bool attach_tokenizer = false;  // word tests need the handle
  bool input_ended = false;
};

class VerifiedActions : public ::testing::Test {
 protected:
  void SetUp() override {
    morph.others_unknown();
    for (const auto& [word, answer] : lexicon) morph.knows(word, answer);
  }

  void run(const VerifiedCase& c, bool with_callback = true) {
    SCOPED_TRACE(c.line);
    ScriptedTokenizer tok;
    if (c.tokenized.has_value()) tok.on(c.tokenized->first, c.tokenized->second);
    const size_t lookups_before = morph.lookup_count();
    ActionHarness harness(c.before, c.match, c.after);
    Segmenter& segmenter = harness.segmenter();
    segmenter.length = length_before;
    segmenter.line_mode = c.line_mode;
    segmenter.bracket_depth = c.depth;
    segmenter.input_ended = c.input_ended ? 1 : 0;
    if (c.attach_tokenizer) segmenter.tokenizer = handle.get();
    if (!with_callback) harness.without_callback();

    EXPECT_EQ(harness.run(c.rule), c.want.result);
    EXPECT_EQ(segmenter.length, length_before + c.want.added);
    EXPECT_EQ(harness.given_back(), c.want.back);
    EXPECT_EQ(harness.reports(), c.want.reports);
    EXPECT_EQ(segmenter.bracket_depth, c.want.depth);
    EXPECT_EQ(tok.calls().size(), c.tokenized.has_value() ? 1u : 0u);
    if (c.lookups.has_value()) {
      const Words all = morph.words();
      EXPECT_EQ(Words(all.begin() + static_cast<long>(lookups_before), all.end()), *c.lookups);
    }
  }

  ScriptedMorphology morph;
  int morph_object = 0;
  FakeTokenizerHandle handle{&morph_object};
};

// Tokens of "left. Then" that the walk accepts at the full stop: the space
// between it and the next word decides, without any lookup.
Tokens accepted_at_stop(const std::string& word, const std::string& next) {
  return {{.text = word}, {.text = ".", .mark = 1}, {.text = next}};
}

TEST_F(VerifiedActions, Rule15TestsTheCapitalisedWordAndReportsBeforeIt) {
  const std::string long_word = "C" + std::string(70, 'd');
  const VerifiedCase cases[] = {
      // A final mark: the word goes back with it, the sentence ends before.
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith.",
       .after = " Next",
       .want = {.added = 6, .back = "Smith.", .reports = {9}},
       .lookups = Words{"Smith", "Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith!",
       .after = "",
       .want = {.added = 6, .back = "Smith!", .reports = {9}},
       .lookups = Words{"Smith", "Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith\t",
       .after = "x",
       .want = {.added = 6, .back = "Smith\t", .reports = {9}},
       .lookups = Words{"Smith", "Smith"},
       .attach_tokenizer = true},
      // Unknown, or a name: the same bytes stay, without a report.
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smitt.",
       .after = "",
       .want = {.added = 6, .back = "Smitt."},
       .lookups = Words{"Smitt", "Smitt"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Paris.",
       .after = "",
       .want = {.added = 6, .back = "Paris."},
       .lookups = Words{"Paris"},
       .attach_tokenizer = true},
      // Any other final byte: nothing is given back; the byte is dropped
      // from the word unless it is one of the accented letters or "=".
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith,",
       .after = " next",
       .want = {.added = 12, .reports = {15}},
       .lookups = Words{"Smith", "Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith",
       .after = "\n",
       .want = {.added = 11},
       .lookups = Words{"Smit", "Smit"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Jos\xe9",
       .after = "\n",
       .want = {.added = 10, .reports = {13}},
       .lookups = Words{"Jos\xe9", "Jos\xe9"},
       .attach_tokenizer = true},
      // A final blank or NUL: no word, no lookup.
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith ",
       .after = "x",
       .want = {.added = 12},
       .lookups = Words{},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith\0"s,
       .after = "",
       .want = {.added = 12},
       .lookups = Words{},
       .attach_tokenizer = true},
      // Without a blank in the match the word reaches back into the text
      // before it, up to a blank or the start of the buffered text.
      {.line = __LINE__,
       .rule = 15,
       .before = "x ",
       .match = "A.B.Smith.",
       .after = "",
       .want = {.added = 1, .back = ".B.Smith.", .reports = {4}},
       .lookups = Words{"A.B.Smith", "A.B.Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A.B.Smith.",
       .after = "",
       .want = {.added = 1, .back = ".B.Smith.", .reports = {4}},
       .lookups = Words{"A.B.Smith", "A.B.Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .before = "(",
       .match = "A.B.Smith.",
       .after = "",
       .want = {.added = 1, .back = ".B.Smith."},
       .lookups = Words{"(A.B.Smith", "(A.B.Smith"},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .before = std::string(100, 'x'),
       .match = "A.B.Smith.",
       .after = "",
       .want = {.added = 1, .back = ".B.Smith."},
       .lookups = Words{},
       .attach_tokenizer = true},
      // The word buffer holds 63 bytes: a longer word fails unlooked-up.
      {.line = __LINE__,
       .rule = 15,
       .match = "A.B." + long_word + ".",
       .after = "",
       .want = {.added = 1, .back = ".B." + long_word + "."},
       .lookups = Words{},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A.B." + long_word.substr(0, 59) + ".",
       .after = "",
       .want = {.added = 1, .back = ".B." + long_word.substr(0, 59) + "."},
       .lookups = Words{},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 15,
       .match = "A.B." + long_word.substr(0, 58) + ".",
       .after = "",
       .want = {.added = 1, .back = ".B." + long_word.substr(0, 58) + "."},
       .lookups = Words{"A.B." + long_word.substr(0, 58), "A.B." + long_word.substr(0, 58)},
       .attach_tokenizer = true},
      // Once the input has ended nothing goes back.
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith.",
       .after = "",
       .want = {.added = 12, .reports = {15}},
       .lookups = Words{"Smith", "Smith"},
       .attach_tokenizer = true,
       .input_ended = true},
      // Without a tokenizer handle no word is known.
      {__LINE__, 15, "", "A. B. Smith.", "", {}, {.added = 6, .back = "Smith."}, Words{}},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, Rule17EndsAtTheLineFeedInLineModeOrBeforeALineWithoutWord) {
  const VerifiedCase cases[] = {
      {.line = __LINE__,
       .rule = 17,
       .match = "end.\nNext",
       .after = " line",
       .want = {.added = 5, .back = "Next", .reports = {8}},
       .lookups = {},
       .line_mode = 1},
      {__LINE__, 17, "", "end.\n123", "", {}, {.added = 5, .back = "123", .reports = {8}}},
      {__LINE__, 17, "", "end.\n", "\t", {}, {.added = 5, .reports = {8}}},
      // Line mode leaves the depth alone; otherwise a bracket closes all.
      {.line = __LINE__,
       .rule = 17,
       .match = "x).\nNext",
       .after = "",
       .want = {.added = 4, .back = "Next", .reports = {7}, .depth = 2},
       .lookups = {},
       .line_mode = 1,
       .depth = 2},
      {.line = __LINE__,
       .rule = 17,
       .match = "x).\n--",
       .after = "",
       .want = {.added = 4, .back = "--", .reports = {7}},
       .lookups = {},
       .depth = 2},
      // A NUL from the host's fragment hides the line feed: in line mode
      // the match stays whole, and no byte past the NUL is read.
      {.line = __LINE__,
       .rule = 17,
       .match = "ab\0\0end.\nNext"s,
       .after = "",
       .want = {.added = 13},
       .lookups = {},
       .line_mode = 1},
      // Without line mode the verification gets the shorter view.
      {__LINE__,
       17,
       "",
       "ab\0\0end.\nNext"s,
       "",
       std::pair{"ab"s, Tokens{{.text = "ab"}}},
       {.added = 13}},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, Rule17AsksTheVerificationBeforeALineWithAWord) {
  const VerifiedCase cases[] = {
      // The line feed right after the mark became a space: nothing was
      // removed, and that space is taken in.
      {__LINE__,
       17,
       "",
       "left.\nThen",
       " she",
       std::pair{"left. Then"s, accepted_at_stop("left", "Then")},
       {.added = 6, .back = "Then", .reports = {9}}},
      // A removed line feed counts where it stood; the closers after it are
      // taken in, up to the match's end and not beyond.
      {.line = __LINE__,
       .rule = 17,
       .match = "left.))\nThen",
       .after = "",
       .tokenized = std::pair{"left.))Then"s, Tokens{{.text = "left"},
                                                     {.text = ".", .mark = 1},
                                                     {.text = ")"},
                                                     {.text = ")"},
                                                     {.text = "Then"}}},
       .want = {.added = 8, .back = "Then", .reports = {11}},
       .lookups = {},
       .depth = 3},
      {.line = __LINE__,
       .rule = 17,
       .match = "end.\nA))",
       .after = " \n\tB",
       .tokenized = std::pair{"end. A))"s, Tokens{{.text = "end"},
                                                  {.text = "."},
                                                  {.text = "A", .mark = 1},
                                                  {.text = ")"},
                                                  {.text = ")"}}},
       .want = {.added = 8, .reports = {11}},
       .lookups = {},
       .depth = 2},
      // -1: the whole match stays in the sentence.
      {__LINE__,
       17,
       "",
       "left.\nThen",
       "",
       std::pair{"left. Then"s,
                 Tokens{{.text = "left"}, {.text = "."}, {.text = "Then", .info = 2}}},
       {.added = 10}},
      // 0: cut where split_point says, on the text as the verification left
      // it, without its line feed and with a NUL in the match's last byte.
      {__LINE__,
       17,
       "",
       "left.\" \nThen",
       " she",
       std::pair{"left.\" Then"s,
                 Tokens{{.text = "left"}, {.text = "."}, {.text = "\""}, {.text = "Then"}}},
       {.added = 5, .back = "\" Then\0"s}},
      {.line = __LINE__,
       .rule = 17,
       .match = "left.\" \nThen",
       .after = "",
       .tokenized = std::pair{"left.\" Then"s, Tokens{}},
       .want = {.added = 12},
       .lookups = {},
       .input_ended = true},
      // Unlike rule 18, a known next word (word_known) does not keep the
      // match whole: the cut is made all the same.
      {.line = __LINE__,
       .rule = 17,
       .match = "left!\nThen",
       .after = " she",
       .tokenized = std::pair{"left! Then"s,
                              Tokens{{.text = "left!", .mark = -1, .flags = 1}, {.text = "Then"}}},
       .want = {.added = 6, .back = "Then"},
       .lookups = Words{"Then", "left!", "Then"},
       .attach_tokenizer = true},
      // Once the input has ended a confirmed end gives nothing back.
      {.line = __LINE__,
       .rule = 17,
       .match = "left.\nThen",
       .after = "",
       .tokenized = std::pair{"left. Then"s, accepted_at_stop("left", "Then")},
       .want = {.added = 6, .reports = {9}},
       .lookups = {},
       .input_ended = true},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, Rule18TakesInClosersAndGivesTheNextWordBack) {
  const VerifiedCase cases[] = {
      {__LINE__,
       18,
       "",
       "left. Then",
       " she",
       std::pair{"left. Then"s, accepted_at_stop("left", "Then")},
       {.added = 6, .back = "Then", .reports = {9}}},
      {.line = __LINE__,
       .rule = 18,
       .match = "left.) Then",
       .after = "",
       .tokenized =
           std::pair{
               "left.) Then"s,
               Tokens{{.text = "left"}, {.text = ".", .mark = 1}, {.text = ")"}, {.text = "Then"}}},
       .want = {.added = 7, .back = "Then", .reports = {10}},
       .lookups = {},
       .depth = 1},
      // Quotation marks leave the depth alone.
      {.line = __LINE__,
       .rule = 18,
       .match = "left.\"\xbb Then",
       .after = "",
       .tokenized = std::pair{"left.\"\xbb Then"s, Tokens{{.text = "left"},
                                                          {.text = ".", .mark = 1},
                                                          {.text = "\"\xbb"},
                                                          {.text = "Then"}}},
       .want = {.added = 8, .back = "Then", .reports = {11}, .depth = 1},
       .lookups = {},
       .depth = 1},
      // Full stops and blanks after the closers go in; the walk ends with
      // the match, not in the text behind it.
      {__LINE__,
       18,
       "",
       "left.) .",
       " Then",
       std::pair{"left.) ."s,
                 Tokens{{.text = "left"}, {.text = ".", .mark = 1}, {.text = ")"}, {.text = "."}}},
       {.added = 8, .reports = {11}}},
      {__LINE__,
       18,
       "",
       "left.  ",
       "\t\n.Next",
       std::pair{"left.  "s, Tokens{{.text = "left"}, {.text = ".", .mark = 1, .aux_count = 1}}},
       {.added = 7, .reports = {10}}},
      // An ellipsis after a colon: no verification, the match stays whole.
      {__LINE__, 18, "", "see: ... More", "", {}, {.added = 13}},
      {__LINE__, 18, "", "see:\t ...", " More", {}, {.added = 9}},
      {__LINE__,
       18,
       "",
       "a:b... Next",
       "",
       std::pair{"a:b... Next"s, Tokens{}},
       {.added = 6, .back = " Next"}},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, Rule18KeepsOrCutsAnUndecidedMatch) {
  const Tokens undecided = {{.text = "left"}, {.text = "!"}, {.text = "Then"}};
  const VerifiedCase cases[] = {
      {__LINE__,
       18,
       "",
       "left! Then",
       " she",
       std::pair{"left! Then"s, undecided},
       {.added = 6, .back = "Then"}},
      // The comma closing the next word is the last mark: nothing to cut.
      {__LINE__, 18, "", "left! Then,", "", std::pair{"left! Then,"s, undecided}, {.added = 11}},
      // A known next word (word_known) or -1 keep the whole match.
      {.line = __LINE__,
       .rule = 18,
       .match = "left! Then",
       .after = "",
       .tokenized = std::pair{"left! Then"s,
                              Tokens{{.text = "left!", .mark = -1, .flags = 1}, {.text = "Then"}}},
       .want = {.added = 10},
       .lookups = Words{"Then", "left!", "Then"},
       .attach_tokenizer = true},
      {__LINE__,
       18,
       "",
       "left! Then",
       "",
       std::pair{"left! Then"s,
                 Tokens{{.text = "left"}, {.text = "!"}, {.text = "Then", .info = 6}}},
       {.added = 10}},
      {.line = __LINE__,
       .rule = 18,
       .match = "left! Then",
       .after = "",
       .tokenized = std::pair{"left! Then"s, undecided},
       .want = {.added = 10},
       .lookups = {},
       .input_ended = true},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, WithoutCallbackTheReportEndsTheScanAndNothingGoesBack) {
  const VerifiedCase cases[] = {
      {.line = __LINE__,
       .rule = 15,
       .match = "A. B. Smith.",
       .after = "",
       .want = {.result = ActionResult::scan_over, .added = 6, .back = "Smith."},
       .lookups = {},
       .attach_tokenizer = true},
      {.line = __LINE__,
       .rule = 17,
       .match = "end.\nNext",
       .after = "",
       .want = {.result = ActionResult::scan_over, .added = 5},
       .lookups = {},
       .line_mode = 1},
      {__LINE__,
       18,
       "",
       "left. Then",
       "",
       std::pair{"left. Then"s, accepted_at_stop("left", "Then")},
       {.result = ActionResult::scan_over, .added = 6}},
  };
  for (const auto& c : cases) run(c, false);
}

TEST_F(VerifiedActions, Rule18OverAnEmptyHostText) {
  // A host text that starts with its NUL: the walk starts after the match's
  // first sentence mark, and still takes no byte beyond the match.
  const VerifiedCase cases[] = {
      {__LINE__,
       18,
       "",
       "x.y. Then",
       "",
       std::pair{"x.y. Then"s, accepted_at_stop("x.y", "Then")},
       {.added = 4, .back = " Then", .reports = {7}}},
      {.line = __LINE__,
       .rule = 18,
       .match = "a.))))b. X",
       .after = " \n",
       .tokenized = std::pair{"a.))))b. X"s, accepted_at_stop("a.))))b", "X")},
       .want = {.added = 10, .reports = {13}},
       .lookups = {},
       .depth = 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptedTokenizer tok;
    tok.on(c.tokenized->first, c.tokenized->second);
    ActionHarness harness(c.before, c.match, c.after);
    const char empty_text[] = "";
    harness.segmenter().text_base = empty_text;
    harness.segmenter().length = length_before;
    harness.segmenter().bracket_depth = c.depth;
    EXPECT_EQ(harness.run(18), ActionResult::go_on);
    EXPECT_EQ(harness.segmenter().length, length_before + c.want.added);
    EXPECT_EQ(harness.given_back(), c.want.back);
    EXPECT_EQ(harness.reports(), c.want.reports);
    EXPECT_EQ(harness.segmenter().bracket_depth, 0);
  }
}

TEST_F(VerifiedActions, NoHostTextNoClosersTakenIn) {
  ScriptedTokenizer tok;
  tok.on("left.) Then",
         {{.text = "left"}, {.text = ".", .mark = 1}, {.text = ")"}, {.text = "Then"}});
  ActionHarness harness("", "left.) Then");
  harness.segmenter().text_base = nullptr;
  EXPECT_EQ(harness.run(18), ActionResult::go_on);
  EXPECT_EQ(harness.reports(), (std::vector<int32_t>{5}));
  EXPECT_EQ(harness.given_back(), ") Then");
}

}  // namespace
