// The rule set as the generator reads it from the rules file: byte classes,
// named sets, named sub-patterns and numbered patterns, each pattern parsed
// into a small expression tree over byte sets.
#ifndef SEGMENTER_TOOLS_RULEGEN_RULE_SET_H_
#define SEGMENTER_TOOLS_RULEGEN_RULE_SET_H_

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rulegen {

using ByteSet = std::bitset<256>;

// A mistake in the rules file, with the file name and line in its text.
class RuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One node of a parsed pattern.
struct Pattern {
  enum class Kind { bytes, sequence, alternation, star, plus, optional };
  Kind kind = Kind::bytes;
  ByteSet bytes;                                      // Kind::bytes
  std::vector<std::shared_ptr<const Pattern>> parts;  // operands
};
using PatternPtr = std::shared_ptr<const Pattern>;

// Which part of its match a rule's action receives; the rest is given back.
struct Keep {
  enum class Kind { whole, first, but_last };
  Kind kind = Kind::whole;
  int32_t count = 0;  // bytes kept (first) or given back (but_last)
};

struct Rule {
  int32_t number = 0;  // priority: on a tie the lower number wins
  Keep keep;
  std::string text;  // the pattern as written
  PatternPtr pattern;
  int line = 0;
};

struct RuleSet {
  // Class index (0 for class 1) of every byte.
  std::array<uint8_t, 256> byte_class{};
  int32_t class_count = 0;
  std::map<std::string, ByteSet, std::less<>> sets;
  std::map<std::string, PatternPtr, std::less<>> subs;
  std::vector<Rule> rules;  // in rising number
  // The rule numbers that the code refers to, by name (`name N NAME`); a
  // named number may have no pattern, as the end of the input has none.
  std::map<std::string, int32_t, std::less<>> rule_names;
};

// Parses the text of a rules file; `name` is used in error messages. Checks
// that the classes cover every byte once, that every byte set of a pattern is
// a union of classes and that no two classes are interchangeable in all
// patterns. Throws RuleError.
RuleSet parse_rule_set(std::string_view text, std::string_view name);

// Parses one pattern against the sets and sub-patterns already known.
PatternPtr parse_pattern(std::string_view pattern, const RuleSet& rules);

}  // namespace rulegen

#endif  // SEGMENTER_TOOLS_RULEGEN_RULE_SET_H_
