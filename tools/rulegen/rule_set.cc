// Reading the rules file: line syntax, the pattern notation and the checks
// that tie the patterns to the declared byte classes.
#include "tools/rulegen/rule_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <sstream>

namespace rulegen {
namespace {

// Messages carry no file name; parse_rule_set catches the error and puts the file and line in
// front. [[noreturn]] lets callers end a branch or a switch case with it.
[[noreturn]] void fail(const std::string& message) { throw RuleError(message); }

PatternPtr bytes_node(const ByteSet& bytes) {
  auto node = std::make_shared<Pattern>();
  node->kind = Pattern::Kind::bytes;
  node->bytes = bytes;
  return node;
}

// A sequence or alternation of one part is replaced by the part itself, so `([a-z])` parses to a
// plain bytes node. The checks that a class or set is a single bracket expression rely on this.
// Repetitions keep their node even though they have one operand.
PatternPtr compound(Pattern::Kind kind, std::vector<PatternPtr> parts) {
  if (parts.size() == 1 && (kind == Pattern::Kind::sequence || kind == Pattern::Kind::alternation))
    return parts.front();
  auto node = std::make_shared<Pattern>();
  node->kind = kind;
  node->parts = std::move(parts);
  return node;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent over one pattern. Every leaf is a byte set.
class PatternParser {
 public:
  PatternParser(std::string_view text, const RuleSet& rules) : text_(text), rules_(rules) {}

  // alternation stops at a ')' it did not open, so text may be left over here: `a)` fails with the
  // column of the parenthesis.
  PatternPtr parse() {
    PatternPtr result = alternation();
    if (!at_end()) fail("unexpected '" + std::string(1, peek()) + "' at column " + column());
    return result;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  std::string column() const { return std::to_string(pos_ + 1); }

  // The loosest binding level: `ab|c*` is split at the bar first, then into items, and each item
  // takes its own repetition marks.
  PatternPtr alternation() {
    std::vector<PatternPtr> options{sequence()};
    while (!at_end() && peek() == '|') {
      ++pos_;
      options.push_back(sequence());
    }
    return compound(Pattern::Kind::alternation, std::move(options));
  }

  PatternPtr sequence() {
    std::vector<PatternPtr> items;
    while (!at_end() && peek() != '|' && peek() != ')') items.push_back(repetition());
    // Catches `a|`, `|a` and `()` alike. An item list that reaches compound therefore has at least
    // one entry, which later code relies on when it takes parts.front().
    if (items.empty()) fail("empty alternative at column " + column());
    return compound(Pattern::Kind::sequence, std::move(items));
  }

  // Marks are applied from left to right, each wrapping the result so far, so `a+?` is an optional
  // around a plus.
  PatternPtr repetition() {
    PatternPtr item = atom();
    for (;;) {
      if (at_end()) return item;
      const char c = peek();
      if (c == '*' || c == '+' || c == '?') {
        ++pos_;
        const auto kind = c == '*'   ? Pattern::Kind::star
                          : c == '+' ? Pattern::Kind::plus
                                     : Pattern::Kind::optional;
        item = compound(kind, {item});
      } else if (c == '{' && pos_ + 1 < text_.size() &&
                 std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
        // A digit after the brace marks a repetition; anything else starts the next atom, as in
        // `a{NAME}`. The two cannot be confused because is_name allows no digits in a name.
        item = at_least(item);
      } else {
        return item;
      }
    }
  }

  // {m,}: m copies followed by a star.
  PatternPtr at_least(const PatternPtr& item) {
    ++pos_;
    const size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) fail("unterminated repetition at column " + column());
    const std::string_view body = text_.substr(pos_, close - pos_);
    int count = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), count);
    // The number must be followed by exactly one comma, so `{3}` and `{3,5}` are refused. The
    // limit of 100 bounds the copies one repetition adds.
    if (error != std::errc() || std::string_view(end, body.data() + body.size() - end) != "," ||
        count < 1 || count > 100)
      fail("only {m,} with 1 <= m <= 100 is supported, at column " + column());
    pos_ = close + 1;
    // The copies are pointers to one shared node. `a{2,}` becomes the sequence a, a, a*, whose
    // shortest match is 2 bytes.
    std::vector<PatternPtr> items(static_cast<size_t>(count), item);
    items.push_back(compound(Pattern::Kind::star, {item}));
    return compound(Pattern::Kind::sequence, std::move(items));
  }

