// The faithful step: the matching step without any shortcut, one transition
// per byte from every match start anew. It defines what the library's step
// (match.cc) must do: the same matches, and the same reads of the reader at
// the same moments. Built on request (the CMake option SEG_FAITHFUL_STEP, on
// wherever the tests or the fuzz targets are built); the shipped library
// leaves it out.
#ifndef SEGMENTER_SCANNER_RULES_FAITHFUL_MATCH_H_
#define SEGMENTER_SCANNER_RULES_FAITHFUL_MATCH_H_

#include "scanner/rules/match.h"

// Same contract as yy_match: one matching step from the current position,
// refilling through the handle's reader whenever the walk runs into the end
// of the buffered bytes.
MatchStep faithful_match(Scanner* scanner);

// yy_run over faithful_match: matching steps and actions until an action
// ends the scan.
int32_t faithful_run(Scanner* scanner, Segmenter* segmenter);

#endif  // SEGMENTER_SCANNER_RULES_FAITHFUL_MATCH_H_
