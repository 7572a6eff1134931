// The matching step on the cases that tell the rules apart: which rule, how
// long a match and how much of it the action keeps, whole or in pieces.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/scanner/rules/match_harness.h"
#include "tests/scanner/rules/match_oracle.h"

namespace {

using namespace std::string_literals;

struct MatchCase {
  int line;
  std::string text;
  std::vector<Step> first_steps;  // rule, match length, kept length
};

const Step one_byte{21, 1, 1};

// Inputs end where the text ends (no NUL unless a row has one).
const MatchCase cases[] = {
    // Closing brackets before a sentence mark; > counts as one.
    {__LINE__, "word). Next", {{2, 11, 11}}},
    {__LINE__, "word.). Next", {{2, 12, 12}}},
    {__LINE__, "word.) Next", {{18, 11, 11}}},
    {__LINE__, "x>! Y", {{2, 5, 5}}},
    // Quotation marks around a sentence mark: the action gets two bytes.
    {__LINE__, "\"!Aber", {{3, 3, 2}, one_byte}},
    {__LINE__, "!\"Aber", {{4, 3, 2}, one_byte}},
    {__LINE__, ".\"5", {{5, 3, 2}, one_byte, end_of_input_step}},
    {__LINE__, "\x93.\xC0", {{3, 3, 2}}},
    // Line breaks: the first byte is kept, the rest matched again.
    {__LINE__, "\n---\nx", {{6, 5, 1}, one_byte}},
    {__LINE__, "\n\n", {{7, 2, 1}, {11, 1, 1}, end_of_input_step}},
    {__LINE__, "\n\n\n", {{7, 3, 1}, {7, 2, 1}}},
    {__LINE__, "\n\n\n\n", {{6, 4, 1}, {7, 3, 1}}},
    {__LINE__, "\r\r", {{8, 2, 1}, one_byte, end_of_input_step}},
    {__LINE__, "\r\r\r", {{8, 3, 1}}},
    {__LINE__, "\r\r\r\r", {{6, 4, 1}}},
    {__LINE__, "\v\n", {{7, 2, 1}, {11, 1, 1}}},
    {__LINE__, " \n \n", {{10, 4, 1}, {10, 3, 1}}},
    {__LINE__, "\n\t\n", {{11, 1, 1}, {17, 2, 2}, end_of_input_step}},  // TAB is a STOP
    // Capitals with full stops.
    {__LINE__, "U.S and", {{13, 4, 4}}},
    {__LINE__, "U.S\n", {{13, 4, 4}, end_of_input_step}},
    {__LINE__, "U.S.", {one_byte}},
    {__LINE__, "A.B. ", {{18, 5, 5}}},
    {__LINE__, "A. B.", {{14, 5, 3}, one_byte, one_byte, end_of_input_step}},
    {__LINE__, "A. B. Smith said", {{15, 12, 12}}},
    {__LINE__, "A.B.Cd x", {{15, 7, 7}}},
    {__LINE__, "\xC0. \xC9. \xC8ve\n", {{15, 9, 9}, {11, 1, 1}}},  // UPPER, not only CAP
    {__LINE__, "A. B. Smith\n", {{15, 11, 11}, {11, 1, 1}}},       // the last byte is no LF
    // A word and a no-break space.
    {__LINE__,
     "z.B.\xA0"
     "1a",
     {{12, 7, 7}}},
    {__LINE__, "-.\xA0-", {{12, 4, 4}}},
    // Sentence ends before an empty line and at the end of a line.
    {__LINE__, "end.\n\n", {{16, 6, 6}}},
    {__LINE__, "end.\t\n\n", {{17, 6, 6}, {11, 1, 1}}},
    {__LINE__, "x.\"\n\n", {{16, 5, 5}}},
    {__LINE__, "x.)\n\n", {{16, 5, 5}}},
    {__LINE__, "x.\x94\n\n", {one_byte}},
    {__LINE__,
     "end..\n\n",
     {one_byte, one_byte, one_byte, one_byte, {16, 3, 3}, end_of_input_step}},
    {__LINE__, "end...\n\n", {{16, 8, 8}}},
    {__LINE__, "end. \n \n\n", {{16, 9, 9}}},
    {__LINE__, "end.\nNext line", {{17, 9, 9}}},
    {__LINE__, "a)b.\n\n", {{17, 5, 5}}},  // only rule 16 refuses a closing bracket
    {__LINE__, "a>b.\nc", {one_byte}},     // rules 17 and 18 refuse >
    {__LINE__, "end.\"\t\nNext", {{17, 11, 11}}},
    {__LINE__, "end!\nx\vy z", {{17, 6, 6}}},  // VT ends the next line's word
    // Sentence ends inside a line.
    {__LINE__, "end. Next word", {{18, 9, 9}}},
    {__LINE__, "end... Next", {{18, 11, 11}}},
    {__LINE__, "end.. Next", {{18, 10, 10}}},
    {__LINE__, "Mr. Smith", {{18, 9, 9}}},
    {__LINE__, "end.\x94 Next", {{18, 10, 10}}},  // rule 18 takes every QUOTE
    {__LINE__, "a:b;c. d\ve!", {{18, 10, 10}}},   // VT and FF may be in the next word
    {__LINE__, "a, b. c", {one_byte, one_byte, one_byte, {18, 4, 4}, end_of_input_step}},
    {__LINE__, "Hi!\tThere", {one_byte}},
    {__LINE__, "Hi!\t There", {{18, 10, 10}}},
    {__LINE__, "(x. y", {{19, 1, 1}, {18, 4, 4}}},
    {__LINE__, "x}. y", {{2, 5, 5}}},  // rules 2 and 18 tie
    // Marked blocks.
    {__LINE__, ":t. A table :et. next", {{1, 16, 16}}},
    {__LINE__, ":t. A table :et.\nnext", {{1, 17, 17}}},
    {__LINE__, "Done :t. x :et.", {one_byte, {1, 14, 14}, end_of_input_step}},
    {__LINE__, ":t. x :et.x :et.y", {{1, 16, 16}, one_byte, end_of_input_step}},
    {__LINE__, ":t.\n{x}\n:et.}", {{1, 13, 13}}},
    {__LINE__, "ab:t.x:et..", {{1, 11, 11}}},
    {__LINE__, "ab:t.x:et.S", {{1, 11, 11}}},
    {__LINE__, "\n:t.x:et.", {{11, 1, 1}, {1, 8, 8}}},
    // NUL bytes: class 1 inside the text.
    {__LINE__, "\0a"s, {one_byte, one_byte, end_of_input_step}},
    {__LINE__, "end. Next\0"s, {{18, 10, 10}, end_of_input_step}},
    {__LINE__, "end.\n\0"s, {{17, 6, 6}, end_of_input_step}},
    {__LINE__,
     "Hello\0"s,
     {one_byte, one_byte, one_byte, one_byte, one_byte, one_byte, end_of_input_step}},
    {__LINE__, "a\0. b"s, {{18, 5, 5}}},
    {__LINE__, ":t.\0:et.\0"s, {{1, 8, 8}, one_byte}},
    {__LINE__, "\0\0\0"s, {one_byte, one_byte, one_byte, end_of_input_step}},
    // Brackets alone.
    {__LINE__, "{", {{19, 1, 1}, end_of_input_step}},
    {__LINE__, "}x", {{20, 1, 1}, one_byte}},
    {__LINE__, "<", {{19, 1, 1}}},
    // Nothing at all.
    {__LINE__, "", {end_of_input_step}},
};

void expect_starts_with(const std::vector<Step>& steps, const std::vector<Step>& first) {
  ASSERT_GE(steps.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(steps[i], first[i]) << "step " << i;
}

TEST(MatchingStep, PicksTheRuleLengthAndKeptPart) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.line);
    expect_starts_with(match_steps(c.text), c.first_steps);
  }
}

TEST(MatchingStep, AgreesWithTheReferenceMatcherOnEveryCase) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(match_steps(c.text), oracle::steps(c.text));
  }
}

TEST(MatchingStep, GivesTheSameStepsWhateverPiecesTheReaderServes) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<Step> whole = match_steps(c.text);
    for (const std::vector<int32_t>& pieces :
         std::vector<std::vector<int32_t>>{{1}, {2}, {3}, {1, 4}, {5, 1}}) {
      SCOPED_TRACE(::testing::PrintToString(pieces));
      EXPECT_EQ(match_steps(c.text, pieces), whole);
    }
  }
}

}  // namespace
