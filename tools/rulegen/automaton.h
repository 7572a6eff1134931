// From patterns to the scanner's automaton: one NFA for all rules, the subset
// construction over the byte classes, and minimisation that never merges
// states of different accepting rules.
#ifndef SEGMENTER_TOOLS_RULEGEN_AUTOMATON_H_
#define SEGMENTER_TOOLS_RULEGEN_AUTOMATON_H_

#include <cstdint>
#include <vector>

#include "tools/rulegen/rule_set.h"

namespace rulegen {

// A deterministic automaton over class columns. State 0 is the dead state
// (no pattern can match a longer text), state 1 the start state.
struct Dfa {
  int32_t class_count = 0;
  std::vector<std::vector<int32_t>> next;  // next[state][class]
  std::vector<int32_t> rule;               // accepting rule, 0 if none
  // States from `first_final` on accept and have no transition but to the
  // dead state; every state below it has one.
  int32_t first_final = 0;

  int32_t state_count() const { return static_cast<int32_t>(next.size()); }
};

inline constexpr int32_t dead_state = 0;
inline constexpr int32_t start_state = 1;

// The scanner's automaton: the subset construction, whose states accept the
// lowest rule number among the patterns that end there, minimised.
Dfa build_dfa(const RuleSet& rules);

// The minimal automaton equivalent to `dfa` whose states keep their rule:
// two states merge only when they accept the same rule and agree on every
// continuation. States are numbered dead, start, then in breadth-first order
// over the classes, the final states last.
Dfa minimise(const Dfa& dfa);

// The state after running `dfa` from the start state over `classes`, or the
// dead state. For the generator's own tests.
int32_t run_dfa(const Dfa& dfa, const std::vector<int32_t>& classes);

}  // namespace rulegen

#endif  // SEGMENTER_TOOLS_RULEGEN_AUTOMATON_H_
