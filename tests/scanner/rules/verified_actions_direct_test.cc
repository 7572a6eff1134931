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
  std::string before;  // buffered text ahead of the match
  std::string match;
  std::string after;
  // The verification's text and the tokens it gets; no call when unset.
  std::optional<std::pair<std::string, Tokens>> tokenized;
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
      {__LINE__,
       15,
       "",
       "A. B. Smith.",
       " Next",
       {},
       {.added = 6, .back = "Smith.", .reports = {9}},
       Words{"Smith", "Smith"},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A. B. Smith!",
       "",
       {},
       {.added = 6, .back = "Smith!", .reports = {9}},
       Words{"Smith", "Smith"},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A. B. Smith\t",
       "x",
       {},
       {.added = 6, .back = "Smith\t", .reports = {9}},
       Words{"Smith", "Smith"},
       0,
       0,
       true},
      // Unknown, or of class 21: the same bytes stay, without a report.
      {__LINE__,
       15,
       "",
       "A. B. Smitt.",
       "",
       {},
       {.added = 6, .back = "Smitt."},
       Words{"Smitt", "Smitt"},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A. B. Paris.",
       "",
       {},
       {.added = 6, .back = "Paris."},
       Words{"Paris"},
       0,
       0,
       true},
      // Any other final byte: nothing is given back; the byte is dropped
      // from the word unless it is one of the accented letters or "=".
      {__LINE__,
       15,
       "",
       "A. B. Smith,",
       " next",
       {},
       {.added = 12, .reports = {15}},
       Words{"Smith", "Smith"},
       0,
       0,
       true},
      {__LINE__, 15, "", "A. B. Smith", "\n", {}, {.added = 11}, Words{"Smit", "Smit"}, 0, 0, true},
      {__LINE__,
       15,
       "",
       "A. B. Jos\xe9",
       "\n",
       {},
       {.added = 10, .reports = {13}},
       Words{"Jos\xe9", "Jos\xe9"},
       0,
       0,
       true},
      // A final blank or NUL: no word, no lookup.
      {__LINE__, 15, "", "A. B. Smith ", "x", {}, {.added = 12}, Words{}, 0, 0, true},
      {__LINE__, 15, "", "A. B. Smith\0"s, "", {}, {.added = 12}, Words{}, 0, 0, true},
      // Without a blank in the match the word reaches back into the text
      // before it, up to a blank or the start of the buffered text.
      {__LINE__,
       15,
       "x ",
       "A.B.Smith.",
       "",
       {},
       {.added = 1, .back = ".B.Smith.", .reports = {4}},
       Words{"A.B.Smith", "A.B.Smith"},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A.B.Smith.",
       "",
       {},
       {.added = 1, .back = ".B.Smith.", .reports = {4}},
       Words{"A.B.Smith", "A.B.Smith"},
       0,
       0,
       true},
      {__LINE__,
       15,
       "(",
       "A.B.Smith.",
       "",
       {},
       {.added = 1, .back = ".B.Smith."},
       Words{"(A.B.Smith", "(A.B.Smith"},
       0,
       0,
       true},
      {__LINE__,
       15,
       std::string(100, 'x'),
       "A.B.Smith.",
       "",
       {},
       {.added = 1, .back = ".B.Smith."},
       Words{},
       0,
       0,
       true},
      // The word buffer holds 63 bytes: a longer word fails unlooked-up.
      {__LINE__,
       15,
       "",
       "A.B." + long_word + ".",
       "",
       {},
       {.added = 1, .back = ".B." + long_word + "."},
       Words{},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A.B." + long_word.substr(0, 59) + ".",
       "",
       {},
       {.added = 1, .back = ".B." + long_word.substr(0, 59) + "."},
       Words{},
       0,
       0,
       true},
      {__LINE__,
       15,
       "",
       "A.B." + long_word.substr(0, 58) + ".",
       "",
       {},
       {.added = 1, .back = ".B." + long_word.substr(0, 58) + "."},
       Words{"A.B." + long_word.substr(0, 58), "A.B." + long_word.substr(0, 58)},
       0,
       0,
       true},
      // Once the input has ended nothing goes back.
      {__LINE__,
       15,
       "",
       "A. B. Smith.",
       "",
       {},
       {.added = 12, .reports = {15}},
       Words{"Smith", "Smith"},
       0,
       0,
       true,
       true},
      // Without a tokenizer handle no word is known.
      {__LINE__, 15, "", "A. B. Smith.", "", {}, {.added = 6, .back = "Smith."}, Words{}},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, Rule17EndsAtTheLineFeedInLineModeOrBeforeALineWithoutWord) {
  const VerifiedCase cases[] = {
      {__LINE__,
       17,
       "",
       "end.\nNext",
       " line",
       {},
       {.added = 5, .back = "Next", .reports = {8}},
       {},
       1},
      {__LINE__, 17, "", "end.\n123", "", {}, {.added = 5, .back = "123", .reports = {8}}},
      {__LINE__, 17, "", "end.\n", "\t", {}, {.added = 5, .reports = {8}}},
      // Line mode leaves the depth alone; otherwise a bracket closes all.
      {__LINE__,
       17,
       "",
       "x).\nNext",
       "",
       {},
       {.added = 4, .back = "Next", .reports = {7}, .depth = 2},
       {},
       1,
       2},
      {__LINE__, 17, "", "x).\n--", "", {}, {.added = 4, .back = "--", .reports = {7}}, {}, 0, 2},
      // A NUL from the host's fragment hides the line feed: in line mode
      // the match stays whole, and no byte past the NUL is read.
      {__LINE__, 17, "", "ab\0\0end.\nNext"s, "", {}, {.added = 13}, {}, 1},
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
      {__LINE__,
       17,
       "",
       "left.))\nThen",
       "",
       std::pair{"left.))Then"s, Tokens{{.text = "left"},
                                        {.text = ".", .mark = 1},
                                        {.text = ")"},
                                        {.text = ")"},
                                        {.text = "Then"}}},
       {.added = 8, .back = "Then", .reports = {11}},
       {},
       0,
       3},
      {__LINE__,
       17,
       "",
       "end.\nA))",
       " \n\tB",
       std::pair{"end. A))"s, Tokens{{.text = "end"},
                                     {.text = "."},
                                     {.text = "A", .mark = 1},
                                     {.text = ")"},
                                     {.text = ")"}}},
       {.added = 8, .reports = {11}},
       {},
       0,
       2},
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
      {__LINE__,
       17,
       "",
       "left.\" \nThen",
       "",
       std::pair{"left.\" Then"s, Tokens{}},
       {.added = 12},
       {},
       0,
       0,
       false,
       true},
      // Unlike rule 18, a known next word (word_known) does not keep the
      // match whole: the cut is made all the same.
      {__LINE__,
       17,
       "",
       "left!\nThen",
       " she",
       std::pair{"left! Then"s,
                 Tokens{{.text = "left!", .mark = -1, .flags = 1}, {.text = "Then"}}},
       {.added = 6, .back = "Then"},
       Words{"Then", "left!", "Then"},
       0,
       0,
       true},
      // Once the input has ended a confirmed end gives nothing back.
      {__LINE__,
       17,
       "",
       "left.\nThen",
       "",
       std::pair{"left. Then"s, accepted_at_stop("left", "Then")},
       {.added = 6, .reports = {9}},
       {},
       0,
       0,
       false,
       true},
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
      {__LINE__,
       18,
       "",
       "left.) Then",
       "",
       std::pair{
           "left.) Then"s,
           Tokens{{.text = "left"}, {.text = ".", .mark = 1}, {.text = ")"}, {.text = "Then"}}},
       {.added = 7, .back = "Then", .reports = {10}},
       {},
       0,
       1},
      // Quotation marks leave the depth alone.
      {__LINE__,
       18,
       "",
       "left.\"\xbb Then",
       "",
       std::pair{
           "left.\"\xbb Then"s,
           Tokens{
               {.text = "left"}, {.text = ".", .mark = 1}, {.text = "\"\xbb"}, {.text = "Then"}}},
       {.added = 8, .back = "Then", .reports = {11}, .depth = 1},
       {},
       0,
       1},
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
      {__LINE__,
       18,
       "",
       "left! Then",
       "",
       std::pair{"left! Then"s,
                 Tokens{{.text = "left!", .mark = -1, .flags = 1}, {.text = "Then"}}},
       {.added = 10},
       Words{"Then", "left!", "Then"},
       0,
       0,
       true},
      {__LINE__,
       18,
       "",
       "left! Then",
       "",
       std::pair{"left! Then"s,
                 Tokens{{.text = "left"}, {.text = "!"}, {.text = "Then", .info = 6}}},
       {.added = 10}},
      {__LINE__,
       18,
       "",
       "left! Then",
       "",
       std::pair{"left! Then"s, undecided},
       {.added = 10},
       {},
       0,
       0,
       false,
       true},
  };
  for (const auto& c : cases) run(c);
}

TEST_F(VerifiedActions, WithoutCallbackTheReportEndsTheScanAndNothingGoesBack) {
  const VerifiedCase cases[] = {
      {__LINE__,
       15,
       "",
       "A. B. Smith.",
       "",
       {},
       {.result = ActionResult::scan_over, .added = 6, .back = "Smith."},
       {},
       0,
       0,
       true},
      {__LINE__,
       17,
       "",
       "end.\nNext",
       "",
       {},
       {.result = ActionResult::scan_over, .added = 5},
       {},
       1},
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
      {__LINE__,
       18,
       "",
       "a.))))b. X",
       " \n",
       std::pair{"a.))))b. X"s, accepted_at_stop("a.))))b", "X")},
       {.added = 10, .reports = {13}},
       {},
       0,
       5},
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
