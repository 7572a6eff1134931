// Our tokenizer: the handle and its morphology slot, the token records of a
// table of English and German snippets (offsets, types, marks, flags and
// the auxiliary fields), and the life of a list.
#include "tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "morphology/morphology.h"

namespace {

// One token as a line: text[start,end) type mark flags aux_flag aux_count kind.
std::string describe(const Token& t) {
  return std::string(t.text) + "[" + std::to_string(t.start) + "," + std::to_string(t.end) + ") t" +
         std::to_string(t.type) + " m" + std::to_string(t.mark) + " f" + std::to_string(t.flags) +
         " a" + std::to_string(t.aux_flag) + " c" + std::to_string(t.aux_count) + " k" +
         std::to_string(t.info->kind);
}

std::vector<std::string> tokens_of(int32_t language, const std::string& input) {
  std::string text = input;
  TokenList* list = tokenize_char(nullptr, text.data(), 0, language, 2);
  std::vector<std::string> lines;
  if (list == nullptr) return {"no list"};
  for (const Token* t = list->first; t != nullptr; t = t->next) lines.push_back(describe(*t));
  freeTokenHandle(list);
  return lines;
}

TEST(TokenizerHandle, KeepsTheMorphologySlotAtItsOffsetAndNeverFreesIt) {
  void* handle = qa_tokenizer_create(1);
  ASSERT_NE(handle, nullptr);
  void* slot = nullptr;
  std::memcpy(&slot, static_cast<char*>(handle) + QA_TOKENIZER_MORPH_SLOT_OFFSET, sizeof slot);
  EXPECT_EQ(slot, nullptr);
  // A host's morphology handle in the slot stays the host's: destroying the
  // tokenizer must not free it (the sanitizer build would report a bad free).
  int host_morphology = 0;
  void* morph = &host_morphology;
  std::memcpy(static_cast<char*>(handle) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph, sizeof morph);
  char text[] = "left. Then";
  TokenList* list = nullptr;
  ASSERT_EQ(QaTokenizer_ProcessString(handle, text, &list, 0, 2), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(freeTokenHandle(list), 0);
  qa_tokenizer_destroy(handle);
  qa_tokenizer_destroy(nullptr);
}

TEST(TokenizerHandle, ProcessStringUsesTheLanguageOfTheHandle) {
  void* german = qa_tokenizer_create(0);
  void* english = qa_tokenizer_create(1);
  char text[] = "am 3. Oktober";
  for (void* handle : {german, english}) {
    SCOPED_TRACE(handle == german ? "German" : "English");
    std::string copy = text;
    TokenList* list = nullptr;
    ASSERT_EQ(QaTokenizer_ProcessString(handle, copy.data(), &list, 0, 2), 0);
    const Token* second = list->first->next;
    EXPECT_STREQ(second->text, handle == german ? "3." : "3");
    freeTokenHandle(list);
  }
  qa_tokenizer_destroy(german);
  qa_tokenizer_destroy(english);
}

// With a morphology in the slot, a full stop between two known words ends a
// sentence even before a small letter; without one it does not.
TEST(TokenizerHandle, AsksTheMorphologyInTheSlotAboutWordsAroundAFullStop) {
  void* handle = qa_tokenizer_create(1);
  void* morph = qal_morph_create(1);
  ASSERT_NE(morph, nullptr);
  std::memcpy(static_cast<char*>(handle) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph, sizeof morph);
  struct Row {
    const char* text;
    int16_t with_morphology;
    int16_t without;
  };
  for (const Row& row : {Row{"left. then", 1, 0}, Row{"Xqzt. then", 0, 0}, Row{"left. xqzt", 0, 0},
                         Row{"left.\x94 then", 0, 0}, Row{"555. then", 1, 0}, Row{"5. then", 0, 0},
                         Row{"it? maybe", 1, 0}, Row{"Xqzt? maybe", 1, 0}, Row{"you? or", 0, 0},
                         Row{"Oh! my", 0, 0}}) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    TokenList* list = nullptr;
    ASSERT_EQ(QaTokenizer_ProcessString(handle, text.data(), &list, 0, 2), 0);
    EXPECT_EQ(list->first->next->mark, row.with_morphology);
    freeTokenHandle(list);
    list = tokenize_char(nullptr, text.data(), 0, 1, 2);
    EXPECT_EQ(list->first->next->mark, row.without);
    freeTokenHandle(list);
  }
  qa_tokenizer_destroy(handle);
  qal_morph_destroy(morph);
}

// A user's abbreviations of several parts count as the language's do, also
// those of a later file, whose parts the earlier ones lack.
TEST(TokenizerHandle, KnowsTheUsersAbbreviationsOfSeveralParts) {
  void* handle = qa_tokenizer_create(1);
  ASSERT_NE(handle, nullptr);
  const std::string first = testing::TempDir() + "tokenizer_parts_first.txt";
  const std::string second = testing::TempDir() + "tokenizer_parts_second.txt";
  std::ofstream(first, std::ios::binary) << "q. x. inner\n";
  std::ofstream(second, std::ios::binary) << "kw. yy. final\n";
  const auto tokens = [&](const char* input) {
    std::string text = input;
    TokenList* list = nullptr;
    std::vector<std::string> lines;
    if (QaTokenizer_ProcessString(handle, text.data(), &list, 0, 2) != 0) return lines;
    for (const Token* t = list->first; t != nullptr; t = t->next) lines.push_back(describe(*t));
    freeTokenHandle(list);
    return lines;
  };
  const char* const text = "Q. x. ok kw. yy. Then";
  ASSERT_EQ(qa_tokenizer_load_abbreviations(handle, first.c_str(), nullptr, 0), 0);
  const std::vector<std::string> one = {
      "Q.[0,2) t6 m0 f0 a0 c1 k2",  "x.[3,5) t6 m0 f0 a0 c1 k2",    "ok[6,8) t1 m0 f0 a0 c1 k1",
      "kw[9,11) t1 m0 f0 a0 c0 k1", ".[11,12) t4 m0 f0 a0 c1 k4",   "yy[13,15) t1 m0 f0 a0 c0 k1",
      ".[15,16) t4 m1 f0 a0 c1 k4", "Then[17,21) t2 m0 f0 a0 c0 k1"};
  EXPECT_EQ(tokens(text), one);
  ASSERT_EQ(qa_tokenizer_load_abbreviations(handle, second.c_str(), nullptr, 0), 0);
  const std::vector<std::string> both = {
      "Q.[0,2) t6 m0 f0 a0 c1 k2",    "x.[3,5) t6 m0 f0 a0 c1 k2",
      "ok[6,8) t1 m0 f0 a0 c1 k1",    "kw.[9,12) t6 m0 f0 a0 c1 k2",
      "yy.[13,16) t6 m1 f0 a0 c1 k2", "Then[17,21) t2 m0 f0 a0 c0 k1"};
  EXPECT_EQ(tokens(text), both);
  qa_tokenizer_destroy(handle);
}

TEST(TokenizerFailures, NullArgumentsGiveNoList) {
  char text[] = "x";
  TokenList* list = nullptr;
  EXPECT_NE(QaTokenizer_ProcessString(nullptr, text, &list, 0, 2), 0);
  EXPECT_EQ(list, nullptr);
  void* handle = qa_tokenizer_create(1);
  EXPECT_NE(QaTokenizer_ProcessString(handle, nullptr, &list, 0, 2), 0);
  EXPECT_NE(QaTokenizer_ProcessString(handle, text, nullptr, 0, 2), 0);
  EXPECT_EQ(list, nullptr);
  qa_tokenizer_destroy(handle);
  EXPECT_EQ(tokenize_char(nullptr, nullptr, 0, 1, 2), nullptr);
  EXPECT_EQ(freeTokenHandle(nullptr), 0);
}

TEST(TokenList, BlankOrEmptyTextGivesAListWithoutTokens) {
  for (const char* input : {"", " \t\r\x0b\x0c\xa0 "}) {
    std::string text = input;
    TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    freeTokenHandle(list);
  }
}

TEST(TokenList, LinksTokensFromFirstToLastWithWritableTexts) {
  std::string text = "He left. Then";
  TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->cursor, nullptr);
  int count = 0;
  const Token* last = nullptr;
  for (Token* t = list->first; t != nullptr; t = t->next) {
    ++count;
    last = t;
    // The walk writes into texts and ends; they are the list's own copies.
    EXPECT_NE(t->text, text.data() + t->start);
    EXPECT_EQ(std::string(t->text), text.substr(t->start, t->end - t->start));
    t->text[0] = 'x';
    ASSERT_NE(t->info, nullptr);
  }
  EXPECT_EQ(count, 4);
  EXPECT_EQ(list->last, last);
  EXPECT_EQ(text, "He left. Then");
  freeTokenHandle(list);
}

