// Writing the scanner's constant tables as C++ source.
#ifndef SEGMENTER_TOOLS_RULEGEN_TABLE_WRITER_H_
#define SEGMENTER_TOOLS_RULEGEN_TABLE_WRITER_H_

#include <string>
#include <string_view>

#include "tools/rulegen/automaton.h"
#include "tools/rulegen/rule_set.h"

namespace rulegen {

// The bits of a state's kind in rule_state_kind, as the tables name them
// (rule_kind_loop and so on) for the matching step.
enum StateKind : int {
  // A loop state, which stays where it is on many bytes: a run of them is
  // crossed by one scan for the first byte that leaves it.
  state_kind_loop = 1,
  // A state on a cycle: only such a state can be met again and again at one
  // position by walks from different starts.
  state_kind_cycle = 2,
  // A loop state on a cycle whose failure at one byte holds at every later
  // byte of the same text.
  state_kind_failure_lasts = 4,
};

// The text of rule_tables.inc for `rules` and their minimal automaton.
// `input_name` is the rules file as the banner names it (a path relative to
// the source tree): the output depends on nothing else, so equal inputs give
// equal bytes.
std::string write_tables(const RuleSet& rules, const Dfa& dfa, std::string_view input_name);

// The whole file at `path`. Throws RuleError when it cannot be read.
std::string read_file_text(const char* path);

// Reads, parses, builds and writes in one go. Throws RuleError.
std::string generate_tables(std::string_view rules_text, std::string_view input_name);

}  // namespace rulegen

#endif  // SEGMENTER_TOOLS_RULEGEN_TABLE_WRITER_H_
