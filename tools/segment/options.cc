/*
 * Turns the command line into an Options object and prints the help, both driven by one table of
 * rows. parse_options builds the tables getopt_long needs from those rows, then hands each
 * recognised option to apply_option, which checks the value and stores it. The handlers share one
 * convention: -1 means go on, and a value of 0 or more is an exit status that ends parsing at
 * once. Arguments that are no options become the input files after the loop, with "-" filled in
 * when there are none. Scan state lives in getopt's globals (optind, optarg, optopt), so it has to
 * be read before the next getopt_long call.
 */
#include "tools/segment/options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace segment_tool {
namespace {

// Options without a short form take ids from here on.
enum LongOnly {
  // Must stay at 256 or above: a short option's id is its character code, and both print_help and
  // parse_options test id < 256 to tell whether an option has a letter. The names below count on
  // from here, opt_line_breaks being 257.
  opt_line_mode = 256,
  opt_line_breaks,
  opt_exact,
  opt_output_encoding,
  opt_utf8,
  opt_invalid,
  opt_trace,
  opt_explain,
  opt_abbreviations,
  opt_words,
};

// One row feeds the help text, the long option array and the short option string, so the three
// cannot drift apart. Ids must be unique, since apply_option sees nothing but the id. Row order is
// the order of the help.
struct OptionRow {
  // Without the dashes; print_help adds them.
  const char* name;
  int id;             // the short option's letter, or a LongOnly value
  // Null or not also decides the parsing: a row with a value name is registered as
  // required_argument, so its case in apply_option can rely on a value being there.
  const char* value;  // the value's name in the help; null: takes none
  // print_help indents each piece after a line break, so the text carries no padding of its own.
  const char* help;   // may hold line breaks
};

// To add an option: a row here and a case in apply_option.
constexpr OptionRow option_table[] = {
    {"language", 'l', "LANG",
     "en (default), de, es, fr, it, nl or pt, an English name (french)\n"
     "or a code; any other number: no language-specific word lists"},
    {"line-breaks", opt_line_breaks, "WHEN",
     "whether a single line break ends a sentence: auto (default: where the\n"
     "lines of a paragraph each hold a sentence, a heading or an item, not in\n"
     "hard-wrapped prose), never, or always"},
    {"line-mode", opt_line_mode, nullptr, "a line break ends a sentence (--line-breaks=always)"},
    {"exact", opt_exact, nullptr,
     "exactly the sentence ends of the library's C interface: no refinements,\n"
     "line breaks never (or always, with --line-mode)"},
    {"format", 'f', "FORMAT",
     "lines: each sentence on a line, white space folded (default);\n"
     "spans: START END of each sentence, END exclusive;\n"
     "offsets: where each sentence after the first of a text starts;\n"
     "jsonl: one JSON object per sentence: start, end, text"},
    {"units", 'u', "UNIT",
     "offsets in bytes (default), characters (code points)\n"
     "or utf16 (UTF-16 code units)"},
    {"encoding", 'e', "ENC", "the input's encoding: utf8 (default) or cp1252"},
    {"invalid", opt_invalid, "WHAT", "invalid UTF-8: error (default) or replace (by U+FFFD)"},
    {"output-encoding", opt_output_encoding, "ENC",
     "the encoding of printed sentences: utf8 (default) or cp1252;\n"
     "jsonl is always UTF-8"},
    {"utf8", opt_utf8, nullptr, "the same as --output-encoding=utf8"},
    {"jobs", 'j', "N",
     "segment a regular file on N threads (0: one per processor);\n"
     "the default is one per processor for files of 1 MiB and more,\n"
     "one thread below that; the output is the same for every N"},
    {"trace", opt_trace, nullptr, "print every match, report and give-back on standard error"},
    {"explain", opt_explain, nullptr,
     "explain every candidate sentence end on standard error: the tokens,\n"
     "each word test with the morphology's answer and the decision; and\n"
     "each end that the refinement added or took away, with the refinement"},
    {"abbreviations", opt_abbreviations, "FILE",
     "add the abbreviations of FILE (one a line: the abbreviation, then\n"
     "title, inner, final or number); may be given more than once"},
    {"words", opt_words, "FILE",
     "add the words of FILE (one a line: form [classes [lemma]]);\n"
     "may be given more than once"},
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", 'V', nullptr, "show the version and exit"},
};

// Goes out through fputs and not as a printf format, so a percent sign here needs no doubling.
constexpr char usage_head[] =
    "Usage: segment [OPTION]... [FILE]...\n"
    "Split texts into sentences and print them. With no FILE, or when FILE is -,\n"
    "read standard input. Each FILE is a text of its own; offsets count from the\n"
    "start of its file.\n"
    "\n";

// The exit statuses are spelled out by hand and have to be kept in step with ExitStatus.
constexpr char usage_tail[] =
    "\n"
    "A NUL byte ends one text and starts the next: the text after it is segmented\n"
    "too, its offsets counted in the whole file. Characters that Windows-1252\n"
    "lacks stand in as one of their kind (a letter as a letter, an emoji as a\n"
    "symbol), so they neither make nor hide a sentence end. With several files,\n"
    "spans and offsets lines begin with FILE: and jsonl objects carry \"file\".\n"
    "\n"
    "A regular file is segmented whole, on --jobs threads. Standard input and\n"
    "other files that are no regular files stream: each sentence is printed as\n"
    "soon as no later byte can change it, while the writer goes on, with the\n"
    "sentences a run over the whole input gives.\n"
    "\n"
    "Exit status: 0 done; 1 a file could not be read or was not valid UTF-8 (the\n"
    "other files are still segmented), or a list of --abbreviations or --words\n"
    "holds a bad line or names no readable file; 2 bad usage; 3 the output could\n"
    "not be written; 4 memory was exhausted (the sentences printed before are\n"
    "right, the rest is missing). A closed pipe ends the tool by SIGPIPE.\n";

// Prints each row as a left part and a help column starting at 24. "  -l, --language=LANG" is 21
// characters, so 3 blanks follow it.
void print_help() {
  std::fputs(usage_head, stdout);
  for (const OptionRow& row : option_table) {
    std::string left = "  ";
    // Four blanks take the place of "-l, ", so that the long names line up whether or not there is
    // a letter.
    left += row.id < 256 ? std::string{'-', static_cast<char>(row.id), ',', ' '} : "    ";
    left += "--";
    left += row.name;
    if (row.value != nullptr) left += std::string("=") + row.value;
    const int column = 24;
    std::fputs(left.c_str(), stdout);
    bool first = true;
    // The test of first lets a row with an empty help text still end its line.
    for (std::string_view help = row.help; !help.empty() || first; first = false) {
      const size_t line_end = help.find('\n');
      const std::string_view line = help.substr(0, line_end);
      // The size is cast to int because the difference may be negative; in size_t it would wrap to
      // a huge pad.
      const int pad = first ? column - static_cast<int>(left.size()) : column;
      if (pad <= 0) {
        // The left part reaches the column or passes it, so the help starts on a line of its own.
        // "      --line-breaks=WHEN" is exactly 24 long, giving pad 0, and is treated this way
        // too; otherwise name and help would touch.
        std::printf("\n%*s", column, "");
      } else {
        std::printf("%*s", pad, "");
      }
      // Written by length, since the view ends at a line break inside the row's text and not at a
      // terminating zero.
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      // The last piece needs its own branch: npos + 1 wraps to 0, and substr(0) would print the
      // same line forever.
      help = line_end == std::string_view::npos ? std::string_view() : help.substr(line_end + 1);
    }
  }
  std::fputs(usage_tail, stdout);
}

// Returns the usage status so that a case can report and leave in one statement. `option` is the
// long name without dashes, and it is used even when the user typed the short letter.
int bad_value(const char* option, const char* value, const char* choices) {
  std::fprintf(stderr, "segment: invalid value '%s' for --%s (%s)\n", value, option, choices);
  std::fputs("Try 'segment --help'.\n", stderr);
  return exit_usage;
}

// Serves both --encoding and --output-encoding. Matching is exact, case included, and on false the
// target keeps its former value.
bool parse_encoding(const char* text, segmenter::Encoding* encoding) {
  if (std::strcmp(text, "utf8") == 0 || std::strcmp(text, "utf-8") == 0) {
    *encoding = segmenter::Encoding::utf8;
  } else if (std::strcmp(text, "cp1252") == 0 || std::strcmp(text, "windows-1252") == 0) {
    *encoding = segmenter::Encoding::cp1252;
  } else {
    return false;
  }
  return true;
}

// Returns -1 to go on, else the exit status.
int apply_option(int id, const char* value, Options* options) {
  // Settings with a single value are overwritten, so the last one given wins, while the two list
  // options add up. Cases without a value must not read `value`, which is then null.
  switch (id) {
    case 'l':
      if (!segmenter::parse_language(value, &options->segmenter.language))
        return bad_value("language", value, "a language name or a number");
      break;
    case opt_line_mode:
      options->segmenter.line_mode = true;
      break;
    case opt_line_breaks:
      if (std::strcmp(value, "auto") == 0) {
        options->segmenter.line_breaks = segmenter::LineBreaks::automatic;
      } else if (std::strcmp(value, "never") == 0) {
        options->segmenter.line_breaks = segmenter::LineBreaks::never;
      } else if (std::strcmp(value, "always") == 0) {
        options->segmenter.line_breaks = segmenter::LineBreaks::always;
      } else {
        return bad_value("line-breaks", value, "auto, never or always");
      }
      break;
    case opt_exact:
      options->segmenter.exact = true;
      break;
    case 'f':
      if (std::strcmp(value, "lines") == 0) {
        options->format = Format::lines;
      } else if (std::strcmp(value, "spans") == 0) {
        options->format = Format::spans;
      } else if (std::strcmp(value, "offsets") == 0) {
        options->format = Format::offsets;
      } else if (std::strcmp(value, "jsonl") == 0) {
        options->format = Format::jsonl;
      } else {
        return bad_value("format", value, "lines, spans, offsets or jsonl");
      }
      break;
    case 'u':
      if (std::strcmp(value, "bytes") == 0) {
        options->unit = segmenter::Unit::bytes;
      } else if (std::strcmp(value, "characters") == 0 || std::strcmp(value, "chars") == 0) {
        options->unit = segmenter::Unit::characters;
      } else if (std::strcmp(value, "utf16") == 0 || std::strcmp(value, "utf-16") == 0) {
        options->unit = segmenter::Unit::utf16;
      } else {
        return bad_value("units", value, "bytes, characters or utf16");
      }
      break;
    case 'e':
      if (!parse_encoding(value, &options->segmenter.encoding))
        return bad_value("encoding", value, "utf8 or cp1252");
      break;
    case opt_invalid:
      if (std::strcmp(value, "error") == 0) {
        options->segmenter.invalid = segmenter::InvalidUtf8::error;
      } else if (std::strcmp(value, "replace") == 0) {
        options->segmenter.invalid = segmenter::InvalidUtf8::replace;
      } else {
        return bad_value("invalid", value, "error or replace");
      }
      break;
    case opt_output_encoding:
      if (!parse_encoding(value, &options->output_encoding))
        return bad_value("output-encoding", value, "utf8 or cp1252");
      break;
    case opt_utf8:
      // Writes the same field as --output-encoding, so whichever of the two comes later decides.
      options->output_encoding = segmenter::Encoding::utf8;
      break;
    case 'j': {
      // Parsed into a local, so options->jobs keeps its -1 for "not given" unless the whole value
      // passes.
      int jobs = 0;
      const char* end = value + std::strlen(value);
      const auto [at, error] = std::from_chars(value, end, jobs);
      // from_chars takes no leading blank or plus sign and stops at the first non-digit, hence the
      // test against end: "8x" parses as 8 but leaves the x. An empty value and one too big for
      // int come back as errors. 0 and 4096 are accepted, 4097 is not.
      if (error != std::errc() || at != end || jobs < 0 || jobs > 4096)
        return bad_value("jobs", value, "a number of threads, 0 for one per processor");
      options->jobs = jobs;
      break;
    }
    case opt_trace:
      options->trace = true;
      break;
    case opt_explain:
      options->explain = true;
      break;
    case opt_abbreviations:
      // Only the path is kept here; nothing is opened while parsing.
      options->abbreviations.emplace_back(value);
      break;
    case opt_words:
      options->words.emplace_back(value);
      break;
    case 'h':
      print_help();
      // exit_ok is 0, not -1, so the caller stops here and later arguments are not looked at.
      return exit_ok;
    case 'V':
      std::printf("segment %s\n", SEG_VERSION);
      return exit_ok;
    default:  // getopt_long said what was wrong
      std::fputs("Try 'segment --help'.\n", stderr);
      return exit_usage;
  }
  return -1;
}

}  // namespace

