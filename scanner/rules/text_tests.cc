// The small text tests of the rule actions: bracket depth after a sentence,
// joining a line after a sentence mark, letters, and the cut of an undecided
// match of rule 17 or 18. All of them stop at the first NUL of their text.
#include "scanner/rules/text_tests.h"

#include <cstddef>

#include "scanner/byte_sets.h"

namespace {

constexpr ByteSet cut_blanks(rule_set_cut_blank);
constexpr ByteSet sentence_marks(rule_set_mark);
constexpr ByteSet closers(rule_set_close);
constexpr ByteTable marks_or_end(sentence_marks, true);
constexpr ByteTable letters_or_end(ByteSet(rule_set_letter), true);

// Longer texts are never sentences the depth should answer for.
constexpr size_t reduce_limit = 1024;

}  // namespace

// One closing bracket is enough: the bound is what the action has just added
// (or the scan's length), so a reported sentence that closes a bracket closes
// every bracket still open.
int32_t reduce_bracket_depth(const char* text, int32_t* depth, int32_t bound) {
  if (text == nullptr || depth == nullptr) return 0;
  // Mostly no bracket is open, and then the text need not be read at all.
  if (*depth <= 0 || bound <= 1) return 0;
  bool closes = false;
  size_t length = 0;
  for (; length <= reduce_limit && text[length] != '\0'; ++length) {
    if (closers.has(text[length])) closes = true;
  }
  if (length > reduce_limit || !closes) return 0;
  const int32_t k = bound - 1 < *depth ? bound - 1 : *depth;
  *depth -= k;
  return k;
}

void space_after_mark(char* text) {
  if (text == nullptr) return;
  char* mark = text;
  while (!marks_or_end.has(*mark)) ++mark;
  if (*mark != '\0' && mark[1] == '\n') mark[1] = ' ';
}

int has_letter(const char* text) {
  if (text == nullptr) return 0;
  // A table made once: the C library would make one of the 90 letters at
  // every call.
  const char* p = text;
  while (!letters_or_end.has(*p)) ++p;
  return *p != '\0' ? 1 : 0;
}

int32_t split_point(const char* text, int32_t n, const char* last_marks) {
  return split_point(text, n, CutMarks(ByteSet(last_marks)));
}

int32_t split_point(const char* text, int32_t n, const CutMarks& marks) {
  // One pass finds what the cues below ask for, in their order of strength.
  const ByteSet& last = marks.last;
  const char* first_stop = nullptr;
  const char* stop_before_space = nullptr;
  const char* last_stop = nullptr;
  const char* first_mark = nullptr;
  const char* last_mark = nullptr;  // of last_marks, from the first mark on
  for (const char* p = text;; ++p) {
    if (!marks.looked_at.has(*p)) continue;
    if (*p == '\0') break;
    if (*p == '.') {
      // An ellipsis is the strongest cue: cut right after the first one.
      if (p[1] == '.' && p[2] == '.') return static_cast<int32_t>(p - text) + 3;
      if (first_stop == nullptr) first_stop = p;
      if (stop_before_space == nullptr && p[1] == ' ') stop_before_space = p;
      last_stop = p;
    }
    if (first_mark == nullptr && sentence_marks.has(*p)) first_mark = p;
    if (first_mark != nullptr && last.has(*p)) last_mark = p;
  }
  // Two full stops: the first one (preferably one before a space) ends the
  // sentence, and its space goes back with the rest.
  const char* stop = stop_before_space != nullptr ? stop_before_space : first_stop;
  if (stop != nullptr && last_stop != stop) return static_cast<int32_t>(stop - text) + 1;
  if (first_mark == nullptr) return 0;
  // The last mark from the first one on, with the blanks after it.
  const char* mark = last_mark != nullptr ? last_mark : first_mark;
  while (cut_blanks.has(mark[1])) ++mark;
  const int32_t keep = static_cast<int32_t>(mark - text) + 1;
  return keep == n ? 0 : keep;
}
