// Whole texts: decode once, run the core over each NUL-ended text, cut and
// map the sentences.
#include "text/whole_text.h"

#include <cstring>
#include <new>

#include "text/errors.h"
#include "text/handles.h"
#include "text/settled.h"

namespace segtext {
namespace {

// Collects a run's ends; a failure to grow is noted, not thrown through the
// core.
class EndCollector : public CoreObserver {
 public:
  explicit EndCollector(std::vector<int64_t>* ends) : ends_(ends) {}
  void sentence_end(int64_t end) override {
    // An end that can't be stored is dropped and the run goes on, so the list may have gaps.
    // Callers check `failed` before they use it.
    try {
      ends_->push_back(end);
    } catch (...) {
      failed = true;
    }
  }
  void scan_start(int64_t) override {}
  bool failed = false;

 private:
  std::vector<int64_t>* ends_;
};

// A converted text that is far larger than the usual one is not kept.
constexpr size_t kept_buffer_limit = size_t{64} << 20;

}  // namespace

namespace {

// Puts the refinement's ends in place of the core's in segmenter.ends, for
// the text of `size` bytes at `text` whose core ends these are, up to
// `settled` (the text's size when `complete`, else its last settled end).
// A complete text goes to `whole_run` when given, unless the refinement is
// to be explained.
int32_t refine_ends(segtext_segmenter& segmenter, WholeRun* whole_run, const char* text,
                    size_t size, int64_t settled, bool complete) {
  // Without a refiner the core's ends already in segmenter.ends are the result.
  if (!segmenter.refiner) return SEGTEXT_OK;
  // A false return means `whole_run` left the text alone, so `status` counts only with true;
  // otherwise the single stream below does the work.
  if (int32_t status = SEGTEXT_OK;
      complete && whole_run != nullptr && segmenter.refine_observer == nullptr &&
      whole_run->refine_complete(*segmenter.refiner, segmenter.settings.line_breaks, text, size,
                                 segmenter.ends, &status))
    return status;
  try {
    // The stream and the vectors may throw while they grow. It is caught here because
    // segment_whole is noexcept and an escaping exception would end the process.
    refine::Stream stream(*segmenter.refiner, segmenter.settings.line_breaks);
    segmenter.refined.clear();
    RefineObserver* const observer = segmenter.refine_observer;
    segmenter.removed.clear();
    std::vector<int64_t> faithful;
    // Copied now, since segmenter.ends is overwritten below and the observer is to see the core's
    // ends beside the refined ones.
    if (observer != nullptr) faithful = segmenter.ends;
    // The result goes to a vector of its own because segmenter.ends is read as input during the
    // call.
    stream.advance(std::string_view(text, size), 0, segmenter.ends, settled, complete,
                   &segmenter.refined, observer != nullptr ? &segmenter.removed : nullptr);
    // The third argument is where this text lies in the converted input: with "ab", a NUL and
    // "cd", the second text has base 3.
    if (observer != nullptr)
      observer->refined(text, size, static_cast<size_t>(text - segmenter.converted.data()),
                        faithful, segmenter.refined, segmenter.removed);
    segmenter.ends.clear();
    for (const refine::StreamEnd& end : segmenter.refined) segmenter.ends.push_back(end.offset);
  } catch (...) {
    return SEGTEXT_NO_MEMORY;
  }
  return SEGTEXT_OK;
}

// The run of a whole text from its start: through `whole_run` when given.
int32_t run_from_start(segtext_segmenter& segmenter, WholeRun* whole_run, const char* text,
                       size_t length, size_t stop, CoreObserver& observer, size_t* next) {
  if (whole_run != nullptr) return whole_run->run(text, length, stop, observer, next);
  return segmenter.runner.run(text, length, 0, stop, observer, next);
}

// Runs the text [from, to) of `data` (a NUL at `to`) and cuts its
// sentences: every end, then the rest of it.
int32_t run_complete(segtext_segmenter& segmenter, WholeRun* whole_run, const char* data,
                     size_t from, size_t to, SentenceCutter& cutter, SpanSink& sink) {
  // Ends count from the start of the current text, so those of the text before must go first.
  segmenter.ends.clear();
  EndCollector collector(&segmenter.ends);
  // No scan start reaches SIZE_MAX, so the run goes to the end of the text, and there is no place
  // to resume from to ask for.
  int32_t status =
      run_from_start(segmenter, whole_run, data + from, to - from, SIZE_MAX, collector, nullptr);
  // A lost end outranks the core's own status, which knows nothing of it.
  if (collector.failed) status = SEGTEXT_NO_MEMORY;
  if (status == SEGTEXT_OK)
    status = refine_ends(segmenter, whole_run, data + from, to - from,
                         static_cast<int64_t>(to - from), true);
  if (status != SEGTEXT_OK) return status;
  // Here the sentences go straight to `sink`; `cutter` is neither started nor used for this text.
  if (whole_run != nullptr) {
    const CutText text{data, from, to, &segmenter.ends, &segmenter.map, segmenter.settings.unit};
    return whole_run->cut(text, sink);
  }
  cutter.begin(data, 0, static_cast<int64_t>(from));
  const auto last = static_cast<int64_t>(to);
  for (const int64_t end : segmenter.ends) {
    // An end may lie one past `to`, counting the NUL. With from 10, to 15 and end 6 the sum is 16,
    // which is held to 15 so that no sentence takes in the NUL.
    const int64_t at = static_cast<int64_t>(from) + end;
    if (!cutter.cut(at < last ? at : last)) return SEGTEXT_STOPPED;
  }
  // For a text without ends this is the only cut.
  return cutter.cut(last) ? SEGTEXT_OK : SEGTEXT_STOPPED;
}

// Settled ends are looked for in the last stretch of this size of a long
// text; the scans before it are taken as they come.
constexpr size_t settle_stretch = size_t{1} << 20;

// The sentences of the text [from, to) of `data` that no bytes after `to`
// could change (`to` is where invalid UTF-8 begins).
int32_t run_settled_part(segtext_segmenter& segmenter, WholeRun* whole_run, const char* data,
                         size_t from, size_t to, SentenceCutter& cutter) {
  cutter.begin(data, 0, static_cast<int64_t>(from));
  segmenter.ends.clear();
  size_t at = 0;
  // A text of 3 MiB runs plainly to the first scan start at or after 2 MiB, and only what follows
  // is searched for settled ends. Up to 2 MiB, `at` stays 0 and the whole text is searched. The
  // test also keeps the subtraction below from wrapping round.
  if (to - from > 2 * settle_stretch) {
    EndCollector collector(&segmenter.ends);
    size_t next = 0;
    int32_t status = run_from_start(segmenter, whole_run, data + from, to - from,
                                    to - from - settle_stretch, collector, &next);
    if (collector.failed) status = SEGTEXT_NO_MEMORY;
    if (status != SEGTEXT_OK) return status;
    // The second run must begin at a scan start, not at the stop asked for, which may lie inside a
    // scan.
    at = next;
  }
  // The sink is given `at` because this run starts that far into the text, while segmenter.ends
  // counts from `from`.
  GatherEnds sink(&segmenter.ends, static_cast<int64_t>(at));
  const int32_t status =
      run_settled(segmenter.runner, data + from + at, to - from - at, 0, sink).status;
  if (sink.failed) return SEGTEXT_NO_MEMORY;
  if (status != SEGTEXT_OK) return status;
  // The refinement settles what lies before the last settled end.
  const int64_t settled = segmenter.ends.empty() ? 0 : segmenter.ends.back();
  // With `complete` false the refinement is not offered to `whole_run`. With no settled end the
  // limit is 0.
  if (const int32_t refined =
          refine_ends(segmenter, whole_run, data + from, to - from, settled, false);
      refined != SEGTEXT_OK)
    return refined;
  // There is no closing cut at `to` as in run_complete: what follows the last settled end could
  // still change, so it is not reported.
  for (const int64_t end : segmenter.ends)
    if (!cutter.cut(static_cast<int64_t>(from) + end)) return SEGTEXT_STOPPED;
  return SEGTEXT_OK;
}

}  // namespace

// Decodes into the handle's buffer, then takes the NUL-separated texts in order. Invalid UTF-8
// doesn't discard what precedes it: those sentences reach `sink` first, and the error is returned
// afterwards. The handle's buffers are reused from call to call, so the caller must hold it busy
// throughout.
int32_t segment_whole(segtext_segmenter& segmenter, const char* text, size_t length, SpanSink& sink,
                      segtext_error* error, WholeRun* whole_run) noexcept {
  Buffer& converted = segmenter.converted;
  converted.clear();
  segmenter.map.clear();
  Decoder decoder(segmenter.settings.decode);
  Decoder::Result decoded{};
  const bool decoded_all =
      whole_run != nullptr ? whole_run->decode(segmenter.settings.decode, text, length, converted,
                                               segmenter.map, &decoded)
                           : decoder.decode(text, length, true, converted, segmenter.map, &decoded);
  // The added byte ends the last text with a NUL like the others, as run_complete expects.
  if (!decoded_all || !converted.append("", 1)) return fail(error, SEGTEXT_NO_MEMORY);
  const size_t size = converted.size() - 1;  // without the NUL just added
  // Taken only after the append, which may move the buffer as it grows.
  const char* const data = converted.data();
  SpanMapper mapper(&segmenter.map);
  SentenceCutter cutter(&mapper, segmenter.settings.unit, &sink);
  const bool invalid = decoded.stop == Decoder::Stop::invalid;
  int32_t status = SEGTEXT_OK;
  // Empty input makes no pass and succeeds without sentences. "ab", a NUL and "cd" give the texts
  // [0, 2) and [3, 5).
  for (size_t from = 0; from < size && status == SEGTEXT_OK;) {
    // The search stops short of the NUL added above, so null means that this is the last text.
    const void* nul = whole_run != nullptr ? whole_run->find_nul(data + from, size - from)
                                           : std::memchr(data + from, '\0', size - from);
    // Only the text that the invalid bytes cut off is treated as unfinished; those closed by a NUL
    // before it are complete.
    if (nul == nullptr && invalid) {
      status = run_settled_part(segmenter, whole_run, data, from, size, cutter);
      break;
    }
    const size_t to =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
    status = run_complete(segmenter, whole_run, data, from, to, cutter, sink);
    // Steps over the NUL. After the last text this is size + 1, which ends the loop.
    from = to + 1;
  }
  // Done on failure too, so that one huge input does not leave its memory with the handle.
  converted.clear();
  converted.shrink_if_over(kept_buffer_limit);
  // A failed or stopped run is reported ahead of invalid input further on.
  if (status != SEGTEXT_OK) return fail(error, status);
  if (invalid) return fail_invalid(error, static_cast<int64_t>(decoded.consumed));
  return SEGTEXT_OK;
}

}  // namespace segtext

