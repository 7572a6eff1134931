// The refill at the end of the buffered bytes, as the matching step and the
// faithful step both make it, and the refill the faithful step makes without
// a read, which the library's step only notes.
#ifndef SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_
#define SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_

#include "scanner/scanner.h"

// Where the faithful step would have moved the pending bytes to the start of
// the storage without a read: at the start of a match whose walk runs on to
// the end of the text once the end of the input is known.
inline void note_silent_refill(Scanner* scanner, const char* match_start, const char* storage) {
  if (current_buffer(scanner)->status == buffer_eof_pending)
    scanner->buffer_start_at = static_cast<int32_t>(match_start - storage);
}

#endif  // SEGMENTER_SCANNER_RULES_REFILL_HANDOVER_H_
