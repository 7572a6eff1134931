// The segment tool as a user runs it: options, exit codes, messages.
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/run_program.h"

namespace {

struct Outcome {
  int status;
  std::string out;  // standard output and standard error, in that order
};

// Runs bin/segment with `arguments` (words split at blanks), `input` on
// standard input.
Outcome run_segment(const std::string& arguments, const std::string& input = "") {
  std::vector<std::string> words;
  std::istringstream split(arguments);
  for (std::string word; split >> word;) words.push_back(word);
  const ProgramRun run = run_program("segment", words, input);
  return {run.status, run.output + run.errors};
}

TEST(SegmentCli, HelpDescribesTheOptions) {
  const Outcome outcome = run_segment("--help");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.out.find("Usage: segment"), std::string::npos);
  EXPECT_NE(outcome.out.find("--line-mode"), std::string::npos);
  EXPECT_NE(outcome.out.find("--format"), std::string::npos);
}

TEST(SegmentCli, RejectsBadUsageWithAMessage) {
  struct Case {
    int line;
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, "--bogus", "unknown option '--bogus'"},
      {__LINE__, "--language", "--language needs a value"},
      {__LINE__, "--language x", "bad language code 'x'"},
      {__LINE__, "--format xml", "unknown format 'xml'"},
      {__LINE__, "a b", "more than one file given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome outcome = run_segment(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.out.find(c.message), std::string::npos) << outcome.out;
  }
}

TEST(SegmentCli, MissingFileExitsWithOne) {
  const Outcome outcome = run_segment("/nonexistent/text.txt");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.out.find("cannot open '/nonexistent/text.txt'"), std::string::npos);
}

TEST(SegmentCli, EmptyInputPrintsNothing) {
  const Outcome outcome = run_segment("");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
}

TEST(SegmentCli, TextWithoutSentenceEndIsOneLine) {
  const Outcome outcome = run_segment("-", "just some words\nwrapped  here");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "just some words wrapped here\n");
}

TEST(SegmentCli, PrintsSentencesOrTheirEnds) {
  struct Case {
    int line;
    const char* arguments;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {__LINE__, "", "He left. Then she came.", "He left.\nThen she came.\n"},
      {__LINE__, "--format offsets", "He left. Then she came.", "9\n"},
      {__LINE__, "--format lines", "Mr. Smith left.  It  rained.\n", "Mr. Smith left.\nIt rained.\n"},
      // Without line mode a line feed before a small letter ends nothing.
      {__LINE__, "--format offsets", "one\ntwo", ""},
      {__LINE__, "--line-mode --format offsets", "one\ntwo", "4\n"},
      {__LINE__, "--language 0", "Er ging. Dann kam sie.", "Er ging.\nDann kam sie.\n"},
      // Bytes in and out as they are, on Windows too: a Ctrl-Z byte ends
      // nothing and CR LF stays two bytes, so the offset counts both.
      {__LINE__, "--format offsets", "He left.\x1a\r\nThen she came. And", "26\n"},
      // Windows-1252 in, UTF-8 out: the curly quotes, the euro sign, a-umlaut.
      {__LINE__, "--utf8", "\x93" "Gr\xe4" "n!\x94 It cost 5 \x80.",
       "\xe2\x80\x9c" "Gr\xc3\xa4" "n!\xe2\x80\x9d\nIt cost 5 \xe2\x82\xac.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome outcome = run_segment(c.arguments, c.input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, c.output);
  }
}

TEST(SegmentCli, TraceShowsMatchesAndReportsOnStandardError) {
  const Outcome outcome = run_segment("--trace --format offsets", "He left. Then she came.");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("9\n", 0), 0u) << outcome.out;  // standard output comes first
  EXPECT_NE(outcome.out.find("match 3 rule 18 length 10 kept 10\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("report 9\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("give-back"), std::string::npos);
}

}  // namespace
