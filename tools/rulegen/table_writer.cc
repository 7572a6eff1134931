// The tables in the layout the matching step reads: a byte-to-column map, one
// row of transitions per state and the accepting rule of each state.
#include "tools/rulegen/table_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace rulegen {
namespace {

// Writes `values` as the body of an array, `per_line` to a line.
template <typename Values>
void write_rows(std::ostringstream& out, const Values& values, size_t per_line, int width) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i % per_line == 0) out << "   ";
    char cell[16];
    std::snprintf(cell, sizeof cell, " %*d,", width, static_cast<int>(values[i]));
    out << cell;
    if (i % per_line == per_line - 1 || i + 1 == values.size()) out << '\n';
  }
}

// States on which the matching step can save work: a loop state stays
// where it is on at least this many bytes, so that a run of them is crossed
// by one scan for the first byte that leaves it. A state that accepts a rule
// whose match is shortened is one on any byte it stays on: the bytes given
// back start the next walk inside the same run, so without the run noted
// each of them would cross the rest of it again.
constexpr int loop_state_min_bytes = 16;

bool accepts_a_shortened_rule(const RuleSet& rules, const Dfa& dfa, int32_t s) {
  const int32_t accepted = dfa.rule[static_cast<size_t>(s)];
  for (const Rule& rule : rules.rules) {
    if (rule.number == accepted) return rule.keep.kind != Keep::Kind::whole;
  }
  return false;
}

// Whether each state lies on a cycle of the automaton: only such states can
// be met again and again at one position by walks from different starts.
std::vector<bool> on_cycle(const Dfa& dfa) {
  const auto states = static_cast<size_t>(dfa.state_count());
  std::vector<bool> cyclic(states, false);
  for (size_t origin = 1; origin < states; ++origin) {
    std::vector<bool> seen(states, false);
    std::vector<size_t> todo{origin};
    while (!todo.empty() && !cyclic[origin]) {
      const size_t state = todo.back();
      todo.pop_back();
      for (const int32_t next : dfa.next[state]) {
        const auto n = static_cast<size_t>(next);
        if (n == static_cast<size_t>(dead_state)) continue;
        if (n == origin) cyclic[origin] = true;
        if (!seen[n]) {
          seen[n] = true;
          todo.push_back(n);
        }
      }
    }
  }
  return cyclic;
}

// Whether every accepting path from state `s` is one from state `t` too, so
// that a walk in `t` finds a match wherever a walk in `s` on the same bytes
// would: decided over the pairs of states the two reach together.
bool accepts_no_more(const Dfa& dfa, int32_t s, int32_t t) {
  const auto states = static_cast<size_t>(dfa.state_count());
  std::vector<bool> seen(states * states, false);
  std::vector<std::pair<int32_t, int32_t>> todo{{s, t}};
  seen[static_cast<size_t>(s) * states + static_cast<size_t>(t)] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x == dead_state) continue;
    if (y == dead_state ||
        (dfa.rule[static_cast<size_t>(x)] != 0 && dfa.rule[static_cast<size_t>(y)] == 0))
      return false;
    for (int32_t c = 0; c < dfa.class_count; ++c) {
      const int32_t nx = dfa.next[static_cast<size_t>(x)][static_cast<size_t>(c)];
      const int32_t ny = dfa.next[static_cast<size_t>(y)][static_cast<size_t>(c)];
      const size_t key = static_cast<size_t>(nx) * states + static_cast<size_t>(ny);
      if (!seen[key]) {
        seen[key] = true;
        todo.emplace_back(nx, ny);
      }
    }
  }
  return true;
}

// Whether a walk that finds no further match from state `s` at one byte finds
// none from `s` at any later byte either: on every byte `s` goes on in a state
// that accepts all it does. A walk in `s` at a later byte is then one that an
// earlier walk in `s` could have become.
bool failure_lasts(const Dfa& dfa, int32_t s) {
  for (int32_t c = 0; c < dfa.class_count; ++c) {
    const int32_t next = dfa.next[static_cast<size_t>(s)][static_cast<size_t>(c)];
    if (next != s && !accepts_no_more(dfa, s, next)) return false;
  }
  return true;
}

