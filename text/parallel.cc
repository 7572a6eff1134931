// segtext_segment_parallel and segtext_segment_batch, for now on the calling
// thread through the whole-text path, so that they are exact and the
// library is complete; the engine that runs them on threads replaces this
// file.
#include <new>

#include "text/errors.h"
#include "text/whole_text.h"

using namespace segtext;

extern "C" SEGTEXT_API int32_t segtext_segment_parallel(
    segtext_language* language, const segtext_options* options, const char* text, size_t length,
    unsigned threads, segtext_sentence_callback callback, void* user_data,
    segtext_error* error) noexcept {
  (void)threads;
  segtext_segmenter* segmenter = nullptr;
  if (const int32_t status = segtext_segmenter_create(language, options, &segmenter, error);
      status != SEGTEXT_OK)
    return status;
  const int32_t status = segtext_segment(segmenter, text, length, callback, user_data, error);
  segtext_segmenter_destroy(segmenter);
  return status;
}

namespace {
struct BatchText {
  segtext_batch_callback callback;
  void* user_data;
  size_t index;
};
int batch_sentence(void* data, int64_t start, int64_t end) {
  const auto* text = static_cast<const BatchText*>(data);
  return text->callback(text->user_data, text->index, start, end);
}
}  // namespace

extern "C" SEGTEXT_API int32_t segtext_segment_batch(segtext_language* language,
                                                     const segtext_options* options,
                                                     const segtext_text* texts, size_t count,
                                                     unsigned threads,
                                                     segtext_batch_callback callback,
                                                     void* user_data,
                                                     segtext_error* error) noexcept {
  (void)threads;
  clear_error(error);
  if ((texts == nullptr && count > 0) || callback == nullptr)
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  segtext_segmenter* segmenter = nullptr;
  if (const int32_t status = segtext_segmenter_create(language, options, &segmenter, error);
      status != SEGTEXT_OK)
    return status;
  int32_t status = SEGTEXT_OK;
  for (size_t k = 0; k < count && status == SEGTEXT_OK; ++k) {
    BatchText text{callback, user_data, k};
    status = segtext_segment(segmenter, texts[k].bytes, texts[k].length, batch_sentence, &text,
                             error);
    if (status != SEGTEXT_OK && error != nullptr) error->index = static_cast<int64_t>(k);
  }
  segtext_segmenter_destroy(segmenter);
  return status;
}
