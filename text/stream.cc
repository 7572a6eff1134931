// Streams: input in pieces, each sentence out as soon as it is settled.
//
// The stream holds the converted text from a scan start of the whole run
// (`restart`) on. After new bytes it walks the scans from there
// (run_settled) and delivers the settled ends; the latest scan start known
// to be the whole run's becomes the new restart, and the bytes before it
// go once they are many. A NUL ends a text: what is before it is complete.
#include "refine/stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "text/buffer.h"
#include "text/core_run.h"
#include "text/decode.h"
#include "text/errors.h"
#include "text/handles.h"
#include "text/settings.h"
#include "text/settled.h"
#include "text/spans.h"
#include "text/text.h"

namespace segtext {
namespace {

// A held stretch longer than this is cut at the latest scan start before its
// last mebibyte, settled or not; the header says so.
constexpr int64_t hold_limit = int64_t{4} << 20;
constexpr int64_t forced_keep = int64_t{1} << 20;
// The refinement takes the settled ends in slices of this much text.
constexpr int64_t refine_slice = int64_t{1} << 20;
// Bytes are fed to the decoder and the scans in pieces of at most this.
constexpr size_t feed_piece = size_t{1} << 20;
// Held bytes before the restart are dropped once there are this many.
constexpr int64_t drop_at = int64_t{64} << 10;
// Up to this many held bytes a walk follows every piece that brings a
// blank; past it, a walk waits for an eighth more bytes.
constexpr int64_t eager_hold = int64_t{64} << 10;

class ForwardSink : public SpanSink {
 public:
  bool take(int64_t start, int64_t end) override { return to->take(start, end); }
  SpanSink* to = nullptr;
};

class CollectEnds : public CoreObserver {
 public:
  void sentence_end(int64_t end) override {
    try {
      ends.push_back(end);
    } catch (...) {
      failed = true;
    }
  }
  void scan_start(int64_t) override {}
  std::vector<int64_t> ends;
  bool failed = false;
};

}  // namespace
}  // namespace segtext

struct segtext_stream {
  segtext_stream() : mapper(&map), cutter(&mapper, SEGTEXT_BYTES, &forward) {}

  std::atomic<bool> busy{false};
  segtext_language* language = nullptr;
  segtext::Settings settings;
  segtext::CoreRunner runner;
  segtext::Decoder decoder;
  segtext::Buffer held;  // converted bytes from held_base on
  int64_t held_base = 0;
  std::vector<segtext::MapEntry> map;
  segtext::SpanMapper mapper;
  segtext::ForwardSink forward;
  segtext::SentenceCutter cutter;
  std::string pending;    // input bytes of a character not complete yet
  int64_t restart = 0;    // a scan start of the whole run; the walks start here
  int64_t last_walk = 0;  // the held end at the last walk
  bool failed = false;
  // The refinement over the core's ends (none with `exact`): the ends the
  // walks settle go through it, and the held bytes from its start on stay.
  std::optional<refine::Refiner> refiner;
  std::optional<refine::Stream> refining;
  int64_t core_settled = 0;  // the last settled core end
  std::vector<int64_t> core_ends;
  std::vector<refine::StreamEnd> refined;

  int64_t held_end() const { return held_base + static_cast<int64_t>(held.size()); }
  const char* at(int64_t offset) const { return held.data() + (offset - held_base); }
  void clear();
  int32_t take_input(const char* bytes, size_t length, bool final, bool* invalid) noexcept;
  int32_t update(bool final) noexcept;
  int32_t run_through(int64_t to) noexcept;
  bool worth_a_walk() const;
  void drop_old() noexcept;
  int32_t deliver(int64_t settled, bool complete, int64_t clamp) noexcept;
};

using namespace segtext;

void segtext_stream::clear() {
  held.clear();
  held_base = 0;
  map.clear();
  mapper.reset();
  pending.clear();
  decoder = Decoder(settings.decode);
  restart = last_walk = 0;
  cutter = SentenceCutter(&mapper, settings.unit, &forward);
  cutter.begin(held.data(), 0, 0);
  failed = false;
  core_settled = 0;
  core_ends.clear();
  if (refiner) refining.emplace(*refiner, settings.line_breaks);
}

// Cuts the sentences of the core ends in `core_ends` (absolute, settled up
// to `settled`, clamped to `clamp`), through the refinement when there is
// one, and empties `core_ends`.
int32_t segtext_stream::deliver(int64_t settled, bool complete, int64_t clamp) noexcept {
  size_t first = 0;  // the first core end not handed over yet
  for (;;) {
    // The refinement gets the ends in slices of about a mebibyte of text, so
    // that what it gives back is cut before the next slice (a forced cut
    // can settle a great many at once).
    size_t last = core_ends.size();
    int64_t until = settled;
    bool whole = true;
    if (refining) {
      const int64_t bound = refining->start() + refine_slice;
      if (bound < settled) {
        last = first;
        while (last < core_ends.size() && core_ends[last] <= bound) ++last;
        until = bound;
        whole = false;
      }
      try {
        refined.clear();
        refining->advance(std::string_view(held.data(), held.size()), held_base,
                          std::span<const int64_t>(core_ends.data() + first, last - first), until,
                          complete && whole, &refined);
      } catch (...) {
        core_ends.clear();
        return SEGTEXT_NO_MEMORY;
      }
      for (const refine::StreamEnd& end : refined)
        if (!cutter.cut(end.offset < clamp ? end.offset : clamp)) {
          core_ends.clear();
          return SEGTEXT_STOPPED;
        }
    } else {
      for (const int64_t end : core_ends)
        if (!cutter.cut(end < clamp ? end : clamp)) {
          core_ends.clear();
          return SEGTEXT_STOPPED;
        }
    }
    first = last;
    if (whole) break;
  }
  core_ends.clear();
  return SEGTEXT_OK;
}

