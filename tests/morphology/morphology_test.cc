// Our morphology: handles per language, lookups with base form and class,
// the inflection rules of both languages, Windows-1252 case folding, and
// what unknown or unusable words get.
#include "morphology/morphology.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lang/letters.h"

namespace {

class Morphology : public testing::Test {
 protected:
  void SetUp() override {
    // The compiled-in lexicons alone, whatever word lists are installed.
    german_ = qal_morph_create_embedded(0);
    english_ = qal_morph_create_embedded(1);
    ASSERT_NE(german_, nullptr);
    ASSERT_NE(english_, nullptr);
  }
  void TearDown() override {
    qal_morph_destroy(german_);
    qal_morph_destroy(english_);
  }
  void* handle(int32_t language) const { return language == 0 ? german_ : english_; }

  void* german_ = nullptr;
  void* english_ = nullptr;
};

TEST(MorphologyHandle, ExistsForGermanAndEnglishOnly) {
  EXPECT_EQ(qal_morph_create(2), nullptr);
  EXPECT_EQ(qal_morph_create(-1), nullptr);
  qal_morph_destroy(nullptr);
}

struct Lookup {
  int line;
  int32_t language;
  const char* word;
  const char* lemma;
  int32_t part_of_speech;
  int32_t extra = QAL_MORPH_FOUND_LISTED;
};

constexpr int32_t inflected = QAL_MORPH_FOUND_INFLECTED;

// clang-format off
const Lookup lookups[] = {
    // Capitalised words at the start of a sentence have lower-case bases.
    {__LINE__, 1, "Then", "then", QAL_MORPH_ADVERB},
    {__LINE__, 1, "The", "the", QAL_MORPH_DETERMINER},
    {__LINE__, 1, "He", "he", QAL_MORPH_PRONOUN},  // not helium
    {__LINE__, 1, "Will", "will", QAL_MORPH_AUXILIARY},
    {__LINE__, 1, "THE", "the", QAL_MORPH_DETERMINER},
    {__LINE__, 1, "I", "I", QAL_MORPH_PRONOUN},
    // The hand-written lists' class wins over WordNet's for the same word,
    // which still serves where a class is asked for: the plural of a noun.
    {__LINE__, 1, "then", "then", QAL_MORPH_ADVERB},
    {__LINE__, 1, "Back", "back", QAL_MORPH_ADVERB},
    {__LINE__, 1, "backs", "back", QAL_MORPH_NOUN, inflected},
    {__LINE__, 1, "Twelve", "twelve", QAL_MORPH_NUMERAL},
    {__LINE__, 1, "Well", "well", QAL_MORPH_INTERJECTION},
    // Names and proper nouns keep their capital.
    {__LINE__, 1, "Smith", "Smith", QAL_MORPH_NAME},
    {__LINE__, 1, "Elizabeth", "Elizabeth", QAL_MORPH_NAME},
    {__LINE__, 1, "Brown", "Brown", QAL_MORPH_NAME},
    {__LINE__, 1, "brown", "brown", QAL_MORPH_NOUN},
    {__LINE__, 1, "March", "March", QAL_MORPH_PROPER},
    {__LINE__, 0, "M\xfcller", "M\xfcller", QAL_MORPH_NAME},
    {__LINE__, 0, "Berlin", "Berlin", QAL_MORPH_PROPER},
    // Abbreviations are words with their full stops.
    {__LINE__, 1, "etc.", "etc.", QAL_MORPH_ABBREVIATION},
    {__LINE__, 1, "Mr.", "Mr.", QAL_MORPH_ABBREVIATION},
    {__LINE__, 0, "z.B.", "z.B.", QAL_MORPH_ABBREVIATION},
    {__LINE__, 0, "usw.", "usw.", QAL_MORPH_ABBREVIATION},
    // English inflection, regular and irregular.
    {__LINE__, 1, "Walked", "walk", QAL_MORPH_VERB, inflected},
    {__LINE__, 1, "walks", "walk", QAL_MORPH_NOUN, inflected},
    {__LINE__, 1, "cried", "cry", QAL_MORPH_VERB},  // listed irregular form
    {__LINE__, 1, "tries", "try", QAL_MORPH_NOUN, inflected},
    {__LINE__, 1, "boxes", "box", QAL_MORPH_NOUN, inflected},
    {__LINE__, 1, "strolled", "stroll", QAL_MORPH_VERB, inflected},
    {__LINE__, 1, "Strolling", "stroll", QAL_MORPH_VERB, inflected},
    {__LINE__, 1, "sipping", "sip", QAL_MORPH_VERB},  // listed irregular form
    {__LINE__, 1, "happier", "happy", QAL_MORPH_ADJECTIVE},
    {__LINE__, 1, "tallest", "tall", QAL_MORPH_ADJECTIVE, inflected},
    {__LINE__, 1, "greener", "green", QAL_MORPH_ADJECTIVE, inflected},
    {__LINE__, 1, "bluely", "blue", QAL_MORPH_ADVERB, inflected},
    {__LINE__, 1, "tipsily", "tipsy", QAL_MORPH_ADVERB, inflected},
    {__LINE__, 1, "went", "go", QAL_MORPH_VERB},
    {__LINE__, 1, "children", "child", QAL_MORPH_NOUN},
    {__LINE__, 1, "Elizabeth's", "Elizabeth", QAL_MORPH_NAME, inflected},
    {__LINE__, 1, "don't", "do", QAL_MORPH_AUXILIARY},
    {__LINE__, 1, "don\x92t", "do", QAL_MORPH_AUXILIARY},
    // German inflection: nouns keep their capital, verbs and adjectives
    // give their base, prefixes stay on the verb.
    {__LINE__, 0, "H\xe4usern", "Haus", QAL_MORPH_NOUN, inflected},
    {__LINE__, 0, "Kindern", "Kind", QAL_MORPH_NOUN},
    {__LINE__, 0, "Lehrerinnen", "Lehrerin", QAL_MORPH_NOUN, inflected},
    {__LINE__, 0, "Goethes", "Goethe", QAL_MORPH_NAME, inflected},
    {__LINE__, 0, "machte", "machen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "arbeitest", "arbeiten", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "gemacht", "machen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "angekommen", "ankommen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "verstand", "verstehen", QAL_MORPH_VERB},
    {__LINE__, 0, "aufstand", "aufstehen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "zur\xfc" "ckkommen", "zur\xfc" "ckkommen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "sch\xf6nsten", "sch\xf6n", QAL_MORPH_ADJECTIVE, inflected},
    {__LINE__, 0, "ging", "gehen", QAL_MORPH_VERB},
    {__LINE__, 0, "Dann", "dann", QAL_MORPH_ADVERB},
    {__LINE__, 0, "Die", "die", QAL_MORPH_DETERMINER},
    {__LINE__, 0, "Sie", "sie", QAL_MORPH_PRONOUN},
    // Elisions: "'s" and "'n" for "es" and "ein", and a dropped e or i
    // between letters, answer as the full word.
    {__LINE__, 0, "sie's", "sie", QAL_MORPH_PRONOUN, inflected},
    {__LINE__, 0, "Sie's", "sie", QAL_MORPH_PRONOUN, inflected},
    {__LINE__, 0, "so'n", "so", QAL_MORPH_ADVERB, inflected},
    {__LINE__, 0, "gn\xe4" "d'ge", "gn\xe4" "dig", QAL_MORPH_ADJECTIVE, inflected},
    {__LINE__, 0, "uns\x92re", "unsere", QAL_MORPH_DETERMINER, inflected},
    // Two prefixes, the second the "zu" of the infinitive.
    {__LINE__, 0, "umzudrehen", "umdrehen", QAL_MORPH_VERB, inflected},
    {__LINE__, 0, "vor\xfc" "berfuhr", "vor\xfc" "berfahren", QAL_MORPH_VERB, inflected},
    // The case of the word chooses between readings of one form.
    {__LINE__, 0, "Morgen", "Morgen", QAL_MORPH_NOUN},
    {__LINE__, 0, "morgen", "morgen", QAL_MORPH_ADVERB},
    {__LINE__, 0, "Essen", "Essen", QAL_MORPH_PROPER},
    {__LINE__, 0, "essen", "essen", QAL_MORPH_VERB},
    // Windows-1252 case folding, umlauts included.
    {__LINE__, 0, "H\xc4USER", "Haus", QAL_MORPH_NOUN},
    {__LINE__, 0, "h\xe4user", "Haus", QAL_MORPH_NOUN},
    {__LINE__, 0, "\xc4PFEL", "Apfel", QAL_MORPH_NOUN},
    {__LINE__, 0, "M\xc4" "DCHEN", "M\xe4" "dchen", QAL_MORPH_NOUN},
    {__LINE__, 0, "STRA\xdf" "E", "Stra\xdf" "e", QAL_MORPH_NOUN},
};
// clang-format on

TEST_F(Morphology, KnownWordsGiveTheirBaseFormAndClass) {
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(testing::Message() << "line " << l.line << ": " << l.word);
    char lemma[256] = "unchanged";
    int32_t part_of_speech = -5;
    int32_t extra = -5;
    EXPECT_EQ(QalMorph_HasLemma(handle(l.language), l.word, lemma, 256, &part_of_speech, &extra),
              0);
    EXPECT_STREQ(lemma, l.lemma);
    EXPECT_EQ(part_of_speech, l.part_of_speech);
    EXPECT_EQ(extra, l.extra);
  }
}

struct Unknown {
  int line;
  int32_t language;
  std::string word;
};

// clang-format off
const Unknown unknowns[] = {
    {__LINE__, 1, "Xqzt"},
    {__LINE__, 1, "Darcy"},
    {__LINE__, 1, ""},
    {__LINE__, 1, "."},
    {__LINE__, 1, "3."},
    {__LINE__, 1, "1990"},
    {__LINE__, 1, "\x94"},
    {__LINE__, 1, "Dann"},   // German words are not English ones
    {__LINE__, 0, "Then"},
    {__LINE__, 0, "STRASSE"},
    {__LINE__, 0, "Anfahrt"},  // no verb "anfahren" behind a capital
    {__LINE__, 0, "Reisten"},
    {__LINE__, 1, std::string(255, 'a')},  // too long to look up
    {__LINE__, 1, "s"},  // no base before an ending
    {__LINE__, 1, "sie's"},  // elisions are German
    {__LINE__, 0, "'s"},
    {__LINE__, 0, "x's"},
    {__LINE__, 0, "sie'"},
    {__LINE__, 0, "d'xqz"},
};
// clang-format on

TEST_F(Morphology, UnknownWordsLeaveTheOutputsAlone) {
  for (const Unknown& u : unknowns) {
    SCOPED_TRACE(u.line);
    char lemma[256] = "unchanged";
    int32_t part_of_speech = -5;
    int32_t extra = -5;
    EXPECT_EQ(
        QalMorph_HasLemma(handle(u.language), u.word.c_str(), lemma, 256, &part_of_speech, &extra),
        1);
    EXPECT_STREQ(lemma, "unchanged");
    EXPECT_EQ(part_of_speech, -5);
    EXPECT_EQ(extra, -5);
  }
}

// The installed lists hold forms without the prefixes that German puts
// before them; a user's list stands in for them here.
TEST_F(Morphology, PrefixesGoBeforeListedSmallForms) {
  const std::string path = testing::TempDir() + "morphology_prefix_words.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("wandern\nf\xfchrende\nHaus noun\n", file);
  std::fclose(file);
  ASSERT_EQ(qal_morph_load_words(german_, path.c_str(), nullptr, 0), 0);
  std::remove(path.c_str());
  struct Case {
    const char* word;
    const char* lemma;  // null: unknown
  };
  const Case cases[] = {
      {"zur\xfc"
       "ckzuwandern",
       "zur\xfc"
       "ckwandern"},
      {"hinausf\xfchrende", "hinausf\xfchrende"},
      {"auswandern", "auswandern"},
      {"aushaus", nullptr},  // no noun behind a prefix
      {"zuwandern", "zuwandern"},
      {"zuzuwandern", "zuwandern"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    char lemma[256] = "unchanged";
    int32_t part_of_speech = 0;
    int32_t extra = 0;
    const int32_t found = QalMorph_HasLemma(german_, c.word, lemma, 256, &part_of_speech, &extra);
    if (c.lemma == nullptr) {
      EXPECT_EQ(found, 1);
      continue;
    }
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(lemma, c.lemma);
    EXPECT_EQ(extra, inflected);
  }
}

TEST_F(Morphology, UnusableArgumentsAreUnknown) {
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  EXPECT_EQ(QalMorph_HasLemma(nullptr, "the", lemma, 256, &part_of_speech, &extra), 1);
  EXPECT_EQ(QalMorph_HasLemma(english_, nullptr, lemma, 256, &part_of_speech, &extra), 1);
  EXPECT_EQ(QalMorph_HasLemma(english_, "the", nullptr, 256, &part_of_speech, &extra), 1);
  EXPECT_EQ(QalMorph_HasLemma(english_, "the", lemma, 0, &part_of_speech, &extra), 1);
  // The class and the sixth value may be left out.
  EXPECT_EQ(QalMorph_HasLemma(english_, "the", lemma, 256, nullptr, nullptr), 0);
  EXPECT_STREQ(lemma, "the");
}

TEST_F(Morphology, ShortBuffersGetACutLemmaWithItsNul) {
  char lemma[4] = {'x', 'x', 'x', 'x'};
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  ASSERT_EQ(QalMorph_HasLemma(german_, "H\xe4usern", lemma, 3, &part_of_speech, &extra), 0);
  EXPECT_STREQ(lemma, "Ha");
  EXPECT_EQ(lemma[3], 'x');
  ASSERT_EQ(QalMorph_HasLemma(german_, "H\xe4usern", lemma, 1, &part_of_speech, &extra), 0);
  EXPECT_STREQ(lemma, "");
}

// The folding map, byte by byte, against the Windows-1252 capitals written
// out by hand.
TEST(Folding, LowerCasesExactlyTheWindows1252Capitals) {
  const std::string capitals =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8a\x8c\x8e\x9f"
      "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
      "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd8\xd9\xda\xdb\xdc\xdd\xde";
  const std::string smalls =
      "abcdefghijklmnopqrstuvwxyz\x9a\x9c\x9e\xff"
      "\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
      "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xfe";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const size_t at = capitals.find(c);
    int want = b;
    if (at != std::string::npos) want = static_cast<unsigned char>(smalls[at]);
    if (b == 0x92) want = '\'';
    EXPECT_EQ(lang::fold(c), want) << "byte " << b;
    EXPECT_EQ(lang::is_upper(c), at != std::string::npos) << "byte " << b;
  }
}

}  // namespace
