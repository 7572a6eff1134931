// The matching step as it was first written: one transition per byte, from
// every match start anew, with no memory of earlier walks. The tests hold the
// matching step of the library to it, match for match and read for read.
#include "scanner/rules/faithful_match.h"

#include <cstddef>

#include "scanner/rules/actions.h"
#include "scanner/rules/refill_handover.h"
#include "scanner/rules/rule_tables.h"
#include "scanner/scanner.h"

namespace {

constexpr uint32_t first_final = static_cast<uint32_t>(rule_first_final_state);

}  // namespace

// The loop reads one byte per turn: one column lookup, one transition, one
// test. That test stops on the dead state and on the final states (numbered
// last, so both fall outside one unsigned range). Byte 0 has a column of its
// own in which every state goes dead, so a NUL always stops the loop without a
// length test per byte; only then does the step look at where the NUL lies. A
// NUL inside the text moves on as the class-1 byte it is, from the state
// before it. The NUL sentinel after the text hands over to the refill
// (nul_inside_text and hand_over_to_refill, refill_handover.h, which the
// library's step shares).
MatchStep faithful_match(Scanner* scanner) {
  char* p = scanner->position;
  *p = scanner->held_byte;
  scanner->match_start = p;
  uint32_t state = static_cast<uint32_t>(scanner->start_state);
  uint32_t last_state = rule_dead_state;
  char* last_position = p;

  for (;;) {
    uint32_t from;
    do {
      if (rule_accepting[state] != 0) {
        last_state = state;
        last_position = p;
      }
      from = state;
      state = rule_move(from, rule_byte_column[static_cast<unsigned char>(*p)]);
      ++p;
    } while (state - 1u < first_final - 1u);

    if (state != rule_dead_state || p[-1] != '\0') break;

    if (nul_inside_text(scanner, current_buffer(scanner), p)) {
      state = rule_move(from, rule_nul_column);
      if (state - 1u < first_final - 1u) continue;
      break;
    }
    const Handover handover = hand_over_to_refill(scanner, p, last_position, last_state);
    if (handover == Handover::end_of_input) return {end_of_input_rule, 0, 0};
    state = from;
    // The last match: the longest accepting prefix of the pending bytes.
    if (handover == Handover::last_match) {
      state = rule_dead_state;
      break;
    }
  }

  if (state == rule_dead_state) {
    if (last_state == rule_dead_state) {
      scanner->position = scanner->match_start;
      return {default_rule, 0, 0};
    }
    state = last_state;
    p = last_position;
  }
  const int32_t length = set_up_match(scanner, p, last_state, last_position);
  const int32_t rule = rule_accepting[state];

  const int32_t keep = rule_keep[rule];
  if (keep != 0) shorten_match(scanner, keep > 0 ? keep : length + keep);
  return {rule, length, scanner->match_length};
}

int32_t faithful_run(Scanner* scanner, Segmenter* segmenter) {
  yy_prepare_scan(scanner);
  while (!yy_take_action(faithful_match(scanner).rule, scanner, segmenter)) {
  }
  return 0;
}
