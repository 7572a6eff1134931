// The actions that decide from the bytes alone, seen by a host: the reports
// of a scan with a callback, the sentence a scan without one stops at, and
// the two length limits, in both drivers. The texts stay clear of rules 15,
// 17 and 18, so that no verification is asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scanner/rules/segmentation_host.h"

namespace {

struct ReportCase {
  int line;
  std::string text;
  int32_t line_mode;
  std::vector<int32_t> reports;
};

// Each text is one scan from its start, its NUL included.
const ReportCase report_cases[] = {
    {__LINE__, "word). Next one", 0, {7}},
    {__LINE__, "word.). Next one", 0, {7}},
    {__LINE__, "x>! Y", 0, {4}},
    {__LINE__, "\"!Aber", 0, {2}},
    {__LINE__, "!\"Aber", 0, {2}},
    {__LINE__, "ok.\"1 x", 0, {4}},
    {__LINE__, "a\n\nb", 0, {2}},
    {__LINE__, "a\n\nb", 1, {2, 3}},
    {__LINE__, "a\v\vb", 0, {2}},
    {__LINE__, "a\r\rb", 0, {2}},
    {__LINE__, "a\n---\nx", 0, {2}},
    {__LINE__, "a \n \nb", 0, {2, 3}},  // rule 10 twice: the space, then the LF
    {__LINE__, "a\nb", 0, {}},
    {__LINE__, "a\nb", 1, {2}},
    {__LINE__, "a\nb\nc", 1, {2, 4}},
    {__LINE__, "(a) b", 0, {}},
    {__LINE__, "U.S and", 0, {}},
    {__LINE__, ":t. x :et.\ny", 0, {11}},
    {__LINE__, ":t. x :et. y", 0, {}},
    {__LINE__, ":t. x :et.D y", 0, {}},
    {__LINE__, ":t. a :et.:et.:t. b :et. c", 0, {}},
    {__LINE__, ":t. a :et.. :t. b :et.\n", 0, {12, 23}},
    {__LINE__, "end.\n\nNext", 0, {6}},
    {__LINE__, "end.\n\nNext", 1, {6}},
    {__LINE__, "", 0, {}},
};

TEST(SimpleActionsThroughSegmentation, ReportEverySentenceEndWithACallback) {
  for (const auto& c : report_cases) {
    SCOPED_TRACE(c.line);
    SegmentationHost host(c.line_mode);
    const int32_t whole = static_cast<int32_t>(c.text.size()) + 1;
    const Stretch want = c.text.empty() ? Stretch{0, 0, 0} : Stretch{1, 0, whole};
    EXPECT_EQ(host.segment(c.text, 0), want);
    EXPECT_EQ(host.reports(), c.reports);
  }
}

TEST(SimpleActionsThroughSegmentation, EndTheScanAtTheFirstReportWithoutACallback) {
  for (const auto& c : report_cases) {
    SCOPED_TRACE(c.line);
    if (c.text.empty()) continue;
    SegmentationHost host(c.line_mode, false);
    const int32_t first_end =
        c.reports.empty() ? static_cast<int32_t>(c.text.size()) + 1 : c.reports.front();
    EXPECT_EQ(host.segment(c.text, 0), (Stretch{1, 0, first_end}));
    EXPECT_TRUE(host.reports().empty());
  }
}

TEST(SimpleActionsThroughSegmentationSH, ReportFromTheStartOfTheListText) {
  for (const auto& c : report_cases) {
    SCOPED_TRACE(c.line);
    if (c.text.empty()) continue;
    SegmentationHost host(c.line_mode);
    Fragments fragments(c.text, {{0, static_cast<int32_t>(c.text.size())}});
    EXPECT_EQ(host.segment_fragments(fragments), 1);
    EXPECT_EQ(host.reports(), c.reports);
  }
}

TEST(SimpleActionsThroughSegmentationSH, CountFromTheTextStartAcrossFragments) {
  // The fragments start late: every offset still counts from the text's
  // first byte.
  SegmentationHost host(0);
  Fragments fragments("skip:one\n\ntwo\"!Aber", {{5, 8}, {8, 14}, {14, 19}});
  EXPECT_EQ(host.segment_fragments(fragments), 1);
  EXPECT_EQ(host.reports(), (std::vector<int32_t>{9, 15}));
}

struct DepthCase {
  int line;
  std::string text;
  int32_t depth;  // after the scan
};

TEST(SimpleActionsThroughSegmentation, KeepTheBracketDepth) {
  const DepthCase cases[] = {
      {__LINE__, "(a) b", 0},
      {__LINE__, "((a b", 2},
      {__LINE__, "(a))) b", 0},
      {__LINE__, "[a>b<{c", 2},
      {__LINE__, "((x) Next", 1},
      {__LINE__, "((x). Next one", 0},  // rule 2's sentence closes all brackets
      // D ends rule 1's leading part, so the brackets are matched alone.
      {__LINE__, "((D :t. (x) :et.\ny", 0},
      {__LINE__, "((D :t. x :et. y", 2},
      {__LINE__, "((end.)\n\n", 0},
      {__LINE__, "((end.\n\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SegmentationHost host(0);
    EXPECT_EQ(host.segment(c.text, 0).result, 1);
    EXPECT_EQ(host.handle()->bracket_depth, c.depth);
  }
}

TEST(SimpleActionsThroughSegmentation, WalkWithoutCallbackSentenceBySentence) {
  // Rule 2, rule 7, rule 3 and the end of the input end the four sentences.
  const std::string text = "Stop). Go on\n\nNow\"!Aber";
  const Stretch sentences[] = {{1, 0, 7}, {1, 7, 13}, {1, 13, 19}, {1, 19, 24}};
  SegmentationHost host(0, false);
  for (const Stretch& sentence : sentences) {
    for (int32_t position = sentence.start; position < sentence.end; ++position) {
      SCOPED_TRACE(position);
      EXPECT_EQ(host.segment(text, position), sentence);
    }
  }
  // Past the NUL nothing is left; a negative position scans nothing.
  EXPECT_EQ(host.segment(text, 24), (Stretch{0, 24, 24}));
  EXPECT_EQ(host.segment(text, 1000), (Stretch{0, 24, 24}));
  EXPECT_EQ(host.segment(text, -1), (Stretch{1, 0, 0}));
  EXPECT_TRUE(host.reports().empty());
}

struct LimitCase {
  int line;
  std::string text;
  int32_t line_mode;
  bool callback;
  int32_t position;
  Stretch want;
  std::vector<int32_t> reports;
  CutReason cut_reason;
};

std::string run_of(int n, char c) { return std::string(static_cast<size_t>(n), c); }

TEST(LengthLimits, CutTheScanOfSegmentation) {
  const std::string long_line = run_of(2048, 'x') + "\nyyy";
  const LimitCase cases[] = {
      {__LINE__, long_line, 0, true, 0, {1, 0, 2049}, {}, line_feed_limit_cut},
      {__LINE__, long_line, 0, false, 0, {1, 0, 2049}, {}, line_feed_limit_cut},
      {__LINE__, long_line, 0, true, 2049, {1, 2049, 2053}, {}, line_feed_limit_cut},
      {__LINE__, run_of(2047, 'x') + "\nyy", 0, true, 0, {1, 0, 2051}, {}, no_cut},
      {__LINE__, run_of(2100, 'x') + "\nz", 0, false, 0, {1, 0, 2101}, {}, line_feed_limit_cut},
      // In line mode the line feed ends a sentence instead.
      {__LINE__, long_line, 1, true, 0, {1, 0, 2053}, {2049}, no_cut},
      {__LINE__, long_line, 1, false, 0, {1, 0, 2049}, {}, no_cut},
      {__LINE__, run_of(2305, 'x'), 0, true, 0, {1, 0, 2305}, {}, byte_limit_cut},
      {__LINE__, run_of(2305, 'x'), 1, false, 0, {1, 0, 2305}, {}, byte_limit_cut},
      // The NUL right after the cut is the end: nothing is left to consume.
      {__LINE__, run_of(2305, 'x'), 0, true, 2305, {0, 2305, 2305}, {}, byte_limit_cut},
      // The terminating NUL is a rule 21 byte too.
      {__LINE__, run_of(2304, 'x'), 0, true, 0, {1, 0, 2305}, {}, byte_limit_cut},
      {__LINE__, run_of(2304, 'x'), 0, true, 2305, {0, 2305, 2305}, {}, byte_limit_cut},
      {__LINE__, run_of(2303, 'x'), 0, true, 0, {1, 0, 2304}, {}, no_cut},
      // The limit counts from the scan's start, whatever was reported.
      {__LINE__, "a\n\nb" + run_of(2310, 'x'), 0, true, 0, {1, 0, 2305}, {2}, byte_limit_cut},
      {__LINE__, "a\n\nb" + run_of(2310, 'x'), 0, false, 100, {1, 2, 2307}, {}, byte_limit_cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SegmentationHost host(c.line_mode, c.callback);
    EXPECT_EQ(host.segment(c.text, c.position), c.want);
    EXPECT_EQ(host.reports(), c.reports);
    EXPECT_EQ(host.handle()->cut_reason, c.cut_reason);
  }
}

struct ListLimitCase {
  int line;
  std::string text;
  int32_t first_start;  // one fragment, from here to the end of the text
  bool callback;
  int32_t length;  // after the scan
  std::vector<int32_t> reports;
  CutReason cut_reason;
};

// Under segmentationSH as under segmentation the limits count from the
// scan's own first byte; the reports count from the start of the text.
TEST(LengthLimits, CutTheScanOfSegmentationSHCountingFromItsFirstByte) {
  const ListLimitCase cases[] = {
      {__LINE__, run_of(2400, 'x'), 0, true, 2305, {}, byte_limit_cut},
      {__LINE__, run_of(2400, 'x'), 0, false, 2305, {}, byte_limit_cut},
      {__LINE__, run_of(2048, 'x') + "\ny", 0, true, 2049, {}, line_feed_limit_cut},
      // A first fragment beyond both limits is not cut at its first byte.
      {__LINE__, run_of(2400, 'q') + "Hello", 2400, true, 6, {}, no_cut},
      {__LINE__, run_of(2400, 'q') + run_of(2400, 'x'), 2400, true, 2305, {}, byte_limit_cut},
      {__LINE__,
       run_of(2100, 'q') + run_of(2048, 'x') + "\ny",
       2100,
       true,
       2049,
       {},
       line_feed_limit_cut},
      {__LINE__, run_of(2300, 'q') + "\"!Aber", 2300, true, 7, {2302}, no_cut},
      {__LINE__, run_of(2300, 'q') + "\"!Aber", 2300, false, 2, {}, no_cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SegmentationHost host(0, c.callback);
    Fragments fragments(c.text, {{c.first_start, static_cast<int32_t>(c.text.size())}});
    EXPECT_EQ(host.segment_fragments(fragments), 1);
    EXPECT_EQ(host.handle()->length, c.length);
    EXPECT_EQ(host.reports(), c.reports);
    EXPECT_EQ(host.handle()->cut_reason, c.cut_reason);
  }
}

}  // namespace
