// The sentence-end verification over our tokenizer and morphology: typical
// rule 17 and rule 18 matches of English and German text, and whether the
// walk accepts their sentence end, where, and what it tells the caller.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/internals.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"
#include "verify/verify.h"

namespace {

constexpr int untouched = 42;

struct Libraries {
  explicit Libraries(int32_t language)
      : tokenizer(qa_tokenizer_create(language)), morph(qal_morph_create(language)) {
    std::memcpy(static_cast<char*>(tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph,
                sizeof morph);
  }
  ~Libraries() {
    qal_morph_destroy(morph);
    qa_tokenizer_destroy(tokenizer);
  }
  Libraries(const Libraries&) = delete;
  Libraries& operator=(const Libraries&) = delete;
  void* tokenizer;
  void* morph;
};

struct Decision {
  int line;
  int32_t language;
  std::string text;    // the matched text, as the rule action passes it
  int result;          // of verify_sentence_end
  int32_t length = 0;  // where an accepted sentence ends in the text
  int word_known = untouched;
  int32_t bracket_depth = 0;
};

// clang-format off
const Decision decisions[] = {
    // An ordinary full stop before a capital, a digit or a bracket ends the
    // sentence; before a small letter only between two known words (an
    // unknown word before it may be an abbreviation).
    {__LINE__, 1, "left. Then", 1, 5},
    {__LINE__, 1, "left. He", 1, 5},
    {__LINE__, 1, "left. Elizabeth", 1, 5},
    {__LINE__, 1, "1990. In", 1, 5},
    {__LINE__, 1, "again. 50", 1, 6},
    {__LINE__, 1, "left. (Then", 1, 5},
    {__LINE__, 1, "left. and", 1, 5},
    {__LINE__, 1, "Xqzt. and", 0},
    {__LINE__, 1, "left. xqzt", 0},
    {__LINE__, 1, "said! he", 0},
    {__LINE__, 1, "up? where", 1, 3},
    {__LINE__, 1, "\x93Why?\x94 asked", 0},
    {__LINE__, 1, "Really? Yes", 1, 7},
    {__LINE__, 1, "wait... Then", 1, 7},
    {__LINE__, 0, "kam. Dann", 1, 4},
    {__LINE__, 0, "kam. H\xe4user", 1, 4},
    {__LINE__, 0, "Jahr 1990. Danach", 1, 10},
    // Closing quotation marks and brackets belong to the sentence they end.
    {__LINE__, 1, "left.\x94 Then", 1, 6},
    {__LINE__, 1, "left.\x94 Elizabeth", 1, 6},
    {__LINE__, 1, "left.\" Elizabeth", 1, 6},
    {__LINE__, 1, "left.' Then", 1, 6},
    {__LINE__, 1, "left.) Then", 1, 6, untouched, 1},
    {__LINE__, 1, "left.\x94) Then", 1, 7},
    {__LINE__, 1, "\x93Yes.\x94 he", 0},
    {__LINE__, 1, "\x93Oh!\x94 cried", 0},
    {__LINE__, 0, "ja.\xab Dann", 1, 4},
    {__LINE__, 0, "\xbbJa.\xab Er", 1, 5},
    {__LINE__, 0, "nein!\xab rief", 0},
    // A rule 17 match whose line feed came out after a closing quote.
    {__LINE__, 1, "left.\"Then", 1, 6},
    {__LINE__, 0, "ja.\xab" "Dann", 1, 4},
    // Opening quotation marks after the mark.
    {__LINE__, 1, "said. \"Then", 1, 5, 0},
    {__LINE__, 1, "said. \"Elizabeth", 1, 5, 0},
    {__LINE__, 1, "said. \x93Then", 1, 5},
    {__LINE__, 0, "sagte. \x84" "Dann", 1, 6},
    {__LINE__, 0, "sagte. \xbb" "Dann", 1, 6},
    // Titles and abbreviations that never end a sentence.
    {__LINE__, 1, "Mr. Smith", 0},
    {__LINE__, 1, "Mr. Darcy", 0},
    {__LINE__, 1, "Mrs. Long", 0},
    {__LINE__, 1, "Dr. The", 0},
    {__LINE__, 1, "e.g. the", 0},
    {__LINE__, 1, "i.e. The", 0},
    {__LINE__, 1, "No. 5", 0},
    {__LINE__, 0, "Dr. M\xfcller", 0},
    {__LINE__, 0, "z.B. der", 0},
    {__LINE__, 0, "z.B. H\xe4user", 0},
    {__LINE__, 0, "vgl. Kapitel", 0},
    {__LINE__, 0, "Nr. 5", 0},
    // Abbreviations that may close a sentence: the next word decides.
    {__LINE__, 1, "etc. The", 1, 4},
    {__LINE__, 1, "etc. and", 0},
    {__LINE__, 1, "etc. Smith", 0, 0, 1},
    {__LINE__, 1, "Inc. He", 1, 4},
    {__LINE__, 1, "p.m. Then", 1, 4},
    {__LINE__, 1, "U.S. and", 0},
    {__LINE__, 1, "Jan. 5", 0, 0, 1},
    {__LINE__, 1, "Jan. 5.", 0},
    {__LINE__, 0, "usw. Die", 1, 4},
    {__LINE__, 0, "usw. und", 0},
    {__LINE__, 0, "usw. H\xe4user", 0, 0, 1},
    {__LINE__, 0, "Std. Anfahrt", 0, 0, 1},  // an unlisted noun, not "anfahren"
    {__LINE__, 1, "etc.) The", 1, 5},
    {__LINE__, 1, "etc.) Smith", 0},
    {__LINE__, 0, "usw.\xab Dann", 1, 5},
    // "No." is an abbreviation only before a number.
    {__LINE__, 1, "No. It", 1, 3},
    // Initials stay before names and unknown words, and end a sentence
    // before a capitalised common word.
    {__LINE__, 1, "J. Smith", 0},
    {__LINE__, 1, "J. Xqzt", 0},
    {__LINE__, 1, "B. Then", 1, 2},
    {__LINE__, 1, "B. the", 0},
    // German ordinals: a number of one or two digits is an ordinal or the
    // number of a list item and stays with what follows, whatever it is;
    // longer numbers and Roman ordinals are judged by the next word.
    {__LINE__, 0, "3. Oktober", 0},
    {__LINE__, 0, "19. Jahrhundert", 0},
    {__LINE__, 0, "3. und", 0},
    {__LINE__, 0, "1. Das", 0},
    {__LINE__, 0, "Seite 153. Nebenan", 1, 10},
    {__LINE__, 0, "XIV. Der", 1, 4},
    {__LINE__, 0, "XIV. Ludwig", 0, 0, 0},
    {__LINE__, 1, "Chapter 3. The", 1, 10},
    // Unlisted dotted acronyms: decided by the next word.
    {__LINE__, 1, "A.B.C. The", 1, 6},
    {__LINE__, 1, "A.B.C. and", 0},
    // A second full stop later in the match is left to the next match.
    {__LINE__, 1, "Mr. Darcy.", 0},
    // An abbreviation at the very end keeps the whole match in the sentence.
    {__LINE__, 1, "said Mr.", -1},
    // A glued sentence end as the last token.
    {__LINE__, 1, "end.The", 1, 4},
    // Rule 17 texts keep their line feed until the tokenizer sees them.
    {__LINE__, 1, "left.\x94\nThen", 1, 7},
    {__LINE__, 1, "left.\x94\nthen", 0},
    // A line that opens a quotation after a bracket closed at a line end:
    // the end counts the line feed past the bracket, not past the quote.
    {__LINE__, 1, "Applause.)\n\"And", 1, 10},
    {__LINE__, 1, "...]\n\"It's", 1, 4},
    {__LINE__, 0, "Beifall.)\n\xbbUnd", 1, 9},
};
// clang-format on

TEST(WalkDecisions, OurTokensAndLexiconsDecideTypicalCandidates) {
  Libraries english(1);
  Libraries german(0);
  for (const Decision& d : decisions) {
    SCOPED_TRACE(testing::Message() << "line " << d.line << ": " << d.text);
    Segmenter segmenter{};
    segmenter.language = d.language;
    segmenter.tokenizer = d.language == 1 ? english.tokenizer : german.tokenizer;
    segmenter.bracket_depth = d.bracket_depth;
    std::string text = d.text;
    int word_known = untouched;
    EXPECT_EQ(verify_sentence_end(text.data(), &segmenter, &word_known), d.result);
    if (d.result == 1) {
      EXPECT_EQ(segmenter.length, d.length);
    }
    EXPECT_EQ(word_known, d.word_known);
  }
}

}  // namespace
