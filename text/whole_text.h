// The whole-text path that segtext_segment and its array forms share, and
// the parallel engine's one-thread case.
#ifndef SEGMENTER_TEXT_WHOLE_TEXT_H_
#define SEGMENTER_TEXT_WHOLE_TEXT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/buffer.h"
#include "text/core_run.h"
#include "text/decode.h"
#include "text/settings.h"
#include "text/spans.h"
#include "text/text.h"

struct segtext_segmenter {
  std::atomic<bool> busy{false};
  segtext_language* language = nullptr;
  segtext::Settings settings;
  segtext::CoreRunner runner;
  segtext::Buffer converted;
  std::vector<segtext::MapEntry> map;
  std::vector<int64_t> ends;
  std::vector<segtext_span> owned;  // segtext_segment_all's result
};

namespace segtext {

// Segments `length` bytes at `text` with a handle that the caller holds
// busy, each span to `sink`. SEGTEXT_OK, or a status with `error` filled in.
int32_t segment_whole(segtext_segmenter& segmenter, const char* text, size_t length,
                      SpanSink& sink, segtext_error* error) noexcept;

}  // namespace segtext

#endif  // SEGMENTER_TEXT_WHOLE_TEXT_H_
