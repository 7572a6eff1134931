// The whole-text path that segtext_segment and its array forms share, and
// the parallel engine's one-thread case.
#ifndef SEGMENTER_TEXT_WHOLE_TEXT_H_
#define SEGMENTER_TEXT_WHOLE_TEXT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "refine/stream.h"
#include "text/buffer.h"
#include "text/core_run.h"
#include "text/decode.h"
#include "text/settings.h"
#include "text/spans.h"
#include "text/text.h"

namespace segtext {

// What the refinement decided over one text of a call, for explanations:
// `text` [0, size) lies at `base` in the handle's converted input;
// `faithful` are the core's ends, `ends` the refined ones (reason `rules`
// for a faithful one kept), `removed` the faithful ends taken away, all
// counted from `text`.
class RefineObserver {
 public:
  virtual void refined(const char* text, size_t size, size_t base,
                       std::span<const int64_t> faithful, std::span<const refine::StreamEnd> ends,
                       std::span<const refine::StreamEnd> removed) = 0;

 protected:
  ~RefineObserver() = default;
};

}  // namespace segtext

struct segtext_segmenter {
  std::atomic<bool> busy{false};
  segtext_language* language = nullptr;
  segtext::Settings settings;
  segtext::CoreRunner runner;
  segtext::Buffer converted;
  std::vector<segtext::MapEntry> map;
  std::vector<int64_t> ends;
  std::optional<refine::Refiner> refiner;  // none with `exact`
  std::vector<refine::StreamEnd> refined;
  // The tool's --explain: the removals too, and who hears of both.
  std::vector<refine::StreamEnd> removed;
  segtext::RefineObserver* refine_observer = nullptr;
  std::vector<segtext_span> owned;  // segtext_segment_all's result
};

namespace segtext {

// One NUL-ended text of a converted input, [from, to) of `data`, with the
// ends a run over it reported (offsets from `from`, which may lie one past
// `to`), the decoder's map of the whole input and the unit of the spans.
struct CutText {
  const char* data;
  size_t from;
  size_t to;
  const std::vector<int64_t>* ends;
  const std::vector<MapEntry>* map;
  int32_t unit;
};

// How segment_whole decodes its input, runs the core over one NUL-ended
// text and cuts it into sentences: the parallel path does all three on
// several threads.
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
  // The sentences of `text` cut at its ends and then at its end, as one
  // SentenceCutter gives them, to `sink` in order: SEGTEXT_OK, or
  // SEGTEXT_STOPPED when the sink stopped.
  virtual int32_t cut(const CutText& text, SpanSink& sink) = 0;
  // Puts the refined ends of the complete text of `size` bytes at `text` in
  // place of its faithful `ends`, as one refine::Stream over it with
  // `refiner` gives them: true with SEGTEXT_OK or SEGTEXT_NO_MEMORY in
  // *status, or false to leave the text to that one stream.
  virtual bool refine_complete(const refine::Refiner& refiner, refine::LineBreaks policy,
                               const char* text, size_t size, std::vector<int64_t>& ends,
                               int32_t* status) = 0;
  // The first NUL of data[0, size), or null, as memchr finds it.
  virtual const char* find_nul(const char* data, size_t size) = 0;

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
