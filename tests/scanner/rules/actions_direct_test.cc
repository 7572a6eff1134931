// The actions that decide from the bytes alone, run on matches set up by
// hand: what each keeps, gives back, counts and reports. How the matcher
// picks the matches is shown by the segmentation tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scanner/rules/actions.h"
#include "tests/scanner/rules/action_harness.h"

namespace {

using std::string_literals::operator""s;
constexpr ActionResult over = ActionResult::scan_over;

// The handle's state before the action.
struct Start {
  int32_t line_mode = 0;
  int32_t length = 0;
  int32_t depth = 0;
};

// What the action leaves: its result, `length`, the bytes given back, the
// reports, `bracket_depth` and `cut_reason`.
struct Want {
  ActionResult result = ActionResult::go_on;
  int32_t length = 0;
  std::string back = "";
  std::vector<int32_t> reports = {};
  int32_t depth = 0;
  CutReason cut = no_cut;
};

struct ActionCase {
  int line;
  int32_t rule;
  std::string match;
  std::string after;  // the text behind the match
  Start start;
  Want want;
};

void run_cases(const std::vector<ActionCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ActionHarness harness("", c.match, c.after);
    harness.segmenter().line_mode = c.start.line_mode;
    harness.segmenter().length = c.start.length;
    harness.segmenter().bracket_depth = c.start.depth;
    EXPECT_EQ(harness.run(c.rule), c.want.result);
    EXPECT_EQ(harness.segmenter().length, c.want.length);
    EXPECT_EQ(harness.given_back(), c.want.back);
    EXPECT_EQ(harness.reports(), c.want.reports);
    EXPECT_EQ(harness.segmenter().bracket_depth, c.want.depth);
    EXPECT_EQ(harness.segmenter().cut_reason, c.want.cut);
    EXPECT_EQ(harness.segmenter().input_ended, 0);
  }
}

TEST(MarkedBlockAction, KeepsOneBlockAndEndsTheSentenceAtAMarkAfterIt) {
  // clang-format off
  run_cases({
      {__LINE__, 1, ":t. x :et.\n", "y", {}, {.length = 11, .reports = {11}}},
      {__LINE__, 1, ":t. x :et.", " y", {}, {.length = 10}},
      {__LINE__, 1, ":t. x :et.D", " y", {}, {.length = 10, .back = "D"}},
      {__LINE__, 1, ":t. a :et.:et.:t. b :et.", " c", {}, {.length = 10, .back = ":et.:t. b :et."}},
      {__LINE__, 1, ":t. a :et.. :t. b :et.", "", {},
       {.length = 12, .back = ":t. b :et.", .reports = {12}}},
      {__LINE__, 1, ":t. a :et.! :t. b :et.", "", {},
       {.length = 12, .back = ":t. b :et.", .reports = {12}}},
      {__LINE__, 1, ":t. a :et.\t:t. b :et.", "", {},
       {.length = 11, .back = ":t. b :et.", .reports = {11}}},
      {__LINE__, 1, ":t. a :et.;:t. b :et.", "", {},
       {.length = 12, .back = "t. b :et.", .reports = {12}}},
      // The full stop is the match's last byte: the byte after it is not
      // the action's to take, so the sentence ends with the match.
      {__LINE__, 1, ":t. x :et..", " y", {}, {.length = 11, .reports = {11}}},
      {__LINE__, 1, "ab :t. x :et.\n", "", {.length = 5}, {.length = 19, .reports = {19}}},
      // Any closing bracket in the block closes what is open.
      {__LINE__, 1, ":t. (x) :et.\n", "", {.depth = 2}, {.length = 13, .reports = {13}}},
      {__LINE__, 1, ":t. x :et.D", "", {.depth = 2}, {.length = 10, .back = "D", .depth = 2}},
  });
  // clang-format on
}