// Decodes a piece into the held text; a character cut by the piece's end
// waits in `pending` for the next one.
int32_t segtext_stream::take_input(const char* bytes, size_t length, bool final,
                                   bool* invalid) noexcept {
  *invalid = false;
  Decoder::Result result{};
  try {
    while (!pending.empty()) {
      // The character in wait, completed from the piece: at most 7 bytes
      // decide it (a wide full stop and the character after it).
      const size_t borrow = length < 16 ? length : 16;
      std::string joined = pending;
      joined.append(bytes, borrow);
      if (!decoder.decode(joined.data(), joined.size(), final && borrow == length, held, map,
                          &result))
        return SEGTEXT_NO_MEMORY;
      if (result.stop == Decoder::Stop::invalid) return *invalid = true, SEGTEXT_OK;
      const size_t used = result.consumed;
      if (used < pending.size()) {
        pending = joined.substr(used);
        bytes += borrow, length -= borrow;
        if (length == 0) return SEGTEXT_OK;
        continue;
      }
      const size_t from_piece = used - pending.size();
      pending.clear();
      bytes += from_piece, length -= from_piece;
    }
  } catch (...) {
    return SEGTEXT_NO_MEMORY;
  }
  if (length == 0 && !final) return SEGTEXT_OK;
  if (!decoder.decode(bytes, length, final, held, map, &result)) return SEGTEXT_NO_MEMORY;
  if (result.stop == Decoder::Stop::invalid) return *invalid = true, SEGTEXT_OK;
  try {
    pending.assign(bytes + result.consumed, length - result.consumed);
  } catch (...) {
    return SEGTEXT_NO_MEMORY;
  }
  return SEGTEXT_OK;
}

bool segtext_stream::worth_a_walk() const {
  const int64_t end = held_end();
  const int64_t fresh = end - last_walk;
  if (fresh <= 0) return false;
  if (end - restart > eager_hold) return fresh >= (end - restart) / 8;
  if (fresh >= 256) return true;
  // A sentence end settles once the bytes after its next word come; a blank
  // among the new bytes (or just before them) may be that.
  for (int64_t k = last_walk > held_base ? last_walk - 1 : held_base; k < end; ++k)
    if (is_blank_byte(*at(k))) return true;
  return false;
}

// Runs the scans from the restart to `to` (a NUL there) and cuts every
// sentence, the last one included: the text is complete.
int32_t segtext_stream::run_through(int64_t to) noexcept {
  CollectEnds ends;
  int32_t status = runner.run(at(restart), static_cast<size_t>(to - restart), 0, SIZE_MAX, ends);
  if (ends.failed) status = SEGTEXT_NO_MEMORY;
  if (status != SEGTEXT_OK) return status;
  try {
    for (const int64_t end : ends.ends) core_ends.push_back(restart + end);
  } catch (...) {
    return SEGTEXT_NO_MEMORY;
  }
  if (const int32_t delivered = deliver(to, true, to); delivered != SEGTEXT_OK) return delivered;
  // The next text starts after the NUL.
  core_settled = to + 1;
  if (refining) refining->reset(to + 1);
  return cutter.cut(to) ? SEGTEXT_OK : SEGTEXT_STOPPED;
}

void segtext_stream::drop_old() noexcept {
  // The refinement may still need bytes before the restart.
  const int64_t keep = refining ? std::min(restart, refining->start()) : restart;
  const int64_t drop = keep - held_base;
  if (drop < drop_at && drop * 2 < static_cast<int64_t>(held.size())) return;
  if (drop <= 0) return;
  cutter.drop_before(keep);
  held.drop_front(static_cast<size_t>(drop));
  held_base = keep;
  cutter.rebase(held.data());
  // The entries behind the walk go too: the walk keeps the place after them.
  const size_t gone = mapper.walked();
  if (gone > 0) {
    mapper.drop_front(gone);
    map.erase(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(gone));
  }
}

