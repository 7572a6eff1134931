// The steps every rule action is made of. Every action adds the bytes it
// keeps to `length`, so that at a report `length` is the sentence's end
// offset in the scan.
#include "scanner/rules/action_steps.h"

#include <cstdint>

#include "record/segmenter_record.h"
#include "scanner/scanner.h"
#include "scanner/trace.h"

bool emit_sentence(Segmenter* segmenter) {
  // Offsets beyond what a 32-bit offset holds cannot stand in the text.
  const int64_t end = int64_t{segmenter->report_origin} + segmenter->length;
  const int32_t reported = end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
  SEGMENTER_TRACE_EVENT(segmenter, report, reported);
  if (segmenter->callback == nullptr) return true;
  segmenter->callback(segmenter->user_data, reported);
  return false;
}

ActionResult report(Segmenter* segmenter) {
  return emit_sentence(segmenter) ? ActionResult::scan_over : ActionResult::go_on;
}

void keep_match_prefix(Scanner* scanner, [[maybe_unused]] Segmenter* segmenter, int32_t k) {
  const int32_t length = scanner->match_length;
  if (k < 1 || k >= length) return;
  shorten_match(scanner, k);
  SEGMENTER_TRACE_EVENT(segmenter, give_back, k, length - k);
}

ActionResult consume_match(Scanner* scanner, Segmenter* segmenter) {
  segmenter->length += scanner->match_length;
  return ActionResult::go_on;
}

void keep_and_consume(Scanner* scanner, Segmenter* segmenter, int32_t k) {
  keep_match_prefix(scanner, segmenter, k);
  segmenter->length += scanner->match_length;
}
