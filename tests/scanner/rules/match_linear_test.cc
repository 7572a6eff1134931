// The library's matching step against the faithful one on the inputs that
// made the faithful one quadratic: long lines without a line feed or any of
// D E G N S { }, marked blocks that never close or close megabytes later,
// across refills and buffer growth. Every step, every read request and the
// buffer's size at each read must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scanner/rules/match_harness.h"

namespace {

using namespace std::string_literals;

std::string lower_case_line(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 19);
  return text;
}

std::string repeated(const std::string& piece, size_t size) {
  std::string text;
  while (text.size() < size) text += piece;
  return text;
}

std::string test_text(const char* name) {
  std::ifstream file(std::string(SEG_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct LongCase {
  const char* name;
  std::string text;
  std::vector<int32_t> pieces;
};

std::vector<LongCase> long_cases() {
  const std::string prose = test_text("match-en.txt");
  return {
      {"a lower-case line longer than the buffer", lower_case_line(40000) + "\nNext line.\n", {}},
      {"the same line read in small pieces", lower_case_line(20000) + "\n", {7, 100}},
      {"lines that each open a block that never closes",
       repeated("some words :t. more\n", 12000),
       {}},
      {"the same, read in pieces of one byte", repeated("a :t. b\n", 3000), {1}},
      {"a block whose end comes a megabyte later",
       "Start :t. " + lower_case_line(1 << 20) + " :et. End.\n" + prose,
       {4096, 13}},
      {"prose full of colons inside a block that never closes",
       ":t. " + repeated("Note: the end. See: there.\n", 8000),
       {}},
      {"clauses of words and blanks that end where the leading loop goes on",
       repeated("one two  three, four-five; six 'seven' D eight:t nine: ten. eleven\xA0twelve "
                "\x01 thirteen:t. ( fourteen ) x\nblanks before an empty line  \n\nand "
                "a tab\tor \v and \r\n"s,
                40000) +
           repeated("word word\0word word: t \0"s, 4000),
       {13, 1}},
      {"runs of initials and stops", repeated("A.B.C.D.E.F.", 6000) + " Done.", {}},
      {"prose", prose + prose, {5, 64}},
  };
}

TEST(MatchLinear, StepsReadsAndGrowthMatchTheFaithfulStep) {
  for (const LongCase& c : long_cases()) {
    SCOPED_TRACE(c.name);
    MatchRun faithful(c.text, c.pieces, MatchRun::Stepper::faithful);
    const std::vector<Step> faithful_steps = faithful.steps();
    for (const auto stepper :
         {MatchRun::Stepper::library, MatchRun::Stepper::library_plain_scans}) {
      SCOPED_TRACE(stepper == MatchRun::Stepper::library ? "wide scans" : "plain scans");
      MatchRun ours(c.text, c.pieces, stepper);
      const std::vector<Step> our_steps = ours.steps();
      ASSERT_EQ(our_steps.size(), faithful_steps.size());
      for (size_t i = 0; i < our_steps.size(); ++i)
        ASSERT_EQ(our_steps[i], faithful_steps[i]) << "step " << i;
      EXPECT_EQ(ours.requests(), faithful.requests());
      EXPECT_EQ(ours.buffer_sizes(), faithful.buffer_sizes());
      EXPECT_EQ(ours.calls_after_end(), faithful.calls_after_end());
    }
  }
}

}  // namespace
