// The matching step: picks the next match at the scanner's current position
// (longest match, ties to the lower rule), sets it up in place and applies
// its rule's fixed shortening. yy_run runs the action after it; match_trace
// and the tests run it alone.
#ifndef SEGMENTER_SCANNER_RULES_MATCH_H_
#define SEGMENTER_SCANNER_RULES_MATCH_H_

#include <cstdint>

#include "scanner/rules/rule_tables.h"

struct Scanner;
struct Segmenter;

// The default rule: no pattern matched. The rule set matches every byte, so
// this is an internal fault ("flex scanner jammed").
inline constexpr int32_t default_rule = rule_number_default;

struct MatchStep {
  int32_t rule;          // 1 to 21, default_rule, or end_of_input_rule (24)
  int32_t match_length;  // bytes matched, before the fixed shortening
  int32_t kept;          // bytes the action receives (scanner->match_length)
};

// The scanner's first-use set-up: creates the buffer at the first scan of a
// Scanner and loads its state. Later calls do nothing.
void yy_prepare_scan(Scanner* scanner);

// One matching step from the current position, refilling the buffer through
// the handle's reader as often as the match needs. Afterwards the kept part
// of the match starts at scanner->match_start, NUL-terminated in place, and
// the current position follows it. At the end of the input the rule is 24
// and both lengths are 0. Fatal errors of the refill unwind.
MatchStep yy_match(Scanner* scanner);

// Takes the matches from the current position on that are each one byte of
// the byte rule, or one line feed of the line-feed rule among the first
// `line_feed_most` of them, at most `most` in all, as far as the memo of
// earlier matching steps shows them without a walk: exactly the matches
// that yy_match would return one by one, with no read. Leaves the scanner as
// after the last of them and returns their number, maybe 0.
int32_t yy_match_single_bytes(Scanner* scanner, int32_t most, int32_t line_feed_most);

// Runs the action of `rule`. Returns true when the scan is over. The default
// rule and a rule without an action are fatal errors.
bool yy_take_action(int32_t rule, Scanner* scanner, Segmenter* segmenter);

// The scanner's entry: first-use set-up, then matching steps and actions until
// an action returns. Returns that action's value (0 in this system).
int32_t yy_run(Scanner* scanner, Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_MATCH_H_
