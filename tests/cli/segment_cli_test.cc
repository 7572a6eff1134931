// The segment tool as a user runs it: options, formats, files, NUL bytes,
// encodings, write errors and exit codes; streaming and bounded memory.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gtest/gtest.h"

namespace {

const std::string tool = std::string(SEG_TOOL_DIR) + "/segment";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  long max_rss_kb = 0;
};

// Where standard output goes.
enum class Sink { pipe, full_disk, closed_pipe };

std::string temp_file(const std::string& content) {
  char path[] = "/tmp/segment_cli_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  return path;
}

std::string read_all(int fd) {
  std::string out;
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(got));
  return out;
}

// Runs `segment ARGUMENTS` through sh, `input` on standard input; `before`
// goes before it on the command line (a pipe into it).
Outcome run_segment(const std::string& arguments, const std::string& input = "",
                    Sink sink = Sink::pipe, const std::string& before = "") {
  const std::string input_path = temp_file(input);
  const std::string error_path = temp_file("");
  int out_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input_path.c_str(), O_RDONLY);
    const int err = open(error_path.c_str(), O_WRONLY | O_TRUNC);
    dup2(in, 0);
    dup2(err, 2);
    if (sink == Sink::full_disk) {
      dup2(open("/dev/full", O_WRONLY), 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    close(out_pipe[0]);
    close(out_pipe[1]);
    // A test runner may ignore SIGPIPE itself; the tool must cope either way.
    signal(SIGPIPE, SIG_DFL);
    // Under AddressSanitizer freed memory waits in a quarantine, which would
    // count as held; the tool's own holding is what is measured. Set whether
    // or not the runner set options of its own; a build without the
    // sanitizer reads none of them.
    const char* asan = getenv("ASAN_OPTIONS");
    std::string options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    options += "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execl("/bin/sh", "sh", "-c", (before + tool + " " + arguments).c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out_pipe[1]);
  Outcome outcome;
  if (sink == Sink::closed_pipe) {
    close(out_pipe[0]);
  } else {
    outcome.out = read_all(out_pipe[0]);
    close(out_pipe[0]);
  }
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  // A death by a signal reads as a shell has it: 128 and the signal.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  outcome.max_rss_kb = usage.ru_maxrss;
  const int err = open(error_path.c_str(), O_RDONLY);
  outcome.err = read_all(err);
  close(err);
  std::remove(input_path.c_str());
  std::remove(error_path.c_str());
  return outcome;
}

// Replaces every {a} and {b} in `arguments` by the files a and b.
std::string with_files(std::string arguments, const std::string& a, const std::string& b) {
  for (const auto& [name, path] :
       {std::pair{std::string("{a}"), a}, std::pair{std::string("{b}"), b}}) {
    for (size_t at; (at = arguments.find(name)) != std::string::npos;)
      arguments.replace(at, name.size(), path);
  }
  return arguments;
}

TEST(SegmentCli, OptionsFormatsFilesAndExitCodes) {
  const std::string a = temp_file("One.\n\n\nTwo");
  const std::string b = temp_file("Three. Four.");
  struct Case {
    int line;
    std::string arguments;  // {a}, {b}: the files above
    std::string input;      // standard input
    int status;
    std::string out;  // standard output, exactly; "*" followed by text: contains it
    std::string err;  // contained in standard error
    Sink sink = Sink::pipe;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      // Help, version and bad usage.
      {__LINE__, "--help", "", 0, "*Usage: segment [OPTION]... [FILE]...", ""},
      {__LINE__, "-h", "", 0, "*Exit status: 0 done", ""},
      {__LINE__, "--version", "", 0, "*segment ", ""},
      // Bytes in and out as they are, on every platform: a Ctrl-Z byte ends
      // nothing and CR LF stays two bytes, so the offsets count both (the
      // line break ends the first line's sentence under the default auto
      // line breaks).
      {__LINE__, "--format offsets", "He left.\x1a\r\nThen she came. And", 0, "11\n26\n", ""},
      {__LINE__, "--bogus", "", 2, "", "unknown option '--bogus'"},
      {__LINE__, "-x", "", 2, "", "unknown option '-x'"},
      {__LINE__, "--language", "", 2, "", "option '--language' needs a value"},
      {__LINE__, "--language=klingon", "", 2, "", "invalid value 'klingon' for --language"},
      {__LINE__, "-l x", "", 2, "",
       "invalid value 'x' for --language (a language name or a number)"},
      // The other languages by name: a title before a name ends nothing.
      {__LINE__, "-l fr", "Selon M. Parent. Il part.", 0, "Selon M. Parent.\nIl part.\n", ""},
      {__LINE__, "--language=dutch", "Volgens dhr. Jansen. Hij", 0, "Volgens dhr. Jansen.\nHij\n",
       ""},
      {__LINE__, "-l 2", "Volgens dhr. Jansen. Hij", 0, "Volgens dhr.\nJansen.\nHij\n", ""},
      {__LINE__, "--format xml", "", 2, "", "invalid value 'xml' for --format"},
      {__LINE__, "--units=words", "", 2, "", "invalid value 'words' for --units"},
      {__LINE__, "--encoding=latin9", "", 2, "", "invalid value 'latin9' for --encoding"},
      {__LINE__, "--trace=1", "", 2, "", "option '--trace=1' takes no value"},
      {__LINE__, "--jobs=-1", "", 2, "", "invalid value '-1' for --jobs"},
      {__LINE__, "-j x", "", 2, "", "invalid value 'x' for --jobs"},
      {__LINE__, "--abbreviations /tmp", "", 1, "", "segment: /tmp: is a directory\n"},
      {__LINE__, "--words /tmp", "", 1, "", "segment: /tmp: is a directory\n"},
      {__LINE__, "/tmp {a}", "", 1, "One.\nTwo\n", "segment: '/tmp': is a directory"},
      // The formats; the last sentence is always there.
      {__LINE__, "", "He left. Then she came.", 0, "He left.\nThen she came.\n", ""},
      {__LINE__, "-f spans", "He left. Then she came.", 0, "0 8\n9 23\n", ""},
      {__LINE__, "--format=offsets", "He left. Then she came.", 0, "9\n", ""},
      {__LINE__, "-f jsonl", "He left. Then she came.", 0,
       "{\"start\":0,\"end\":8,\"text\":\"He left.\"}\n"
       "{\"start\":9,\"end\":23,\"text\":\"Then she came.\"}\n",
       ""},
      {__LINE__, "--format lines", "Mr. Smith left.  It  rained.\n", 0,
       "Mr. Smith left.\nIt rained.\n", ""},
      {__LINE__, "", "just some words\nwrapped  here", 0, "just some words wrapped here\n", ""},
      {__LINE__, "", "", 0, "", ""},
      {__LINE__, "-f spans", " \n\t ", 0, "", ""},
      // JSON stays valid for quotes, backslashes and control bytes.
      {__LINE__, "-f jsonl", "Say \"a\\b\".\tThen\x01 x", 0,
       "{\"start\":0,\"end\":18,\"text\":\"Say \\\"a\\\\b\\\".\\tThen\\u0001 x\"}\n", ""},
      // Line mode and the languages by name or number.
      {__LINE__, "--format offsets", "one\ntwo", 0, "", ""},
      {__LINE__, "--line-mode --format offsets", "one\ntwo", 0, "4\n", ""},
      {__LINE__, "-l de", "Er ging. Dann kam sie.", 0, "Er ging.\nDann kam sie.\n", ""},
      {__LINE__, "--language=0", "Er ging. Dann kam sie.", 0, "Er ging.\nDann kam sie.\n", ""},
      {__LINE__, "--language german", "Er ging. Dann kam sie.", 0, "Er ging.\nDann kam sie.\n", ""},
      // UTF-8 offsets in bytes or characters.
      {__LINE__, "-f spans", "Grüße. Bis später.", 0, "0 8\n9 21\n", ""},
      {__LINE__, "-f spans -u characters", "Grüße. Bis später.", 0, "0 6\n7 18\n", ""},
      {__LINE__, "-f offsets --units=chars", "Grüße. Bis später.", 0, "7\n", ""},
      {__LINE__, "-f spans -u utf16", "Ja \xf0\x9f\x98\x80. Bis sp\xc3\xa4ter.", 0, "0 6\n7 18\n",
       ""},
      {__LINE__, "", "She said \xe2\x80\x9cStop.\xe2\x80\x9d Then she left.", 0,
       "She said \xe2\x80\x9cStop.\xe2\x80\x9d\nThen she left.\n", ""},
      // Windows-1252 in, UTF-8 or the input's bytes out.
      {__LINE__, "-e cp1252 --utf8",
       "\x93"
       "Gr\xe4"
       "n!\x94 It cost 5 \x80.",
       0,
       "\xe2\x80\x9c"
       "Gr\xc3\xa4"
       "n!\xe2\x80\x9d\nIt cost 5 \xe2\x82\xac.\n",
       ""},
      {__LINE__, "--encoding=cp1252 --output-encoding=cp1252",
       "Gr\xe4"
       "n! It cost 5 \x80.",
       0,
       "Gr\xe4"
       "n!\nIt cost 5 \x80.\n",
       ""},
      {__LINE__, "--output-encoding=cp1252", "Gr\xc3\xa4n! Ein \xe2\x98\x83.", 0,
       "Gr\xe4n!\nEin ?.\n", ""},
      // Invalid UTF-8: an error with its offset, or replaced.
      {__LINE__, "", "Fine. Bad \xff byte.", 1, "", "invalid UTF-8 at byte 10"},
      {__LINE__, "--invalid=replace -f jsonl", "Bad \xff. Fine.", 0,
       "{\"start\":0,\"end\":6,\"text\":\"Bad \xef\xbf\xbd.\"}\n"
       "{\"start\":7,\"end\":12,\"text\":\"Fine.\"}\n",
       ""},
      // Characters and UTF-16 units count an invalid part as the U+FFFD it reads as.
      {__LINE__, "--invalid=replace -f spans -u characters",
       "Bad \xff\xfe. Fine \xe2\x82. Ok \xf0\x9f\x98\x80 now. End.", 0, "0 7\n8 15\n16 25\n26 30\n",
       ""},
      {__LINE__, "--invalid=replace -f spans -u utf16",
       "Bad \xff\xfe. Fine \xe2\x82. Ok \xf0\x9f\x98\x80 now. End.", 0, "0 7\n8 15\n16 26\n27 31\n",
       ""},
      // Each NUL ends a text; offsets count in the whole file.
      {__LINE__, "-f spans", "One. Two\0Three. Four"s, 0, "0 4\n5 8\n9 15\n16 20\n", ""},
      {__LINE__, "-f offsets", "One. Two\0Three. Four"s, 0, "5\n16\n", ""},
      {__LINE__, "", "\0\0A b\0"s, 0, "A b\n", ""},
      // Several files, standard input among them, a missing one.
      {__LINE__, "{a} {b}", "", 0, "One.\nTwo\nThree.\nFour.\n", ""},
      {__LINE__, "-f spans {a} {b}", "", 0, "{a}:0 4\n{a}:7 10\n{b}:0 6\n{b}:7 12\n", ""},
      {__LINE__, "-f jsonl {a} -", "X.", 0,
       "{\"file\":\"{a}\",\"start\":0,\"end\":4,\"text\":\"One.\"}\n"
       "{\"file\":\"{a}\",\"start\":7,\"end\":10,\"text\":\"Two\"}\n"
       "{\"file\":\"-\",\"start\":0,\"end\":2,\"text\":\"X.\"}\n",
       ""},
      {__LINE__, "{a} /nonexistent/text.txt {b}", "", 1, "One.\nTwo\nThree.\nFour.\n",
       "cannot open '/nonexistent/text.txt'"},
      {__LINE__, "-- -f", "", 1, "", "cannot open '-f'"},
      // Write errors.
      {__LINE__, "{a}", "", 3, "", "segment: write error: No space left on device",
       Sink::full_disk},
      // A closed pipe ends the tool as it ends cat: by the signal, quietly,
      // also when the signal was ignored.
      {__LINE__, "{a}", "", 128 + SIGPIPE, "", "", Sink::closed_pipe},
      {__LINE__, "- < {a}", "", 128 + SIGPIPE, "", "", Sink::closed_pipe},
      {__LINE__, "{a}; trap '' PIPE; " + tool + " {a}", "", 128 + SIGPIPE, "", "",
       Sink::closed_pipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.arguments);
    const Outcome outcome = run_segment(with_files(c.arguments, a, b), c.input, c.sink);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    const std::string out = with_files(c.out, a, b);
    if (!out.empty() && out[0] == '*') {
      EXPECT_NE(outcome.out.find(out.substr(1)), std::string::npos) << outcome.out;
    } else {
      EXPECT_EQ(outcome.out, out);
    }
    EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    if (c.err.empty()) {
      EXPECT_EQ(outcome.err, "");
    }
  }
  std::remove(a.c_str());
  std::remove(b.c_str());
}

// The refined sentences are the default; --exact gives the C interface's
// ends, and --line-breaks chooses how a single line break is read. Here a
// heading and a list of short lines end at their line breaks under auto, an
// abbreviation ends a sentence before "How", and a hard wrap inside the last
// sentence ends nothing but under always.
TEST(SegmentCli, ExactAndLineBreaksChooseTheEnds) {
  const std::string text =
      "Contents\nThe first part\nThe second part\n\n"
      "I live in the U.S. How about you? We met\nat noon.\n";
  const struct {
    const char* options;
    const char* spans;
  } cases[] = {
      {"", "0 8\n9 23\n24 39\n41 59\n60 74\n75 90\n"},
      {"--line-breaks=auto", "0 8\n9 23\n24 39\n41 59\n60 74\n75 90\n"},
      {"--line-breaks=never", "0 39\n41 59\n60 74\n75 90\n"},
      {"--line-breaks=always", "0 8\n9 23\n24 39\n41 59\n60 74\n75 81\n82 90\n"},
      {"--exact", "0 39\n41 74\n75 90\n"},
      {"--exact --line-breaks=never", "0 39\n41 74\n75 90\n"},
      {"--exact --line-mode", "0 8\n9 23\n24 39\n41 74\n75 81\n82 90\n"},
      {"--exact --line-breaks=always", "0 8\n9 23\n24 39\n41 74\n75 81\n82 90\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const Outcome outcome = run_segment(std::string("-f spans ") + c.options, text);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.spans);
  }
  const Outcome bad = run_segment("--line-breaks=sometimes", text);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("invalid value 'sometimes' for --line-breaks"), std::string::npos);
}

TEST(SegmentCli, TraceShowsMatchesAndReportsOnStandardError) {
  const Outcome outcome = run_segment("--trace --format offsets", "He left. Then she came.");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "9\n");
  EXPECT_NE(outcome.err.find("match 3 rule 18 length 10 kept 10\n"), std::string::npos);
  EXPECT_NE(outcome.err.find("report 9\n"), std::string::npos);
  EXPECT_NE(outcome.err.find("give-back"), std::string::npos);
}

