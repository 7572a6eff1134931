// Making and freeing the handles of whole texts and of streams, which hold
// the same things: their settings, a core handle and their language.
#ifndef SEGMENTER_TEXT_HANDLES_H_
#define SEGMENTER_TEXT_HANDLES_H_

#include <new>

#include "text/errors.h"
#include "text/settings.h"
#include "text/text.h"

namespace segtext {

template <typename Handle>
int32_t create_handle(segtext_language* language, const segtext_options* options, Handle** out,
                      segtext_error* error) noexcept {
  clear_error(error);
  if (out == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  *out = nullptr;
  if (language == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  Settings settings;
  if (const int32_t status = read_options(options, &settings, error); status != SEGTEXT_OK)
    return status;
  auto* handle = new (std::nothrow) Handle;
  if (handle == nullptr) return fail(error, SEGTEXT_NO_MEMORY);
  handle->settings = settings;
  if (const int32_t status = handle->runner.open(*language, settings.line_mode, error);
      status != SEGTEXT_OK) {
    delete handle;
    return status == SEGTEXT_NO_MEMORY ? fail(error, status) : status;
  }
  // The refinement over the core's result, with the core's tokenizer and
  // morphology (making it allocates nothing).
  if (!settings.exact)
    handle->refiner.emplace(language->code, handle->runner.tokenizer(), handle->runner.morph());
  if constexpr (requires { handle->clear(); }) handle->clear();
  handle->language = segtext_language_retain(language);
  *out = handle;
  return SEGTEXT_OK;
}

template <typename Handle>
void destroy_handle(Handle* handle) noexcept {
  if (handle == nullptr) return;
  segtext_language* language = handle->language;
  delete handle;
  segtext_language_release(language);
}

}  // namespace segtext

#endif  // SEGMENTER_TEXT_HANDLES_H_
