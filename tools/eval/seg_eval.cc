// seg_eval: runs the segmenter over a Windows-1252 text and scores its
// sentence ends against a gold file (one end offset per line, just past the
// last non-blank byte of each sentence). Reported ends are moved back over
// trailing white space before they are compared; the end of the text counts
// as an end. With --refine POLICY the refinement layer's ends are scored
// instead, with the line-break policy never, always or auto; with --against
// POLICY, instead of a gold file, the layer's ends under that policy are
// the reference (how many of the never policy's ends auto keeps in a
// hard-wrapped book, and which it adds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "refine/refine.h"
#include "segmenter/language_names.hpp"
#include "tools/common/host_session.h"

namespace {

// Only the ASCII blanks and the NUL count here, so an end placed after a no-break space (0xA0)
// stays where it is.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

// Brings an end to the form of the gold offsets, just past a non-blank byte: in "Hi. \n" an end of
// 5 moves back to 3. An end with nothing but blanks before it becomes 0.
int32_t trim_back(const std::string& text, int32_t end) {
  // Without this clamp, an end past the text would make the loop below read outside it.
  if (end > static_cast<int32_t>(text.size())) end = static_cast<int32_t>(text.size());
  while (end > 0 && is_space(text[end - 1])) --end;
  return end;
}

void usage() {
  std::fputs(
      "Usage: seg_eval [--language LANG] [--line-mode | --refine never|always|auto]\n"
      "                [--show-errors] [--show-decisions] [--min-precision P]\n"
      "                [--min-recall R] TEXT GOLD\n"
      "       seg_eval --refine POLICY --against POLICY [...] TEXT\n"
      "Scores the segmenter's sentence ends in TEXT against GOLD; exits 1 when the\n"
      "precision or recall is below P or R.\n",
      stderr);
}

// Prints up to 60 bytes before the offset and 40 after it, with "|" at the offset itself: for 100
// that is bytes 40 to 99, the bar, then 100 to 139.
void show(const std::string& text, int32_t at, const char* what) {
  const int32_t from = at > 60 ? at - 60 : 0;
  std::string context = text.substr(from, at - from) + "|" + text.substr(at, 40);
  // Keeps each report on one line of output.
  for (char& c : context)
    if (c == '\n') c = ' ';
  std::printf("%s @%d: %s\n", what, at, context.c_str());
}

}  // namespace