TEST(MarkedBlockAction, NulHidingTheClosingMarkerKeepsTheWholeMatch) {
  // Only a fragment list with a NUL in the host's text gets here; the
  // bytes after the NUL are never looked at.
  // clang-format off
  run_cases({
      {__LINE__, 1, ":t. x\0 :et.\n"s, "y", {}, {.length = 12}},
      {__LINE__, 1, ":t.\0\0\0\0\0:et."s, "", {.depth = 1}, {.length = 12, .depth = 1}},
      // A NUL right after the marker ends the view there: no sentence end.
      {__LINE__, 1, ":t. x :et.\0:et.\n"s, "", {}, {.length = 10, .back = "\0:et.\n"s}},
  });
  // clang-format on
}

TEST(ClosingBracketAction, EndsTheSentenceAfterTheMarkBeyondTheBracket) {
  // clang-format off
  run_cases({
      {__LINE__, 2, "word). Next", " one", {}, {.length = 7, .back = "Next", .reports = {7}}},
      {__LINE__, 2, "word.). Next", " one", {}, {.length = 7, .back = " Next", .reports = {7}}},
      {__LINE__, 2, "x>! Y", "", {}, {.length = 4, .back = "Y", .reports = {4}}},
      {__LINE__, 2, "a?)!\nB", "", {}, {.length = 4, .back = "\nB", .reports = {4}}},
      {__LINE__, 2, "a)\t\vB", "", {}, {.length = 4, .back = "B", .reports = {4}}},
      {__LINE__, 2, "). ", "", {.length = 10}, {.length = 13, .reports = {13}}},
      // The bound is the scan's length: every open bracket closes.
      {__LINE__, 2, "word). Next", "", {.depth = 3}, {.length = 7, .back = "Next", .reports = {7}}},
  });
  // clang-format on
}

TEST(SimpleActions, AddWhatTheyKeepAndReportWhereTheTableSays) {
  // The matcher's fixed shortening has already left the bytes kept.
  // clang-format off
  run_cases({
      {__LINE__, 3, "\"!", "Aber", {}, {.length = 2, .reports = {2}}},
      {__LINE__, 4, "!\"", "Aber", {}, {.length = 2, .reports = {2}}},
      {__LINE__, 5, ".\"", "1", {.length = 7}, {.length = 9, .reports = {9}}},
      {__LINE__, 6, "\n", "---\n", {}, {.length = 1, .reports = {1}}},
      {__LINE__, 7, "\n", "\n", {}, {.length = 1, .reports = {1}}},
      {__LINE__, 8, "\r", "\r", {}, {.length = 1, .reports = {1}}},
      {__LINE__, 10, " ", "\n \n", {}, {.length = 1, .reports = {1}}},
      {__LINE__, 11, "\n", "b", {}, {.length = 1}},
      {__LINE__, 11, "\n", "b", {.line_mode = 1}, {.length = 1, .reports = {1}}},
      {__LINE__, 12, "z.B.\xa0" "Abs", "", {},
       {.length = 8}},
      {__LINE__, 13, "U.S ", "", {}, {.length = 4}},
      {__LINE__, 14, "A. ", "B.", {}, {.length = 3}},
      {__LINE__, 16, "end.\n\n", "", {}, {.length = 6, .reports = {6}}},
      {__LINE__, 16, "x).\n\n", "", {.length = 3, .depth = 2}, {.length = 8, .reports = {8}}},
      {__LINE__, 16, "x).\n\n", "", {.line_mode = 1, .depth = 2},
       {.length = 5, .reports = {5}, .depth = 2}},
      {__LINE__, 16, "x.\n\n", "", {.depth = 2}, {.length = 4, .reports = {4}, .depth = 2}},
      {__LINE__, 19, "(", "", {}, {.length = 1, .depth = 1}},
      {__LINE__, 19, "[", "", {.depth = 4}, {.length = 1, .depth = 5}},
      {__LINE__, 20, ")", "", {.depth = 1}, {.length = 1}},
      {__LINE__, 20, ">", "", {}, {.length = 1}},  // never below 0
      {__LINE__, 21, "x", "", {.length = 41}, {.length = 42}},
      {__LINE__, 21, std::string(1, '\0'), "", {}, {.length = 1}},
  });
  // clang-format on
}

