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

// How segment_whole decodes its input and runs the core over one NUL-ended
// text of `length` bytes at `text`: the parallel path does both on several
// threads.
class WholeRun {
 public:
  // As Decoder(options).decode(text, length, true, out, map, result) does
  // into an empty `out` and `map`.
  virtual bool decode(const DecodeOptions& options, const char* text, size_t length, Buffer& out,
                      std::vector<MapEntry>& map, Decoder::Result* result) = 0;
  // From the text's start up to the first scan start at or after `stop`,
  // as CoreRunner::run does: every end to `observer` in order, and that
  // scan start to *next.
  virtual int32_t run(const char* text, size_t length, size_t stop, CoreObserver& observer,
                      size_t* next) = 0;

 protected:
  ~WholeRun() = default;
};

// Segments `length` bytes at `text` with a handle that the caller holds
// busy, each span to `sink`. SEGTEXT_OK, or a status with `error` filled in.
// The runs over whole texts go to `whole_run` when it is not null, else to
// the handle's core runner.
int32_t segment_whole(segtext_segmenter& segmenter, const char* text, size_t length, SpanSink& sink,
                      segtext_error* error, WholeRun* whole_run = nullptr) noexcept;

}  // namespace segtext

#endif  // SEGMENTER_TEXT_WHOLE_TEXT_H_
