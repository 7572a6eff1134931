// The command line of segment: one table of options, from which both the
// getopt_long parsing and the help text are made.
#ifndef SEGMENTER_TOOLS_SEGMENT_OPTIONS_H_
#define SEGMENTER_TOOLS_SEGMENT_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "segmenter/segmenter.hpp"

namespace segment_tool {

enum class Format { lines, spans, offsets, jsonl };

// The exit statuses, as the help and the manual page list them.
enum ExitStatus {
  exit_ok = 0,
  exit_input = 1,   // a file could not be read, held invalid UTF-8, or a
                    // user's list held a bad line
  exit_usage = 2,   // bad usage
  exit_output = 3,  // the output could not be written
  exit_memory = 4,  // memory was exhausted
};

struct Options {
  segmenter::Options segmenter;
  Format format = Format::lines;
  segmenter::Unit unit = segmenter::Unit::bytes;
  segmenter::Encoding output_encoding = segmenter::Encoding::utf8;
  bool trace = false;
  bool explain = false;
  // Threads for a regular file: 0 as many as the machine has, -1 not given
  // (all of them for a large file, one for a small one).
  int jobs = -1;
  std::vector<std::string> abbreviations;  // users' lists, loaded in order
  std::vector<std::string> words;
  std::vector<std::string> files;  // "-" is standard input; none: standard input
};

// Parses argv into `options`. Returns -1 to go on, else the status to exit
// with (after --help or --version, or a message on standard error).
int parse_options(int argc, char** argv, Options* options);

}  // namespace segment_tool

#endif  // SEGMENTER_TOOLS_SEGMENT_OPTIONS_H_