using namespace segtext;

extern "C" SEGTEXT_API int32_t segtext_segmenter_create(segtext_language* language,
                                                        const segtext_options* options,
                                                        segtext_segmenter** out,
                                                        segtext_error* error) noexcept {
  return create_handle(language, options, out, error);
}

extern "C" SEGTEXT_API void segtext_segmenter_destroy(segtext_segmenter* segmenter) noexcept {
  destroy_handle(segmenter);
}

namespace {

// The checks every whole-text call makes before it holds the handle.
int32_t check_call(segtext_segmenter* segmenter, const char* text, size_t length,
                   segtext_error* error) {
  // Comes before the checks, so that nothing from an earlier call stays in `error`.
  clear_error(error);
  // A null text is accepted with length 0, as empty input.
  if (segmenter == nullptr || (text == nullptr && length > 0))
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  // Offsets are held as int64_t; with a 64-bit size_t this limit is the largest value of that
  // type.
  if (length > SIZE_MAX / 2) return fail(error, SEGTEXT_TOO_LARGE);
  return SEGTEXT_OK;
}

// Counts the spans that don't fit instead of stopping, so the caller learns the size needed: with
// capacity 2 and five sentences, two are written and `count` is 5.
class ArraySink : public SpanSink {
 public:
  ArraySink(segtext_span* spans, size_t capacity) : spans_(spans), capacity_(capacity) {}
  bool take(int64_t start, int64_t end) override {
    if (count < capacity_) spans_[count] = {start, end};
    ++count;
    return true;
  }
  size_t count = 0;

