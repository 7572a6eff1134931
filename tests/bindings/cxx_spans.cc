// Prints the sentence spans of standard input (UTF-8) in characters, one
// "START END" line each, through the C++ header. Usage: seg_cxx_spans [LANG]
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "segmenter/segmenter.hpp"

int main(int argc, char** argv) {
  segmenter::Options options;
  if (argc > 1 && !segmenter::parse_language(argv[1], &options.language)) return 2;
  const std::string text{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
  try {
    segmenter::Segmenter s(options);
    for (const segmenter::Span& span : s.spans(text, segmenter::Unit::characters))
      std::printf("%zu %zu\n", span.start, span.end);
  } catch (const segmenter::Error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
