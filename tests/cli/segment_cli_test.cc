// The segment tool as a user runs it: options, exit codes, messages.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"

namespace {

struct Outcome {
  int status;
  std::string out;  // standard output and standard error, in that order
};

// Runs bin/segment with `arguments` (shell words), `input` on standard input,
// and `environment` (NAME=value words) set for it.
Outcome run_segment(const std::string& arguments, const std::string& input = "",
                    const std::string& environment = "") {
  const std::string dir = SEG_TOOL_DIR;
  char input_path[] = "/tmp/segment_cli_inXXXXXX";
  const int fd = mkstemp(input_path);
  EXPECT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  std::fwrite(input.data(), 1, input.size(), file);
  std::fclose(file);
  char error_path[] = "/tmp/segment_cli_errXXXXXX";
  const int error_fd = mkstemp(error_path);
  EXPECT_GE(error_fd, 0);
  close(error_fd);
  const std::string command =
      environment + " " + dir + "/segment " + arguments + " < " + input_path + " 2>" + error_path;
  Outcome outcome{};
  FILE* pipe = popen(command.c_str(), "r");
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) outcome.out.append(chunk, got);
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  FILE* err = std::fopen(error_path, "rb");
  while ((got = std::fread(chunk, 1, sizeof chunk, err)) > 0) outcome.out.append(chunk, got);
  std::fclose(err);
  std::remove(input_path);
  std::remove(error_path);
  return outcome;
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

// With a tokenizer that gets its handle but no memory for any token list,
// the verified ends are lost; the tool still prints what it found, and says
// so on standard error with an exit status of its own.
TEST(SegmentCli, TokenizerOutOfMemoryIsReportedWithStatusThree) {
#ifndef SEG_FAIL_CALLOC_MODULE
  GTEST_SKIP() << "needs the preloaded calloc, which sanitizer builds do not have";
#else
  const std::string starved =
      std::string("LD_PRELOAD=") + SEG_FAIL_CALLOC_MODULE + " SEG_CALLOC_SUCCEEDS=1";
  const Outcome outcome =
      run_segment("--format offsets", "He left. Then she came. And went.", starved);
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.out,
            "segment: memory ran out in the tokenizer 2 time(s); sentence ends may be missing\n");
  // The same run with memory to spare finds both ends.
  const Outcome fed = run_segment("--format offsets", "He left. Then she came. And went.",
                                  std::string("LD_PRELOAD=") + SEG_FAIL_CALLOC_MODULE);
  EXPECT_EQ(fed.status, 0);
  EXPECT_EQ(fed.out, "9\n24\n");
#endif
}

}  // namespace