int32_t segtext_stream::update(bool final) noexcept {
  if (!held.reserve_more(1)) return SEGTEXT_NO_MEMORY;
  held.data()[held.size()] = '\0';  // the scans read up to a NUL
  cutter.rebase(held.data());
  // Texts that a NUL has ended are complete.
  for (;;) {
    const int64_t end = held_end();
    const void* nul = std::memchr(at(restart), '\0', static_cast<size_t>(end - restart));
    if (nul == nullptr) break;
    const int64_t to = held_base + (static_cast<const char*>(nul) - held.data());
    if (const int32_t status = run_through(to); status != SEGTEXT_OK) return status;
    restart = to + 1;
    cutter.begin(held.data(), held_base, restart);
    if (last_walk < restart) last_walk = restart;
  }
  const int64_t end = held_end();
  if (final) return run_through(end);
  if (!worth_a_walk()) return SEGTEXT_OK;
  last_walk = end;
  GatherEnds sink(&core_ends, restart);
  const SettledRun walked =
      run_settled(runner, at(restart), static_cast<size_t>(end - restart), 0, sink);
  if (sink.failed) return SEGTEXT_NO_MEMORY;
  if (walked.status != SEGTEXT_OK) return walked.status;
  if (!core_ends.empty()) core_settled = core_ends.back();
  if (const int32_t delivered = deliver(core_settled, false, end); delivered != SEGTEXT_OK)
    return delivered;
  restart += static_cast<int64_t>(walked.restart);
  if (end - restart > hold_limit) {
    // Too long to hold: cut at the latest scan start before the last
    // mebibyte, delivering the ends before it as they come.
    CollectEnds ends;
    size_t next = 0;
    int32_t status = runner.run(at(restart), static_cast<size_t>(end - restart), 0,
                                static_cast<size_t>(end - restart - forced_keep), ends, &next);
    if (ends.failed) status = SEGTEXT_NO_MEMORY;
    if (status != SEGTEXT_OK) return status;
    try {
      for (const int64_t e : ends.ends)
        if (restart + e < end) core_ends.push_back(restart + e);
    } catch (...) {
      return SEGTEXT_NO_MEMORY;
    }
    restart += static_cast<int64_t>(next);
    core_settled = restart;
    if (const int32_t delivered = deliver(core_settled, false, end); delivered != SEGTEXT_OK)
      return delivered;
  }
  drop_old();
  return SEGTEXT_OK;
}

extern "C" SEGTEXT_API int32_t segtext_stream_create(segtext_language* language,
                                                     const segtext_options* options,
                                                     segtext_stream** out,
                                                     segtext_error* error) noexcept {
  return create_handle(language, options, out, error);
}

extern "C" SEGTEXT_API void segtext_stream_destroy(segtext_stream* stream) noexcept {
  destroy_handle(stream);
}

namespace {

// What feed and finish do after decoding: walk, and on a fault stop the
// stream with its status.
int32_t after_input(segtext_stream& stream, int32_t status, bool invalid, bool final,
                    segtext_error* error) {
  if (status == SEGTEXT_OK) status = stream.update(final && !invalid);
  if (status == SEGTEXT_OK && !invalid) return SEGTEXT_OK;
  stream.failed = true;
  if (status != SEGTEXT_OK) return fail(error, status);
  return fail_invalid(error, stream.decoder.where().byte);
}

}  // namespace

extern "C" SEGTEXT_API int32_t segtext_stream_feed(segtext_stream* stream, const char* bytes,
                                                   size_t length,
                                                   segtext_sentence_callback callback,
                                                   void* user_data, segtext_error* error) noexcept {
  clear_error(error);
  if (stream == nullptr || callback == nullptr || (bytes == nullptr && length > 0))
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  const BusyGuard guard(stream->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  if (stream->failed) return fail(error, SEGTEXT_WRONG_STATE);
  CallbackSink sink(callback, user_data);
  stream->forward.to = &sink;
  int32_t status = SEGTEXT_OK;
  for (size_t done = 0; done < length && status == SEGTEXT_OK;) {
    const size_t piece = length - done < feed_piece ? length - done : feed_piece;
    bool invalid = false;
    const int32_t taken = stream->take_input(bytes + done, piece, false, &invalid);
    status = after_input(*stream, taken, invalid, false, error);
    done += piece;
  }
  stream->forward.to = nullptr;
  return status;
}

extern "C" SEGTEXT_API int32_t segtext_stream_finish(segtext_stream* stream,
                                                     segtext_sentence_callback callback,
                                                     void* user_data,
                                                     segtext_error* error) noexcept {
  clear_error(error);
  if (stream == nullptr || callback == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  const BusyGuard guard(stream->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  if (stream->failed) return fail(error, SEGTEXT_WRONG_STATE);
  CallbackSink sink(callback, user_data);
  stream->forward.to = &sink;
  bool invalid = false;
  const int32_t taken = stream->take_input(nullptr, 0, true, &invalid);
  const int32_t status = after_input(*stream, taken, invalid, true, error);
  stream->forward.to = nullptr;
  if (status == SEGTEXT_OK) stream->clear();
  return status;
}

extern "C" SEGTEXT_API void segtext_stream_reset(segtext_stream* stream) noexcept {
  if (stream == nullptr) return;
  const BusyGuard guard(stream->busy);
  if (guard.taken()) stream->clear();
}
