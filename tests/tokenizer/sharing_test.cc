// Tokenizer handles made from another one: the language and the user's
// abbreviations are shared, the morphology slot and later abbreviations
// are each handle's own, and the source may be destroyed first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

std::string temporary_file(const char* name, const char* text) {
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's files.
  const std::string path = testing::TempDir() + name + "_" + std::to_string(getpid()) + ".txt";
  // The unnamed stream dies at the end of this statement, which flushes and closes the file before
  // a loader opens it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The tokens that a handle takes for abbreviations, with a blank after each.
std::string abbreviations(void* handle, const char* input) {
  // A copy, because the tokenizer takes a writable buffer.
  std::string text = input;
  TokenList* list = nullptr;
  // Equals none of the expected strings, so a failed call shows up in the caller's comparison.
  if (QaTokenizer_ProcessString(handle, text.data(), &list, 0, 2) != 0) return "no list";
  std::string found;
  for (const Token* t = list->first; t != nullptr; t = t->next)
    if (t->type == 6) found += std::string(t->text) + " ";
  freeTokenHandle(list);
  return found;
}

void* slot_of(void* handle) {
  void* slot = nullptr;
  // Copies the pointer out of the handle's raw bytes, so neither the handle's type nor the slot's
  // alignment matters.
  std::memcpy(&slot, static_cast<char*>(handle) + QA_TOKENIZER_MORPH_SLOT_OFFSET, sizeof slot);
  return slot;
}

TEST(SharedTokenizer, LaterAbbreviationsGoToOneHandleAloneAndTheSourceMayGoFirst) {
  const std::string first = temporary_file("tokenizer_sharing_first", "Abk. inner\n");
  const std::string own = temporary_file("tokenizer_sharing_own", "kw. yy. inner\n-weg. final\n");
  const std::string later = temporary_file("tokenizer_sharing_later", "Qz. title\n");
  void* source = qa_tokenizer_create(0);
  ASSERT_NE(source, nullptr);
  void* morph = qal_morph_create_embedded(0);
  std::memcpy(static_cast<char*>(source) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph, sizeof morph);
  ASSERT_EQ(qa_tokenizer_load_abbreviations(source, first.c_str(), nullptr, 0), 0);
  void* a = qa_tokenizer_create_shared(source);
  void* b = qa_tokenizer_create_shared(source);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(slot_of(a), nullptr);
  EXPECT_EQ(slot_of(source), morph);
  ASSERT_EQ(qa_tokenizer_load_abbreviations(a, own.c_str(), nullptr, 0), 0);
  // Loaded after a and b were made: "Qz." may turn up in the source alone.
  ASSERT_EQ(qa_tokenizer_load_abbreviations(source, later.c_str(), nullptr, 0), 0);
  // Made from a copy that has loaded a file of its own, so c must know both "Abk." and a's
  // entries.
  void* c = qa_tokenizer_create_shared(a);
  ASSERT_NE(c, nullptr);

  // German ordinals ("3.") come with the language; the rest with the files.
  const char* const text = "Abk. am 3. Mai, kw. yy. Feldweg. Qz. Meier";
  const std::string of_source = "Abk. 3. Qz. ";
  // "Feldweg." matches the entry "-weg." by its ending. For the source and b it is a plain word
  // and a separate full stop of type 4, which the helper skips.
  const std::string of_a = "Abk. 3. kw. yy. Feldweg. ";
  const std::string of_b = "Abk. 3. ";
  EXPECT_EQ(abbreviations(source, text), of_source);
  EXPECT_EQ(abbreviations(a, text), of_a);
  EXPECT_EQ(abbreviations(b, text), of_b);
  EXPECT_EQ(abbreviations(c, text), of_a);
  qa_tokenizer_destroy(source);
  EXPECT_EQ(abbreviations(a, text), of_a);
  EXPECT_EQ(abbreviations(b, text), of_b);
  // c must keep a's own entries after a is gone, not just those that came from the source.
  qa_tokenizer_destroy(a);
  EXPECT_EQ(abbreviations(c, text), of_a);
  qa_tokenizer_destroy(b);
  qa_tokenizer_destroy(c);
  // Destroying the tokenizers leaves the slot's morphology alone, so the test frees it, after the
  // source that pointed to it.
  qal_morph_destroy(morph);
  for (const std::string& path : {first, own, later}) std::remove(path.c_str());
}

TEST(SharedTokenizer, NoHandleGivesNone) {
  EXPECT_EQ(qa_tokenizer_create_shared(nullptr), nullptr);
}

}  // namespace
