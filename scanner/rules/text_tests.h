// Small tests over 8-bit text used by the rule actions. Each works on its
// text up to the first NUL byte (its view); none knows the scanner.
#ifndef SEGMENTER_SCANNER_RULES_TEXT_TESTS_H_
#define SEGMENTER_SCANNER_RULES_TEXT_TESTS_H_

#include <cstdint>

#include "scanner/byte_sets.h"

// Lowers *depth after a sentence holding a closing bracket; returns by how
// much. Texts over 1024 bytes and null texts change nothing.
int32_t reduce_bracket_depth(const char* text, int32_t* depth, int32_t bound);

// Turns an LF right after the first sentence mark into a space.
void space_after_mark(char* text);

// 1 when the text holds one of the 90 letters, else 0 (also for null).
int has_letter(const char* text);

// Where a match of rule 17 or 18 is cut when nothing was decided: the number
// of leading bytes to keep, 0 for no cut.
int32_t split_point(const char* text, int32_t n, const char* last_marks);
// The bytes that the cut looks at, made once for a set of last marks: those
// marks, the sentence marks and the full stop, and the NUL that ends the text.
struct CutMarks {
  constexpr explicit CutMarks(const ByteSet& last_marks)
      : last(last_marks), looked_at(last_marks | ByteSet(rule_set_mark) | ByteSet("."), true) {}
  ByteSet last;
  ByteTable looked_at;
};

// The same with the marks made ahead, as the actions keep them.
int32_t split_point(const char* text, int32_t n, const CutMarks& marks);

#endif  // SEGMENTER_SCANNER_RULES_TEXT_TESTS_H_
