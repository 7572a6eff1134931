// The subset construction and the minimisation on small rule sets whose
// automata can be counted by hand, and on the project's rule set.
#include "tools/rulegen/automaton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/rulegen/table_writer.h"

namespace rulegen {
namespace {

// Classes: 0 everything else, then 'a', 'b' and 'c' as far as `letters`
// goes (the rules must tell every class apart).
Dfa automaton(const std::string& rules, const std::string& letters = "abc") {
  std::string classes = "class 1 default\n";
  for (size_t i = 0; i < letters.size(); ++i)
    classes += "class " + std::to_string(i + 2) + " [" + letters[i] + "]\n";
  return build_dfa(parse_rule_set(classes + rules, "test"));
}

std::vector<int32_t> classes_of(const std::string& text) {
  std::vector<int32_t> classes;
  for (const char c : text) classes.push_back(c == 'a' ? 1 : c == 'b' ? 2 : c == 'c' ? 3 : 0);
  return classes;
}

int32_t rule_after(const Dfa& dfa, const std::string& text) {
  return dfa.rule[static_cast<size_t>(run_dfa(dfa, classes_of(text)))];
}

TEST(Automaton, TiesGoToTheLowerRule) {
  const Dfa dfa =
      automaton("rule 1 whole ab\nrule 2 whole a[bc]\nrule 3 whole a+\nrule 4 whole [abc]\n");
  EXPECT_EQ(rule_after(dfa, "ab"), 1);
  EXPECT_EQ(rule_after(dfa, "ac"), 2);
  EXPECT_EQ(rule_after(dfa, "a"), 3);
  EXPECT_EQ(rule_after(dfa, "aaa"), 3);
  EXPECT_EQ(rule_after(dfa, "b"), 4);
  EXPECT_EQ(run_dfa(dfa, classes_of("abc")), dead_state);
}

TEST(Automaton, MinimisationMergesEqualFuturesButNeverTwoRules) {
  struct CountCase {
    int line;
    const char* rules;
    const char* letters;
    int32_t states;  // besides the dead state
  };
  const CountCase cases[] = {
      // After a and after c the futures are the same: start, {a,c}, ab.
      {__LINE__, "rule 1 whole ab|cb\n", "abc", 3},
      // a and b end different rules: they stay apart.
      {__LINE__, "rule 1 whole a\nrule 2 whole b\n", "ab", 3},
      // The same rule: after a and after bb one final state; start, b, final.
      {__LINE__, "rule 1 whole a|bb\n", "ab", 3},
      // a+ loops on one state.
      {__LINE__, "rule 1 whole a+\n", "a", 2},
      // {2,} unrolls: start, a, aa (loops).
      {__LINE__, "rule 1 whole a{2,}\n", "a", 3},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.line);
    const Dfa dfa = automaton(c.rules, c.letters);
    EXPECT_EQ(dfa.state_count() - 1, c.states);
  }
}

TEST(Automaton, NumbersDeadStartAndTheFinalStatesLast) {
  const Dfa dfa = automaton("rule 1 whole ab\nrule 2 whole a+\nrule 3 whole c\n");
  EXPECT_EQ(dfa.rule[dead_state], 0);
  for (const int32_t next : dfa.next[dead_state]) EXPECT_EQ(next, dead_state);
  EXPECT_EQ(dfa.rule[start_state], 0);
  // Final: after ab and after c.
  EXPECT_EQ(dfa.first_final, dfa.state_count() - 2);
  for (int32_t s = dfa.first_final; s < dfa.state_count(); ++s)
    for (const int32_t next : dfa.next[static_cast<size_t>(s)]) EXPECT_EQ(next, dead_state);
  EXPECT_GE(run_dfa(dfa, classes_of("ab")), dfa.first_final);
  EXPECT_GE(run_dfa(dfa, classes_of("c")), dfa.first_final);
  EXPECT_LT(run_dfa(dfa, classes_of("a")), dfa.first_final);
}

TEST(Automaton, TheRuleSetHas336StatesBesidesTheDeadState) {
  const Dfa dfa = build_dfa(parse_rule_set(read_file_text(SEG_RULES_FILE), "rules.def"));
  EXPECT_EQ(dfa.class_count, 28);
  EXPECT_EQ(dfa.state_count() - 1, 336);
}

}  // namespace
}  // namespace rulegen
