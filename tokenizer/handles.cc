// The tokenizer's handles: made, shared and destroyed, their count of
// memory failures, and the freeing of the lists that calls return.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "lang/language.h"
#include "tokenizer/knowledge.h"
#include "tokenizer/tokenizer.h"

#define EXPORT extern "C" QA_TOKENIZER_API

namespace tok {
namespace {

// A handle from the C allocator, as the token lists are, so that a host's
// allocator sees every request that the tokenizer makes itself.
TokenizerHandle* new_handle() {
  void* memory = std::calloc(1, sizeof(TokenizerHandle));
  return memory != nullptr ? new (memory) TokenizerHandle{} : nullptr;
}

}  // namespace
}  // namespace tok

EXPORT void* qa_tokenizer_create(int32_t language) {
  auto* handle = tok::new_handle();
  if (handle != nullptr) {
    handle->fields.language = language;
    handle->fields.knowledge = {lang::language_for(language), nullptr};
  }
  return handle;
}

EXPORT void* qa_tokenizer_create_shared(const void* tokenizer) {
  if (tokenizer == nullptr) return nullptr;
  const auto& source = static_cast<const tok::TokenizerHandle*>(tokenizer)->fields;
  auto* handle = tok::new_handle();
  if (handle != nullptr) {
    handle->fields.language = source.language;
    handle->fields.user = source.user;
    handle->fields.knowledge = {source.knowledge.language, handle->fields.user.get()};
  }
  return handle;
}

EXPORT void qa_tokenizer_destroy(void* tokenizer) {
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  if (handle != nullptr) handle->~TokenizerHandle();
  std::free(tokenizer);
}

EXPORT uint32_t qa_tokenizer_memory_failures(const void* tokenizer) {
  if (tokenizer == nullptr) return 0;
  auto* handle = static_cast<tok::TokenizerHandle*>(const_cast<void*>(tokenizer));
  return std::atomic_ref<uint32_t>(handle->fields.memory_failures).load(std::memory_order_relaxed);
}

// The list is the head of the one block that holds its tokens and texts.
EXPORT int32_t freeTokenHandle(TokenList* list) {
  std::free(list);
  return 0;
}