TEST(TokenList, LongTextsAreCutIntoManyTokens) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "word. ";
  TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
  ASSERT_NE(list, nullptr);
  int count = 0;
  for (const Token* t = list->first; t != nullptr; t = t->next) ++count;
  EXPECT_EQ(count, 40000);
  EXPECT_EQ(list->last->end, static_cast<int32_t>(text.size()) - 1);
  freeTokenHandle(list);
}

// The tokens past the first few dozen of a text come out as the first ones
// do: a repeated stretch of abbreviations, initials and marks gives the same
// tokens in every repetition but the first and the last, whose neighbours
// are the start and the end of the text.
TEST(TokenList, LaterTokensAreFoundAsTheEarlierOnes) {
  const std::string stretch = "Mr. Smith met J. R. Ewing, A.B.C. etc. Then it rained! ";
  std::string text;
  for (int i = 0; i < 16; ++i) text += stretch;
  const std::vector<std::string> lines = tokens_of(1, text);
  const std::vector<std::string> once = tokens_of(1, stretch);
  ASSERT_EQ(lines.size() % once.size(), 0u);
  const size_t per_stretch = once.size();
  ASSERT_GT(lines.size(), 128u);
  const auto without_offsets = [](const std::string& line) {
    return line.substr(0, line.find('[')) + line.substr(line.find(')'));
  };
  for (size_t k = 0; k < per_stretch; ++k) {
    const std::string first = without_offsets(lines[per_stretch + k]);
    for (size_t r = 2; r + 1 < lines.size() / per_stretch; ++r)
      EXPECT_EQ(without_offsets(lines[r * per_stretch + k]), first) << "stretch " << r;
  }
}

