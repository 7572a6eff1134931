// The library's drivers, whose scans carry the host's text and what they
// learnt from one scan to the next, against the reference path: each scan
// with an emptied buffer and the library's reader called whenever the walk
// runs out of bytes, by the faithful matching step (or, on long texts where
// that takes too long, by the library's step, which the other tests hold to
// it). Whole calls with and without a callback, with and without our
// libraries: the same reports, bounds, fragment cursors and the state the
// handle is left in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "scanner/rules/faithful_match.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"
#include "tests/linear/our_libraries.h"

namespace {

enum class Path { carried, faithful, library_reads };

// What one call showed a host, and what it left in the handle.
struct Outcome {
  int32_t result = 0;
  int32_t start = 0;
  int32_t end = 0;
  std::vector<int32_t> reports;
  int32_t bracket_depth = 0;
  int32_t buffer_size = 0;
  int32_t cut_reason = no_cut;
  int cursor = -2;  // the fragment list's cursor as an index, -1 for null
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{result " << o.result << ", [" << o.start << ", " << o.end << "), " << o.reports.size()
        << " reports, depth " << o.bracket_depth << ", size " << o.buffer_size << ", cut "
        << o.cut_reason << ", cursor " << o.cursor << "}";
  }
};

std::vector<int32_t>* current_reports = nullptr;
void note_report(void*, int32_t end) { current_reports->push_back(end); }

void run_faithful(Segmenter* segmenter, void*) { faithful_run(segmenter->scanner, segmenter); }
void run_library(Segmenter* segmenter, void*) { yy_run(segmenter->scanner, segmenter); }

int32_t reference_scan(Segmenter* segmenter, Path path) {
  return guarded_call(segmenter, path == Path::faithful ? run_faithful : run_library, nullptr);
}

// segmentation as the reference scanner runs it.
Outcome reference_segmentation(const char* text, int32_t position, Segmenter* segmenter,
                               Path path) {
  Outcome outcome;
  begin_plain_text_call(segmenter);
  if (outcome.end <= position) {
    do {
      outcome.start = outcome.end;
      begin_plain_text_scan(segmenter, text, outcome.start);
      const int32_t result = reference_scan(segmenter, path);
      reset_scanner_input(segmenter);
      if (result != 0 || segmenter->length == 0) return outcome;
      outcome.end = outcome.start + segmenter->length;
    } while (outcome.end <= position);
  }
  segmenter->cursor = nullptr;
  reset_scanner_input(segmenter);
  outcome.result = 1;
  return outcome;
}

// segmentationSH as the reference scanner runs it.
int32_t reference_segmentation_sh(FragmentList* list, Segmenter* segmenter, Path path) {
  scanner_set_reader(read_fragments, segmenter->scanner);
  segmenter->input_ended = 0;
  segmenter->length = 0;
  segmenter->user_data = list;
  begin_fragment_scan(segmenter, list);
  reference_scan(segmenter, path);
  reset_scanner_input(segmenter);
  end_fragment_scan(segmenter, list);
  if (segmenter->length == 0) return 0;
  segmenter->user_data = nullptr;
  return 1;
}

struct Setting {
  int32_t language;
  int32_t line_mode;
  bool callback;
  bool libraries;
};

Segmenter* make_handle(const Setting& setting, const Libraries& libraries) {
  Segmenter* segmenter = init_segmenter(setting.language, 0, setting.line_mode,
                                        setting.callback ? note_report : nullptr);
  if (setting.libraries) {
    segmenter_use_tokenizer(segmenter, libraries.tokenizer(setting.language));
    segmenter_use_morph(segmenter, libraries.morph(setting.language));
  }
  return segmenter;
}

void note_handle(Outcome& outcome, const Segmenter* segmenter) {
  outcome.bracket_depth = segmenter->bracket_depth;
  outcome.cut_reason = segmenter->cut_reason;
  const InputBuffer* buffer = current_buffer(segmenter->scanner);
  outcome.buffer_size = buffer != nullptr ? buffer->size : 0;
}

// One segmentation call, by the library or the reference.
Outcome whole_text_call(const std::string& text, int32_t position, Segmenter* segmenter,
                        Path path) {
  std::vector<int32_t> reports;
  current_reports = &reports;
  Outcome outcome;
  if (path == Path::carried) {
    outcome.result = segmentation(text.c_str(), position, segmenter, &outcome.start, &outcome.end);
  } else {
    outcome = reference_segmentation(text.c_str(), position, segmenter, path);
  }
  outcome.reports = std::move(reports);
  note_handle(outcome, segmenter);
  return outcome;
}

// The calls a host makes on one handle: the whole text with a callback, and
// without one the sentence at each of `positions`, in turn.
std::vector<Outcome> segment_calls(const std::string& text, const std::vector<int32_t>& positions,
                                   const Setting& setting, const Libraries& libraries, Path path) {
  std::vector<Outcome> outcomes;
  Segmenter* segmenter = make_handle(setting, libraries);
  for (const int32_t position : positions)
    outcomes.push_back(whole_text_call(text, position, segmenter, path));
  current_reports = nullptr;
  deinit_segmenter(segmenter);
  return outcomes;
}

// A whole-text call, then every call of a pass over fragments of `piece`
// bytes (0: one fragment) on the same handle: the fragment reader's scans
// must not see what the whole-text call carried.
std::vector<Outcome> fragment_calls(const std::string& text, int32_t piece, const Setting& setting,
                                    const Libraries& libraries, Path path) {
  const auto size = static_cast<int32_t>(text.size());
  std::vector<Fragment> fragments;
  for (int32_t at = 0; at < size || fragments.empty(); at += piece > 0 ? piece : size + 1) {
    Fragment fragment{};
    fragment.start = at;
    fragment.end = piece > 0 ? std::min(at + piece, size) : size;
    fragments.push_back(fragment);
  }
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].next = &fragments[i + 1];
  FragmentList list{};
  list.text = text.c_str();
  list.first = fragments.data();
  std::vector<Outcome> outcomes;
  Segmenter* segmenter = make_handle(setting, libraries);
  outcomes.push_back(whole_text_call(text, size, segmenter, path));
  for (int call = 0; call < 100000; ++call) {
    std::vector<int32_t> reports;
    current_reports = &reports;
    Outcome outcome;
    outcome.result = path == Path::carried ? segmentationSH(&list, segmenter)
                                           : reference_segmentation_sh(&list, segmenter, path);
    outcome.end = segmenter->length;
    outcome.cursor = list.cursor == nullptr ? -1 : static_cast<int>(list.cursor - fragments.data());
    outcome.reports = std::move(reports);
    note_handle(outcome, segmenter);
    outcomes.push_back(std::move(outcome));
    if (outcome.result == 0 || list.cursor == nullptr) break;
  }
  current_reports = nullptr;
  deinit_segmenter(segmenter);
  return outcomes;
}

