// Reading the stem list of an installed Hunspell dictionary: which lines
// give a word, and which flags of its affix file keep a stem out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  bool pairs = true;
  ASSERT_TRUE(lang::hunspell_skip_flags(affixes.path().c_str(), &skip, &pairs));
  EXPECT_EQ(skip, "oh!");
  EXPECT_FALSE(pairs);
}

// Flags of two bytes each (French and Dutch dictionaries) and UTF-8 flags
// (Spanish, Brazilian Portuguese), which are single bytes once read.
TEST(AffixFile, NamesFlagsOfTwoBytesAndOfUtf8) {
  const TempFile pair_file("FLAG long\nNEEDAFFIX ()\nFORBIDDENWORD {}\nONLYINCOMPOUND Cx\n");
  std::string skip;
  bool pairs = false;
  ASSERT_TRUE(lang::hunspell_skip_flags(pair_file.path().c_str(), &skip, &pairs));
  EXPECT_EQ(skip, "(){}Cx");
  EXPECT_TRUE(pairs);
  // A pair is skipped only whole, at a pair's place.
  EXPECT_EQ(lang::hunspell_word("maison/S.()", skip, true), "");
  EXPECT_EQ(lang::hunspell_word("maison/S.", skip, true), "maison");
  EXPECT_EQ(lang::hunspell_word("mot/)(", skip, true), "mot");
  EXPECT_EQ(lang::hunspell_word("mot/a(){", skip, true), "mot");
  const TempFile utf8_file("SET UTF-8\nFLAG UTF-8\nFORBIDDENWORD \xc3\xbd\n");
  ASSERT_TRUE(lang::hunspell_skip_flags(utf8_file.path().c_str(), &skip, &pairs));
  EXPECT_EQ(skip, "\xfd");
  EXPECT_FALSE(pairs);
}

// The forms of a stem: its suffixes by flag, each where the stem meets the
// condition, the stem itself unless it needs a suffix.
TEST(AffixFile, StemsGiveTheFormsOfTheirSuffixes) {
  const TempFile affixes(
      "FLAG long\nNEEDAFFIX ()\nFORBIDDENWORD {}\n"
      "SFX F. Y 4\nSFX F. 0 0/L' [^sxz]\nSFX F. 0 s/D' [^sxz]\nSFX F. 0 e [^e]\n"
      "SFX F. 0 es [^e]\nSFX V1 Y 2\nSFX V1 er ons/xx er\nSFX V1 er ez [^c]er\n");
  lang::HunspellSuffixes suffixes;
  ASSERT_TRUE(lang::read_hunspell_suffixes(affixes.path().c_str(), &suffixes));
  struct Case {
    const char* line;
    std::vector<std::string> forms;
  };
  const Case cases[] = {
      {"prochain/F.()", {"prochain", "prochains", "prochaine", "prochaines"}},
      {"gris/F.", {"gris", "grise", "grises"}},  // no plural s after s
      {"chanter/V1()", {"chantons", "chantez"}},
      {"placer/V1", {"placer", "placons"}},  // [^c]er: not "placez"
      {"mot", {"mot"}},
      {"interdit/{}", {}},
      {"84140", {}},
  };
  std::vector<std::string> forms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    lang::hunspell_forms(c.line, suffixes, 16, &forms);
    EXPECT_EQ(forms, c.forms);
  }
  lang::hunspell_forms("prochain/F.()", suffixes, 2, &forms);
  EXPECT_EQ(forms.size(), 2u);
}

TEST(AffixFile, FlagsOfAnotherFormLeaveTheListOut) {
  const TempFile affixes("FLAG num\nONLYINCOMPOUND 12\n");
  std::string skip;
  bool pairs = false;
  EXPECT_FALSE(lang::hunspell_skip_flags(affixes.path().c_str(), &skip, &pairs));
  EXPECT_FALSE(lang::hunspell_skip_flags("/nonexistent/de_DE.aff", &skip, &pairs));
}

}  // namespace