  // Needs at least one character left, which sequence has checked. It also stops at '|' and ')',
  // so neither of them starts an atom here.
  PatternPtr atom() {
    const char c = peek();
    switch (c) {
      case '(': {
        ++pos_;
        PatternPtr inner = alternation();
        if (at_end() || peek() != ')') fail("missing ')' at column " + column());
        ++pos_;
        return inner;
      }
      case '[':
        return bytes_node(bracket());
      case '.': {
        ++pos_;
        ByteSet any;
        any.set();
        any.reset('\n');
        return bytes_node(any);
      }
      case '{': {
        const std::string name = braced_name();
        if (const auto set = rules_.sets.find(name); set != rules_.sets.end())
          return bytes_node(set->second);
        // The whole tree of the sub-pattern becomes one atom, so a mark after {NAME} repeats all
        // of it without extra parentheses.
        if (const auto sub = rules_.subs.find(name); sub != rules_.subs.end()) return sub->second;
        fail("unknown set or sub-pattern {" + name + "}");
      }
      case '*':
      case '+':
      case '?':
        fail(std::string("nothing to repeat before '") + c + "' at column " + column());
      // Everything else stands for itself, including ']' and '}' outside their constructs.
      default: {
        ByteSet one;
        one.set(single_byte());
        return bytes_node(one);
      }
    }
  }