// Reads from `fd` until `wanted` has arrived or ten seconds have passed.
std::string read_until(int fd, const std::string& wanted) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

// Runs segment ARGUMENTS on a pipe, writes `first`, and returns what it
// printed while the writer paused, then what it printed after `rest` and
// the end of the input.
std::pair<std::string, std::string> run_paused(const std::string& arguments,
                                               const std::string& first, const std::string& wanted,
                                               const std::string& rest) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execl("/bin/sh", "sh", "-c", (tool + " " + arguments).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const std::string early = read_until(out[0], wanted);
  EXPECT_EQ(write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(in[1]);
  const std::string late = read_all(out[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  return {early, late};
}

// A sentence goes out as soon as the bytes after it settle it, in every
// format and in line mode, while the writer pauses; and the whole output is
// that of the same input at once.
TEST(SegmentCli, PrintsEachSentenceAsSoonAsItIsSettled) {
  struct Case {
    std::string arguments;
    std::string first;  // written, then the writer pauses
    std::string early;  // printed before the writer goes on
    std::string rest;
  };
  const Case cases[] = {
      {"", "First one here. Second one here.\n", "First one here.\n", "Third.\n"},
      {"--line-mode", "First one here. Second one here.\n", "First one here.\n", "Third.\n"},
      {"-f spans", "First one here. Second one here.\n", "0 15\n", "Third.\n"},
      {"-f jsonl -u characters", "F\xc3\xbcrst one here. Second one here.",
       "{\"start\":0,\"end\":15,\"text\":\"F\xc3\xbcrst one here.\"}\n", " Third."},
      {"-f spans", "He left. Then she came.\n\nA new paragraph", "0 8\n9 23\n", " starts."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + ": " + c.first);
    const auto [early, late] = run_paused(c.arguments, c.first, c.early, c.rest);
    // More may be settled already; what is asked for must be there.
    EXPECT_EQ(early.substr(0, c.early.size()), c.early);
    EXPECT_EQ(early + late, run_segment(c.arguments, c.first + c.rest).out);
  }
}

// A file of `size` bytes of paragraphs after `head`, written a paragraph at
// a time: the test itself holds little, so that the tool's memory is what the
// measure shows (a child starts with its parent's pages).
std::string long_input_file(const std::string& head, size_t size) {
  std::string paragraph;
  for (int k = 0; k < 40; ++k)
    paragraph += "Mr. Smith went to town. He bought bread, etc. Then he left.\n";
  paragraph += "\n";
  const std::string path = temp_file(head);
  FILE* file = std::fopen(path.c_str(), "ab");
  for (size_t written = 0; written < size; written += paragraph.size())
    std::fwrite(paragraph.data(), 1, paragraph.size(), file);
  std::fclose(file);
  return path;
}

TEST(SegmentCli, MemoryStaysBoundedOnALongInput) {
  const std::string small = long_input_file("", size_t{1} << 20);
  const std::string large = long_input_file("", size_t{12} << 20);
  // A marked block that never closes: held up to the bound, then cut.
  const std::string marked = long_input_file(":t. ", size_t{40} << 20);
  // Through a pipe, which streams (a regular file is read whole).
  const auto piped = [](const std::string& path) {
    return run_segment("-f offsets", "", Sink::pipe, "cat " + path + " | ");
  };
  const Outcome baseline = piped(small);
  // Holding the text would take twice 12 MiB and more (the input and its
  // converted copy); the stream holds a paragraph. After a marked block
  // that never closes nothing is settled: the text library holds up to its
  // bound of 4 MiB, with its copies and the scanner's buffers, then cuts.
  for (const auto& [path, limit_kb] : {std::pair{large, 6 * 1024}, std::pair{marked, 64 * 1024}}) {
    const Outcome outcome = piped(path);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_LT(outcome.max_rss_kb - baseline.max_rss_kb, limit_kb)
        << baseline.max_rss_kb << " KiB for 1 MiB, " << outcome.max_rss_kb << " KiB for " << path;
  }
  for (const std::string& path : {small, large, marked}) std::remove(path.c_str());
}

// A regular file on several threads gives byte for byte what one thread
// gives, in every format, and what the same bytes streamed through a pipe
// give.
TEST(SegmentCli, JobsGiveTheOutputOfOneThread) {
  std::string text;
  for (int k = 0; k < 10000; ++k)
    text +=
        "Mr. Smith went to Washington. He met J. R. Tolkien there, etc. and left.\n"
        "\xe2\x80\x9cStop!\xe2\x80\x9d she said. \xf0\x9f\x98\x80 Then: (\xe4\xbb\x96\xe8\xb5\xb0"
        "\xe3\x80\x82) Gr\xc3\xbc\xc3\x9f"
        "e.\n\n";
  const std::string path = temp_file(text);
  ASSERT_GT(text.size(), size_t{1} << 20);  // large enough for the threads by default
  for (const char* format : {"spans", "jsonl -u characters", "lines --line-mode", "offsets"}) {
    SCOPED_TRACE(format);
    const Outcome one = run_segment(std::string("-j 1 -f ") + format + " " + path);
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_GT(one.out.size(), text.size() / 20);
    for (const char* jobs : {"-j 3", "--jobs=0", ""}) {
      const Outcome many = run_segment(std::string(jobs) + " -f " + format + " " + path);
      EXPECT_EQ(many.status, 0) << many.err;
      EXPECT_TRUE(many.out == one.out) << jobs;
    }
    const Outcome piped =
        run_segment(std::string("-f ") + format, "", Sink::pipe, "cat " + path + " | ");
    EXPECT_TRUE(piped.out == one.out) << "through a pipe";
  }
  std::remove(path.c_str());
}

// Every candidate gets one block: where and by which rule, the tokens with
// their marks, the word tests with the morphology's answers, the outcome.
TEST(SegmentCli, ExplainShowsEachCandidateDecision) {
  const Outcome outcome = run_segment("--explain --format offsets", "It is etc. The end.");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.rfind("11\n", 0), 0u) << outcome.out;
  for (const char* line :
       {"candidate at 6, rule 18 (mark inside a line): \"etc. The\"\n",
        "  token 0 \"etc.\" [0,4) type abbreviation, kind abbreviation, mark end, flags 0x0, "
        "aux_flag 0, blanks after 1\n",
        "  decision on \"etc.\" (mark end, sentence end): accept\n",
        "  outcome: sentence end accepted\n"})
    EXPECT_NE(outcome.err.find(line), std::string::npos) << line << outcome.err;
  const Outcome tests = run_segment("--explain", "He met J. Smith. Then");
  EXPECT_NE(tests.err.find("word test 1 (capital over a lower-case base form) on \"Smith\": fails"),
            std::string::npos)
      << tests.err;
  EXPECT_NE(tests.err.find("morphology: \"Smith\" known, base form \"Smith\", class name"),
            std::string::npos)
      << tests.err;
  // Offsets are those of --format=spans, in its units; words are UTF-8.
  struct Case {
    std::string arguments;
    std::string input;
    std::string line;  // in standard error
  };
  const Case cases[] = {
      {"--explain -f spans",
       "Gr\xc3\xbc\xc3\x9f"
       "e an Fr\xc3\xa4ulein. Die Stra\xc3\x9f"
       "e.",
       "candidate at 11, rule 18 (mark inside a line): \"Fr\xc3\xa4ulein. Die\"\n"},
      {"--explain -f spans -u characters",
       "Gr\xc3\xbc\xc3\x9f"
       "e an Fr\xc3\xa4ulein. Die Stra\xc3\x9f"
       "e.",
       "candidate at 9, rule 18 (mark inside a line): \"Fr\xc3\xa4ulein. Die\"\n"},
      {"--trace -f spans", "\xf0\x9f\x98\x80 Ja. Nein.", "report 9\n"},
      {"--trace -f spans -u utf16", "\xf0\x9f\x98\x80 Ja. Nein.", "report 7\n"},
      {"--trace -f spans -e cp1252",
       "Gr\xfc\xdf"
       "e. Nein.",
       "report 7\n"},
  };
  for (const Case& c : cases) {
    const Outcome found = run_segment(c.arguments, c.input);
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.err.find(c.line), std::string::npos) << c.arguments << "\n" << found.err;
  }
}

// An end that the refinement added or took away gets a block of its own
// with the refinement that decided, at the offset of --format=spans; ends the
// rules decided alone, and everything under --exact, get none.
TEST(SegmentCli, ExplainNamesTheRefinementThatDecided) {
  const std::string text =
      "I live in the U.S. How about you? Peter W. May came.\n\n1. The first\n2. The second\n";
  const Outcome refined = run_segment("--explain -f offsets", text);
  EXPECT_EQ(refined.status, 0) << refined.err;
  EXPECT_EQ(refined.out, "19\n34\n54\n67\n") << refined.out;
  for (const char* block : {
           "refinement at 18 (abbreviation that closes a sentence): \"I live in the U.S.\" | "
           "\"How about you? Peter W.\"\n  outcome: sentence end added\n",
           "refinement at 42 (middle initial): \"How about you? Peter W.\" | \"May came. 1. The "
           "first\"\n  outcome: the rules' sentence end taken away\n",
           "refinement at 56 (list label): ",
           "refinement at 66 (line break): ",
       })
    EXPECT_NE(refined.err.find(block), std::string::npos) << block << "\n" << refined.err;
  // The end after "you?" is the rules' own, the last one the text's.
  EXPECT_EQ(refined.err.find("refinement at 33 "), std::string::npos) << refined.err;
  EXPECT_EQ(refined.err.find("refinement at 81 "), std::string::npos) << refined.err;
  // In characters, as the spans count them.
  const Outcome characters =
      run_segment("--explain -u characters", "Gr\xc3\xbc\xc3\x9f aus den U.S. How are you?");
  EXPECT_NE(characters.err.find("refinement at 17 (abbreviation that closes a sentence)"),
            std::string::npos)
      << characters.err;
  const Outcome exact = run_segment("--explain --exact", text);
  EXPECT_EQ(exact.err.find("refinement at"), std::string::npos) << exact.err;
  EXPECT_NE(exact.err.find("candidate at"), std::string::npos) << exact.err;
}

// Plain runs go through the shipped core; a traced run is handed to the twin
// beside the tool, found from the tool's own file, and is refused with a
// message where the twin is missing.
TEST(SegmentCli, TracedRunsNeedTheTwinBesideTheTool) {
  char folder[] = "/tmp/segment_cli_twin_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string alone = std::string(folder) + "/segment";
  const std::string input = temp_file("One here. Two here.\n");
  const std::string err = std::string(folder) + "/err";
  ASSERT_EQ(std::system(("cp '" + tool + "' '" + alone + "'").c_str()), 0);
  const auto run = [&](const std::string& arguments) {
    const int raw = std::system(
        ("'" + alone + "' " + arguments + " '" + input + "' >/dev/null 2>'" + err + "'").c_str());
    std::ifstream in(err);
    return std::pair{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                     std::string(std::istreambuf_iterator<char>(in), {})};
  };
  EXPECT_EQ(run("").first, 0);
  const auto [status, message] = run("--explain");
  EXPECT_EQ(status, 2);
  EXPECT_NE(message.find("--trace and --explain need segment-trace"), std::string::npos) << message;
  // With the twin beside it, the same copy explains.
  ASSERT_EQ(std::system(("cp '" + tool + "-trace' '" + folder + "/'").c_str()), 0);
  const auto [traced, blocks] = run("--explain");
  EXPECT_EQ(traced, 0) << blocks;
  EXPECT_NE(blocks.find("candidate at"), std::string::npos) << blocks;
  std::remove(input.c_str());
  std::system(("rm -r '" + std::string(folder) + "'").c_str());
}

TEST(SegmentCli, UsersListsChangeTheSplitsAndBadLinesStopIt) {
  const std::string dir = testing::TempDir();
  std::ofstream(dir + "segment_cli_abbr.txt") << "Abk.  inner\n";
  std::ofstream(dir + "segment_cli_bad.txt") << "ok.\nAbk. sometimes\n";
  std::ofstream(dir + "segment_cli_words.txt") << "Zqx name\n";
  const std::string text = "Die Abk. Wort steht hier.";
  EXPECT_EQ(run_segment("--language 0 --format offsets -", text).out, "9\n");
  EXPECT_EQ(
      run_segment("--language 0 --format offsets --abbreviations " + dir + "segment_cli_abbr.txt -",
                  text)
          .out,
      "");
  const Outcome bad =
      run_segment("--language 0 --abbreviations " + dir + "segment_cli_bad.txt -", text);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("segment_cli_bad.txt:2: unknown kind 'sometimes'"), std::string::npos)
      << bad.err;
  EXPECT_EQ(run_segment("--words " + dir + "segment_cli_words.txt -", "x").status, 0);
}

