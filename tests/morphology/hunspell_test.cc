// Reading the stem list of an installed Hunspell dictionary: which lines
// give a word, and which flags of its affix file keep a stem out.
#include <gtest/gtest.h>

#include <string>

#include "lang/word_file.h"
#include "tests/support/run_program.h"

namespace {

TEST(HunspellStems, EveryLineGivesItsWordOrNone) {
  struct Case {
    const char* line;
    const char* word;  // "" for none
  };
  const Case cases[] = {
      {"Platte/Nm", "Platte"},
      {"Rhabarber", "Rhabarber"},
      {"Haus/STMEPmij", "Haus"},
      {"75595", ""},                                 // the count on the first line
      {"This is the dictionary file of de_DE", ""},  // a comment
      {"\xe4"
       "bte/Nozm",
       ""},                         // only inside compounds
      {"Arbeits/h", ""},            // only with an affix
      {"Wort/N\tpo:noun", "Wort"},  // fields after the flags
      {"Ende/", "Ende"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lang::hunspell_word(c.line, "oh"), c.word);
  }
}

// Each affix file has a name of its own: ctest runs these tests side by
// side, and one's file must not be another's.
TEST(AffixFile, NamesTheFlagsOfStemsThatAreNoWords) {
  const TempFile affixes(
      "SET UTF-8\n# comment\nCOMPOUNDBEGIN x\nONLYINCOMPOUND o\nNEEDAFFIX h\n"
      "FORBIDDENWORD !\nSFX N Y 1\nSFX N 0 n .\n");
  std::string skip;
  ASSERT_TRUE(lang::hunspell_skip_flags(affixes.path().c_str(), &skip));
  EXPECT_EQ(skip, "oh!");
}

TEST(AffixFile, FlagsOfAnotherFormLeaveTheListOut) {
  const TempFile affixes("FLAG long\nONLYINCOMPOUND oo\n");
  std::string skip;
  EXPECT_FALSE(lang::hunspell_skip_flags(affixes.path().c_str(), &skip));
  EXPECT_FALSE(lang::hunspell_skip_flags("/nonexistent/de_DE.aff", &skip));
}

}  // namespace
