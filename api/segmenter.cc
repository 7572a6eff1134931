// Creating, destroying and equipping a segmenter handle.
#include <cstddef>
#include <cstring>

#include "api/internals.h"
#include "api/module_loader.h"
#include "extern/qa_tokenizer.h"
#include "extern/qal_morph.h"
#include "scanner/scanner.h"

// The host's records have a fixed layout; these hold on 32- and 64-bit
// builds alike (the 32-bit offsets are the interface, wider builds keep the
// order and the widths).
constexpr size_t pointer_size = sizeof(void*);
static_assert(offsetof(Fragment, end) == 4 && offsetof(Fragment, start) == 8);
// Six 4-byte fields come before it, 24 bytes in all and a multiple of 8, so 8-byte pointers add no
// padding and one offset serves both widths.
static_assert(offsetof(Fragment, next) == 24);
static_assert(offsetof(FragmentList, text) == 0);
static_assert(offsetof(FragmentList, first) == (pointer_size == 4 ? 12 : 16));
// With 4-byte pointers, 12 + 4 + 4 gives 20; with 8-byte ones, 16 + 8 + 4 gives 28, which
// alignment rounds up to 32.
static_assert(offsetof(FragmentList, cursor) == (pointer_size == 4 ? 20 : 32));
static_assert(offsetof(TokenList, first) == 0);
static_assert(offsetof(TokenList, last) == pointer_size);
static_assert(offsetof(TokenList, cursor) == 2 * pointer_size);
static_assert(offsetof(TokenInfo, kind) == 4);
static_assert(offsetof(Token, type) == 4 && offsetof(Token, text) == 8);
static_assert(offsetof(Token, start) == (pointer_size == 4 ? 20 : 24));
static_assert(offsetof(Token, end) == (pointer_size == 4 ? 24 : 28));
static_assert(offsetof(Token, aux_flag) == (pointer_size == 4 ? 40 : 44));
static_assert(offsetof(Token, aux_count) == (pointer_size == 4 ? 50 : 54));
static_assert(offsetof(Token, next) == (pointer_size == 4 ? 52 : 56));
static_assert(offsetof(Token, info) == (pointer_size == 4 ? 56 : 64));
static_assert(offsetof(Token, mark) == (pointer_size == 4 ? 64 : 76));
static_assert(offsetof(Token, flags) == (pointer_size == 4 ? 68 : 80));

extern "C" SEGMENTER_API Segmenter* init_segmenter(int32_t language, int32_t option,
                                                   int32_t line_mode,
                                                   SentenceCallback callback) noexcept {
  auto* segmenter = static_cast<Segmenter*>(yy_alloc(sizeof(Segmenter), nullptr));
  if (segmenter == nullptr) return nullptr;
  // Zeroing is the set-up for the fields not assigned below: the recovery point starts disarmed,
  // no tokenizer is attached, and each list_progress record has a null list, which progress_slot
  // takes as free.
  std::memset(segmenter, 0, sizeof(Segmenter));
  segmenter->language = language;
  segmenter->option = option;
  segmenter->line_mode = line_mode;
  segmenter->callback = callback;
  // The module is only held, never called: it keeps the morphology library
  // loaded while the handle lives.
  segmenter->morph_module = language == 0 ? module_load(QAL_MORPH_MODULE_NAME) : nullptr;
  segmenter->scanner = scanner_create();
  if (segmenter->scanner == nullptr) {
    // A null module, from another language or a failed load, passes through here unharmed.
    module_release(segmenter->morph_module);
    yy_free(segmenter, nullptr);
    return nullptr;
  }
  // Needed before the first scan: the readers reach the handle through the scanner's extra
  // pointer, and a fatal error finds the recovery point the same way.
  adopt_scanner(segmenter, segmenter->scanner);
  return segmenter;
}

extern "C" SEGMENTER_API void deinit_segmenter(Segmenter* segmenter) noexcept {
  if (segmenter == nullptr) return;
  module_release(segmenter->morph_module);
  segmenter->morph_module = nullptr;
  // The scanner pointer is read from the handle, so the handle's own memory goes last.
  scanner_destroy(segmenter->scanner);
  yy_free(segmenter, nullptr);
}

extern "C" SEGMENTER_API int32_t segmenter_use_tokenizer(Segmenter* segmenter,
                                                         void* tokenizer) noexcept {
  if (segmenter == nullptr) return -1;
  if (tokenizer == nullptr) return -2;
  // A morphology handle set earlier stays in the old tokenizer's record; it does not move to the
  // new one.
  segmenter->tokenizer = tokenizer;
  return 0;
}

extern "C" SEGMENTER_API int32_t segmenter_use_morph(Segmenter* segmenter, void* morph) noexcept {
  if (segmenter == nullptr || segmenter->tokenizer == nullptr) return -1;
  if (morph == nullptr) return -2;
  void* slot = static_cast<char*>(segmenter->tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET;
  // Copies the pointer value itself, 4 or 8 bytes, not what it points to; memcpy needs neither the
  // record's type nor an aligned slot.
  std::memcpy(slot, &morph, sizeof morph);
  return 0;
}
