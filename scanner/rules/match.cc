// Matching step (interim): every byte is a match of its own that only adds
// to the length, so that drivers and runtime run end to end until the rule
// tables arrive.
#include "api/segmenter_record.h"
#include "scanner/messages.h"
#include "scanner/rules/actions.h"
#include "scanner/scanner.h"

void shorten_match(Scanner* scanner, int32_t n) {
  *scanner->position = scanner->held_byte;
  scanner->match_length = n;
  scanner->position = scanner->match_start + n;
  scanner->held_byte = *scanner->position;
  *scanner->position = '\0';
}

int32_t yy_run(Scanner* scanner, Segmenter* segmenter) {
  if (scanner->initialised == 0) {
    scanner->initialised = 1;
    if (scanner->start_state == 0) scanner->start_state = scanner_start_state;
    if (current_buffer(scanner) == nullptr) {
      yyensure_buffer_stack(scanner);
      scanner->buffer_stack[scanner->stack_top] =
          yy_create_buffer(input_buffer_size, scanner);
    }
    yy_load_buffer_state(scanner);
  }
  for (;;) {
    *scanner->position = scanner->held_byte;
    scanner->match_start = scanner->position;
    int32_t rule = 21;
    if (*scanner->position == '\0') {
      InputBuffer* buffer = current_buffer(scanner);
      if (buffer->status == buffer_new) {
        scanner->byte_count = buffer->count;
        buffer->status = buffer_normal;
      }
      if (scanner->position >= buffer->storage + scanner->byte_count) {
        ++scanner->position;
        const int32_t outcome = yy_get_next_buffer(scanner);
        scanner->position = scanner->match_start;
        if (outcome == refill_continue) {
          scanner->held_byte = *scanner->position;
          continue;
        }
        rule = end_of_input_rule;
      }
    }
    if (rule != end_of_input_rule) {
      ++scanner->position;
      scanner->match_length = 1;
      scanner->held_byte = *scanner->position;
      *scanner->position = '\0';
    }
    switch (run_action(rule, scanner, segmenter)) {
      case ActionResult::go_on:
        break;
      case ActionResult::scan_over:
        return 0;
      case ActionResult::no_action:
        scanner_fatal_error(msg_no_action, scanner);
    }
  }
}
