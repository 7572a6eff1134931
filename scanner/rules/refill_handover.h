// What the matching step and the faithful step (faithful_match.cc) do alike:
// the refill at the end of the buffered bytes and the match set up in place
// after the walk; and the refill the faithful step makes without a read,
// which the library's step only notes.
#ifndef SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_
#define SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_

#include <cstddef>
#include <cstdint>

#include "scanner/scanner.h"

// What the refill at the NUL sentinel came to.
enum class Handover : uint8_t {
  refilled,      // more bytes came: the walk goes on from the state before it
  last_match,    // none came: the match is the longest accepting prefix so far
  end_of_input,  // nothing was pending: the scanner is set for rule 24
};

// The walk read a NUL at p[-1], on which every state dies: whether it is a
// byte of the text, on which the walk goes on, rather than the NUL sentinel
// after it. The first such look after the buffer was created or emptied
// takes the buffer's count of bytes.
[[gnu::always_inline]] inline bool nul_inside_text(Scanner* scanner, InputBuffer* buffer,
                                                   const char* p) {
  if (buffer->status == buffer_new) {
    scanner->byte_count = buffer->count;
    buffer->status = buffer_normal;
  }
  return p <= buffer->storage + scanner->byte_count;
}

// At the NUL sentinel at p[-1], the walk hands over to the refill: the
// pending bytes move to the start of the storage, and `p` and the last
// accepting position move along with them, so that the walk goes on from the
// state before the NUL as if that state had been recomputed over the bytes
// of the match so far. At the end of the input with nothing pending, the
// scanner is left as the end-of-input rule wants it. Out of line: it runs
// once a delivery, and the step's walk keeps its registers.
[[gnu::noinline]] inline Handover hand_over_to_refill(Scanner* scanner, char*& p,
                                                      char*& last_position, uint32_t last_state) {
  const ptrdiff_t pending = p - 1 - scanner->match_start;
  const ptrdiff_t accepted = last_position - scanner->match_start;
  scanner->position = p;
  const int32_t outcome = yy_get_next_buffer(scanner);
  if (outcome == refill_end_of_input) {
    // restart_input emptied the buffer; the position is its start again.
    scanner->position = scanner->match_start;
    scanner->match_length = 0;
    scanner->last_accepting_state = static_cast<int32_t>(last_state);
    return Handover::end_of_input;
  }
  p = scanner->match_start + pending;
  last_position = scanner->match_start + accepted;
  return outcome == refill_last_match ? Handover::last_match : Handover::refilled;
}

// Where the faithful step would have moved the pending bytes to the start of
// the storage without a read: at the start of a match whose walk runs on to
// the end of the text once the end of the input is known. The library's step
// does not walk there; rule 15's backward walk sees the note
// (Scanner::buffer_start_at).
inline void note_silent_refill(Scanner* scanner, const char* match_start, const char* storage) {
  if (current_buffer(scanner)->status == buffer_eof_pending)
    scanner->buffer_start_at = static_cast<int32_t>(match_start - storage);
}

// After the walk: the match ends at `p`, in the last accepting state and
// position that the walk found, is set up in place (NUL-terminated, the byte
// it covers held) and the current position follows it. Returns its length.
[[gnu::always_inline]] inline int32_t set_up_match(Scanner* scanner, char* p, uint32_t last_state,
                                                   char* last_position) {
  scanner->last_accepting_state = static_cast<int32_t>(last_state);
  scanner->last_accepting_position = last_position;
  const auto length = static_cast<int32_t>(p - scanner->match_start);
  scanner->match_length = length;
  scanner->held_byte = *p;
  *p = '\0';
  scanner->position = p;
  return length;
}

#endif  // SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_
