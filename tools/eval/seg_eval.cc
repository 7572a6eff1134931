// seg_eval: runs the segmenter over a Windows-1252 text and scores its
// sentence ends against a gold file (one end offset per line, just past the
// last non-blank byte of each sentence). Reported ends are moved back over
// trailing white space before they are compared; the end of the text counts
// as an end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "segmenter/language_names.hpp"
#include "tools/common/host_session.h"

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

int32_t trim_back(const std::string& text, int32_t end) {
  if (end > static_cast<int32_t>(text.size())) end = static_cast<int32_t>(text.size());
  while (end > 0 && is_space(text[end - 1])) --end;
  return end;
}

void usage() {
  std::fputs(
      "Usage: seg_eval [--language LANG] [--line-mode] [--show-errors] [--min-precision P]\n"
      "                [--min-recall R] TEXT GOLD\n"
      "Scores the segmenter's sentence ends in TEXT against GOLD; exits 1 when the\n"
      "precision or recall is below P or R.\n",
      stderr);
}

void show(const std::string& text, int32_t at, const char* what) {
  const int32_t from = at > 60 ? at - 60 : 0;
  std::string context = text.substr(from, at - from) + "|" + text.substr(at, 40);
  for (char& c : context)
    if (c == '\n') c = ' ';
  std::printf("%s @%d: %s\n", what, at, context.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int32_t language = 1;
  int32_t line_mode = 0;
  bool show_errors = false;
  double min_precision = 0;
  double min_recall = 0;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc) {
      if (!segmenter::parse_language(argv[++i], &language)) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "--line-mode") == 0) {
      line_mode = 1;
    } else if (std::strcmp(argv[i], "--show-errors") == 0) {
      show_errors = true;
    } else if (std::strcmp(argv[i], "--min-precision") == 0 && i + 1 < argc) {
      min_precision = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--min-recall") == 0 && i + 1 < argc) {
      min_recall = std::atof(argv[++i]);
    } else if (argv[i][0] == '-') {
      usage();
      return 2;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) {
    usage();
    return 2;
  }
  std::ifstream text_file(paths[0], std::ios::binary);
  std::ifstream gold_file(paths[1]);
  if (!text_file || !gold_file) {
    std::fprintf(stderr, "seg_eval: cannot read the input files\n");
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(text_file)), std::istreambuf_iterator<char>());
  text.resize(std::strlen(text.c_str()));
  std::set<int32_t> gold;
  for (int32_t offset; gold_file >> offset;) gold.insert(offset);

  HostSession session(language, line_mode);
  if (!session.ok()) return 1;
  const std::vector<int32_t>& ends = session.segment(text);

  std::set<int32_t> found;
  for (const int32_t offset : ends) {
    const int32_t trimmed = trim_back(text, offset);
    if (trimmed > 0) found.insert(trimmed);
  }
  found.insert(trim_back(text, static_cast<int32_t>(text.size())));

  int hits = 0;
  for (const int32_t offset : found) {
    if (gold.count(offset) != 0) {
      ++hits;
    } else if (show_errors) {
      show(text, offset, "extra");
    }
  }
  if (show_errors)
    for (const int32_t offset : gold)
      if (found.count(offset) == 0) show(text, offset, "missed");
  const double precision = found.empty() ? 0 : static_cast<double>(hits) / found.size();
  const double recall = gold.empty() ? 0 : static_cast<double>(hits) / gold.size();
  const double f1 = precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall);
  std::printf("gold %zu found %zu correct %d precision %.4f recall %.4f F1 %.4f\n", gold.size(),
              found.size(), hits, precision, recall, f1);
  // The accuracy check of the test command: below a floor is a failure.
  if (precision < min_precision || recall < min_recall) {
    std::fprintf(stderr, "seg_eval: below the floor (precision %.4f, recall %.4f)\n", min_precision,
                 min_recall);
    return 1;
  }
  return 0;
}
