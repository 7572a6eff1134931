// Writing the scanner's constant tables as C++ source.
#ifndef SEGMENTER_TOOLS_RULEGEN_TABLE_WRITER_H_
#define SEGMENTER_TOOLS_RULEGEN_TABLE_WRITER_H_

#include <string>
#include <string_view>

#include "tools/rulegen/automaton.h"
#include "tools/rulegen/rule_set.h"

namespace rulegen {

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