// With a tokenizer that gets its handle but no memory for any token list,
// the ends it was to decide would be lost: the text library reports it, and
// the tool says so and exits with the status for exhausted memory, never
// printing fewer sentences as if nothing had happened.
TEST(SegmentCli, TokenizerOutOfMemoryIsReported) {
#ifndef SEG_FAIL_ALLOC_MODULE
  GTEST_SKIP() << "needs the preloaded allocator, which sanitizer builds do not have";
#else
  const std::string text = "He left. Then she came. And went.";
  setenv("LD_PRELOAD", SEG_FAIL_ALLOC_MODULE, 1);
  const Outcome fed = run_segment("--format=offsets", text);
  setenv("SEG_TOKENIZER_ALLOCS_SUCCEED", "1", 1);
  const Outcome starved = run_segment("--format=offsets", text);
  unsetenv("SEG_TOKENIZER_ALLOCS_SUCCEED");
  unsetenv("LD_PRELOAD");
  EXPECT_EQ(fed.status, 0) << fed.err;
  EXPECT_EQ(fed.out, "9\n24\n");
  EXPECT_EQ(starved.status, 4);
  EXPECT_EQ(starved.out, "");
  EXPECT_EQ(starved.err, "segment: out of memory\n");
#endif
}

}  // namespace