// The first bad option or --help ends the scan, and `options` then holds whatever was set before
// it.
int parse_options(int argc, char** argv, Options* options) {
  constexpr size_t count = std::size(option_table);
  // One entry more than there are rows, left all zero: getopt_long finds the end of the array by
  // it.
  struct option long_options[count + 1] = {};
  // A leading ':' makes getopt_long tell a missing value from an unknown option.
  std::string short_options = ":";
  for (size_t k = 0; k < count; ++k) {
    const OptionRow& row = option_table[k];
    const int has_arg = row.value != nullptr ? required_argument : no_argument;
    // With a null flag pointer getopt_long returns row.id itself, so the long and the short form
    // of an option reach the same case.
    long_options[k] = {row.name, has_arg, nullptr, row.id};
    if (row.id < 256) {
      short_options += static_cast<char>(row.id);
      // A colon after a letter marks a required value. The finished string is ":l:f:u:e:j:hV".
      if (has_arg == required_argument) short_options += ':';
    }
  }
  opterr = 0;  // the messages below name the option as the user wrote it
  optind = 1;
  int id;
  while ((id = getopt_long(argc, argv, short_options.c_str(), long_options, nullptr)) != -1) {
    if (id == '?' || id == ':') {
      const char* written = argv[optind - 1];
      if (id == ':') {
        std::fprintf(stderr, "segment: option '%s' needs a value\n", written);
      } else if (optopt > 0 && optopt < 256 && written[1] != '-') {
        // Here optopt is the letter. The test for a second dash keeps out --help=x, which also
        // leaves a letter, 'h', in optopt but belongs to the next branch.
        std::fprintf(stderr, "segment: unknown option '-%c'\n", optopt);
      } else if (optopt != 0) {  // a known long option with a value it does not take
        std::fprintf(stderr, "segment: option '%s' takes no value\n", written);
      } else {
        std::fprintf(stderr, "segment: unknown option '%s'\n", written);
      }
      std::fputs("Try 'segment --help'.\n", stderr);
      return exit_usage;
    }
    const int status = apply_option(id, optarg, options);
    // Tested with >= 0 and not as a truth value, because the 0 of --help and --version has to stop
    // parsing as well.
    if (status >= 0) return status;
  }
  // Starts at optind, which getopt_long leaves at the first argument that is no option once it
  // returns -1.
  for (int k = optind; k < argc; ++k) options->files.emplace_back(argv[k]);
  // Later code can thus count on at least one entry.
  if (options->files.empty()) options->files.emplace_back("-");
  return -1;
}

}  // namespace segment_tool
