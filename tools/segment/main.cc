// segment: splits a Windows-1252 text into sentences with the segmenter and
// prints them, one sentence per line, or their end offsets.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/trace.h"
#include "tools/common/cp1252.h"
#include "tools/common/host_session.h"
#include "tools/common/read_input.h"

namespace {

constexpr char usage[] =
    "Usage: segment [OPTION]... [FILE]\n"
    "Split a Windows-1252 text into sentences and print them, one per line.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  --language N      language code: 0 German, 1 English (default), other: none\n"
    "  --line-mode       a line break ends a sentence\n"
    "  --format FORMAT   lines: each sentence on a line of its own (default);\n"
    "                    offsets: each sentence's end offset in the input\n"
    "  --utf8            print the sentences in UTF-8 instead of Windows-1252\n"
    "  --trace           print every match, report and give-back on standard error\n"
    "  --help            show this help and exit\n"
    "\n"
    "The text ends at its first NUL byte. Exit status: 0 done, 1 a file could not\n"
    "be read, 2 bad usage, 3 memory ran out in the tokenizer (the sentences are\n"
    "printed, but some ends may be missing).\n";

enum class Format { lines, offsets };

struct Options {
  int32_t language = 1;
  int32_t line_mode = 0;
  Format format = Format::lines;
  bool utf8 = false;
  bool trace = false;
  const char* path = nullptr;
};

// The trace events count from the start of the current scan.
const int32_t* trace_scan_start = nullptr;

void trace_match(void*, int32_t offset, int32_t rule, int32_t match_length, int32_t kept) {
  std::fprintf(stderr, "match %d rule %d length %d kept %d\n",
               *trace_scan_start + offset, rule, match_length, kept);
}
void trace_report(void*, int32_t length) {
  std::fprintf(stderr, "report %d\n", *trace_scan_start + length);
}
void trace_give_back(void*, int32_t kept, int32_t given_back) {
  std::fprintf(stderr, "give-back kept %d returned %d\n", kept, given_back);
}

bool parse_int(const char* text, int32_t* value) {
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
    return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

// Returns -1 to go on, else the exit status.
int parse_options(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "segment: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--language") {
      const char* text = value("--language");
      if (text == nullptr) return 2;
      if (!parse_int(text, &options->language)) {
        std::fprintf(stderr, "segment: bad language code '%s'\n", text);
        return 2;
      }
    } else if (arg == "--line-mode") {
      options->line_mode = 1;
    } else if (arg == "--format") {
      const char* text = value("--format");
      if (text == nullptr) return 2;
      if (std::strcmp(text, "lines") == 0) {
        options->format = Format::lines;
      } else if (std::strcmp(text, "offsets") == 0) {
        options->format = Format::offsets;
      } else {
        std::fprintf(stderr, "segment: unknown format '%s' (lines, offsets)\n", text);
        return 2;
      }
    } else if (arg == "--utf8") {
      options->utf8 = true;
    } else if (arg == "--trace") {
      options->trace = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "segment: unknown option '%s'\nTry 'segment --help'.\n", argv[i]);
      return 2;
    } else if (options->path != nullptr) {
      std::fprintf(stderr, "segment: more than one file given\n");
      return 2;
    } else {
      options->path = argv[i];
    }
  }
  return -1;
}

void append_utf8(std::string* out, unsigned char byte) {
  const char32_t c = cp1252_code_point(byte);
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One sentence on one line: white space runs become one space, and the
// sentence is trimmed, so hard-wrapped text reads as it was meant.
void print_sentence(std::string_view sentence, bool utf8) {
  std::string line;
  bool space = false;
  for (const char c : sentence) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      space = !line.empty();
      continue;
    }
    if (space) line.push_back(' ');
    space = false;
    if (utf8) {
      append_utf8(&line, static_cast<unsigned char>(c));
    } else {
      line.push_back(c);
    }
  }
  if (line.empty()) return;
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int status = parse_options(argc, argv, &options);
  if (status >= 0) return status;

  std::string text;
  if (!read_input("segment", options.path, &text)) return 1;
  text.resize(std::strlen(text.c_str()));  // the text ends at its first NUL
  if (text.size() > INT32_MAX - 1) {
    std::fprintf(stderr, "segment: the text is larger than 2 GiB\n");
    return 1;
  }

  HostSession session(options.language, options.line_mode);
  if (!session.ok()) {
    std::fprintf(stderr, "segment: out of memory\n");
    return 1;
  }
  trace_scan_start = session.scan_start();
  const TraceSink sink{nullptr, trace_match, trace_report, trace_give_back};
  if (options.trace) segmenter_set_trace(session.segmenter(), &sink);
  const std::vector<int32_t>& ends = session.segment(text);
  const auto length = static_cast<int32_t>(text.size());

  if (options.format == Format::offsets) {
    for (const int32_t offset : ends) std::printf("%d\n", offset);
  } else {
    int32_t from = 0;
    for (const int32_t offset : ends) {
      const int32_t to = offset < length ? offset : length;
      if (to > from) print_sentence(std::string_view(text).substr(from, to - from), options.utf8);
      from = to > from ? to : from;
    }
    if (from < length) print_sentence(std::string_view(text).substr(from), options.utf8);
  }
  std::fflush(stdout);
  if (std::ferror(stdout)) return 1;

  // The library cannot say so itself: a tokenizer call without memory reads
  // as "no sentence end here".
  if (const uint32_t failures = session.tokenizer_memory_failures(); failures != 0) {
    std::fprintf(stderr,
                 "segment: memory ran out in the tokenizer %u time(s); sentence ends may be "
                 "missing\n",
                 failures);
    return 3;
  }
  return 0;
}
