// The matching step as it was first written: one transition per byte, from
// every match start anew, with no memory of earlier walks. The tests hold the
// matching step of the library to it, match for match and read for read.
#include "tests/support/faithful_match.h"

#include <cstddef>

#include "scanner/rules/actions.h"
#include "scanner/rules/rule_tables.h"
#include "scanner/scanner.h"

namespace {

constexpr uint32_t first_final = static_cast<uint32_t>(rule_first_final_state);

inline uint32_t move(uint32_t state, int32_t column) {
  return rule_transitions[state * rule_column_count + static_cast<uint32_t>(column)];
}

}  // namespace

// The loop reads one byte per turn: one column lookup, one transition, one
// test. That test stops on the dead state and on the final states (numbered
// last, so both fall outside one unsigned range). Byte 0 has a column of its
// own in which every state goes dead, so a NUL always stops the loop without a
// length test per byte; only then does the step look at where the NUL lies. A
// NUL inside the text moves on as the class-1 byte it is, from the state
// before it. The NUL sentinel after the text hands over to the refill: the
// pending bytes move to the start of the storage, and the step goes on from
// the same state with the last accepting position moved along with them, as
// if the state had been recomputed over the bytes of the match so far.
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
      state = move(from, rule_byte_column[static_cast<unsigned char>(*p)]);
      ++p;
    } while (state - 1u < first_final - 1u);

    if (state != rule_dead_state || p[-1] != '\0') break;

    InputBuffer* buffer = current_buffer(scanner);
    if (buffer->status == buffer_new) {
      // The first read after the buffer was created or emptied.
      scanner->byte_count = buffer->count;
      buffer->status = buffer_normal;
    }
    if (p <= buffer->storage + scanner->byte_count) {
      state = move(from, rule_nul_column);
      if (state - 1u < first_final - 1u) continue;
      break;
    }

    const ptrdiff_t pending = p - 1 - scanner->match_start;
    const ptrdiff_t accepted = last_position - scanner->match_start;
    scanner->position = p;
    const int32_t outcome = yy_get_next_buffer(scanner);
    if (outcome == refill_end_of_input) {
      // restart_input emptied the buffer; the position is its start again.
      scanner->position = scanner->match_start;
      scanner->match_length = 0;
      scanner->last_accepting_state = static_cast<int32_t>(last_state);
      return {end_of_input_rule, 0, 0};
    }
    p = scanner->match_start + pending;
    last_position = scanner->match_start + accepted;
    state = from;
    // The last match: the longest accepting prefix of the pending bytes.
    if (outcome == refill_last_match) {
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
  scanner->last_accepting_state = static_cast<int32_t>(last_state);
  scanner->last_accepting_position = last_position;

  const int32_t rule = rule_accepting[state];
  const auto length = static_cast<int32_t>(p - scanner->match_start);
  scanner->match_length = length;
  scanner->held_byte = *p;
  *p = '\0';
  scanner->position = p;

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
