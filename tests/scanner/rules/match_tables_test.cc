// The generated tables: the byte classes against a list written from the
// class table, the size of the minimal automaton, and the properties of the
// tables that the matching loop relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "scanner/rules/rule_tables.h"

namespace {

// Class of each byte by the class table; unlisted bytes are class 1.
int expected_class(int b) {
  struct Listed {
    int class_number;
    std::string_view bytes;
  };
  static const Listed listed[] = {
      {2, "\t"},
      {3, "\n"},
      {4, "\v"},
      {5, "\f"},
      {6, "\r"},
      {7, " "},
      {8, "!?"},
      {9, "\""},
      {10, "'\x82\x84\x8B\x91\x92\x93\x94\x9B\xAB\xBB"},
      {11, "(<["},
      {12, ")]"},
      {13, ","},
      {14, "-"},
      {15, "."},
      {16, "0123456789"},
      {17, ":"},
      {18, ";"},
      {19, ">"},
      {20, "ABCFHIJKLMOPQRTUVWXYZ\xC4\xD6\xDC"},
      {21, "DEGNS"},
      {22,
       "abcdfghijklmnopqrsuvwxyz\xDF\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEC\xED\xEE\xF2\xF3\xF4"
       "\xF6\xF9\xFA\xFB\xFC"},
      {23, "e"},
      {24, "t"},
      {25, "{"},
      {26, "}"},
      {27, "\xA0"},
      {28, "\xC0\xC1\xC2\xC8\xC9\xCA\xCC\xCD\xCE\xD2\xD3\xD4\xD9\xDA\xDB"},
  };
  for (const Listed& l : listed)
    if (l.bytes.find(static_cast<char>(b)) != std::string_view::npos) return l.class_number;
  return 1;
}

RuleState next(int state, int column) {
  return rule_transitions[state * rule_column_count + column];
}

TEST(RuleTables, TheMinimalAutomatonHas336StatesBesidesTheDeadState) {
  EXPECT_EQ(rule_state_count - 1, 336);
}

TEST(RuleTables, EveryByteIsInItsClassAndNulHasTheEndOfBufferColumn) {
  ASSERT_EQ(rule_class_count, 28);
  EXPECT_EQ(rule_column_count, 29);
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(rule_byte_column[b] + 1, expected_class(b)) << ": failed on byte " << b;
  EXPECT_EQ(rule_byte_column[0], rule_end_of_buffer_column);
  EXPECT_EQ(rule_nul_column + 1, expected_class(0));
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

// Matching cannot fail: every single byte is a match of rule 11, 19, 20 or
// 21, and the start state accepts nothing, so no match is empty.
TEST(RuleTables, EveryByteAloneIsAMatch) {
  EXPECT_EQ(rule_accepting[rule_start_state], 0);
  for (int b = 0; b < 256; ++b) {
    const int column = b == 0 ? rule_nul_column : rule_byte_column[b];
    const int rule = rule_accepting[next(rule_start_state, column)];
    const auto among = [b](std::string_view bytes) {
      return bytes.find(static_cast<char>(b)) != std::string_view::npos;
    };
    const int want = b == '\n' ? 11 : among("(<[{") ? 19 : among(")>]}") ? 20 : 21;
    EXPECT_EQ(rule, want) << ": failed on byte " << b;
  }
}

TEST(RuleTables, AcceptingStatesCarryOnlyRuleNumbersWithPatterns) {
  const std::set<int> with_patterns{1,  2,  3,  4,  5,  6,  7,  8,  10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  std::set<int> seen;
  for (int s = 0; s < rule_state_count; ++s)
    if (rule_accepting[s] != 0) seen.insert(rule_accepting[s]);
  EXPECT_EQ(seen, with_patterns);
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
  constexpr int failure_lasts = 4;
  EXPECT_NE(rule_state_kind[after(":t. some words ")] & failure_lasts, 0);
  EXPECT_NE(rule_state_kind[after("so :t.\nmore words\n")] & failure_lasts, 0);
  EXPECT_EQ(rule_state_kind[after("some words")] & failure_lasts, 0);
}

TEST(RuleTables, TheFixedShorteningKeepsWhatEachRuleSays) {
  ASSERT_EQ(rule_max_rule, 21);
  for (int rule = 1; rule <= rule_max_rule; ++rule) {
    const int want = rule >= 3 && rule <= 5                              ? 2
                     : rule == 6 || rule == 7 || rule == 8 || rule == 10 ? 1
                     : rule == 14                                        ? -2
                                                                         : 0;
    EXPECT_EQ(rule_keep[rule], want) << ": rule " << rule;
  }
}

}  // namespace
