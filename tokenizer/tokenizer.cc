// Placeholder until the tokenizer lands: knows no tokens.
#include "tokenizer/tokenizer.h"

#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void* qa_tokenizer_create(int32_t) { return std::calloc(1, 2048); }
EXPORT void qa_tokenizer_destroy(void* tokenizer) { std::free(tokenizer); }
EXPORT int32_t QaTokenizer_ProcessString(void*, char*, TokenList**, int32_t, int32_t) { return 1; }
EXPORT TokenList* tokenize_char(void*, char*, int32_t, int32_t, int32_t) { return nullptr; }
EXPORT int32_t freeTokenHandle(TokenList*) { return 0; }
