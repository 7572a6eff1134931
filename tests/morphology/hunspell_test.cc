// Reading the stem list of an installed Hunspell dictionary: which lines
// give a word, and which flags of its affix file keep a stem out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lang/word_file.h"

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

class AffixFile : public testing::Test {
 protected:
  std::string write(const std::string& content) {
    path_ = testing::TempDir() + "hunspell_test.aff";
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) return path_;
    std::fputs(content.c_str(), file);
    std::fclose(file);
    return path_;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

TEST_F(AffixFile, NamesTheFlagsOfStemsThatAreNoWords) {
  std::string skip;
  ASSERT_TRUE(lang::hunspell_skip_flags(
      write("SET UTF-8\n# comment\nCOMPOUNDBEGIN x\nONLYINCOMPOUND o\nNEEDAFFIX h\n"
            "FORBIDDENWORD !\nSFX N Y 1\nSFX N 0 n .\n")
          .c_str(),
      &skip));
  EXPECT_EQ(skip, "oh!");
}

TEST_F(AffixFile, FlagsOfAnotherFormLeaveTheListOut) {
  std::string skip;
  EXPECT_FALSE(lang::hunspell_skip_flags(write("FLAG long\nONLYINCOMPOUND oo\n").c_str(), &skip));
  EXPECT_FALSE(lang::hunspell_skip_flags("/nonexistent/de_DE.aff", &skip));
}

}  // namespace
