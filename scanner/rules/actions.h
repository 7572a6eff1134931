// The rule actions: each turns the current match into length, bracket depth
// and sentence reports. The matched text is at scanner->match_start,
// NUL-terminated in place, scanner->match_length bytes long.
#ifndef SEGMENTER_SCANNER_RULES_ACTIONS_H_
#define SEGMENTER_SCANNER_RULES_ACTIONS_H_

#include <cstdint>

struct Scanner;
struct Segmenter;

enum class ActionResult {
  go_on,      // scanning continues with the next match
  scan_over,  // yy_run returns 0: a report without callback, a limit, the end
  no_action,  // the rule number has no action (a fatal internal error)
};

inline constexpr int32_t end_of_input_rule = 24;

ActionResult run_action(int32_t rule, Scanner* scanner, Segmenter* segmenter);

// Rule 21, any other byte, is most of the matches in prose: a run of them
// is taken at once. The most one-byte matches the action can take before
// one of them ends the scan (at least 1), and the action of `count` <= that
// many in a row, the same as `count` calls of its action.
inline constexpr int32_t single_byte_rule = 21;
int32_t single_byte_room(const Segmenter* segmenter);
ActionResult take_single_bytes(Segmenter* segmenter, int32_t count);

// Reports a sentence end at the current length. Returns true when the handle
// has no callback: the scan is then over and the action must stop at once.
bool emit_sentence(Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_ACTIONS_H_
