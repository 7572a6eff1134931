// The scanner's automaton and the fixed shortening of each rule, as constant
// tables that seg_rulegen writes from rules.def at build time.
#ifndef SEGMENTER_SCANNER_RULES_RULE_TABLES_H_
#define SEGMENTER_SCANNER_RULES_RULE_TABLES_H_

#include <cstdint>

#include "rule_tables.inc"

// The state after `state` on a byte of column `column`: the one transition
// that the matching step, its shortcuts and the faithful step all read. Of
// internal linkage, as each file's own copy was: the step's walks inline it
// then as before (with external linkage the step's instruction count rose).
namespace {
constexpr uint32_t rule_move(uint32_t state, int32_t column) {
  return rule_transitions[state * rule_column_count + static_cast<uint32_t>(column)];
}
}  // namespace

#endif  // SEGMENTER_SCANNER_RULES_RULE_TABLES_H_
