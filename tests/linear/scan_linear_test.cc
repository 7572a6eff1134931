// Whole scans with the rule actions and our tokenizer and morphology, run by
// the library's matching step and by the faithful one, on texts that hold
// long lines, marked blocks and brackets, and on random texts: the same
// reports, scan lengths and read requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "scanner/rules/faithful_match.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"
#include "tests/linear/our_libraries.h"
#include "tokenizer/tokenizer.h"

namespace {

std::string lower_case_line(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 19);
  return text;
}

// Whole scans with the actions, as segmentation with a callback runs them:
// the same reports, scan lengths and read requests. The reader serves small
// pieces and clears the bracket depth at each, as the library's readers do,
// so a read at another moment would show.
struct ScanLog {
  std::vector<int32_t> reports;
  std::vector<int32_t> lengths;
  std::vector<int32_t> requests;
  bool operator==(const ScanLog&) const = default;
};

struct PieceReader {
  const std::string* text;
  size_t served;
  int32_t piece;
  ScanLog* log;
};

int32_t read_pieces(Scanner* scanner, char* destination, int32_t maximum) {
  auto* segmenter = static_cast<Segmenter*>(scanner_get_extra(scanner));
  auto* reader = static_cast<PieceReader*>(segmenter->user_data);
  reader->log->requests.push_back(maximum);
  size_t n = std::min<size_t>(static_cast<size_t>(std::min(maximum, reader->piece)),
                              reader->text->size() + 1 - reader->served);
  if (n == 0) return 0;
  std::memcpy(destination, reader->text->c_str() + reader->served, n);
  reader->served += n;
  segmenter->bracket_depth = 0;
  return static_cast<int32_t>(n);
}

ScanLog* current_log = nullptr;
void log_report(void*, int32_t end) { current_log->reports.push_back(end); }

void run_library(Segmenter* segmenter, void*) { yy_run(segmenter->scanner, segmenter); }
void run_faithful(Segmenter* segmenter, void*) { faithful_run(segmenter->scanner, segmenter); }

ScanLog scan_all(const std::string& text, const Libraries& libraries, int32_t language,
                 int32_t piece, int32_t line_mode, bool faithful) {
  ScanLog log;
  current_log = &log;
  Segmenter* segmenter = init_segmenter(language, 0, line_mode, log_report);
  segmenter_use_tokenizer(segmenter, libraries.tokenizer(language));
  segmenter_use_morph(segmenter, libraries.morph(language));
  PieceReader reader{&text, 0, piece, &log};
  scanner_set_reader(read_pieces, segmenter->scanner);
  segmenter->user_data = &reader;
  size_t start = 0;
  for (int scans = 0; scans < 100000; ++scans) {
    reader.served = start;
    segmenter->length = 0;
    segmenter->input_ended = 0;
    segmenter->text_base = text.c_str() + start;
    EXPECT_EQ(guarded_call(segmenter, faithful ? run_faithful : run_library, nullptr), 0);
    reset_scanner_input(segmenter);
    log.lengths.push_back(segmenter->length);
    if (segmenter->input_ended != 0 || segmenter->length == 0) break;
    start += static_cast<size_t>(segmenter->length);
    log.reports.push_back(-1);  // a scan boundary
  }
  deinit_segmenter(segmenter);
  current_log = nullptr;
  return log;
}

TEST(ScanLinear, ScansReportWhatTheFaithfulStepReports) {
  struct Text {
    int32_t language;
    std::string text;
  };
  const std::string english = sample("sample-en.txt").substr(0, 12000);
  const std::string german = sample("sample-de.txt").substr(0, 12000);
  const Text texts[] = {
      {1, english},
      {0, german},
      {1, "Intro :t. " + english + " :et. After it.\nMore text (in brackets. Really.) here. " +
              "(He said so. Then left.) Now.\n" + english},
      {1, lower_case_line(9000) + "\n" + english},
  };
  const Libraries libraries;
  for (const Text& t : texts) {
    for (const int32_t piece : {1, 13, 8192}) {
      for (const int32_t line_mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "piece " << piece << ", line mode " << line_mode);
        const ScanLog ours = scan_all(t.text, libraries, t.language, piece, line_mode, false);
        const ScanLog faithful = scan_all(t.text, libraries, t.language, piece, line_mode, true);
        EXPECT_EQ(ours.reports, faithful.reports);
        EXPECT_EQ(ours.lengths, faithful.lengths);
        EXPECT_EQ(ours.requests, faithful.requests);
        EXPECT_GT(ours.reports.size(), 10u);
      }
    }
  }
}

