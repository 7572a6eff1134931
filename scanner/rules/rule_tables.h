// The scanner's automaton and the fixed shortening of each rule, as constant
// tables that seg_rulegen writes from rules.def at build time.
#ifndef SEGMENTER_SCANNER_RULES_RULE_TABLES_H_
#define SEGMENTER_SCANNER_RULES_RULE_TABLES_H_

#include <cstdint>

#include "rule_tables.inc"

#endif  // SEGMENTER_SCANNER_RULES_RULE_TABLES_H_