TEST(LengthLimits, EndTheScanWithoutAReportOnceLengthPassesThem) {
  // clang-format off
  run_cases({
      {__LINE__, 11, "\n", "", {.length = 2047}, {.length = 2048}},
      {__LINE__, 11, "\n", "", {.length = 2048},
       {.result = over, .length = 2049, .cut = line_feed_limit_cut}},
      {__LINE__, 11, "\n", "", {.length = 9000},
       {.result = over, .length = 9001, .cut = line_feed_limit_cut}},
      // In line mode every line feed is a sentence end, however long.
      {__LINE__, 11, "\n", "", {.line_mode = 1, .length = 2048},
       {.length = 2049, .reports = {2049}}},
      {__LINE__, 21, "x", "", {.length = 2303}, {.length = 2304}},
      {__LINE__, 21, "x", "", {.length = 2304},
       {.result = over, .length = 2305, .cut = byte_limit_cut}},
      // Only rules 11 and 21 look at the limits.
      {__LINE__, 20, ")", "", {.length = 5000}, {.length = 5001}},
      {__LINE__, 13, "U.S ", "", {.length = 5000}, {.length = 5004}},
  });
  // clang-format on
}

TEST(EndOfInputAction, EndsTheScanAndLeavesTheLength) {
  ActionHarness harness("", "");
  harness.segmenter().length = 17;
  EXPECT_EQ(harness.run(end_of_input_rule), ActionResult::scan_over);
  EXPECT_EQ(harness.segmenter().input_ended, 1);
  EXPECT_EQ(harness.segmenter().length, 17);
  EXPECT_TRUE(harness.reports().empty());
}

TEST(RunAction, NumbersWithoutAnActionChangeNothing) {
  for (const int32_t rule : {0, 9, 22, 23, 25, -1, 1000}) {
    SCOPED_TRACE(rule);
    ActionHarness harness("", "x. Y");
    harness.segmenter().length = 3;
    EXPECT_EQ(harness.run(rule), ActionResult::no_action);
    EXPECT_EQ(harness.segmenter().length, 3);
    EXPECT_EQ(harness.kept(), 4);
    EXPECT_TRUE(harness.reports().empty());
  }
}

struct SilentCase {
  int line;
  int32_t rule;
  std::string match;
  int32_t line_mode;
  int32_t want_length;
  int32_t kept;
};

TEST(EmitSentence, WithoutCallbackTheFirstReportEndsTheScan) {
  // The length at the report is the sentence's end; what the action keeps
  // before reporting is kept.
  const SilentCase cases[] = {
      {__LINE__, 1, ":t. a :et.. :t. b :et.", 0, 12, 12},
      {__LINE__, 2, "word). Next", 0, 7, 7},
      {__LINE__, 3, "\"!", 0, 2, 2},
      {__LINE__, 10, " ", 0, 1, 1},
      {__LINE__, 11, "\n", 1, 1, 1},
      {__LINE__, 16, "end.\n\n", 0, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ActionHarness harness("", c.match);
    harness.without_callback();
    harness.segmenter().line_mode = c.line_mode;
    EXPECT_EQ(harness.run(c.rule), ActionResult::scan_over);
    EXPECT_EQ(harness.segmenter().length, c.want_length);
    EXPECT_EQ(harness.kept(), c.kept);
  }
}

TEST(EmitSentence, CallsTheCallbackWithItsUserDataAndTheLength) {
  struct Seen {
    void* user_data = nullptr;
    int32_t end = -1;
    int calls = 0;
  };
  static Seen seen;
  seen = {};
  Segmenter segmenter{};
  int host_data = 0;
  segmenter.user_data = &host_data;
  segmenter.length = 42;
  segmenter.callback = [](void* user_data, int32_t end) {
    seen.user_data = user_data;
    seen.end = end;
    ++seen.calls;
  };
  EXPECT_FALSE(emit_sentence(&segmenter));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.user_data, &host_data);
  EXPECT_EQ(seen.end, 42);
  segmenter.callback = nullptr;
  EXPECT_TRUE(emit_sentence(&segmenter));
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