// Lines without a sentence end, so that the sentence grows past the length
// at which a line feed cuts the scan: with every shift of the lines, the
// line feed at each byte around that length, taken in runs of one-byte
// matches or on its own.
TEST(ScanLinear, LineFeedsAroundTheLengthCutReportWhatTheFaithfulStepReports) {
  std::string lines;
  while (lines.size() < 2400) lines += "die Worte und\nso weiter fort\n";
  const Libraries libraries;
  for (size_t shift = 0; shift < 16; ++shift) {
    const std::string text = std::string(shift, 'x') + lines;
    for (const int32_t piece : {7, 8192}) {
      for (const int32_t line_mode : {0, 1}) {
        SCOPED_TRACE(testing::Message()
                     << "shift " << shift << ", piece " << piece << ", line mode " << line_mode);
        const ScanLog ours = scan_all(text, libraries, 0, piece, line_mode, false);
        EXPECT_EQ(ours, scan_all(text, libraries, 0, piece, line_mode, true));
        if (line_mode == 0) {
          ASSERT_FALSE(ours.lengths.empty());
          EXPECT_GT(ours.lengths.front(), 2048);  // cut at the first line feed past it
          EXPECT_LE(ours.lengths.front(), 2048 + 16);
        }
      }
    }
  }
}

// Random texts from the bytes and runs that start, end or cut matches, move
// the bracket depth or reach the word tests, with a fixed seed.
std::string random_scan_text(std::mt19937& random) {
  static const char* const pieces[] = {
      "a",   "e",    "t",   "x",     " ",    "\n",    "\n\n", ".",   "...",  "!",    "?",
      ",",   ":",    ";",   "(",     ")",    "[",     "]",    "{",   "}",    "<",    ">",
      "\"",  "'",    "D",   "S",     "A",    "Z",     "4",    ":t.", ":et.", "Mr.",  "A. B. ",
      "Ich", "the",  "and", "Das",   "word", " some", "\t",   "\r",  "\xA0", "\x93", "\xE4",
      "U.S", "etc.", "1.",  "z. B.", "Inc.", " New",  " We",  "--",  "\xBB"};
  std::string text;
  const auto count = random() % 400;
  for (uint32_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
  return text;
}

TEST(ScanLinear, ScansReportWhatTheFaithfulStepReportsOnRandomTexts) {
  const Libraries libraries;
  std::mt19937 random(20261230);
  for (int i = 0; i < 600; ++i) {
    const std::string text = random_scan_text(random);
    const auto language = static_cast<int32_t>(random() % 2);
    const int32_t piece = i % 2 == 0 ? 1 : 1 + static_cast<int32_t>(random() % 40);
    const auto line_mode = static_cast<int32_t>(random() % 2);
    SCOPED_TRACE(testing::Message() << "text " << i << ", piece " << piece);
    ASSERT_EQ(scan_all(text, libraries, language, piece, line_mode, false),
              scan_all(text, libraries, language, piece, line_mode, true));
  }
}

// Rule 15's backward walk leaves a match without a blank for the buffered
// text before it. Once the end of the input is known, the faithful step's
// buffer starts at the latest match whose walk ran on to the end of the text
// (it refilled there without a read), and a NUL in the text cuts the word
// the walk finds: so a known word and a NUL glued to the initials show where
// each step's buffer starts.
std::string random_initials_text(std::mt19937& random) {
  static const char* const pieces[] = {"a",  "the", "x",    " ",   "\n",  ".",     ";",  "\x01",
                                       "N.", "E.",  "A.",   "B.",  "Eh",  "Smith", "Cd", "\xC8.",
                                       ",",  ":t.", ":et.", "Das", "und", "D",     "e"};
  std::string text;
  const auto count = 1 + random() % 24;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pick = random() % (std::size(pieces) + 3);
    if (pick >= std::size(pieces)) {
      text += '\0';
    } else {
      text += pieces[pick];
    }
  }
  return text;
}

TEST(ScanLinear, InitialsAfterTheEndOfTheInputTestTheWordTheFaithfulStepTests) {
  const Libraries libraries;
  std::vector<std::string> texts = {std::string("a\0N.E.Eh;.", 10),
                                    std::string("So it went on\nand a\0N.\xC8.Eh;.", 28),
                                    std::string("the\0A.B.Smith; and the\0N.E.Eh;.", 31)};
  std::mt19937 random(20270102);
  for (int i = 0; i < 400; ++i) texts.push_back(random_initials_text(random));
  for (size_t i = 0; i < texts.size(); ++i) {
    for (const int32_t language : {0, 1}) {
      for (const int32_t piece : {1, 5, 8192}) {
        SCOPED_TRACE(testing::Message()
                     << "text " << i << ", language " << language << ", piece " << piece);
        ASSERT_EQ(scan_all(texts[i], libraries, language, piece, 0, false),
                  scan_all(texts[i], libraries, language, piece, 0, true));
      }
    }
  }
}

}  // namespace
