// What surrounds the matching step: the fatal errors of rule numbers without
// an action, and the two programs that show the matches (match_trace, and
// segment --trace).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/internals.h"
#include "scanner/rules/match.h"
#include "tests/scanner/rules/match_harness.h"
#include "tests/support/run_program.h"

namespace {

struct FatalCase {
  int line;
  int32_t rule;
  const char* message;
};

TEST(MatchRun, RuleNumbersWithoutAnActionAreFatal) {
  const FatalCase cases[] = {
      {__LINE__, default_rule, "Custom error handler invoked: flex scanner jammed\n"},
      {__LINE__, 23,
       "Custom error handler invoked: fatal flex scanner internal error--no action found\n"},
      {__LINE__, 0,
       "Custom error handler invoked: fatal flex scanner internal error--no action found\n"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.line);
    MatchRun run("");
    int32_t rule = c.rule;
    ::testing::internal::CaptureStderr();
    const int32_t result = guarded_call(
        run.segmenter(),
        [](Segmenter* segmenter, void* context) {
          yy_take_action(*static_cast<int32_t*>(context), segmenter->scanner, segmenter);
        },
        &rule);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(result, 99);
  }
}

// Runs a built program of the project on a file holding `input`; returns
// its standard output, with its standard error in `errors`.
std::string run_on_file(const std::string& name, const std::string& arguments,
                        const std::string& input, std::string* errors) {
  const TempFile in(input);
  std::vector<std::string> words;
  if (!arguments.empty()) words.push_back(arguments);
  words.push_back(in.path());
  const ProgramRun run = ::run_program(name, words);
  EXPECT_EQ(run.status, 0) << name << " " << arguments;
  *errors = run.errors;
  return run.output;
}

const std::string sample = "word). Next\n\n\"!Aber A. B. x";

TEST(MatchRun, MatchTracePrintsEveryStepOfThePlainTextWithItsNul) {
  std::string errors;
  const std::string output = run_on_file("match_trace", "", sample, &errors);
  EXPECT_EQ(errors, "");
  std::string expected;
  for (const Step& step : match_steps(sample + '\0'))
    expected += std::to_string(step.rule) + " " + std::to_string(step.match_length) + " " +
                std::to_string(step.kept) + "\n";
  EXPECT_EQ(output, expected);
  EXPECT_EQ(output.substr(0, 14), "2 11 11\n6 4 1\n");
  EXPECT_EQ(output.substr(output.size() - 8), "\n24 0 0\n");
}

// Only rules whose actions keep what the matching step kept, so that the
// segmenter matches the same steps as the matcher alone.
const std::string plain_sample = "\"!Aber (x) U.S and\n\n\n{y} A. B.\t\t";

TEST(MatchRun, SegmentTraceShowsOneLinePerMatch) {
  std::string errors;
  run_on_file(SEG_TRACED_TOOL, "--trace", plain_sample, &errors);
  std::vector<std::string> matches;
  std::vector<int32_t> offsets;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    int32_t offset = 0;
    char rest[64] = "";
    if (std::sscanf(line.c_str(), "match %d %63[^\n]", &offset, rest) != 2) continue;
    offsets.push_back(offset);
    matches.push_back(rest);
  }
  std::vector<std::string> expected;
  for (const Step& step : match_steps(plain_sample + '\0')) {
    if (step.rule == 24) break;
    ASSERT_TRUE(step.rule != 1 && step.rule != 2 && (step.rule < 15 || step.rule > 18));
    expected.push_back("rule " + std::to_string(step.rule) + " length " +
                       std::to_string(step.match_length) + " kept " + std::to_string(step.kept));
  }
  EXPECT_EQ(matches, expected);
  ASSERT_FALSE(offsets.empty());
  EXPECT_EQ(offsets.front(), 0);
  EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
}

}  // namespace
