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
// The same with the last marks as a table, as the actions keep them.
int32_t split_point(const char* text, int32_t n, const ByteSet& last_marks);

#endif  // SEGMENTER_SCANNER_RULES_TEXT_TESTS_H_