const Libraries& libraries() {
  static const Libraries* made = new Libraries();
  return *made;
}

void expect_same_calls(const std::string& text, const Setting& setting,
                       const std::vector<int32_t>& positions, Path reference, bool fragments) {
  SCOPED_TRACE(testing::Message() << "language " << setting.language << ", line mode "
                                  << setting.line_mode << ", callback " << setting.callback
                                  << ", libraries " << setting.libraries);
  EXPECT_EQ(segment_calls(text, positions, setting, libraries(), Path::carried),
            segment_calls(text, positions, setting, libraries(), reference));
  if (!fragments) return;
  for (const int32_t piece : {0, 5, 4096}) {
    SCOPED_TRACE(testing::Message() << "fragments of " << piece);
    EXPECT_EQ(fragment_calls(text, piece, setting, libraries(), Path::carried),
              fragment_calls(text, piece, setting, libraries(), reference));
  }
}

// Compares the library's calls with the reference's in every setting: with
// a callback the whole text (and the calls after it), without one the
// sentences at a few positions, each call a scan per sentence up to there.
void expect_same_calls(const std::string& text, Path reference) {
  const auto size = static_cast<int32_t>(text.size());
  for (const int32_t language : {0, 1}) {
    for (const int32_t line_mode : {0, 1}) {
      for (const bool callback : {true, false}) {
        for (const bool with_libraries : {true, false}) {
          const std::vector<int32_t> positions =
              callback ? std::vector<int32_t>{size, 0, size + 5}
                       : std::vector<int32_t>{0, std::min(size, 700), size / 2, size};
          expect_same_calls(text, {language, line_mode, callback, with_libraries}, positions,
                            reference, callback);
        }
      }
    }
  }
}

// On a long text, where the reference takes long, a few settings only.
void expect_same_long_calls(const std::string& text, Path reference) {
  const auto size = static_cast<int32_t>(text.size());
  expect_same_calls(text, {1, 0, true, true}, {size}, reference, false);
  expect_same_calls(text, {0, 0, true, false}, {size}, reference, false);
  expect_same_calls(text, {1, 1, false, true}, {size / 3}, reference, false);
}

std::string repeated(const std::string& unit, size_t size) {
  std::string text;
  while (text.size() < size) text += unit;
  text.resize(size);
  return text;
}

std::string lower_case_line(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 19);
  return text;
}

std::string initials(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) {
    text += static_cast<char>('A' + i % 26);
    text += ". ";
  }
  return text;
}

TEST(CarriedScans, AgreeWithTheFaithfulPathOnTheSamplesAndTheTestTexts) {
  const std::string english = sample("sample-en.txt");
  const std::string german = sample("sample-de.txt");
  for (const std::string& text :
       {english, german,
        sample("sample-en.txt").substr(0, 3000) + "\n:t. an open block " + german}) {
    SCOPED_TRACE(text.substr(0, 40));
    expect_same_calls(text, Path::faithful);
  }
}