void write_walk_hints(std::ostringstream& out, const RuleSet& rules, const Dfa& dfa) {
  const int32_t states = dfa.state_count();
  const int32_t classes = dfa.class_count;
  if (classes + 1 > 32) throw RuleError("more byte classes than an exit mask holds");
  const std::vector<bool> cyclic = on_cycle(dfa);
  std::vector<int32_t> kind(static_cast<size_t>(states), 0);
  std::vector<int32_t> loop_index(static_cast<size_t>(states), -1);
  std::vector<uint32_t> exits;
  for (int32_t s = 1; s < dfa.first_final; ++s) {
    const auto& row = dfa.next[static_cast<size_t>(s)];
    int bytes_staying = 0;
    for (int b = 1; b < 256; ++b)
      if (row[static_cast<size_t>(rules.byte_class[static_cast<size_t>(b)])] == s) ++bytes_staying;
    if (bytes_staying >= loop_state_min_bytes ||
        (bytes_staying > 0 && accepts_a_shortened_rule(rules, dfa, s))) {
      uint32_t mask = 1u << classes;  // the end-of-buffer column always leaves
      for (int32_t c = 0; c < classes; ++c)
        if (row[static_cast<size_t>(c)] != s) mask |= 1u << c;
      loop_index[static_cast<size_t>(s)] = static_cast<int32_t>(exits.size());
      exits.push_back(mask);
      kind[static_cast<size_t>(s)] |= state_kind_loop;
    }
    if (cyclic[static_cast<size_t>(s)]) kind[static_cast<size_t>(s)] |= state_kind_cycle;
    if (kind[static_cast<size_t>(s)] == (state_kind_loop | state_kind_cycle) &&
        failure_lasts(dfa, s))
      kind[static_cast<size_t>(s)] |= state_kind_failure_lasts;
  }
  out << "// Hints for the matching step, derived from the automaton above: the kind\n"
      << "// of each state, of these bits. A loop state stays where it is on at least\n"
      << "// " << loop_state_min_bytes
      << " bytes (on any, if it accepts a rule whose match is shortened);\n"
      << "// the step remembers per position the failures of a\n"
      << "// state on a cycle; a loop state on a cycle may have a failure that lasts:\n"
      << "// one at a byte holds at every later byte of the same text.\n"
      << "inline constexpr uint8_t rule_kind_loop = " << state_kind_loop << ";\n"
      << "inline constexpr uint8_t rule_kind_cycle = " << state_kind_cycle << ";\n"
      << "inline constexpr uint8_t rule_kind_failure_lasts = " << state_kind_failure_lasts << ";\n"
      << "inline constexpr uint8_t rule_state_kind[" << states << "] = {\n";
  write_rows(out, kind, 16, 2);
  out << "};\n\n"
      << "// Each loop state's number among the loop states, -1 for the others.\n"
      << "inline constexpr int8_t rule_loop_index[" << states << "] = {\n";
  if (exits.size() > 127) throw RuleError("more loop states than the index holds");
  write_rows(out, loop_index, 16, 2);
  out << "};\n\n"
      << "// Per loop state, the columns that leave it, bit c for column c.\n"
      << "inline constexpr int32_t rule_loop_count = " << exits.size() << ";\n"
      << "inline constexpr uint32_t rule_loop_exits[" << exits.size() << "] = {\n";
  for (size_t i = 0; i < exits.size(); ++i) {
    char cell[24];
    std::snprintf(cell, sizeof cell, "    0x%08xu,\n", exits[i]);
    out << cell;
  }
  out << "};\n\n";
}

std::string lower_case(const std::string& name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Every named set as the string of its bytes in rising order, so that the
// actions and the verification test bytes against the rules file's sets
// with strchr and strpbrk. Printable ASCII stands as itself; every other
// byte is a three-digit octal escape, which no following digit can extend.
void write_byte_sets(std::ostringstream& out, const RuleSet& rules) {
  out << "\n// The named byte sets of the rules file, each as the string of its bytes in\n"
      << "// rising order.\n";
  for (const auto& [name, bytes] : rules.sets) {
    if (bytes[0]) throw RuleError("set " + name + " holds the NUL byte, which no string can");
    out << "inline constexpr char rule_set_" << lower_case(name) << "[] = \"";
    for (int b = 1; b < 256; ++b) {
      if (!bytes[static_cast<size_t>(b)]) continue;
      if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
        out << static_cast<char>(b);
      } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\%03o", b);
        out << escape;
      }
    }
    out << "\";\n";
  }
}

// The named rule numbers, as rule_number_NAME in small letters.
void write_rule_names(std::ostringstream& out, const RuleSet& rules) {
  if (rules.rule_names.empty()) return;
  out << "\n// The rule numbers that the rules file names.\n";
  for (const auto& [name, number] : rules.rule_names)
    out << "inline constexpr int32_t rule_number_" << lower_case(name) << " = " << number << ";\n";
}

}  // namespace

