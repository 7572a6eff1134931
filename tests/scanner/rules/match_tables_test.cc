// The generated tables: the byte classes and the rules' numbers and
// shortenings against the reference matcher (match_oracle.h), which is typed
// from the rule list and shares nothing with the tables; the size of the
// minimal automaton; and the properties of the tables that the matching loop
// relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/rules/rule_tables.h"
#include "tests/scanner/rules/match_oracle.h"

namespace {

// Every byte set that the reference matcher's patterns test a byte against.
void collect_sets(const oracle::Node& node, std::vector<oracle::Bytes>* sets) {
  if (node.kind == oracle::Node::set) sets->push_back(node.bytes);
  for (const oracle::Node& part : node.parts) collect_sets(part, sets);
}

std::vector<oracle::Bytes> oracle_sets() {
  std::vector<oracle::Bytes> sets;
  for (const oracle::Rule& rule : oracle::rules()) collect_sets(rule.pattern, &sets);
  return sets;
}

// The column a byte moves on inside the text: NUL's is that of its class.
int column_of(int b) { return b == 0 ? rule_nul_column : rule_byte_column[b]; }

RuleState next(int state, int column) {
  return rule_transitions[state * rule_column_count + column];
}

// The size of the automaton is pinned once, by the generator's test of the
// rules file; here, that its states fit the type the loop reads them as.
TEST(RuleTables, EveryStateFitsTheStateType) {
  EXPECT_GT(rule_first_final_state, rule_start_state);
  EXPECT_LT(rule_first_final_state, rule_state_count);
  EXPECT_LE(rule_state_count - 1, static_cast<int64_t>(std::numeric_limits<RuleState>::max()));
}

// Bytes of one class are alike to every pattern, and bytes of two classes
// are told apart by one at least: the classes are exactly the bytes that the
// reference matcher cannot tell apart. NUL, which stops the loop on the
// end-of-buffer column, moves inside the text on the column of its class.
TEST(RuleTables, TheClassesAreTheBytesThatNoPatternTellsApart) {
  const std::vector<oracle::Bytes> sets = oracle_sets();
  const auto alike = [&](int a, int b) {
    for (const oracle::Bytes& set : sets)
      if (set[static_cast<size_t>(a)] != set[static_cast<size_t>(b)]) return false;
    return true;
  };
  std::vector<int> first_of_column(rule_class_count, -1);
  for (int b = 0; b < 256; ++b) {
    ASSERT_LT(column_of(b), rule_class_count) << ": byte " << b;
    int& first = first_of_column[static_cast<size_t>(column_of(b))];
    if (first < 0) first = b;
    EXPECT_TRUE(alike(first, b)) << ": bytes " << first << " and " << b << " share a class";
  }
  for (int c = 0; c < rule_class_count; ++c) {
    ASSERT_GE(first_of_column[static_cast<size_t>(c)], 0) << ": column " << c << " has no byte";
    for (int d = 0; d < c; ++d)
      EXPECT_FALSE(
          alike(first_of_column[static_cast<size_t>(c)], first_of_column[static_cast<size_t>(d)]))
          << ": columns " << d << " and " << c << " could be one class";
  }
  EXPECT_EQ(rule_column_count, rule_class_count + 1);
  EXPECT_EQ(rule_byte_column[0], rule_end_of_buffer_column);
  EXPECT_EQ(rule_end_of_buffer_column, rule_class_count);
}

TEST(RuleTables, EveryStateStopsAtNulAndOnlyFinalStatesStopEverywhere) {
  for (int s = 0; s < rule_state_count; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(next(s, rule_end_of_buffer_column), rule_dead_state);
    bool moves = false;
    for (int c = 0; c < rule_class_count; ++c) moves = moves || next(s, c) != rule_dead_state;
    const bool final_state = s >= rule_first_final_state;
    EXPECT_EQ(moves, s != rule_dead_state && !final_state);
    if (final_state) {
      EXPECT_NE(rule_accepting[s], 0);
    }
  }
  EXPECT_EQ(rule_accepting[rule_dead_state], 0);
}

// Matching cannot fail: every single byte is a match, of the rule that the
// reference matcher gives it, and the start state accepts nothing, so no
// match is empty.
TEST(RuleTables, EveryByteAloneIsAMatchOfTheReferencesRule) {
  EXPECT_EQ(rule_accepting[rule_start_state], 0);
  for (int b = 0; b < 256; ++b) {
    const std::string text(1, static_cast<char>(b));
    const int rule = rule_accepting[next(rule_start_state, column_of(b))];
    EXPECT_NE(rule, 0) << ": failed on byte " << b;
    EXPECT_EQ(rule, oracle::step_at(text, 0).rule) << ": failed on byte " << b;
  }
}

TEST(RuleTables, AcceptingStatesCarryTheRuleNumbersWithPatterns) {
  std::set<int> with_patterns;
  for (const oracle::Rule& rule : oracle::rules()) with_patterns.insert(rule.number);
  std::set<int> seen;
  for (int s = 0; s < rule_state_count; ++s)
    if (rule_accepting[s] != 0) seen.insert(rule_accepting[s]);
  EXPECT_EQ(seen, with_patterns);
  EXPECT_EQ(rule_max_rule, *with_patterns.rbegin());
}

// The state after `bytes` from the start state.
uint32_t after(std::string_view bytes) {
  uint32_t state = rule_start_state;
  for (const char byte : bytes)
    state = next(state, rule_byte_column[static_cast<unsigned char>(byte)]);
  return state;
}

// A failure that lasts is the marked block's body after ":t.", and not the
// leading part before it, which a line feed ends.
TEST(RuleTables, TheMarkedBlocksBodyIsTheLoopWhoseFailureLasts) {
  constexpr int failure_lasts = rule_kind_failure_lasts;
  EXPECT_NE(rule_state_kind[after(":t. some words ")] & failure_lasts, 0);
  EXPECT_NE(rule_state_kind[after("so :t.\nmore words\n")] & failure_lasts, 0);
  EXPECT_EQ(rule_state_kind[after("some words")] & failure_lasts, 0);
}

TEST(RuleTables, TheFixedShorteningIsTheReferences) {
  std::vector<int> want(static_cast<size_t>(rule_max_rule) + 1, 0);
  for (const oracle::Rule& rule : oracle::rules()) {
    ASSERT_LE(rule.number, rule_max_rule);
    want[static_cast<size_t>(rule.number)] = rule.keep;
  }
  for (int rule = 1; rule <= rule_max_rule; ++rule)
    EXPECT_EQ(rule_keep[rule], want[static_cast<size_t>(rule)]) << ": rule " << rule;
}

}  // namespace
