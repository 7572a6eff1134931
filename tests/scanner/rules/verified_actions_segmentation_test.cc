// Rules 15, 17 and 18 seen by a host, with the scripted tokenizer and
// morphology: where the reports fall, and that the scan still accounts for
// every byte of the text once, whatever the verification did to the match.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/scanner/rules/segmentation_host.h"
#include "tests/support/guarded_text.h"
#include "tests/support/scripted_extern.h"

namespace {

using std::string_literals::operator""s;
using Tokens = std::vector<ScriptedToken>;

// "word. Next": accepted at the full stop, the space deciding.
Tokens accepted_at_stop(const std::string& word, const std::string& next) {
  return {{.text = word}, {.text = ".", .mark = 1}, {.text = next}};
}

class VerifiedRulesThroughSegmentation : public ::testing::Test {
 protected:
  void SetUp() override { morph.others_unknown(); }

  // A host with our scripted tokenizer handle and morphology attached.
  void attach(SegmentationHost& host) {
    ASSERT_EQ(segmenter_use_tokenizer(host.handle(), handle.get()), 0);
    ASSERT_EQ(segmenter_use_morph(host.handle(), &morph_object), 0);
  }

  ScriptedTokenizer tok;
  ScriptedMorphology morph;
  int morph_object = 0;
  FakeTokenizerHandle handle;
};

TEST_F(VerifiedRulesThroughSegmentation, Rule15ReportsBeforeAKnownName) {
  struct Case {
    int line;
    std::string text;
    int32_t part_of_speech;  // of "Smith"; 0: unknown
    std::vector<int32_t> reports;
  };
  const Case cases[] = {
      {__LINE__, "A. B. Smith. Next", 4, {6}},
      {__LINE__, "A. B. Smith. Next", 0, {}},
      {__LINE__, "A. B. Smith. Next", 21, {}},
      {__LINE__, "A. B. Smith, next", 4, {12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.part_of_speech != 0) {
      morph.knows("Smith", {.lemma = "Smith", .part_of_speech = c.part_of_speech});
    } else {
      morph.unknown("Smith");
    }
    // What follows the initials is rule 18's, and left undecided.
    tok.fail_others();
    SegmentationHost host(0);
    attach(host);
    const int32_t whole = static_cast<int32_t>(c.text.size()) + 1;
    EXPECT_EQ(host.segment(c.text, 0), (Stretch{1, 0, whole}));
    EXPECT_EQ(host.reports(), c.reports);
  }
}

TEST_F(VerifiedRulesThroughSegmentation, Rule15AtTheStartOfTheTextLooksNoFurther) {
  // Neither the match nor anything before it holds a blank: the word runs
  // from the text's first byte.
  SegmentationHost host(0);
  attach(host);
  EXPECT_EQ(host.segment("A.B.Smith.", 0), (Stretch{1, 0, 11}));
  ASSERT_GE(morph.words().size(), 2u);
  EXPECT_EQ(morph.words()[0], "A.B.Smith");
  EXPECT_TRUE(host.reports().empty());
}

TEST_F(VerifiedRulesThroughSegmentation, Rule17EndsALineWithoutAsking) {
  struct Case {
    int line;
    std::string text;
    int32_t line_mode;
    std::vector<int32_t> reports;
    int32_t depth;  // after the scan
  };
  const Case cases[] = {
      {__LINE__, "end.\nNext", 1, {5}, 0},   {__LINE__, "end.\n123", 0, {5}, 0},
      {__LINE__, "(end.\n123", 0, {6}, 1},   {__LINE__, "(end).\n123", 0, {7}, 0},
      {__LINE__, "(end).\nNext", 1, {7}, 1},  // line mode leaves the depth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SegmentationHost host(c.line_mode);
    EXPECT_EQ(host.segment(c.text, 0).end, static_cast<int32_t>(c.text.size()) + 1);
    EXPECT_EQ(host.reports(), c.reports);
    EXPECT_EQ(host.handle()->bracket_depth, c.depth);
    EXPECT_TRUE(tok.calls().empty());
  }
}

TEST_F(VerifiedRulesThroughSegmentation, Rule18ReportsAfterTheBlankAndMatchesTheNextWordAgain) {
  tok.on("left. Then", accepted_at_stop("left", "Then"));
  tok.fail_others();
  SegmentationHost host(0);
  EXPECT_EQ(host.segment("He left. Then she came.", 0), (Stretch{1, 0, 24}));
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{9}));