 private:
  segtext_span* spans_;
  size_t capacity_;
};

class VectorSink : public SpanSink {
 public:
  explicit VectorSink(std::vector<segtext_span>* spans) : spans_(spans) {}
  bool take(int64_t start, int64_t end) override {
    return append_noting(spans_, segtext_span{start, end}, &failed);
  }
  // Tells a failure to grow from an ordinary stop, which segment_whole can't do from the sink's
  // return value.
  bool failed = false;

 private:
  std::vector<segtext_span>* spans_;
};

}  // namespace

extern "C" SEGTEXT_API int32_t segtext_segment(segtext_segmenter* segmenter, const char* text,
                                               size_t length, segtext_sentence_callback callback,
                                               void* user_data, segtext_error* error) noexcept {
  // Must come before the guard, which reads through `segmenter`.
  if (const int32_t status = check_call(segmenter, text, length, error); status != SEGTEXT_OK)
    return status;
  if (callback == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  // Held until the function returns, callbacks included, so a callback can't start another call on
  // the same handle.
  const BusyGuard guard(segmenter->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  CallbackSink sink(callback, user_data);
  return segment_whole(*segmenter, text, length, sink, error);
}

extern "C" SEGTEXT_API int32_t segtext_segment_spans(segtext_segmenter* segmenter, const char* text,
                                                     size_t length, segtext_span* spans,
                                                     size_t capacity, size_t* count,
                                                     segtext_error* error) noexcept {
  // Set before any check, so an early failure leaves 0 and not an old count.
  if (count != nullptr) *count = 0;
  if (const int32_t status = check_call(segmenter, text, length, error); status != SEGTEXT_OK)
    return status;
  // Null spans with capacity 0 are allowed: such a call only counts, and returns SEGTEXT_NO_SPACE
  // if there are sentences.
  if (count == nullptr || (spans == nullptr && capacity > 0))
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  const BusyGuard guard(segmenter->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  ArraySink sink(spans, capacity);
  const int32_t status = segment_whole(*segmenter, text, length, sink, error);
  *count = sink.count;
  // Other failures keep their own status. The count may exceed `capacity` then too, with only
  // `capacity` spans written.
  if (status == SEGTEXT_OK && sink.count > capacity) return fail(error, SEGTEXT_NO_SPACE);
  return status;
}

// The array returned belongs to the handle: the next call of this function that gets past its
// checks overwrites it, and the caller must not free it.
extern "C" SEGTEXT_API int32_t segtext_segment_all(segtext_segmenter* segmenter, const char* text,
                                                   size_t length, const segtext_span** spans,
                                                   size_t* count, segtext_error* error) noexcept {
  if (spans != nullptr) *spans = nullptr;
  if (count != nullptr) *count = 0;
  if (const int32_t status = check_call(segmenter, text, length, error); status != SEGTEXT_OK)
    return status;
  if (spans == nullptr || count == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  const BusyGuard guard(segmenter->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  // Cleared only once the handle is held, since a call still running may be filling it.
  segmenter->owned.clear();
  VectorSink sink(&segmenter->owned);
  int32_t status = segment_whole(*segmenter, text, length, sink, error);
  // Replaces the status of the stopped run with the real cause. The spans gathered before a
  // failure are still handed out below.
  if (sink.failed) status = fail(error, SEGTEXT_NO_MEMORY);
  *spans = segmenter->owned.data();
  *count = segmenter->owned.size();
  return status;
}
