// The scripted tokenizer and morphology catch what they promise to catch:
// other areas' tests rely on these failures.
#include "tests/support/scripted_extern.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "extern/qal_morph.h"

namespace {

// A token without offsets is searched for from the end of the one before: the second "a" skips the
// space at 2 and lands on 3 to 4. Offsets given in the script are taken as they stand, so 9 to 12
// holds although the text has only five bytes.
TEST(ScriptedTokenizer, PlacesTokensAfterThePreviousOne) {
  ScriptedTokenizer tok;
  tok.on("a. a.",
         {{.text = "a"}, {.text = "."}, {.text = "a"}, {.text = ".", .start = 9, .end = 12}});
  std::string text = "a. a.";
  TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<int32_t, int32_t>> offsets;
  for (const Token* t = list->first; t != nullptr; t = t->next) {
    offsets.emplace_back(t->start, t->end);
  }
  EXPECT_EQ(offsets, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {3, 4}, {9, 12}}));
  EXPECT_EQ(list->last, list->first->next->next->next);
  EXPECT_EQ(tok.lists_outstanding(), 1);
  freeTokenHandle(list);
  EXPECT_EQ(tok.lists_outstanding(), 0);
}

// The cursor and a token's mark, text and end are the caller's to write, so none of these writes
// may count as misuse. The NUL at index 2 cuts "ab." to "ab".
TEST(ScriptedTokenizer, KeepsWhatTheCallerWroteIntoTheTokens) {
  ScriptedTokenizer tok;
  tok.on("ab. x", {{.text = "ab.", .mark = -1}, {.text = "x", .mark = 1}});
  std::string text = "ab. x";
  TokenList* list = nullptr;
  ASSERT_EQ(QaTokenizer_ProcessString(nullptr, text.data(), &list, 0, 2), 0);
  list->cursor = list->first;
  list->first->mark = 0;
  list->first->text[2] = '\0';
  list->first->end = 2;
  freeTokenHandle(list);
  // The list is already freed here, so the tokens are read from the state the script kept, not
  // through the old pointers.
  const std::vector<TokenState> after = tok.last_tokens();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].text, "ab");
  EXPECT_EQ(after[0].end, 2);
  EXPECT_EQ(tok.last_marks(), (std::vector<int16_t>{0, 1}));
}

// EXPECT_NONFATAL_FAILURE wants exactly one failure with the given words, so each block commits
// one misuse and must otherwise pass, down to freeing its list.
TEST(ScriptedTokenizer, FailsOnMisuse) {
  std::string text = "x";
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
        EXPECT_EQ(list, nullptr);
      },
      "unscripted tokenizer call");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        tok.on("x", {{.text = "x"}});
        TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
        freeTokenHandle(list);
        freeTokenHandle(list);
      },
      "freed twice");
  // The tokenizer lives inside the block so that its destructor, which reports the leaked list,
  // runs while failures are still being caught.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        tok.on("x", {{.text = "x"}});
        tokenize_char(nullptr, text.data(), 0, 1, 2);
      },
      "never freed");
  // The call itself fails as scripted, with the default code 1; the misuse is freeing a list after
  // that failure.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        tok.fail("x");
        TokenList* list = nullptr;
        EXPECT_EQ(QaTokenizer_ProcessString(nullptr, text.data(), &list, 0, 2), 1);
        freeTokenHandle(list);
      },
      "failing tokenizer call");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        tok.on("x", {{.text = "x", .type = 1}});
        TokenList* list = tokenize_char(nullptr, text.data(), 0, 1, 2);
        list->first->type = 3;
        freeTokenHandle(list);
      },
      "read-only field of token 0");
  // The script alone is at fault, with no tokenizer call: "y" is found at 2, and no "x" follows it
  // from 3 on.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedTokenizer tok;
        tok.on("x y", {{.text = "y"}, {.text = "x"}});
      },
      "is not in");
}

// The chosen code reaches only the function that returns a status; tokenize_char can show the
// failure only as a null list. Both calls are still recorded.
TEST(ScriptedTokenizer, UnscriptedTextsCanFailQuietly) {
  ScriptedTokenizer tok;
  tok.fail_others(5);
  std::string text = "anything";
  TokenList* list = nullptr;
  EXPECT_EQ(QaTokenizer_ProcessString(nullptr, text.data(), &list, 0, 2), 5);
  EXPECT_EQ(tokenize_char(nullptr, text.data(), 0, 1, 2), nullptr);
  EXPECT_EQ(tok.calls().size(), 2u);
  EXPECT_EQ(tok.lists_handed_out(), 0);
}

TEST(ScriptedMorphology, AnswersFromTheScript) {
  ScriptedMorphology morph;
  morph.knows("Then", {.lemma = "then", .part_of_speech = 3, .extra = 4});
  morph.unknown("Bob", 7);
  int handle = 0;
  char lemma[3] = "??";
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  // The buffer holds three bytes, so "then" arrives as two letters and the NUL.
  EXPECT_EQ(QalMorph_HasLemma(&handle, "Then", lemma, sizeof lemma, &part_of_speech, &extra), 0);
  EXPECT_STREQ(lemma, "th");  // cut to the buffer, with its NUL
  EXPECT_EQ(part_of_speech, 3);
  EXPECT_EQ(extra, 4);
  EXPECT_EQ(QalMorph_HasLemma(&handle, "Bob", lemma, sizeof lemma, &part_of_speech, &extra), 7);
  EXPECT_EQ(morph.words(), (std::vector<std::string>{"Then", "Bob"}));
  EXPECT_EQ(morph.lookups()[1].morph, &handle);
  // The same lookup is a test failure until others_unknown(), and afterwards quietly answers 1.
  EXPECT_NONFATAL_FAILURE(QalMorph_HasLemma(&handle, "Who", lemma, 3, &part_of_speech, &extra),
                          "unscripted morphology lookup");
  morph.others_unknown();
  EXPECT_EQ(QalMorph_HasLemma(&handle, "Who", lemma, 3, &part_of_speech, &extra), 1);
}

TEST(FakeTokenizerHandle, HoldsTheMorphologySlotAtItsOffset) {
  int morph = 0;
  FakeTokenizerHandle handle(&morph);
  void* slot = nullptr;
  // The slot lies at a byte offset in untyped storage, so it is copied out rather than read
  // through a cast pointer.
  std::memcpy(&slot, static_cast<unsigned char*>(handle.get()) + QA_TOKENIZER_MORPH_SLOT_OFFSET,
              sizeof slot);
  EXPECT_EQ(slot, &morph);
  handle.set_morph(nullptr);
  EXPECT_EQ(handle.morph(), nullptr);
}

}  // namespace
