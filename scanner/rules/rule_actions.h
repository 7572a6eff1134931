// What the two action files share: the actions of the verified rules, which
// run_action dispatches to, and the give-back step every action uses.
#ifndef SEGMENTER_SCANNER_RULES_RULE_ACTIONS_H_
#define SEGMENTER_SCANNER_RULES_RULE_ACTIONS_H_

#include <cstdint>

#include "scanner/rules/actions.h"

struct Scanner;
struct Segmenter;

// Keeps the first k bytes of the current match and gives the rest back to
// be matched again; nothing happens unless 1 <= k < the match length.
void keep_match_prefix(Scanner* scanner, Segmenter* segmenter, int32_t k);

ActionResult rule_15(Scanner* scanner, Segmenter* segmenter);
ActionResult rule_17(Scanner* scanner, Segmenter* segmenter);
ActionResult rule_18(Scanner* scanner, Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_RULE_ACTIONS_H_
