// The rule actions: each turns the current match into length, bracket depth
// and sentence reports. The matched text is at scanner->match_start,
// NUL-terminated in place, scanner->match_length bytes long. The matching
// step calls them through run_action; they call the verification and the
// steps of action_steps.h, never back into the matching step.
#ifndef SEGMENTER_SCANNER_RULES_ACTIONS_H_
#define SEGMENTER_SCANNER_RULES_ACTIONS_H_

#include <cstdint>

#include "scanner/rules/action_steps.h"
#include "scanner/rules/rule_tables.h"

struct Scanner;
struct Segmenter;

inline constexpr int32_t end_of_input_rule = rule_number_end_of_input;

// A scan cuts at the first line feed past this many bytes (without line
// mode), or at the first byte of rule 21 past the second limit, so that a
// text without sentence ends is still handed out in pieces.
inline constexpr int32_t scan_line_feed_limit = 2048;
inline constexpr int32_t scan_byte_limit = 2304;

// The action of `rule`, or no_action for a number without one.
ActionResult run_action(int32_t rule, Scanner* scanner, Segmenter* segmenter);

// Rule 21, any other byte, is most of the matches in prose: a run of them
// is taken at once. The most one-byte matches the action can take before
// one of them ends the scan (at least 1), and the action of `count` <= that
// many in a row, the same as `count` calls of its action.
inline constexpr int32_t single_byte_rule = rule_number_single_byte;
int32_t single_byte_room(const Segmenter* segmenter);
ActionResult take_single_bytes(Segmenter* segmenter, int32_t count);

// Rule 11, one line feed, ends a line of running text. Outside line mode,
// while the sentence stays within the length at which it cuts the scan, its
// action only counts the byte, as rule 21's does: such a line feed may join
// a run. The most bytes of a run from here on among which a line feed
// still does so (0 in line mode).
inline constexpr int32_t line_feed_rule = rule_number_line_feed;
int32_t line_feed_room(const Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_ACTIONS_H_