std::string write_tables(const RuleSet& rules, const Dfa& dfa, std::string_view input_name) {
  const int32_t classes = dfa.class_count;
  const int32_t columns = classes + 1;
  const int32_t states = dfa.state_count();
  const char* state_type = states <= 256 ? "uint8_t" : states <= 65536 ? "uint16_t" : "uint32_t";
  int32_t max_rule = 0;
  for (const Rule& rule : rules.rules) max_rule = rule.number;
  if (max_rule > 255) throw RuleError("rule numbers above 255 do not fit the tables");

  std::ostringstream out;
  out << "// Generated by seg_rulegen (tools/rulegen) from " << input_name << ".\n"
      << "// Do not edit: change the rules file or the generator, and the build\n"
      << "// writes this file again.\n"
      << "//\n"
      << "// Columns 0 to " << classes - 1 << " are the byte classes 1 to " << classes
      << "; column " << classes << " is the\n"
      << "// end-of-buffer column: byte 0 maps there and every state goes dead on it,\n"
      << "// so the matching loop's one stop test also stops at every NUL. A NUL that\n"
      << "// lies inside the text then moves on rule_nul_column, the column of its class.\n"
      << "// State 0 is the dead state, 1 the start state; from rule_first_final_state\n"
      << "// on, states accept and move only to the dead state.\n\n";
  out << "inline constexpr int32_t rule_class_count = " << classes << ";\n"
      << "inline constexpr int32_t rule_column_count = " << columns << ";\n"
      << "inline constexpr int32_t rule_end_of_buffer_column = " << classes << ";\n"
      << "inline constexpr int32_t rule_nul_column = " << int{rules.byte_class[0]} << ";\n"
      << "inline constexpr int32_t rule_state_count = " << states << ";\n"
      << "inline constexpr int32_t rule_dead_state = " << dead_state << ";\n"
      << "inline constexpr int32_t rule_start_state = " << start_state << ";\n"
      << "inline constexpr int32_t rule_first_final_state = " << dfa.first_final << ";\n"
      << "inline constexpr int32_t rule_max_rule = " << max_rule << ";\n"
      << "using RuleState = " << state_type << ";\n\n";

  std::vector<int32_t> column(256);
  for (int b = 0; b < 256; ++b)
    column[static_cast<size_t>(b)] = rules.byte_class[static_cast<size_t>(b)];
  column[0] = classes;
  out << "inline constexpr uint8_t rule_byte_column[256] = {\n";
  write_rows(out, column, 16, 2);
  out << "};\n\n";

  out << "inline constexpr RuleState rule_transitions[" << states << " * " << columns << "] = {\n";
  for (int32_t s = 0; s < states; ++s) {
    char label[48];
    std::snprintf(label, sizeof label, "    // state %d, rule %d\n", s,
                  dfa.rule[static_cast<size_t>(s)]);
    out << label;
    std::vector<int32_t> row = dfa.next[static_cast<size_t>(s)];
    row.push_back(dead_state);
    write_rows(out, row, 15, 3);
  }
  out << "};\n\n";

  out << "inline constexpr uint8_t rule_accepting[" << states << "] = {\n";
  write_rows(out, dfa.rule, 16, 2);
  out << "};\n\n";

  write_walk_hints(out, rules, dfa);

  // The fixed shortening by rule number: 0 keeps the whole match, k > 0 its
  // first k bytes, k < 0 all but its last -k bytes.
  std::vector<int32_t> keep(static_cast<size_t>(max_rule) + 1, 0);
  for (const Rule& rule : rules.rules) {
    if (rule.keep.count > 127) throw RuleError("a fixed shortening above 127 bytes");
    keep[static_cast<size_t>(rule.number)] = rule.keep.kind == Keep::Kind::first ? rule.keep.count
                                             : rule.keep.kind == Keep::Kind::but_last
                                                 ? -rule.keep.count
                                                 : 0;
  }
  out << "// The fixed shortening by rule number: 0 keeps the whole match, k > 0 its\n"
      << "// first k bytes, k < 0 all but its last -k bytes.\n"
      << "inline constexpr int8_t rule_keep[" << max_rule + 1 << "] = {\n";
  write_rows(out, keep, 16, 2);
  out << "};\n";
  write_rule_names(out, rules);
  write_byte_sets(out, rules);
  return out.str();
}

std::string read_file_text(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) throw RuleError(std::string("cannot read '") + path + "'");
  return text;
}

std::string generate_tables(std::string_view rules_text, std::string_view input_name) {
  const RuleSet rules = parse_rule_set(rules_text, input_name);
  return write_tables(rules, build_dfa(rules), input_name);
}

}  // namespace rulegen
