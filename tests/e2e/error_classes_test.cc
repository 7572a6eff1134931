// The classes of error that our tokenizer and morphology take out, in
// English and German, through the shipped library: abbreviations of several
// parts, single abbreviations, list items, abbreviations that end a
// sentence before a word that starts one, a full stop before a small word
// after an abbreviation, and a bracket closed at a line end before a line
// that opens a quotation. Then the word lists that users add.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"
#include "tools/common/host_session.h"

namespace {

constexpr int32_t german = 0;
constexpr int32_t english = 1;

struct Marked {
  int line;
  int32_t language;
  std::string text;  // "|" stands where a sentence must end, and nowhere else
};

// The text without its "|" marks, and the offsets of the marks in it.
std::string unmarked(const std::string& marked, std::vector<int32_t>* ends) {
  std::string text;
  for (const char c : marked) {
    if (c == '|')
      ends->push_back(static_cast<int32_t>(text.size()));
    else
      text.push_back(c);
  }
  return text;
}

// Reported ends are counted past the blanks after a sentence; the marks
// stand right after its last byte.
std::vector<int32_t> trimmed_ends(const std::string& text, const std::vector<int32_t>& ends) {
  std::vector<int32_t> out;
  for (int32_t end : ends) {
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n')) --end;
    if (end < static_cast<int32_t>(text.size())) out.push_back(end);
  }
  return out;
}

// clang-format off
const Marked classes[] = {
    // Abbreviations of several parts: no end inside, an end after the last
    // part when the sentence goes on with a new one.
    {__LINE__, german, "Das gilt z. B. f\xfcr Kinder.| Er kam d. h. sp\xe4t.| Das ist u. a. gut."},
    {__LINE__, german, "Das ist i. d. R. so.| Es kam z. T. anders."},
    {__LINE__, german, "Es war um 500 v. Chr.| Danach kam Prof. Dr. M\xfcller."},
    {__LINE__, german, "Der Verein e. V. tagt.| Er rief Dr. med. Schulz an."},
    {__LINE__, english, "It works, e. g. for you.| Ask him, i. e. the boss."},
    // Single abbreviations, German street names among them.
    {__LINE__, german, "Er wohnt in der Hauptstr. 5 in Berlin.| Die Fa. Schulz baut."},
    {__LINE__, german, "Das kostet 5 Mio. Euro im Jahr.| Im 19. Jh. war das so.| Siehe Abs. 3 und Bd. 2."},
    {__LINE__, german, "Der Verlag wurde 1900 gegr. und wuchs.| Die Tel. 12345 gilt."},
    {__LINE__, english, "It costs approx. 5 dollars.| The dept. head left.| Call no. 5 now."},
    {__LINE__, english, "It was Smith vs. Jones.| The house was est. in 1900."},
    // Item numbers of lists.
    {__LINE__, english, "See the list.| 1.) The first item"},
    {__LINE__, german, "Die Liste:\n1. Das erste\n2. Das zweite"},
    {__LINE__, german, "Am 3. Oktober kam er.| Es war der 1. Mai."},
    // Abbreviations that end a sentence before a word that starts one.
    {__LINE__, english, "It was made by Acme Inc.| It works.| They live in the U.S.| I do not."},
    {__LINE__, german, "Das war 1900 n. Chr.| Die Zeit war hart."},
    // A full stop before a small word after an abbreviation.
    {__LINE__, english, "Jane and co. at the party were loud."},
    {__LINE__, german, "Sie kamen u. a. mit dem Zug.| Es kamen Schulz u. a. M\xfcller und Meier."},
    // A bracket closed at a line end: the quotation that opens the next line
    // begins the next sentence, one that closes on this line ends this one.
    {__LINE__, english, "So he said.| (Applause.)|\n\"And so we sang.\""},
    {__LINE__, english, "It was long.| [...]|\n\"It's not cheap,\" he says."},
    {__LINE__, english, "\"He left (at last.)\"|\nThen it rained."},
    {__LINE__, german, "Er ging.| (Beifall.)|\n\xbbUnd dann?\xab"},
};
// clang-format on

TEST(ErrorClasses, EndWhereAReaderWouldAndNowhereElse) {
  for (const auto& c : classes) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<int32_t> want;
    const std::string text = unmarked(c.text, &want);
    HostSession session(c.language, 0);
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(trimmed_ends(text, session.segment(text)), want);
  }
}

class UserLists : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  char message[256] = {};
};

