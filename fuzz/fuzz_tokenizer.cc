// Tokenizes arbitrary text with our tokenizer and morphology, and checks the
// token list against the text: offsets in order and in bounds, each token's
// text a copy of its bytes, marks, flags and info kinds of the documented
// sets, and every word's lookup NUL-terminated within its buffer.
//
// Input: [options] [text...]; options: bits 0-1 language (0, 1, 2), bit 2 use
// a handle with a morphology in its slot rather than tokenize_char.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_list(const TokenList* list, const char* text, int32_t length, void* morph) {
  int32_t previous_end = 0;
  const Token* last = nullptr;
  for (const Token* token = list->first; token != nullptr; token = token->next) {
    check(token->start >= previous_end && token->start < token->end && token->end <= length);
    const auto size = static_cast<size_t>(token->end - token->start);
    check(std::strlen(token->text) == size);
    check(std::memcmp(token->text, text + token->start, size) == 0);
    check(token->mark == 0 || token->mark == 1 || token->mark == -1);
    check((token->flags & ~0x3) == 0);
    check(token->mark == -1 || token->flags == 0);
    check(token->info != nullptr && token->info->kind >= 1 && token->info->kind <= 9);
    check(token->aux_count >= 0);
    if (morph != nullptr) {
      char lemma[256];
      int32_t part_of_speech = -1, extra = -1;
      if (QalMorph_HasLemma(morph, token->text, lemma, sizeof lemma, &part_of_speech, &extra) == 0)
        check(std::memchr(lemma, '\0', sizeof lemma) != nullptr);
    }
    previous_end = token->end;
    last = token;
  }
  check(list->last == last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const int32_t language = (data[0] & 3) % 3;
  const bool with_handle = (data[0] & 4) != 0;
  // Exactly the text and its NUL, so that a read past it is caught.
  auto* text = static_cast<char*>(std::malloc(size));
  std::memcpy(text, data + 1, size - 1);
  text[size - 1] = '\0';
  // The text ends at its first NUL, as the tokenizer reads it.
  const auto visible = static_cast<int32_t>(std::strlen(text));

  // The compiled-in lexicon only: reading the installed German word lists
  // for every input would slow the fuzzing down a hundredfold.
  void* morph = qal_morph_create_embedded(language);
  void* tokenizer = with_handle ? qa_tokenizer_create(language) : nullptr;
  if (tokenizer != nullptr && morph != nullptr)
    std::memcpy(static_cast<char*>(tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph,
                sizeof morph);

  TokenList* list = nullptr;
  if (tokenizer != nullptr) {
    if (QaTokenizer_ProcessString(tokenizer, text, &list, 0, 2) != 0) list = nullptr;
  } else {
    list = tokenize_char(nullptr, text, 0, language, 2);
  }
  if (list != nullptr) {
    check_list(list, text, visible, morph);
    freeTokenHandle(list);
  }

  qa_tokenizer_destroy(tokenizer);
  qal_morph_destroy(morph);
  std::free(text);
  return 0;
}
