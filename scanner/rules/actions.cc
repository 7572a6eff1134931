// Rule actions (interim): every match adds its length; the end of the input
// ends the scan.
#include "scanner/rules/actions.h"

#include "api/segmenter_record.h"
#include "scanner/scanner.h"

bool emit_sentence(Segmenter* segmenter) {
  if (segmenter->callback == nullptr) return true;
  segmenter->callback(segmenter->user_data, segmenter->length);
  return false;
}

ActionResult run_action(int32_t rule, Scanner* scanner, Segmenter* segmenter) {
  if (rule == end_of_input_rule) {
    segmenter->input_ended = 1;
    return ActionResult::scan_over;
  }
  if (rule < 1 || rule > 21) return ActionResult::no_action;
  segmenter->length += scanner->match_length;
  return ActionResult::go_on;
}