TEST_F(UserLists, AddedAbbreviationsChangeTheSplits) {
  const std::string text = "Die Abk. Wort steht hier. Die Zvb. M\xfcller. Weiter geht es.";
  HostSession plain(german, 0);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.segment(text).size(), 4u);

  // UTF-8, a comment, a kind column, and an entry longer than 24 bytes.
  const std::string path =
      write("error_classes_abbreviations.txt",
            "# ours\nAbk.  inner\n  Zvb.\ttitle\nDonaudampfschifffahrtsges.\tinner\n");
  HostSession session(german, 0);
  ASSERT_EQ(
      qa_tokenizer_load_abbreviations(session.tokenizer(), path.c_str(), message, sizeof message),
      0);
  EXPECT_EQ(session.segment(text), (std::vector<int32_t>{26, 43}));
  const std::string longer = "Die Donaudampfschifffahrtsges. Wien kam.";
  EXPECT_EQ(session.segment(longer).size(), 0u);
}

TEST_F(UserLists, BadLinesAreReportedWithTheirNumber) {
  void* tokenizer = qa_tokenizer_create(english);
  struct Bad {
    std::string content;
    int32_t line;
    const char* reason;
  };
  const Bad bad[] = {
      {"etc.\nxyz. sometimes\n", 2, "unknown kind"},
      {"# c\n\nabc\n", 3, "full stop"},
      {"a.\n" + std::string(300, 'x') + ".\n", 2, "more than 255 bytes"},
      {"\xC3\xA4h.\n\xE2\x82\xAC.\n\xF0\x9F\x98\x80.\n", 3, "Windows-1252"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.content);
    const std::string path = write("error_classes_bad.txt", b.content);
    EXPECT_EQ(qa_tokenizer_load_abbreviations(tokenizer, path.c_str(), message, sizeof message),
              b.line);
    const std::string where = std::string(":").append(std::to_string(b.line)).append(": ");
    EXPECT_NE(std::string(message).find(where), std::string::npos) << message;
    EXPECT_NE(std::string(message).find(b.reason), std::string::npos) << message;
  }
  EXPECT_EQ(
      qa_tokenizer_load_abbreviations(tokenizer, "/nonexistent/list", message, sizeof message), -1);
  EXPECT_EQ(qa_tokenizer_load_abbreviations(nullptr, "x", nullptr, 0), -1);
  qa_tokenizer_destroy(tokenizer);

  void* morph = qal_morph_create_embedded(german);
  const std::string words =
      write("error_classes_words.txt", "Innstetten name\nKessin proper\nxyz badclass\n");
  EXPECT_EQ(qal_morph_load_words(morph, words.c_str(), message, sizeof message), 3);
  EXPECT_NE(std::string(message).find("unknown class 'badclass'"), std::string::npos) << message;
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  EXPECT_EQ(QalMorph_HasLemma(morph, "Innstettens", lemma, 256, &part_of_speech, &extra), 0);
  EXPECT_EQ(std::string(lemma), "Innstetten");
  EXPECT_EQ(part_of_speech, QAL_MORPH_NAME);
  EXPECT_EQ(QalMorph_HasLemma(morph, "Kessin", lemma, 256, &part_of_speech, &extra), 0);
  EXPECT_EQ(part_of_speech, QAL_MORPH_PROPER);
  EXPECT_EQ(qal_morph_load_words(morph, "/nonexistent/list", message, sizeof message), -1);
  qal_morph_destroy(morph);
}

// The installed German word lists add what the compiled-in lexicon lacks.
TEST(InstalledWordLists, AddGermanWordsWhenPresent) {
  if (!std::ifstream("/usr/share/dict/ngerman")) GTEST_SKIP() << "wngerman is not installed";
  void* embedded = qal_morph_create_embedded(german);
  void* full = qal_morph_create(german);
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  EXPECT_NE(QalMorph_HasLemma(embedded, "Rhabarber", lemma, 256, &part_of_speech, &extra), 0);
  EXPECT_EQ(QalMorph_HasLemma(full, "Rhabarber", lemma, 256, &part_of_speech, &extra), 0);
  EXPECT_EQ(part_of_speech, QAL_MORPH_NOUN);
  qal_morph_destroy(full);
  qal_morph_destroy(embedded);
}

// The stems of the installed Hunspell dictionary add nouns that wngerman
// holds only written small, and their compounds.
TEST(InstalledWordLists, AddHunspellNounsWhenPresent) {
  if (!std::ifstream("/usr/share/hunspell/de_DE.dic")) GTEST_SKIP() << "hunspell-de-de is missing";
  void* full = qal_morph_create(german);
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  for (const char* word : {"Schwelle", "T\xfcrschwelle"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(QalMorph_HasLemma(full, word, lemma, 256, &part_of_speech, &extra), 0);
    EXPECT_STREQ(lemma, word);
    EXPECT_EQ(part_of_speech, QAL_MORPH_NOUN);
  }
  qal_morph_destroy(full);
}

}  // namespace