// Short texts of the bytes and runs that start, end or cut matches, move
// the bracket depth, reach the word tests or rewrite the text in place.
std::string random_text(std::mt19937& random) {
  static const char* const pieces[] = {"a",
                                       "e",
                                       "t",
                                       " ",
                                       "\n",
                                       "\n\n",
                                       ".",
                                       "...",
                                       "!",
                                       "?",
                                       ",",
                                       ":",
                                       "(",
                                       ")",
                                       "[",
                                       "]",
                                       "{",
                                       "}",
                                       "\"",
                                       "'",
                                       "D",
                                       "S",
                                       "A. ",
                                       "Z",
                                       "4",
                                       ":t.",
                                       ":et.",
                                       "Mr.",
                                       "A. B. Smith",
                                       "Ich",
                                       "the",
                                       "Das",
                                       "word",
                                       " some",
                                       "\t",
                                       "\r",
                                       "\xA0",
                                       "\x93",
                                       "\xE4",
                                       "etc.",
                                       "z. B.",
                                       "\xBB",
                                       ".\n\n",
                                       "end.\nNext",
                                       "word. The",
                                       "? (.",
                                       "she said.\" He",
                                       "aaaa bbbb cccc "};
  std::string text;
  const auto count = random() % 2000;
  for (uint32_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
  return text;
}

TEST(CarriedScans, AgreeWithTheFaithfulPathOnRandomTexts) {
  std::mt19937 random(20270103);
  for (int i = 0; i < 40; ++i) {
    const std::string text = random_text(random);
    SCOPED_TRACE(testing::Message() << "text " << i);
    expect_same_calls(text, Path::faithful);
  }
}

// Texts whose scans each read far past their own end: the reference reads
// them again scan after scan, which grows with the square of the text, so
// the long ones are held to the library's step with the reader's reads
// (which the tests above hold to the faithful one) in a few settings.
constexpr size_t kilobyte = 1024;

std::string lower_case(size_t size) { return lower_case_line(size); }
std::string block_lines(size_t size) { return repeated("some words :t. more\n", size); }
std::string punctuation(size_t size) { return repeated("? (.", size); }

void expect_same_calls_short_and_long(std::string (*make)(size_t), size_t long_size) {
  {
    SCOPED_TRACE("short");
    expect_same_calls(make(6000), Path::faithful);
  }
  SCOPED_TRACE("long");
  expect_same_long_calls(make(long_size), Path::library_reads);
}

TEST(CarriedScans, AgreeOnALowerCaseLine) {
  expect_same_calls_short_and_long(lower_case, 1024 * kilobyte);
}

TEST(CarriedScans, AgreeOnLinesThatEachOpenABlock) {
  expect_same_calls_short_and_long(block_lines, 256 * kilobyte);
}

TEST(CarriedScans, AgreeOnARunOfInitials) {
  expect_same_calls_short_and_long(initials, 1024 * kilobyte);
}

TEST(CarriedScans, AgreeOnPunctuationRepeated) {
  expect_same_calls_short_and_long(punctuation, 96 * kilobyte);
}

// Line breaks before runs of blanks, marks and more line breaks: each match
// keeps one byte and gives the run back, so the next walk starts inside the
// run that the last one noted, or meets the walk of the last one on the way.
TEST(CarriedScans, AgreeOnRunsOfLineBreaksThatGiveTheirBytesBack) {
  for (const char* unit :
       {"\v", "\r", "\t\v", "\v:", "\r;-", "\n-.\n-. \v", "\v-.\n.\n!\v", "\r\v?\n:\n.",
        "\v\v\v\v\r\r\r\r", "x.\n\v\v\v\v\v\v\v\v-- ", "\r\n\r\n \t",
        "\v: \v: :t. \v:", "Ende.\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\rNeu ",
        "\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v:\v: Yes. No.\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(unit)));
    expect_same_calls(repeated(unit, 3000), Path::faithful);
  }
}

// Units whose matches or failed walks cross the rest of the run: after a
// line break a run of full stops, each a candidate whose verification is
// handed the rest of the run; an ellipsis before a carriage return, whose
// line break rule keeps one byte of a match over the rest; and runs without
// a blank or a sentence end, whose failed walks each read on to its end.
TEST(CarriedScans, AgreeOnRunsWhoseWalksCrossTheRestOfTheRun) {
  for (const char* unit :
       {"\v.", "\v.\v!", "\r.", "...\r", "\";!", "!:\xA0", "'\".;", ")::)", "a:\""}) {
    SCOPED_TRACE(testing::PrintToString(std::string(unit)));
    expect_same_calls(repeated(unit, 2000), Path::faithful);
  }
}

TEST(CarriedScans, AgreeOnProseAfterAnOpenBlock) {
  expect_same_long_calls(":t. " + repeated(sample("sample-en.txt"), 2 * 1024 * kilobyte),
                         Path::library_reads);
}

// The block is one match: the reference reads it once, so it may be long.
TEST(CarriedScans, AgreeOnABlockThatEndsMegabytesLater) {
  const std::string prose = sample("sample-de.txt");
  expect_same_long_calls(prose.substr(0, 5000) + " :t. " + repeated(prose, 3 * 1024 * kilobyte) +
                             " :et. Danach.\n" + prose,
                         Path::library_reads);
}

}  // namespace
