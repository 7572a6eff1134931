// How many word tokens of the sample texts our morphology knows, the words
// cut by our tokenizer: a floor at what the lexicons reach today, so that a
// change of lists or rules that loses words shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "extern/qa_tokenizer.h"
#include "morphology/morphology.h"

namespace {

// The share of word tokens (types 1 and 2) in the sample that `morph` knows.
double known_share(const char* sample, int32_t language, void* morph) {
  std::ifstream file(std::string(SEG_SAMPLE_DIR) + "/sample-" + sample + ".txt", std::ios::binary);
  EXPECT_TRUE(file) << "cannot read the sample " << sample;
  std::string line;
  long words = 0;
  long known = 0;
  while (std::getline(file, line)) {
    TokenList* list = tokenize_char(nullptr, line.data(), 0, language, 2);
    if (list == nullptr) continue;
    for (const Token* token = list->first; token != nullptr; token = token->next) {
      if (token->type != 1 && token->type != 2) continue;
      char lemma[256];
      int32_t part_of_speech = 0;
      int32_t extra = 0;
      ++words;
      known += QalMorph_HasLemma(morph, token->text, lemma, 256, &part_of_speech, &extra) == 0;
    }
    freeTokenHandle(list);
  }
  return words == 0 ? 0 : static_cast<double>(known) / static_cast<double>(words);
}

TEST(WordsKnown, EnglishSample) {
  void* morph = qal_morph_create(1);
  EXPECT_GE(known_share("en", 1, morph), 0.980);
  qal_morph_destroy(morph);
}

// Most German words the morphology knows come from the installed lists;
// most of those it does not know are the novel's names ("Effi", "Briest").
TEST(WordsKnown, GermanSampleWithTheInstalledLists) {
  if (!std::ifstream("/usr/share/dict/ngerman") || !std::ifstream("/usr/share/hunspell/de_DE.dic"))
    GTEST_SKIP() << "wngerman or hunspell-de-de is not installed";
  void* morph = qal_morph_create(0);
  EXPECT_GE(known_share("de", 0, morph), 0.959);
  qal_morph_destroy(morph);
}

}  // namespace