  SegmentationHost silent(0, false);
  EXPECT_EQ(silent.segment("He left. Then she came.", 0), (Stretch{1, 0, 9}));
  EXPECT_EQ(silent.segment("He left. Then she came.", 9), (Stretch{1, 9, 24}));
}

TEST_F(VerifiedRulesThroughSegmentation, Rule18TakesTheClosingBracketIn) {
  tok.on("left.) Then",
         {{.text = "left"}, {.text = ".", .mark = 1}, {.text = ")"}, {.text = "Then"}});
  tok.fail_others();
  SegmentationHost host(0);
  EXPECT_EQ(host.segment("(He left.) Then she came.", 0), (Stretch{1, 0, 26}));
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{11}));
  EXPECT_EQ(host.handle()->bracket_depth, 0);
}

TEST_F(VerifiedRulesThroughSegmentation, Rule18AfterAColonEllipsisAsksNothing) {
  SegmentationHost host(0);
  EXPECT_EQ(host.segment("see: ... More", 0), (Stretch{1, 0, 14}));
  EXPECT_TRUE(host.reports().empty());
  EXPECT_TRUE(tok.calls().empty());
}

// The closers and blanks after a confirmed end are taken in only from the
// match: the bytes behind it are matched (and counted) once, by the rules
// that match them.
TEST_F(VerifiedRulesThroughSegmentation, ClosersAfterTheEndAreTakenOnlyFromTheMatch) {
  tok.on("left.  ", {{.text = "left"}, {.text = ".", .mark = 1, .aux_count = 1}});
  SegmentationHost host(0);
  const std::string text = "He left.  \t.Next";
  EXPECT_EQ(host.segment(text, 0), (Stretch{1, 0, 17}));
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{10}));

  SegmentationHost silent(0, false);
  EXPECT_EQ(silent.segment(text, 0), (Stretch{1, 0, 10}));
}

TEST_F(VerifiedRulesThroughSegmentation, ClosersAreNeverReadBeyondTheHostsFragment) {
  // The host's bytes end with the fragment, without a NUL, right before a
  // page that cannot be read: the reader adds the NUL, and the walk after
  // the confirmed end must not look for it in the host's memory.
  tok.on("left.  ", {{.text = "left"}, {.text = ".", .mark = 1, .aux_count = 1}});
  GuardedText host_text("He left.  ");
  Fragment fragment{};
  fragment.start = 0;
  fragment.end = 10;
  FragmentList list{};
  list.text = host_text.data();
  list.first = &fragment;
  SegmentationHost host(0);
  EXPECT_EQ(segmentationSH(&list, host.handle()), 1);
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{10}));
  EXPECT_EQ(host.handle()->length, 11);
}

TEST_F(VerifiedRulesThroughSegmentation, UndecidedMatchesKeepEveryByteCountedOnce) {
  // Rule 18 cuts its match; rule 17's verification takes the line feed out
  // of the buffer, and the bytes given back are matched as they now stand.
  const Tokens none = {};
  tok.on("left! Then", none);
  tok.on("left.\" Then", none);
  tok.fail_others();
  for (const std::string text : {"He left! Then she came.", "He left.\" \nThen"}) {
    SCOPED_TRACE(text);
    SegmentationHost host(0);
    EXPECT_EQ(host.segment(text, 0), (Stretch{1, 0, static_cast<int32_t>(text.size()) + 1}));
    EXPECT_TRUE(host.reports().empty());
  }
}

TEST_F(VerifiedRulesThroughSegmentation, Rule17WithANulHidingTheLineFeed) {
  // The host's first fragment holds a NUL: the rest of it is served as NUL
  // bytes, and rule 17's match then shows only "ab" before its line feed.
  const std::string text = "ab\0cend.\nNext"s;
  tok.on("ab", {{.text = "ab"}});
  for (const int32_t line_mode : {0, 1}) {
    SCOPED_TRACE(line_mode);
    SegmentationHost host(line_mode);
    Fragments fragments(text, {{0, 4}, {4, 13}});
    EXPECT_EQ(host.segment_fragments(fragments), 1);
    EXPECT_TRUE(host.reports().empty());
    EXPECT_EQ(host.handle()->length, 14);
  }
  // The same text without the NUL ends its line in line mode.
  SegmentationHost host(1);
  Fragments fragments("abxcend.\nNext", {{0, 4}, {4, 13}});
  EXPECT_EQ(host.segment_fragments(fragments), 1);
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{9}));
}

}  // namespace