struct Snippet {
  int line;
  int32_t language;
  std::string text;
  std::vector<std::string> tokens;
};

// clang-format off
const Snippet snippets[] = {
    // An ordinary full stop: its own token, marked 1 before a capital.
    {__LINE__, 1, "left. Then", {
        "left[0,4) t1 m0 f0 a0 c0 k1", ".[4,5) t4 m1 f0 a0 c1 k4", "Then[6,10) t2 m0 f0 a0 c0 k1"}},
    // Before a small letter, a comma or at the very end: no sentence end.
    {__LINE__, 1, "left. then", {
        "left[0,4) t1 m0 f0 a0 c0 k1", ".[4,5) t4 m0 f0 a0 c1 k4", "then[6,10) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "Hi! , Then", {
        "Hi[0,2) t2 m0 f0 a0 c0 k1", "![2,3) t4 m0 f0 a0 c1 k4", ",[4,5) t9 m0 f0 a0 c1 k8",
        "Then[6,10) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "Smith.", {"Smith[0,5) t2 m0 f0 a0 c0 k1", ".[5,6) t4 m0 f0 a0 c0 k4"}},
    // Only blanks after the mark: what follows was kept out of the text (an
    // emoticon as in "her. :)"), so the word procedure leaves it open.
    {__LINE__, 1, "end?  ", {"end[0,3) t1 m0 f0 a0 c0 k1", "?[3,4) t4 m-1 f1 a0 c2 k4"}},
    // Runs of marks are one token; digits after the mark may begin a sentence.
    {__LINE__, 1, "What?! 50", {
        "What[0,4) t2 m0 f0 a0 c0 k1", "?![4,6) t4 m1 f0 a0 c1 k4", "50[7,9) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 1, "so... Then", {
        "so[0,2) t1 m0 f0 a0 c0 k1", "...[2,5) t4 m1 f0 a0 c1 k4", "Then[6,10) t2 m0 f0 a0 c0 k1"}},
    // A mark that begins a quotation ends nothing.
    {__LINE__, 0, "\xbb... Ich", {
        "\xbb[0,1) t5 m0 f0 a0 c0 k5", "...[1,4) t4 m0 f0 a0 c1 k4", "Ich[5,8) t2 m0 f0 a0 c0 k1"}},
    // Closing quotes and brackets: the last one takes the decision.
    {__LINE__, 1, "left.\x94) Then", {
        "left[0,4) t1 m0 f0 a0 c0 k1", ".[4,5) t4 m0 f0 a0 c0 k4", "\x94[5,6) t5 m0 f0 a0 c0 k5",
        ")[6,7) t8 m1 f0 a0 c1 k7", "Then[8,12) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "\x93Yes.\x94 he", {
        "\x93[0,1) t5 m0 f0 a0 c0 k5", "Yes[1,4) t2 m0 f0 a0 c0 k1", ".[4,5) t4 m0 f0 a0 c0 k4",
        "\x94[5,6) t5 m0 f0 a0 c1 k5", "he[7,9) t1 m0 f0 a0 c0 k1"}},
    // Quotes of two apostrophes close before the full stop.
    {__LINE__, 0, "gut''. Dann", {
        "gut[0,3) t1 m0 f0 a0 c0 k1", "'[3,4) t5 m0 f0 a0 c0 k5", "'[4,5) t5 m0 f0 a0 c0 k5",
        ".[5,6) t4 m1 f0 a0 c1 k4", "Dann[7,11) t2 m0 f0 a0 c0 k1"}},
    // A closing quote glued to the next word (a line feed removed).
    {__LINE__, 0, "ja.\xab" "Dann", {
        "ja[0,2) t1 m0 f0 a0 c0 k1", ".[2,3) t4 m0 f0 a0 c0 k4", "\xab[3,4) t5 m1 f0 a0 c0 k5",
        "Dann[4,8) t2 m0 f0 a0 c0 k1"}},
    // Before an opening straight quote: the word procedure decides.
    {__LINE__, 1, "said. \"Then", {
        "said[0,4) t1 m0 f0 a0 c0 k1", ".[4,5) t4 m-1 f1 a0 c1 k4", "\"[6,7) t5 m0 f0 a0 c0 k5",
        "Then[7,11) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "sagte. \x84" "Dann", {
        "sagte[0,5) t1 m0 f0 a0 c0 k1", ".[5,6) t4 m1 f0 a0 c1 k4", "\x84[7,8) t5 m0 f0 a0 c0 k5",
        "Dann[8,12) t2 m0 f0 a0 c0 k1"}},
    // Titles and inner abbreviations: never an end.
    {__LINE__, 1, "Mr. Smith", {"Mr.[0,3) t6 m0 f0 a0 c1 k6", "Smith[4,9) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "e.g. the", {"e.g.[0,4) t6 m0 f0 a0 c1 k2", "the[5,8) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "z.B. der", {"z.B.[0,4) t6 m0 f0 a0 c1 k2", "der[5,8) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "Vgl. Kap. 3", {
        "Vgl.[0,4) t6 m0 f0 a0 c1 k2", "Kap.[5,9) t6 m0 f0 a0 c1 k2", "3[10,11) t3 m0 f0 a0 c0 k3"}},
    // "No." is an abbreviation only before a number.
    {__LINE__, 1, "No. 5", {"No.[0,3) t6 m0 f0 a0 c1 k2", "5[4,5) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 1, "No. I", {
        "No[0,2) t2 m0 f0 a0 c0 k1", ".[2,3) t4 m1 f0 a0 c1 k4", "I[4,5) t2 m0 f0 a0 c0 k1"}},
    // Abbreviations that may close a sentence go to the word procedure; a
    // capitalised word after a possible end carries aux_flag.
    {__LINE__, 1, "etc. Smith", {"etc.[0,4) t6 m-1 f1 a0 c1 k2", "Smith[5,10) t2 m0 f0 a1 c0 k1"}},
    // Before a word that starts sentences they end one.
    {__LINE__, 1, "etc. The", {"etc.[0,4) t6 m1 f0 a0 c1 k2", "The[5,8) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "usw. und", {"usw.[0,4) t6 m-1 f1 a0 c1 k2", "und[5,8) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "etc.) The", {
        "etc.[0,4) t6 m0 f0 a0 c0 k2", ")[4,5) t8 m-1 f1 a0 c1 k7", "The[6,9) t2 m0 f0 a1 c0 k1"}},
    // Initials carry aux_flag themselves.
    {__LINE__, 1, "J. Smith", {"J.[0,2) t6 m-1 f1 a1 c1 k2", "Smith[3,8) t2 m0 f0 a1 c0 k1"}},
    // German ordinals and dates hold their full stop; English numbers do not.
    {__LINE__, 0, "3. Oktober", {"3.[0,2) t6 m0 f0 a0 c1 k2", "Oktober[3,10) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "am 3.10. war", {
        "am[0,2) t1 m0 f0 a0 c1 k1", "3.10.[3,8) t6 m-1 f1 a0 c1 k2", "war[9,12) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "153. Dann", {
        "153[0,3) t3 m0 f0 a0 c0 k3", ".[3,4) t4 m1 f0 a0 c1 k4", "Dann[5,9) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "1990. Dann", {
        "1990[0,4) t3 m0 f0 a0 c0 k3", ".[4,5) t4 m1 f0 a0 c1 k4", "Dann[6,10) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "Ludwig XIV. Er", {
        "Ludwig[0,6) t2 m0 f0 a0 c1 k1", "XIV.[7,11) t6 m-1 f1 a0 c1 k2", "Er[12,14) t2 m0 f0 a1 c0 k1"}},
    {__LINE__, 1, "page 3. The", {
        "page[0,4) t1 m0 f0 a0 c1 k1", "3[5,6) t3 m0 f0 a0 c0 k3", ".[6,7) t4 m1 f0 a0 c1 k4",
        "The[8,11) t2 m0 f0 a0 c0 k1"}},
    // An ellipsis that leads into the next word belongs to it; a mark glued
    // to a colon ends nothing; a lone closer after a mark takes the end.
    {__LINE__, 1, "won! ...Now", {
        "won[0,3) t1 m0 f0 a0 c0 k1", "![3,4) t4 m1 f0 a0 c1 k4", "...[5,8) t4 m0 f0 a0 c0 k4",
        "Now[8,11) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "Dial:? 203", {
        "Dial[0,4) t2 m0 f0 a0 c0 k1", ":[4,5) t9 m0 f0 a0 c0 k8", "?[5,6) t4 m0 f0 a0 c1 k4",
        "203[7,10) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 1, "day. )", {
        "day[0,3) t1 m0 f0 a0 c0 k1", ".[3,4) t4 m0 f0 a0 c1 k4", ")[5,6) t8 m1 f0 a0 c0 k7"}},
    {__LINE__, 1, "phrase. '", {
        "phrase[0,6) t1 m0 f0 a0 c0 k1", ".[6,7) t4 m0 f0 a0 c1 k4", "'[8,9) t5 m1 f0 a0 c0 k5"}},
    {__LINE__, 1, "houden. ''", {
        "houden[0,6) t1 m0 f0 a0 c0 k1", ".[6,7) t4 m0 f0 a0 c1 k4", "'[8,9) t5 m0 f0 a0 c0 k5",
        "'[9,10) t5 m1 f0 a0 c0 k5"}},
    // Quotation marks that the language only closes or only opens with: a
    // closing one before the full stop, an opening one after it, Dutch
    // commas that open a quotation.
    {__LINE__, 26226, "humaine \xbb. C'est", {
        "humaine[0,7) t1 m0 f0 a0 c1 k1", "\xbb[8,9) t5 m0 f0 a0 c0 k5", ".[9,10) t4 m1 f0 a0 c1 k4",
        "C'est[11,16) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 26226, "acier. \xab Tu", {
        "acier[0,5) t1 m0 f0 a0 c0 k1", ".[5,6) t4 m1 f0 a0 c1 k4", "\xab[7,8) t5 m0 f0 a0 c1 k5",
        "Tu[9,11) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 28268, "wedstrijd. ,, Mijn", {
        "wedstrijd[0,9) t1 m0 f0 a0 c0 k1", ".[9,10) t4 m1 f0 a0 c1 k4", ",,[11,13) t9 m0 f0 a0 c1 k8",
        "Mijn[14,18) t2 m0 f0 a0 c0 k1"}},
    // Without the language's knowledge the same marks decide nothing.
    {__LINE__, 2, "humaine \xbb. C'est", {
        "humaine[0,7) t1 m0 f0 a0 c1 k1", "\xbb[8,9) t5 m0 f0 a0 c0 k5", ".[9,10) t4 m0 f0 a0 c1 k4",
        "C'est[11,16) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 2, "wedstrijd. ,, Mijn", {
        "wedstrijd[0,9) t1 m0 f0 a0 c0 k1", ".[9,10) t4 m0 f0 a0 c1 k4", ",,[11,13) t9 m0 f0 a0 c1 k8",
        "Mijn[14,18) t2 m0 f0 a0 c0 k1"}},
    // The abbreviations of the other languages by their kinds (codes of
    // lang/languages.inc): titles, numbers, and one that closes before a
    // sentence starter.
    {__LINE__, 26226, "M. Enzo", {"M.[0,2) t6 m0 f0 a0 c1 k6", "Enzo[3,7) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 25971, "Sra. Silva", {"Sra.[0,4) t6 m0 f0 a0 c1 k6", "Silva[5,10) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 28268, "dhr. Jansen", {"dhr.[0,4) t6 m0 f0 a0 c1 k6", "Jansen[5,11) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 28788, "p\xe1g. 51", {"p\xe1g.[0,4) t6 m0 f0 a0 c1 k2", "51[5,7) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 26996, "ecc. Il", {"ecc.[0,4) t6 m1 f0 a0 c1 k2", "Il[5,7) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 26996, "ecc. Nel", {"ecc.[0,4) t6 m1 f0 a0 c1 k2", "Nel[5,8) t2 m0 f0 a0 c0 k1"}},
    // An ordinal with its indicator labels an article.
    {__LINE__, 28788, "Art. 3\xba. Fica", {
        "Art.[0,4) t6 m0 f0 a0 c1 k2", "3\xba.[5,8) t6 m0 f0 a0 c1 k2", "Fica[9,13) t2 m0 f0 a0 c0 k1"}},
    // A slash after a full stop goes on with a unit; after a listed
    // abbreviation the word procedure judges it.
    {__LINE__, 25971, "hab. / km", {
        "hab.[0,4) t6 m-1 f1 a0 c1 k2", "/[5,6) t10 m0 f0 a0 c1 k9", "km[7,9) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 2, "hab. / km", {
        "hab[0,3) t1 m0 f0 a0 c0 k1", ".[3,4) t4 m0 f0 a0 c1 k4", "/[5,6) t10 m0 f0 a0 c1 k9",
        "km[7,9) t1 m0 f0 a0 c0 k1"}},
    // After an elided article or preposition.
    {__LINE__, 26996, "dall'art. 1002", {
        "dall'art.[0,9) t6 m0 f0 a0 c1 k2", "1002[10,14) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 26226, "l'av. 493", {"l'av.[0,5) t6 m0 f0 a0 c1 k2", "493[6,9) t3 m0 f0 a0 c0 k3"}},
    // Where contractions stand after the apostrophe, the word is no
    // abbreviation of its last letters ("s." and "ll." are listed).
    {__LINE__, 0, "geht's. Dann", {
        "geht's[0,6) t1 m0 f0 a0 c0 k1", ".[6,7) t4 m1 f0 a0 c1 k4", "Dann[8,12) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 1, "you'll. Then", {
        "you'll[0,6) t1 m0 f0 a0 c0 k1", ".[6,7) t4 m1 f0 a0 c1 k4", "Then[8,12) t2 m0 f0 a0 c0 k1"}},
    // Abbreviations written in capitals are the listed ones.
    {__LINE__, 1, "GASES PVT. LTD.,", {
        "GASES[0,5) t2 m0 f0 a0 c1 k1", "PVT.[6,10) t6 m0 f0 a0 c1 k6", "LTD.[11,15) t6 m-1 f1 a0 c0 k2",
        ",[15,16) t9 m0 f0 a0 c0 k8"}},
    // A small word that starts sentences after a full stop ends one.
    {__LINE__, 1, "spaniel. i am", {
        "spaniel[0,7) t1 m0 f0 a0 c0 k1", ".[7,8) t4 m1 f0 a0 c1 k4", "i[9,10) t1 m0 f0 a0 c1 k1",
        "am[11,13) t1 m0 f0 a0 c0 k1"}},
    // German abbreviations of several parts: the first parts end nothing,
    // the last one ends as its kind says; street names end in "str.".
    {__LINE__, 0, "z. B. f\xfcr", {
        "z.[0,2) t6 m0 f0 a0 c1 k2", "B.[3,5) t6 m0 f0 a0 c1 k2", "f\xfcr[6,9) t1 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "v. Chr. Danach", {
        "v.[0,2) t6 m0 f0 a0 c1 k2", "Chr.[3,7) t6 m1 f0 a0 c1 k2", "Danach[8,14) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "d. R. Er", {
        "d.[0,2) t6 m0 f0 a0 c1 k2", "R.[3,5) t6 m0 f0 a0 c1 k2", "Er[6,8) t2 m0 f0 a0 c0 k1"}},
    {__LINE__, 0, "Hauptstr. 5", {"Hauptstr.[0,9) t6 m-1 f1 a0 c1 k2", "5[10,11) t3 m0 f0 a0 c0 k3"}},
    {__LINE__, 1, "See 1.) The", {
        "See[0,3) t2 m0 f0 a0 c1 k1", "1.[4,6) t6 m0 f0 a0 c0 k2", ")[6,7) t8 m0 f0 a0 c1 k7",
        "The[8,11) t2 m0 f0 a0 c0 k1"}},
    // Unlisted dotted acronyms go to the split procedure.
    {__LINE__, 1, "A.B.C. Smith", {"A.B.C.[0,6) t6 m-1 f2 a0 c1 k2", "Smith[7,12) t2 m0 f0 a1 c0 k1"}},
    {__LINE__, 1, "A.B.C. The", {"A.B.C.[0,6) t6 m1 f0 a0 c1 k2", "The[7,10) t2 m0 f0 a0 c0 k1"}},
    // Inner full stops, hyphens, apostrophes and digit separators join.
    {__LINE__, 1, "www.example.com don't O'Brien well-known 1,000 12:30 3.5", {
        "www.example.com[0,15) t1 m0 f0 a0 c1 k1", "don't[16,21) t1 m0 f0 a0 c1 k1",
        "O'Brien[22,29) t2 m0 f0 a0 c1 k1", "well-known[30,40) t1 m0 f0 a0 c1 k1",
        "1,000[41,46) t3 m0 f0 a0 c1 k3", "12:30[47,52) t3 m0 f0 a0 c1 k3", "3.5[53,56) t3 m0 f0 a0 c0 k3"}},
    // A glued sentence end as the last token goes to the split procedure.
    {__LINE__, 1, "end.The", {"end.The[0,7) t1 m-1 f2 a0 c0 k1"}},
    // Umlauts and other Windows-1252 letters are word bytes.
    {__LINE__, 0, "\xc4pfel \xfc" "ber", {"\xc4pfel[0,5) t2 m0 f0 a0 c1 k1", "\xfc" "ber[6,10) t1 m0 f0 a0 c0 k1"}},
    // Brackets, dashes, symbols.
    {__LINE__, 1, "(a) -- 5% \x85", {
        "([0,1) t7 m0 f0 a0 c0 k7", "a[1,2) t1 m0 f0 a0 c0 k1", ")[2,3) t8 m0 f0 a0 c1 k7",
        "--[4,6) t9 m0 f0 a0 c1 k8", "5[7,8) t3 m0 f0 a0 c0 k3", "%[8,9) t10 m0 f0 a0 c1 k9",
        "\x85[10,11) t9 m0 f0 a0 c0 k8"}},
};
// clang-format on

TEST(Tokens, SnippetsGiveTheirTokensWithMarksAndFlags) {
  for (const Snippet& s : snippets) {
    SCOPED_TRACE(testing::Message() << "line " << s.line << ": " << s.text);
    EXPECT_EQ(tokens_of(s.language, s.text), s.tokens);
  }
}

// Random texts over the bytes the tokenizer treats specially: every token
// lies inside the text, in order, with a text equal to its bytes, and the
// marks and flags stay within their codes. The sanitizer build checks that
// nothing reads past the NUL.
TEST(Tokens, AnyTextGivesOrderedTokensInsideIt) {
  const std::string alphabet = "aZ9.!?\"'()-,;: \t\xa0\x84\x93\x94\xab\xbb\x92\xc4\xe4\x85%";
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[random() % alphabet.size()]);
    SCOPED_TRACE(text);
    for (int32_t language : {0, 1}) {
      std::string copy = text;
      TokenList* list = tokenize_char(nullptr, copy.data(), 0, language, 2);
      ASSERT_NE(list, nullptr);
      int32_t previous_end = 0;
      for (const Token* t = list->first; t != nullptr; t = t->next) {
        EXPECT_LE(previous_end, t->start);
        EXPECT_LT(t->start, t->end);
        EXPECT_LE(t->end, length);
        EXPECT_EQ(std::string(t->text), text.substr(t->start, t->end - t->start));
        EXPECT_TRUE(t->mark == 0 || t->mark == 1 || t->mark == -1);
        EXPECT_EQ(t->flags & ~0x3, 0);
        EXPECT_EQ(t->mark == -1, t->flags != 0);
        if (t->next == nullptr) {
          EXPECT_EQ(list->last, t);
        }
        previous_end = t->end;
      }
      freeTokenHandle(list);
    }
  }
}

}  // namespace
