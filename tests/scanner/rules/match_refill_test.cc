// Matches that the buffer cannot hold at once: refills in the middle of a
// match, a marked block that makes the buffer grow, a reader that ends while
// a match is pending, and yy_run over a text in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/internals.h"
#include "scanner/rules/rule_tables.h"
#include "tests/scanner/rules/match_harness.h"
#include "tests/scanner/rules/match_oracle.h"
#include "tests/support/scripted_extern.h"

namespace {

// Prose lines without ":et." and without any byte that ends rule 1's text.
std::string filler(size_t size) {
  const std::string line = "Some words. Then more words, and a number 42!\n";
  std::string text;
  while (text.size() < size) text += line;
  text.resize(size);
  return text;
}

TEST(MatchRefill, AMarkedBlockGrowsTheBufferWhileRequestsStaySmall) {
  const std::string block = ":t. " + filler(40000) + " :et.";
  MatchRun run(block + " next");
  const std::vector<Step> steps = run.steps(1);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0],
            (Step{1, static_cast<int32_t>(block.size()), static_cast<int32_t>(block.size())}));

  std::vector<int32_t> sizes = run.buffer_sizes();
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int32_t>{16384, 32768, 65536}));
  EXPECT_EQ(current_buffer(run.scanner())->size, 65536);
  EXPECT_LE(*std::max_element(run.requests().begin(), run.requests().end()), 8192);
}

// The memo is emptied for new bytes only as far as the walks marked it: past
// that point it must hold nothing, through refills, growth and marked blocks.
TEST(MatchRefill, TheMemoHoldsNothingPastWhatTheWalksMarked) {
  const std::string prose = filler(3000);
  const std::string marked = "Intro. :t. " + filler(2000) + " :et. After. " + prose;
  for (const std::vector<int32_t>& pieces :
       {std::vector<int32_t>{7}, std::vector<int32_t>{1, 13}, std::vector<int32_t>{}}) {
    for (const std::string* text : {&prose, &marked}) {
      MatchRun run(*text, pieces);
      run.check_memo_after_each_step();
      EXPECT_EQ(run.steps().back(), end_of_input_step);
    }
  }
}

TEST(MatchRefill, AMarkedBlockInSmallPiecesIsOneMatchAndTheRestFollows) {
  const std::string block = ":t.\n" + filler(20000) + "\n:et.\n";
  const std::string text = block + "Next. Line";
  MatchRun run(text, {997, 5, 8192});
  const std::vector<Step> steps = run.steps();
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0],
            (Step{1, static_cast<int32_t>(block.size()), static_cast<int32_t>(block.size())}));
  EXPECT_EQ(steps[1], (Step{18, 10, 10}));
}

// Every step of a refill follows the reader's end: the pending bytes are
// matched as they are, and the reader is not asked again.
TEST(MatchRefill, AReaderThatEndsWithAMatchPendingIsNotAskedAgain) {
  struct PendingCase {
    int line;
    std::string text;
    std::vector<int32_t> pieces;
    std::vector<Step> steps;
  };
  const Step one_byte{21, 1, 1};
  const PendingCase cases[] = {
      // Rule 1 has read ahead to the end; rule 18 is the longest match.
      {__LINE__, ":t. x :e", {}, {{18, 5, 5}, one_byte, one_byte, one_byte, end_of_input_step}},
      {__LINE__, ":t. x :e", {3, 1}, {{18, 5, 5}, one_byte, one_byte, one_byte, end_of_input_step}},
      // Rule 16 waits for a second LF that never comes.
      {__LINE__, "end.\n", {2}, {{17, 5, 5}, end_of_input_step}},
      {__LINE__,
       "Hello",
       {},
       {one_byte, one_byte, one_byte, one_byte, one_byte, end_of_input_step}},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.line);
    MatchRun run(c.text, c.pieces);
    EXPECT_EQ(run.steps(), c.steps);
    EXPECT_EQ(run.calls_after_end(), 0);
  }
}

TEST(MatchRefill, AReaderThatDeliversNothingEndsTheInputAtOnce) {
  MatchRun run("");
  EXPECT_EQ(run.steps(), (std::vector<Step>{end_of_input_step}));
  EXPECT_EQ(run.requests(), (std::vector<int32_t>{8192}));
}

// NUL bytes inside the text at every place of a refill, between the pieces
// and in the middle of matches that cross them.
TEST(MatchRefill, NulBytesInsideTheTextAreMatchedWhereverThePiecesEnd) {
  using namespace std::string_literals;
  const std::string text = "a\0. b\0\0end.\n\0:t.\0x\0:et.\0\0A.\0B. C"s;
  const std::vector<Step> expected = oracle::steps(text);
  for (int32_t piece = 1; piece <= 8; ++piece) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(match_steps(text, {piece}), expected);
  }
}

// The matching step ends at a final state without reading the byte after it:
// the reader is not asked for more before the action of "{" could run.
TEST(MatchRefill, AFinalStateEndsTheMatchBeforeTheNextRead) {
  MatchRun run("{{", {1});
  ASSERT_EQ(run.steps(1), (std::vector<Step>{{19, 1, 1}}));
  EXPECT_EQ(run.requests().size(), 1u);
}

// yy_run repeats matching steps and actions over the input; the scans that
// reports and length limits end take up where the one before stopped, and
// together they count every byte once.
TEST(MatchRefill, YyRunConsumesEveryKeptByteAcrossRefills) {
  const std::string text = ":t. x :e\n" + filler(30000) + "Mr. Smith. A. B. Smith said:\n\n";
  // Rules 17 and 18 ask the verification; undecided, they keep every byte.
  ScriptedTokenizer tok;
  tok.fail_others();
  for (const std::vector<int32_t>& pieces : std::vector<std::vector<int32_t>>{{}, {7}, {4096, 1}}) {
    SCOPED_TRACE(::testing::PrintToString(pieces));
    MatchRun run(text, pieces);
    Segmenter* segmenter = run.segmenter();
    int32_t consumed = 0;
    for (int scans = 0; segmenter->input_ended == 0 && scans < 1000; ++scans) {
      segmenter->length = 0;
      EXPECT_EQ(guarded_scan(segmenter), 0);
      consumed += segmenter->length;
    }
    EXPECT_EQ(consumed, static_cast<int32_t>(text.size()));
    EXPECT_EQ(segmenter->input_ended, 1);
  }
}

}  // namespace
