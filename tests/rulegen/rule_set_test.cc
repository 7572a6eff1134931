// Reading rules files: the project's own, and the mistakes the generator
// must refuse rather than turn into wrong tables.
#include "tools/rulegen/rule_set.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tools/rulegen/table_writer.h"

namespace rulegen {
namespace {

// Rule text goes through parse_rule_set, and the tests look at the RuleSet it returns or at the
// RuleError it throws. Class numbers count from 1 in the text but from 0 in byte_class, so the
// checks here are one lower than the text they test. The first test pins the numbers and sizes of
// the project's file, the second reads a small set that uses each class, and the last feeds in
// faulty sets and matches the message.
TEST(RuleSet, TheRulesFileHasTwentyRulesOver28Classes) {
  const RuleSet rules = parse_rule_set(read_file_text(SEG_RULES_FILE), "rules.def");
  EXPECT_EQ(rules.class_count, 28);
  std::set<int32_t> numbers;
  for (const Rule& rule : rules.rules) numbers.insert(rule.number);
  // Twenty numbers reach 21 because 9 is left out: rule numbers must rise but may skip.
  EXPECT_EQ(numbers, (std::set<int32_t>{1,  2,  3,  4,  5,  6,  7,  8,  10, 11,
                                        12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
  EXPECT_EQ(rules.byte_class[0], 0);  // NUL is a class-1 byte
  const auto size = [&](const char* name) { return rules.sets.at(name).count(); };
  EXPECT_EQ(size("CAP"), 29u);
  EXPECT_EQ(size("UPPER"), 44u);
  EXPECT_EQ(size("LOWER"), 46u);
  // The sizes fit together: 44 UPPER and 46 LOWER make 90, and ALNUM has ten more.
  EXPECT_EQ(size("LETTER"), 90u);
  EXPECT_EQ(size("ALNUM"), 100u);
  EXPECT_EQ(size("QUOTE"), 12u);
  EXPECT_EQ(size("WS"), 6u);
}

TEST(RuleSet, ReadsTheNotation) {
  // The rules must tell all six classes apart or the set is refused: rule 3, for one, separates
  // 'A' from the space. Doubled backslashes reach the parser as single ones.
  const RuleSet rules = parse_rule_set(
      "# a comment\n"
      "class 1 default\n"
      "class 2 [a-c]\n"
      "class 3 [.]\n"
      "class 4 [\\x41]\n"
      "class 5 [ ]\n"
      "class 6 [\\n]\n"
      "\n"
      "set ABC [a-c]\n"
      "sub DOTS (\\.|\\.\\.\\.)\n"
      "rule 1 first 2    {ABC}{2,}{DOTS}\n"
      "rule 3 but-last 1 A A\n"
      "rule 4 whole      [^{ABC}.A \\n]\n"
      "rule 5 whole      .\n"
      "name 5 ANY\n"
      "name 9 UNMATCHED\n",
      "test");
  // Rules are indexed by their place in the text, not by number: rules[1] is rule 3 and rules[3]
  // is rule 5. A wrong size has to stop the test before that indexing.
  ASSERT_EQ(rules.rules.size(), 4u);
  // A named number needs no pattern.
  EXPECT_EQ(rules.rule_names,
            (std::map<std::string, int32_t, std::less<>>{{"ANY", 5}, {"UNMATCHED", 9}}));
  EXPECT_EQ(rules.byte_class['A'], 3);
  // Had \x41 been read as separate characters, 'x' would be in class 4, index 3.
  EXPECT_EQ(rules.byte_class['x'], 0);
  EXPECT_EQ(rules.rules[0].keep.kind, Keep::Kind::first);
  EXPECT_EQ(rules.rules[0].keep.count, 2);
  EXPECT_EQ(rules.rules[1].keep.kind, Keep::Kind::but_last);
  EXPECT_EQ(rules.rules[1].text, "A A");  // a space inside belongs to the pattern
  EXPECT_EQ(rules.rules[1].pattern->parts.size(), 3u);
  // Inside brackets {ABC} adds its bytes and '.' is only a dot; outside, as in rule 5, it is a
  // wildcard.
  const Pattern& negated = *rules.rules[2].pattern;
  EXPECT_FALSE(negated.bytes['a'] || negated.bytes['.'] || negated.bytes['A'] ||
               negated.bytes[' ']);
  EXPECT_TRUE(negated.bytes[0] && negated.bytes['x']);
  const Pattern& any = *rules.rules[3].pattern;
  EXPECT_EQ(any.bytes.count(), 255u);  // every byte but LF
  EXPECT_FALSE(any.bytes['\n']);
}

struct BadRules {
  // The row's own __LINE__, so that a failure in the shared loop names the row.
  int line;
  const char* text;
  const char* error;  // part of the message
};

const char* const two_classes = "class 1 default\nclass 2 [a]\n";

TEST(RuleSet, RefusesMistakesWithTheirLine) {
  // "test:3:" is the name given to the parser and the line within the text, counted from 1. For
  // the keep counts, "aa" is two bytes long: first 3 asks for more than that, and but-last 2 would
  // leave nothing.
  const BadRules cases[] = {
      {__LINE__, "class 1 default\nclass 2 [ab]\nclass 3 [b]\nrule 1 whole a\n",
       "test:3: class 3 overlaps"},
      {__LINE__, "class 1 [a]\nrule 1 whole a\n", "is in no class"},
      {__LINE__, "class 1 default\nclass 3 [a]\n", "test:2: class 3 out of order"},
      {__LINE__, "class 1 default\nclass 2 [ab]\nrule 1 whole a\nrule 2 whole b\n",
       "rule 1 splits class 2 (it leaves out 'b')"},
      {__LINE__, "class 1 default\nclass 2 [a]\nclass 3 [b]\nrule 1 whole [ab]\n",
       "classes 2 and 3 are interchangeable"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole {NONE}\n",
       "test:3: unknown set or sub-pattern {NONE}"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole (a\n", "missing ')'"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole [a\n", "missing ']'"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a|\n", "empty alternative"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole *a\n", "nothing to repeat"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole \\xG1\n", "two hexadecimal digits"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a{2}\n", "only {m,}"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 most 2 a\n", "keep is 'whole'"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 2 whole a\nrule 1 whole .\n",
       "test:4: rule 1 out of order"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 first 3 aa\n",
       "does not fit the shortest match"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 but-last 2 aa\n",
       "does not fit the shortest match"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a*\n", "matches the empty text"},
      {__LINE__, "class 1 default\nclass 2 [a]\nfrobnicate\n", "unknown keyword"},
      {__LINE__, "class 1 default\nclass 2 [a]\n", "no rules"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a\nname 1 A\nname 1 B\n",
       "test:5: rule 1 or 'B' named twice"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a\nname 1 A\nname 2 A\n",
       "test:5: rule 2 or 'A' named twice"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a\nname 1 a\n", "bad name 'a'"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a\nname 0 A\n", "bad rule number '0'"},
      {__LINE__, "class 1 default\nclass 2 [a]\nrule 1 whole a\nname 1 A B\n", "'name N NAME'"},
  };
  for (const BadRules& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      parse_rule_set(c.text, "test");
      // Does not end the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const RuleError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
  }
  // The same two classes pass with sound rules. Rule 2 is [^a] rather than '.', which leaves out
  // LF and so would split class 1.
  EXPECT_NO_THROW(
      parse_rule_set(std::string(two_classes) + "rule 1 whole a\nrule 2 whole [^a]\n", "test"));
}

}  // namespace
}  // namespace rulegen
