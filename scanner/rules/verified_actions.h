// The actions of rules 15, 17 and 18, whose candidate sentence ends the bytes
// alone do not decide: they ask the word tests or the verification first.
// Only the action table calls them.
#ifndef SEGMENTER_SCANNER_RULES_VERIFIED_ACTIONS_H_
#define SEGMENTER_SCANNER_RULES_VERIFIED_ACTIONS_H_

#include "scanner/rules/action_steps.h"

struct Scanner;
struct Segmenter;

ActionResult rule_15(Scanner* scanner, Segmenter* segmenter);
ActionResult rule_17(Scanner* scanner, Segmenter* segmenter);
ActionResult rule_18(Scanner* scanner, Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_VERIFIED_ACTIONS_H_