  // {NAME} at the current position.
  std::string braced_name() {
    const size_t close = text_.find('}', pos_);
    if (close == std::string_view::npos) fail("unterminated '{' at column " + column());
    std::string name(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return name;
  }

  // One byte written as a character or an escape.
  uint8_t single_byte() {
    const char c = text_[pos_++];
    if (c != '\\') return static_cast<uint8_t>(c);
    if (at_end()) fail("a backslash ends the pattern");
    const char e = text_[pos_++];
    switch (e) {
      case 't':
        return '\t';
      case 'n':
        return '\n';
      case 'v':
        return '\v';
      case 'f':
        return '\f';
      case 'r':
        return '\r';
      case 'x': {
        // Both digits are checked against the end of the text before they are read. `\x41` gives 4
        // * 16 + 1 = 65.
        const int high = pos_ < text_.size() ? hex_digit(text_[pos_]) : -1;
        const int low = pos_ + 1 < text_.size() ? hex_digit(text_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) fail("\\x needs two hexadecimal digits at column " + column());
        pos_ += 2;
        return static_cast<uint8_t>(high * 16 + low);
      }
      // Any other escaped character stands for itself; this is how `\*`, `\]` and `\\` are
      // written.
      default:
        return static_cast<uint8_t>(e);
    }
  }

  // [...] or [^...]: a full stop is literal, {NAME} adds a set, a-z is a
  // range, and a hyphen first or last stands for itself.
  ByteSet bracket() {
    ++pos_;
    bool negated = false;
    if (!at_end() && peek() == '^') {
      negated = true;
      ++pos_;
    }
    ByteSet bytes;
    bool empty = true;
    for (;;) {
      if (at_end()) fail("missing ']'");
      // A ']' in first place is literal, also after '^': `[]a]` holds ']' and 'a'. As a result,
      // brackets cannot be left empty.
      if (peek() == ']' && !empty) break;
      empty = false;
      if (peek() == '{') {
        const std::string name = braced_name();
        // Only sets can be used here; a sub-pattern may match more than one byte and has no place
        // in a byte set.
        const auto set = rules_.sets.find(name);
        if (set == rules_.sets.end()) fail("unknown set {" + name + "} in brackets");
        bytes |= set->second;
        continue;
      }
      const uint8_t first = single_byte();
      // In `[a-]` the hyphen is followed by ']', so 'a' is added alone and the hyphen on the next
      // turn. In `[-a]` the hyphen is itself read as `first`.
      if (pos_ + 1 < text_.size() && peek() == '-' && text_[pos_ + 1] != ']') {
        ++pos_;
        const uint8_t last = single_byte();
        if (last < first) fail("reversed range at column " + column());
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end for a range up to 0xFF.
        for (int b = first; b <= last; ++b) bytes.set(static_cast<size_t>(b));
      } else {
        bytes.set(first);
      }
    }
    ++pos_;
    // Done after all items are in, so the complement also covers sets added by {NAME}. Unlike the
    // full stop, a negated bracket includes the newline unless it is listed.
    if (negated) bytes.flip();
    return bytes;
  }

  std::string_view text_;
  const RuleSet& rules_;
  size_t pos_ = 0;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits off the first white-space separated word of `rest`.
std::string_view next_word(std::string_view* rest) {
  *rest = trim(*rest);
  size_t end = 0;
  while (end < rest->size() && !std::isspace(static_cast<unsigned char>((*rest)[end]))) ++end;
  const std::string_view word = rest->substr(0, end);
  rest->remove_prefix(end);
  *rest = trim(*rest);
  return word;
}

// The whole word must be a number from 1 to 255, so `12a`, `-1` and an empty word fail. Keeping 0
// out of the rule numbers matters: the automaton uses it for "accepts nothing".
int32_t parse_number(std::string_view word, const char* what) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 1 || value > 255)
    fail(std::string("bad ") + what + " '" + std::string(word) + "'");
  return value;
}

// Upper-case letters and underscores only. PatternParser::repetition depends on the absence of
// digits to tell {NAME} from {m,}.
bool is_name(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (!std::isupper(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Collects every leaf byte set of a pattern.
void leaf_sets(const Pattern& pattern, std::vector<ByteSet>* out) {
  if (pattern.kind == Pattern::Kind::bytes) {
    out->push_back(pattern.bytes);
    return;
  }
  for (const auto& part : pattern.parts) leaf_sets(*part, out);
}

// The length of the shortest text the pattern matches.
size_t shortest(const Pattern& pattern) {
  switch (pattern.kind) {
    case Pattern::Kind::bytes:
      return 1;
    case Pattern::Kind::sequence: {
      size_t sum = 0;
      for (const auto& part : pattern.parts) sum += shortest(*part);
      return sum;
    }
    case Pattern::Kind::alternation: {
      // Starts from the largest value so that the first option replaces it.
      size_t least = SIZE_MAX;
      for (const auto& part : pattern.parts) least = std::min(least, shortest(*part));
      return least;
    }
    case Pattern::Kind::plus:
      return shortest(*pattern.parts.front());
    case Pattern::Kind::star:
    case Pattern::Kind::optional:
      return 0;
  }
  return 0;
}

std::string byte_name(int b) {
  std::ostringstream out;
  if (b > 0x20 && b < 0x7f)
    out << '\'' << static_cast<char>(b) << '\'';
  else
    out << "0x" << std::hex << std::uppercase << b;
  return out.str();
}

// Every leaf set must take a class whole or leave it out, and every two
// classes must be told apart by some leaf set: then the classes are exactly
// the columns a table-driven matcher needs.
void check_classes(const RuleSet& rules) {
  // Turns byte_class round into one byte set per class. Each byte must have its class by now, as
  // the entry is used as an index; assign_classes sees to that before the call.
  std::vector<ByteSet> class_bytes(static_cast<size_t>(rules.class_count));
  for (int b = 0; b < 256; ++b)
    class_bytes[rules.byte_class[static_cast<size_t>(b)]].set(static_cast<size_t>(b));
  std::vector<std::vector<bool>> distinct(class_bytes.size(),
                                          std::vector<bool>(class_bytes.size(), false));
  for (const Rule& rule : rules.rules) {
    std::vector<ByteSet> leaves;
    leaf_sets(*rule.pattern, &leaves);
    for (const ByteSet& leaf : leaves) {
      std::vector<bool> member(class_bytes.size());
      for (size_t c = 0; c < class_bytes.size(); ++c) {
        const ByteSet inside = leaf & class_bytes[c];
        if (inside.any() && inside != class_bytes[c]) {
          // Finds the lowest byte of the class that the leaf lacks, for the message. The search
          // ends because the leaf and the class differ inside the class.
          int b = 0;
          while (!(class_bytes[c][static_cast<size_t>(b)] && !leaf[static_cast<size_t>(b)])) ++b;
          fail("line " + std::to_string(rule.line) + ": rule " + std::to_string(rule.number) +
               " splits class " + std::to_string(c + 1) + " (it leaves out " + byte_name(b) + ")");
        }
        // Past the check above the class is wholly in or wholly out, so a single bit describes it.
        member[c] = inside.any();
      }
      // A leaf that holds class 1 but not class 2 tells the two apart. One such leaf in any rule
      // is enough, so the marks add up over all leaves.
      for (size_t a = 0; a < member.size(); ++a)
        for (size_t c = 0; c < member.size(); ++c)
          if (member[a] != member[c]) distinct[a][c] = true;
    }
  }
  // Two classes without a mark would give equal columns in the automaton's table. Only pairs with
  // a < c are tested, since the marks are symmetric.
  for (size_t a = 0; a < class_bytes.size(); ++a)
    for (size_t c = a + 1; c < class_bytes.size(); ++c)
      if (!distinct[a][c])
        fail("classes " + std::to_string(a + 1) + " and " + std::to_string(c + 1) +
             " are interchangeable in every pattern");
}

}  // namespace

PatternPtr parse_pattern(std::string_view pattern, const RuleSet& rules) {
  if (pattern.empty()) fail("empty pattern");
  return PatternParser(pattern, rules).parse();
}

namespace {

// What the class lines have given so far.
struct ClassLines {
  // Entry i belongs to class i + 1. The default class has an empty set here, so the positions
  // still match the numbers.
  std::vector<ByteSet> classes;
  int default_class = -1;
};

// `class N default | [bytes]`
void read_class_line(std::string_view rest, const RuleSet& rules, ClassLines* lines) {
  const int32_t number = parse_number(next_word(&rest), "class number");
  // Classes must be numbered 1, 2, 3 and so on without gaps, because the position in the vector
  // becomes the class index.
  if (number != static_cast<int32_t>(lines->classes.size()) + 1)
    fail("class " + std::to_string(number) + " out of order");
  ByteSet bytes;
  if (rest == "default") {
    if (lines->default_class >= 0) fail("a second default class");
    lines->default_class = number - 1;
  } else {
    // The kind test below is not enough on its own: a plain `a` also parses to a bytes node.
    // Together they refuse both that and `[a][b]`, which is a sequence.
    if (rest.empty() || rest.front() != '[') fail("a class is 'default' or a bracket expression");
    const PatternPtr set = parse_pattern(rest, rules);
    if (set->kind != Pattern::Kind::bytes) fail("a class is one bracket expression");
    bytes = set->bytes;
  }
  // The default class is empty at this point and overlaps nothing, so it may stand anywhere among
  // the class lines.
  for (const ByteSet& other : lines->classes)
    if ((other & bytes).any()) fail("class " + std::to_string(number) + " overlaps another");
  lines->classes.push_back(bytes);
}

// `set NAME [bytes]` or `sub NAME (pattern)`
void read_named_line(std::string_view keyword, std::string_view rest, RuleSet* rules) {
  const std::string set_name(next_word(&rest));
  if (!is_name(set_name)) fail("bad name '" + set_name + "'");
  // Sets and sub-patterns share one name space, because {NAME} in a pattern may mean either.
  if (rules->sets.count(set_name) != 0 || rules->subs.count(set_name) != 0)
    fail("'" + set_name + "' defined twice");
  // Parsed before the name is stored, so a definition can use only names from earlier lines and
  // cannot refer to itself.
  const PatternPtr pattern = parse_pattern(rest, *rules);
  if (keyword == "set") {
    // `rest` is not empty here, since parse_pattern fails on an empty pattern.
    if (rest.front() != '[' || pattern->kind != Pattern::Kind::bytes)
      fail("a set is one bracket expression");
    rules->sets.emplace(set_name, pattern->bytes);
  } else {
    rules->subs.emplace(set_name, pattern);
  }
}

// `name N NAME`
void read_rule_name_line(std::string_view rest, RuleSet* rules) {
  const int32_t number = parse_number(next_word(&rest), "rule number");
  const std::string rule_name(next_word(&rest));
  if (!is_name(rule_name)) fail("bad name '" + rule_name + "'");
  if (!rest.empty()) fail("a name line is 'name N NAME'");
  // The map is keyed by name alone, so a walk over all entries is needed to find a number that is
  // already taken.
  for (const auto& [name, other] : rules->rule_names)
    if (name == rule_name || other == number)
      fail("rule " + std::to_string(number) + " or '" + rule_name + "' named twice");
  rules->rule_names.emplace(rule_name, number);
}

// `rule N KEEP pattern`
void read_rule_line(std::string_view rest, int line_number, RuleSet* rules) {
  Rule rule;
  rule.line = line_number;
  rule.number = parse_number(next_word(&rest), "rule number");
  // Numbers must rise strictly but may have gaps. This also rules out duplicates.
  if (!rules->rules.empty() && rule.number <= rules->rules.back().number)
    fail("rule " + std::to_string(rule.number) + " out of order");
  const std::string_view keep = next_word(&rest);
  if (keep == "whole") {
    rule.keep.kind = Keep::Kind::whole;
  } else if (keep == "first" || keep == "but-last") {
    rule.keep.kind = keep == "first" ? Keep::Kind::first : Keep::Kind::but_last;
    rule.keep.count = parse_number(next_word(&rest), "byte count");
  } else {
    fail("keep is 'whole', 'first K' or 'but-last K', not '" + std::string(keep) + "'");
  }
  // `rest` has lost its keyword, number and keep words by now and is trimmed, so only the pattern
  // remains.
  rule.text = std::string(rest);
  rule.pattern = parse_pattern(rest, *rules);
  // shorten_match keeps at least one byte and at most the match.
  const size_t least = shortest(*rule.pattern);
  // A match of no bytes would not move a scanner forward. build_dfa's start state would also
  // accept.
  if (least == 0) fail("the pattern matches the empty text");
  // Checked against the shortest match, so it holds for longer ones too. With a shortest match of
  // 3 bytes, `first 3` and `but-last 2` pass, while `first 4` and `but-last 3` fail.
  if ((rule.keep.kind == Keep::Kind::first && static_cast<size_t>(rule.keep.count) > least) ||
      (rule.keep.kind == Keep::Kind::but_last && static_cast<size_t>(rule.keep.count) >= least))
    fail("the shortening does not fit the shortest match of " + std::to_string(least) + " bytes");
  rules->rules.push_back(std::move(rule));
}

// After the last line: gives every byte its class (the default class takes
// the rest) and checks the classes against the patterns.
void assign_classes(const ClassLines& lines, RuleSet* rules) {
  const std::vector<ByteSet>& classes = lines.classes;
  if (classes.empty()) fail("no byte classes");
  if (rules->rules.empty()) fail("no rules");
  // Nfa keeps the classes of a move as bits of a uint32_t, so an index above 31 has no bit there.
  if (classes.size() > 32) fail("more than 32 byte classes");
  // The order does not matter, as read_class_line has refused overlapping classes.
  for (size_t c = 0; c < classes.size(); ++c)
    for (int b = 0; b < 256; ++b)
      if (classes[c][static_cast<size_t>(b)])
        rules->byte_class[static_cast<size_t>(b)] = static_cast<uint8_t>(c);
  for (int b = 0; b < 256; ++b) {
    // 0xff marks a byte that no bracket expression claimed. It cannot be a class index, since
    // those end at 31.
    if (rules->byte_class[static_cast<size_t>(b)] != 0xff) continue;
    if (lines.default_class < 0) fail("byte " + byte_name(b) + " is in no class");
    rules->byte_class[static_cast<size_t>(b)] = static_cast<uint8_t>(lines.default_class);
  }
  rules->class_count = static_cast<int32_t>(classes.size());
  // Catches a default class for which no byte was left, and a bracket expression that came out
  // empty.
  std::vector<bool> used(classes.size(), false);
  for (const uint8_t c : rules->byte_class) used[c] = true;
  for (size_t c = 0; c < used.size(); ++c)
    if (!used[c]) fail("class " + std::to_string(c + 1) + " has no bytes");
  // Comes last because it needs class_count and a complete byte_class.
  check_classes(*rules);
}

}  // namespace

RuleSet parse_rule_set(std::string_view text, std::string_view name) {
  RuleSet rules;
  // Zero is a valid class index, so "not assigned yet" needs a value of its own.
  rules.byte_class.fill(0xff);
  ClassLines classes;
  int line_number = 0;
  size_t start = 0;
  try {
    // The bound includes text.size() so that an empty text ends like any other; a newline at the
    // very end yields one more empty line, which is skipped. At the last line start becomes
    // text.size() + 1 and the loop ends.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_number;
      std::string_view rest = trim(text.substr(start, end - start));
      start = end + 1;
      // A '#' starts a comment only as the first character of a line; later on it may be part of a
      // pattern.
      if (rest.empty() || rest.front() == '#') continue;

      const std::string_view keyword = next_word(&rest);
      if (keyword == "class") {
        read_class_line(rest, rules, &classes);
      } else if (keyword == "set" || keyword == "sub") {
        read_named_line(keyword, rest, &rules);
      } else if (keyword == "rule") {
        read_rule_line(rest, line_number, &rules);
      } else if (keyword == "name") {
        read_rule_name_line(rest, &rules);
      } else {
        fail("unknown keyword '" + std::string(keyword) + "'");
      }
    }
    // Errors from here on concern the file as a whole, so the prefix has no line. check_classes
    // names the line of a rule itself where there is one.
    line_number = 0;
    assign_classes(classes, &rules);
  } catch (const RuleError& error) {
    std::string where(name);
    if (line_number > 0) where += ":" + std::to_string(line_number);
    throw RuleError(where + ": " + error.what());
  }
  return rules;
}

}  // namespace rulegen
