// match_trace: runs the matching step alone over a text and prints every
// match as "RULE MATCHLEN KEPT", ending with "24 0 0" at the end of the input.
//   match_trace [FILE]
// The text goes through the plain-text reader with its terminating NUL (so it
// ends at its first NUL byte), the fixed shortening applies, no action runs,
// and every kept byte is consumed. This is the matcher's interface for
// differential tests. Exit status: 0 done, 1 a file could not be read or a
// fatal scanner error, 2 bad usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/internals.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"
#include "tools/common/binary_stdio.h"
#include "tools/common/read_input.h"

namespace {

void print_matches(Segmenter* segmenter, void*) {
  Scanner* scanner = segmenter->scanner;
  yy_prepare_scan(scanner);
  for (;;) {
    const MatchStep step = yy_match(scanner);
    std::printf("%d %d %d\n", step.rule, step.match_length, step.kept);
    if (step.rule == end_of_input_rule) return;
    if (step.rule == default_rule) yy_take_action(step.rule, scanner, segmenter);
  }
}

}  // namespace

int main(int argc, char** argv) {
  use_binary_stdio();
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") == 0)) {
    std::fprintf(argc > 2 ? stderr : stdout, "Usage: match_trace [FILE]\n");
    return argc > 2 ? 2 : 0;
  }
  std::string text;
  if (!read_input("match_trace", argc == 2 ? argv[1] : nullptr, &text)) return 1;

  Segmenter segmenter{};
  segmenter.scanner = scanner_create();
  if (segmenter.scanner == nullptr) {
    std::fprintf(stderr, "match_trace: out of memory\n");
    return 1;
  }
  adopt_scanner(&segmenter, segmenter.scanner);
  scanner_set_reader(read_plain_text, segmenter.scanner);
  segmenter.text_base = text.c_str();
  segmenter.cursor = text.c_str();
  const int32_t result = guarded_call(&segmenter, print_matches, nullptr);
  scanner_destroy(segmenter.scanner);
  std::fflush(stdout);
  return result == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
