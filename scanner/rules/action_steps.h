// What every rule action does with its match, in one place: count the bytes
// it keeps, give the rest back, report a sentence end. Both the actions that
// decide from the bytes and the verified ones use these; they call nothing
// of the actions or of the matching step.
#ifndef SEGMENTER_SCANNER_RULES_ACTION_STEPS_H_
#define SEGMENTER_SCANNER_RULES_ACTION_STEPS_H_

#include <cstdint>

struct Scanner;
struct Segmenter;

enum class ActionResult {
  go_on,      // scanning continues with the next match
  scan_over,  // yy_run returns 0: a report without callback, a limit, the end
  no_action,  // the rule number has no action (a fatal internal error)
};

// Reports a sentence end at the current length. Returns true when the handle
// has no callback: the scan is then over and the action must stop at once.
bool emit_sentence(Segmenter* segmenter);

// emit_sentence as an action's result.
ActionResult report(Segmenter* segmenter);

// Keeps the first k bytes of the current match and gives the rest back to
// be matched again; nothing happens unless 1 <= k < the match length.
void keep_match_prefix(Scanner* scanner, Segmenter* segmenter, int32_t k);

// Counts the match, as it now stands, into the sentence and goes on.
ActionResult consume_match(Scanner* scanner, Segmenter* segmenter);

// Keeps k bytes of the match, or all of it where k reaches past its end,
// and counts what was kept.
void keep_and_consume(Scanner* scanner, Segmenter* segmenter, int32_t k);

#endif  // SEGMENTER_SCANNER_RULES_ACTION_STEPS_H_
