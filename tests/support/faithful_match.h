// The reference matching step for the differential tests.
#ifndef SEGMENTER_TESTS_SUPPORT_FAITHFUL_MATCH_H_
#define SEGMENTER_TESTS_SUPPORT_FAITHFUL_MATCH_H_

#include "scanner/rules/match.h"

// Same contract as yy_match: one matching step from the current position,
// refilling through the handle's reader whenever the walk runs into the end
// of the buffered bytes.
MatchStep faithful_match(Scanner* scanner);

// yy_run over faithful_match: matching steps and actions until an action
// ends the scan.
int32_t faithful_run(Scanner* scanner, Segmenter* segmenter);

#endif  // SEGMENTER_TESTS_SUPPORT_FAITHFUL_MATCH_H_