// Builds two sets of offsets, the reference and the ends found, and scores them by exact
// membership. Returns 2 for a bad command line, 1 when a file or the session fails or a score is
// below its floor, and 0 otherwise.
int main(int argc, char** argv) {
  int32_t language = 1;
  int32_t line_mode = 0;
  bool show_errors = false;
  bool show_decisions = false;
  bool refined = false;
  refine::LineBreaks policy = refine::LineBreaks::never;
  bool against = false;
  refine::LineBreaks reference = refine::LineBreaks::never;
  // The comma operator stores the policy and then yields true; an unknown name leaves `*out` as it
  // was.
  const auto policy_named = [](const char* name, refine::LineBreaks* out) {
    if (std::strcmp(name, "always") == 0) return *out = refine::LineBreaks::always, true;
    if (std::strcmp(name, "auto") == 0) return *out = refine::LineBreaks::automatic, true;
    if (std::strcmp(name, "never") == 0) return *out = refine::LineBreaks::never, true;
    return false;
  };
  // A floor of 0 switches its check off, since no ratio is below 0.
  double min_precision = 0;
  double min_recall = 0;
  std::vector<const char*> paths;
  // An option that lacks its value fails the `i + 1 < argc` test and falls through to the '-'
  // branch, which prints the usage.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc) {
      if (!segmenter::parse_language(argv[++i], &language)) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "--line-mode") == 0) {
      line_mode = 1;
    } else if (std::strcmp(argv[i], "--refine") == 0 && i + 1 < argc) {
      refined = true;
      if (!policy_named(argv[++i], &policy)) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc) {
      against = true;
      if (!policy_named(argv[++i], &reference)) {
        usage();
        return 2;
      }
    } else if (std::strcmp(argv[i], "--show-decisions") == 0) {
      show_decisions = true;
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
  // With --against the reference comes from the refinement layer, so only the text is named and
  // --refine must be given too.
  if (paths.size() != (against ? 1u : 2u) || (against && !refined)) {
    usage();
    return 2;
  }
  std::ifstream text_file(paths[0], std::ios::binary);
  // Under --against this merely opens the text again, so that one check serves both cases; nothing
  // is read from it.
  std::ifstream gold_file(against ? paths[0] : paths[1]);
  if (!text_file || !gold_file) {
    std::fprintf(stderr, "seg_eval: cannot read the input files\n");
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(text_file)), std::istreambuf_iterator<char>());
  // The session segments only up to the first NUL, so the end of the text must be measured there
  // too.
  text.resize(std::strlen(text.c_str()));
  std::set<int32_t> gold;
  if (!against)
    for (int32_t offset; gold_file >> offset;) gold.insert(offset);

  if (refined && line_mode != 0) {
    usage();
    return 2;
  }
  HostSession session(language, line_mode);
  if (!session.ok()) return 1;
  // A copy, because the session keeps ownership of its vector and `ends` is refilled below with
  // the refined ends.
  std::vector<int32_t> ends = session.segment(text);
  std::map<int32_t, refine::Reason> reasons;
  if (refined) {
    // The refiner is handed the session's own handles, which the session releases when it is
    // destroyed.
    const refine::Refiner refiner(language, session.tokenizer(), session.morph());
    refine::Result result;
    if (against) {
      // Both policies start from the same raw ends, so this pass must come before `ends` is
      // cleared.
      refiner.refine(text, ends, reference, true, &result);
      for (const refine::End& end : result.ends) gold.insert(end.offset);
      // The end of the text is added to the found ends later, so the reference needs it as well,
      // or it could count as an extra.
      gold.insert(trim_back(text, static_cast<int32_t>(text.size())));
    }
    refiner.refine(text, ends, policy, true, &result);
    ends.clear();
    for (const refine::End& end : result.ends) {
      ends.push_back(end.offset);
      reasons[end.offset] = end.reason;
    }
    // Every decision of the layer, marked by whether the gold agrees.
    if (show_decisions) {
      // For a removal the sense is reversed: an offset that the gold holds was wrongly removed.
      for (const refine::Removal& removal : result.removed)
        show(text, removal.offset,
             (std::string(gold.count(removal.offset) != 0 ? "wrongly " : "rightly ") + "removed (" +
              refine::reason_name(removal.reason) + ")")
                 .c_str());
      // Ends with the reasons rules and paragraph are left out of the list of additions.
      for (const refine::End& end : result.ends)
        if (end.reason != refine::Reason::rules && end.reason != refine::Reason::paragraph)
          show(
              text, end.offset,
              (std::string(gold.count(trim_back(text, end.offset)) != 0 ? "rightly " : "wrongly ") +
               "added (" + refine::reason_name(end.reason) + ")")
                  .c_str());
    }
  }

  // Ends that differ only in trailing blanks merge into one here, and those that trim to 0 are
  // dropped.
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
      const auto reason = reasons.find(offset);
      // Without --refine no reasons are recorded, so such ends are labelled "extra".
      show(text, offset, reason == reasons.end() ? "extra" : refine::reason_name(reason->second));
    }
  }
  if (show_errors)
    for (const int32_t offset : gold)
      if (found.count(offset) == 0) show(text, offset, "missed");
  // With 10 gold ends, 8 found and 6 correct, precision is 0.75, recall 0.6 and F1 0.6667. The
  // tests for zero avoid dividing by it.
  const double precision = found.empty() ? 0 : static_cast<double>(hits) / found.size();
  const double recall = gold.empty() ? 0 : static_cast<double>(hits) / gold.size();
  const double f1 = precision + recall == 0 ? 0 : 2 * precision * recall / (precision + recall);
  std::printf("gold %zu found %zu correct %d precision %.4f recall %.4f F1 %.4f\n", gold.size(),
              found.size(), hits, precision, recall, f1);
  // The accuracy check of the test command: below a floor is a failure.
  if (precision < min_precision || recall < min_recall) {
    // The unrounded ratios are compared, so 0.94996 prints as 0.9500 and still fails a floor of
    // 0.95.
    std::fprintf(stderr, "seg_eval: below the floor (precision %.4f, recall %.4f)\n", min_precision,
                 min_recall);
    return 1;
  }
  return 0;
}
