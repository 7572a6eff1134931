// Morphology handles made from another one: they answer as it does, words
// loaded later go to one handle alone, and the shared lexicons outlive
// whichever handle goes first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "morphology/morphology.h"

namespace {

// A word list in the test's temporary folder, removed with the object.
class WordList {
 public:
  WordList(const char* name, const std::string& text)
      : path_(testing::TempDir() + name + "_" + std::to_string(getpid()) + ".txt") {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return;
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  ~WordList() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The lemma and class of a known word; "-" for an unknown one.
std::string answer(void* morph, const char* word) {
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  if (QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra) != 0) return "-";
  return std::string(lemma) + " " + std::to_string(part_of_speech) + " " + std::to_string(extra);
}

TEST(SharedMorphology, LaterWordsGoToOneHandleAloneAndTheSourceMayGoFirst) {
  const WordList first("sharing_first", "Quabbel noun\nquabbelig adj\n");
  const WordList own("sharing_own", "wibbeln verb\nQuabbel name\n");
  const WordList later("sharing_later", "Zorbel noun\n");
  void* source = qal_morph_create_embedded(0);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(qal_morph_load_words(source, first.path(), nullptr, 0), 0);
  void* a = qal_morph_create_shared(source);
  void* b = qal_morph_create_shared(source);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(qal_morph_load_words(a, own.path(), nullptr, 0), 0);
  ASSERT_EQ(qal_morph_load_words(source, later.path(), nullptr, 0), 0);
  void* c = qal_morph_create_shared(a);
  ASSERT_NE(c, nullptr);
  // What a handle that loaded the same files itself answers.
  void* alone = qal_morph_create_embedded(0);
  ASSERT_EQ(qal_morph_load_words(alone, first.path(), nullptr, 0), 0);
  ASSERT_EQ(qal_morph_load_words(alone, own.path(), nullptr, 0), 0);

  struct Case {
    const char* word;
    const char* source;  // answers of each handle
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      {"Quabbel", "Quabbel 1 0", "Quabbel 21 0", "Quabbel 1 0"},
      {"quabbelige", "quabbelig 5 1", "quabbelig 5 1", "quabbelig 5 1"},
      {"wibbelte", "-", "wibbeln 3 1", "-"},
      {"Zorbel", "Zorbel 1 0", "-", "-"},
      {"H\xe4usern", "Haus 1 1", "Haus 1 1", "Haus 1 1"},  // the compiled-in lexicon
      {"Xqzt", "-", "-", "-"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    EXPECT_EQ(answer(source, k.word), k.source);
    EXPECT_EQ(answer(a, k.word), k.a);
    EXPECT_EQ(answer(b, k.word), k.b);
    EXPECT_EQ(answer(alone, k.word), k.a);
  }
  // The source goes first; what the others shared stays.
  qal_morph_destroy(source);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    EXPECT_EQ(answer(a, k.word), k.a);
    EXPECT_EQ(answer(b, k.word), k.b);
    EXPECT_EQ(answer(c, k.word), k.a);
  }
  qal_morph_destroy(a);
  qal_morph_destroy(alone);
  for (const Case& k : cases) EXPECT_EQ(answer(c, k.word), k.a) << k.word;
  qal_morph_destroy(b);
  qal_morph_destroy(c);
}

// A bad line or an unreadable file on a handle that shares: the lines before
// the bad one are that handle's, the others see nothing of it.
TEST(SharedMorphology, AFailedLoadTouchesOnlyItsHandle) {
  const WordList bad("sharing_bad", "Quabbel noun\nQuibbel noun\nZorbel nounish\nWibbel noun\n");
  void* source = qal_morph_create_embedded(0);
  void* shared = qal_morph_create_shared(source);
  ASSERT_NE(shared, nullptr);
  char message[256] = "";
  EXPECT_EQ(qal_morph_load_words(shared, bad.path(), message, sizeof message), 3);
  EXPECT_NE(std::string(message).find(":3: unknown class 'nounish'"), std::string::npos) << message;
  EXPECT_EQ(qal_morph_load_words(shared, "/nonexistent/words.txt", nullptr, 0), -1);
  EXPECT_EQ(answer(shared, "Quabbel"), "Quabbel 1 0");
  EXPECT_EQ(answer(shared, "Wibbel"), "-");
  EXPECT_EQ(answer(source, "Quabbel"), "-");
  qal_morph_destroy(shared);
  qal_morph_destroy(source);
}

TEST(SharedMorphology, NoHandleGivesNone) { EXPECT_EQ(qal_morph_create_shared(nullptr), nullptr); }

}  // namespace
