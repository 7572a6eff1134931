// Runs the library's matching step and the faithful reference step over the
// same text, which a scripted reader serves in pieces, and aborts where they
// differ: in a match, in what the reader was asked, or, over whole scans
// with the actions, in a report or the length of a scan.
//
// Input: [flags] [piece] [text...]
// flags: 1 whole scans with the actions, 2 line mode, 4 English (else
// German), 8 our tokenizer and morphology attached. piece: the largest
// answer of the reader, 0 for as much as it is asked.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "scanner/rules/actions.h"
#include "scanner/rules/faithful_match.h"
#include "scanner/rules/match.h"
#include "scanner/scanner.h"
#include "tokenizer/tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What one stepper did: its matches (rule, match length, kept length) or,
// over whole scans, its reports and scan lengths; and every reader request.
struct Log {
  std::vector<int32_t> events;
  std::vector<int32_t> requests;
  bool operator==(const Log&) const = default;
};

struct Reader {
  std::string_view text;
  size_t served = 0;
  int32_t piece = 0;
  Log* log = nullptr;
};

// Serves the text in pieces and clears the bracket depth at each call, as
// the library's readers do, so that a read at another moment shows.
int32_t read_pieces(Scanner* scanner, char* destination, int32_t maximum) {
  auto* segmenter = static_cast<Segmenter*>(scanner_get_extra(scanner));
  auto* reader = static_cast<Reader*>(segmenter->user_data);
  reader->log->requests.push_back(maximum);
  size_t n = static_cast<size_t>(maximum);
  if (reader->piece > 0) n = std::min(n, static_cast<size_t>(reader->piece));
  n = std::min(n, reader->text.size() - reader->served);
  std::memcpy(destination, reader->text.data() + reader->served, n);
  reader->served += n;
  segmenter->bracket_depth = 0;
  return static_cast<int32_t>(n);
}

void record(Log* log, const MatchStep& step) {
  log->events.insert(log->events.end(), {step.rule, step.match_length, step.kept});
}

bool ends(const MatchStep& step) {
  return step.rule == end_of_input_rule || step.rule == default_rule;
}

// The library's step as yy_run takes it: runs of one-byte matches first.
void library_steps(Segmenter* segmenter, void* context) {
  auto* log = static_cast<Log*>(context);
  Scanner* scanner = segmenter->scanner;
  yy_prepare_scan(scanner);
  for (;;) {
    const int32_t run = yy_match_single_bytes(scanner, 1 << 20, 1 << 20);
    for (int32_t i = run; i > 0; --i) {
      const char byte = scanner->match_start[1 - i];
      record(log, {byte == '\n' ? line_feed_rule : single_byte_rule, 1, 1});
    }
    const MatchStep step = yy_match(scanner);
    record(log, step);
    if (ends(step)) return;
  }
}

void faithful_steps(Segmenter* segmenter, void* context) {
  auto* log = static_cast<Log*>(context);
  Scanner* scanner = segmenter->scanner;
  yy_prepare_scan(scanner);
  for (;;) {
    const MatchStep step = faithful_match(scanner);
    record(log, step);
    if (ends(step)) return;
  }
}

Log match_all(std::string_view text, int32_t piece, bool faithful) {
  Log log;
  Reader reader{text, 0, piece, &log};
  Segmenter segmenter{};
  segmenter.scanner = scanner_create();
  check(segmenter.scanner != nullptr);
  adopt_scanner(&segmenter, segmenter.scanner);
  scanner_set_reader(read_pieces, segmenter.scanner);
  segmenter.user_data = &reader;
  const int32_t result = guarded_call(&segmenter, faithful ? faithful_steps : library_steps, &log);
  log.events.push_back(result);
  scanner_destroy(segmenter.scanner);
  return log;
}

Log* reports = nullptr;  // where the callback of the current whole scan logs
void on_sentence(void*, int32_t end) { reports->events.push_back(end); }

void run_library(Segmenter* segmenter, void*) { yy_run(segmenter->scanner, segmenter); }
void run_faithful(Segmenter* segmenter, void*) { faithful_run(segmenter->scanner, segmenter); }

// Whole scans with the actions, as segmentation with a callback runs them.
// `text` is NUL-terminated, as the host text that an action may look at.
Log scan_all(const std::string& text, int32_t piece, uint8_t flags, bool faithful) {
  Log log;
  reports = &log;
  const int32_t language = (flags & 4) != 0 ? 1 : 0;
  Segmenter* segmenter = init_segmenter(language, 0, (flags & 2) != 0 ? 1 : 0, on_sentence);
  check(segmenter != nullptr);
  void* tokenizer = nullptr;
  void* morph = nullptr;
  if ((flags & 8) != 0) {
    tokenizer = qa_tokenizer_create(language);
    morph = qal_morph_create_embedded(language);
    check(segmenter_use_tokenizer(segmenter, tokenizer) == 0);
    check(segmenter_use_morph(segmenter, morph) == 0);
  }
  Reader reader{text, 0, piece, &log};
  scanner_set_reader(read_pieces, segmenter->scanner);
  segmenter->user_data = &reader;
  size_t start = 0;
  for (int scans = 0; scans <= static_cast<int>(text.size()) + 1; ++scans) {
    reader.served = start;
    segmenter->length = 0;
    segmenter->input_ended = 0;
    segmenter->text_base = text.data() + start;
    log.events.push_back(guarded_call(segmenter, faithful ? run_faithful : run_library, nullptr));
    reset_scanner_input(segmenter);
    log.events.push_back(-1 - segmenter->length);  // a scan's end, apart from the reports
    if (segmenter->input_ended != 0 || segmenter->length <= 0) break;
    start = std::min(text.size(), start + static_cast<size_t>(segmenter->length));
  }
  deinit_segmenter(segmenter);
  if (morph != nullptr) qal_morph_destroy(morph);
  if (tokenizer != nullptr) qa_tokenizer_destroy(tokenizer);
  reports = nullptr;
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const uint8_t flags = data[0];
  const int32_t piece = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  if ((flags & 1) != 0) {
    check(scan_all(text, piece, flags, false) == scan_all(text, piece, flags, true));
  } else {
    check(match_all(text, piece, false) == match_all(text, piece, true));
  }
  return 0;
}
