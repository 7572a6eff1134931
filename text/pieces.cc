// One piece of a large text, for callers that share a text out among
// processes or machines: each piece is run by its own caller, and the
// chained pieces give exactly the sentences of one whole call.
//
// Why it is exact:
// - The core. A run is a chain of scans, each depending only on the bytes
//   from its first byte on, so two runs that share a scan start give the
//   same ends from there on. A piece runs from its own start, through its
//   stop and on; it also runs the next piece's start for a while, which is
//   where the next piece's own run starts, over the same bytes. The first
//   scan start the two runs share is the meeting point: the next piece's
//   run is the whole text's from there, provided this piece's run is, which
//   the chain gives from the first piece (started at 0) on.
// - The refinement. It works paragraph by paragraph (text between empty
//   lines) and keeps nothing from one to the next, so past the first empty
//   line after the meeting point both runs cut the same paragraphs with the
//   same faithful ends. The boundary is the end of that empty line: this
//   piece gives the sentences that end before it, the next piece those
//   that end after it.
// - Decoding. A piece starts just after an ASCII byte, where nothing before
//   looks past and nothing after looks back, so its converted bytes and map
//   are those of the whole text from there.
#include <algorithm>
#include <cstring>
#include <vector>

#include "text/errors.h"
#include "text/parallel.h"
#include "text/settings.h"
#include "text/settled.h"
#include "text/spans.h"
#include "text/text.h"
#include "text/whole_text.h"

namespace segtext {
namespace {

// How far past the next piece's start a piece reads, at most: the two runs
// must meet, and an empty line follow, within this.
constexpr size_t piece_reach = size_t{1} << 20;
// The scan starts seen this close to the end of what was read are not
// trusted: a scan reads a little past its own end, and the piece's bytes
// end there where the text does not.
constexpr size_t piece_margin = size_t{1} << 14;
// The first stretch past the next piece's start that both runs go over:
// where the cut was planned well, they meet at its first byte.
constexpr size_t meeting_stretch = size_t{1} << 16;

// The first offset at or after `at` that follows an ASCII byte (or is 0);
// `length` when there is none.
size_t piece_start(const char* text, size_t length, size_t at, bool utf8) {
  if (at == 0 || !utf8) return std::min(at, length);
  while (at < length && (static_cast<unsigned char>(text[at - 1]) & 0x80) != 0) ++at;
  return std::min(at, length);
}

constexpr const char* nul_message = "a text with a NUL byte is not cut in pieces";

// Walks the decoder's map forward, from converted bytes or input bytes to
// the place there; each asked-for offset at least the one before.
class MapWalk {
 public:
  explicit MapWalk(const std::vector<MapEntry>& map) : map_(map) {}
  // The place of converted byte `out`, or after the character it falls in.
  Place at_out(int64_t out) {
    while (entry_ < map_.size() && place_.out + map_[entry_].gap < out) step();
    return out - place_.out <= gap() ? plus(place_, out - place_.out) : after_entry();
  }
  // The place of input byte `byte`, which starts a character.
  Place at_byte(int64_t byte) {
    while (entry_ < map_.size() && place_.byte + map_[entry_].gap < byte) step();
    return byte - place_.byte <= gap() ? plus(place_, byte - place_.byte) : after_entry();
  }

 private:
  int64_t gap() const { return entry_ < map_.size() ? map_[entry_].gap : INT64_MAX; }
  Place after_entry() const { return after(plus(place_, gap()), map_[entry_]); }
  void step() { place_ = after_entry(), ++entry_; }

  const std::vector<MapEntry>& map_;
  size_t entry_ = 0;
  Place place_;  // just after the entry before entry_
};

class PieceRun final : public CoreObserver {
 public:
  explicit PieceRun(std::vector<int64_t>* ends) : ends_(ends) {}
  void sentence_end(int64_t end) override {
    if (ends_ != nullptr) append_noting(ends_, end, &failed);
  }
  void scan_start(int64_t at) override { append_noting(&starts, at, &failed); }
  std::vector<int64_t> starts;
  bool failed = false;

 private:
  std::vector<int64_t>* ends_;
};

class OwnedSink final : public SpanSink {
 public:
  OwnedSink(std::vector<segtext_span>* spans, int64_t base) : spans_(spans), base_(base) {}
  bool take(int64_t start, int64_t end) override {
    return append_noting(spans_, segtext_span{base_ + start, base_ + end}, &failed);
  }
  bool failed = false;

 private:
  std::vector<segtext_span>* spans_;
  int64_t base_;
};

// The piece [begin, ...) of `text`, whose next piece starts at `next` (or
// none, at `length`), into `piece`.
int32_t run_piece(segtext_segmenter& segmenter, const char* text, size_t length, size_t begin,
                  size_t next, segtext_piece* piece, segtext_error* error) {
  const bool last = next >= length;
  size_t read_end = last ? length : std::min(length, next + piece_reach);
  read_end = piece_start(text, length, read_end, segmenter.settings.decode.utf8);
  const bool to_the_end = read_end >= length;

  Buffer& converted = segmenter.converted;
  converted.clear();
  segmenter.map.clear();
  Decoder decoder(segmenter.settings.decode);
  Decoder::Result decoded{};
  if (!decoder.decode(text + begin, read_end - begin, true, converted, segmenter.map, &decoded) ||
      !converted.append("", 1))
    return fail(error, SEGTEXT_NO_MEMORY);
  if (decoded.stop == Decoder::Stop::invalid)
    return fail_invalid(error, static_cast<int64_t>(begin + decoded.consumed));
  const size_t size = converted.size() - 1;
  const char* const data = converted.data();
  if (std::memchr(data, '\0', size) != nullptr)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, nul_message);

  // Where the next piece starts, in converted bytes: the decoder's place of
  // input byte `next`.
  const size_t next_out =
      last ? size
           : static_cast<size_t>(
                 MapWalk(segmenter.map).at_byte(static_cast<int64_t>(next - begin)).out);

  segmenter.ends.clear();
  PieceRun own(&segmenter.ends);
  PieceRun theirs(nullptr);
  size_t own_next = 0;           // this piece's run has run up to this scan start
  size_t their_next = next_out;  // and the next piece's
  const auto run_to = [&](PieceRun& run, size_t& at, size_t stop) -> int32_t {
    if (at >= stop || at >= size) return SEGTEXT_OK;
    const int32_t status = segmenter.runner.run(data, size, at, stop, run, &at);
    return status == SEGTEXT_OK && run.failed ? SEGTEXT_NO_MEMORY : status;
  };

  // Where this piece hands over, in converted bytes. Both runs go on a
  // stretch at a time, twice as long each time, until they meet.
  size_t boundary = size;
  if (!last) {
    const size_t trusted = to_the_end ? size + 1 : size > piece_margin ? size - piece_margin : 0;
    size_t meeting = SIZE_MAX;
    for (size_t stretch = meeting_stretch; meeting == SIZE_MAX; stretch *= 2) {
      const size_t limit = std::min(trusted, next_out + stretch);
      if (const int32_t status = run_to(own, own_next, limit); status != SEGTEXT_OK)
        return fail(error, status);
      if (const int32_t status = run_to(theirs, their_next, limit); status != SEGTEXT_OK)
        return fail(error, status);
      auto mine =
          std::lower_bound(own.starts.begin(), own.starts.end(), static_cast<int64_t>(next_out));
      for (const int64_t at : theirs.starts) {
        if (static_cast<size_t>(at) >= limit) break;
        while (mine != own.starts.end() && *mine < at) ++mine;
        if (mine == own.starts.end()) break;
        if (*mine == at) {
          meeting = static_cast<size_t>(at);
          break;
        }
      }
      if (limit >= trusted) break;
    }
    const size_t after = meeting == SIZE_MAX ? 0 : after_empty_line(data, size, meeting);
    // The refinement of the paragraph before the boundary looks a little
    // past it: the boundary must lie well inside what was read.
    if (after == 0 || (!to_the_end && after + piece_margin > size)) {
      piece->begin = static_cast<int64_t>(begin);
      piece->boundary = -1;
      return SEGTEXT_OK;
    }
    boundary = after;
  }
  // This piece's ends up to the boundary and a little past it.
  if (const int32_t status = run_to(own, own_next, last ? SIZE_MAX : boundary + piece_margin);
      status != SEGTEXT_OK)
    return fail(error, status);
  const size_t used = std::min(size, last ? size : boundary + piece_margin);

  if (segmenter.refiner) {
    try {
      refine::Stream stream(*segmenter.refiner, segmenter.settings.line_breaks);
      segmenter.refined.clear();
      stream.advance(std::string_view(data, used), 0, segmenter.ends,
                     static_cast<int64_t>(boundary), last, &segmenter.refined);
      segmenter.ends.clear();
      for (const refine::StreamEnd& end : segmenter.refined) segmenter.ends.push_back(end.offset);
    } catch (...) {
      return fail(error, SEGTEXT_NO_MEMORY);
    }
  }

  segmenter.owned.clear();
  OwnedSink sink(&segmenter.owned, static_cast<int64_t>(begin));
  SpanMapper mapper(&segmenter.map);
  SentenceCutter cutter(&mapper, SEGTEXT_BYTES, &sink);
  cutter.begin(data, 0, 0);
  // The last piece is cut as a whole text is; the others before their
  // boundary, where every refined end lies past a non-blank byte.
  const auto stop_at = static_cast<int64_t>(boundary);
  for (const int64_t end : segmenter.ends) {
    if (!last && end >= stop_at) break;
    if (!cutter.cut(std::min(end, stop_at)) || sink.failed) return fail(error, SEGTEXT_NO_MEMORY);
  }
  if (last && (!cutter.cut(stop_at) || sink.failed)) return fail(error, SEGTEXT_NO_MEMORY);

  piece->begin = static_cast<int64_t>(begin);
  piece->boundary = last
                        ? static_cast<int64_t>(length)
                        : static_cast<int64_t>(begin) + MapWalk(segmenter.map).at_out(stop_at).byte;
  piece->spans = segmenter.owned.data();
  piece->count = segmenter.owned.size();
  return SEGTEXT_OK;
}

// Cuts for pieces of about `piece_size` bytes of the text: at the scan
// starts that likely_next_scan guesses, walking from the text's start.
int32_t plan(segtext_segmenter& segmenter, const char* text, size_t length, size_t piece_size,
             size_t* cuts, size_t capacity, size_t* count, segtext_error* error) {
  Buffer& converted = segmenter.converted;
  converted.clear();
  segmenter.map.clear();
  Decoder decoder(segmenter.settings.decode);
  Decoder::Result decoded{};
  if (!decoder.decode(text, length, true, converted, segmenter.map, &decoded) ||
      !converted.append("", 1))
    return fail(error, SEGTEXT_NO_MEMORY);
  if (decoded.stop == Decoder::Stop::invalid)
    return fail_invalid(error, static_cast<int64_t>(decoded.consumed));
  const size_t size = converted.size() - 1;
  const char* const data = converted.data();
  if (std::memchr(data, '\0', size) != nullptr)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, nul_message);
  const bool line_mode = segmenter.settings.line_mode;
  CoreProbe probe(*segmenter.language, line_mode);
  MapWalk walk(segmenter.map);
  size_t start = 0;
  size_t last_cut = 0;
  for (size_t target = piece_size; target < length; target += piece_size) {
    // The target in converted bytes: no further than the input's.
    const size_t goal = std::min(target, size);
    while (start < goal) {
      const size_t guess = likely_next_scan(data, size, start, line_mode, &probe);
      start = guess > start ? guess : start + 1;
    }
    if (start >= size) break;
    const auto at = static_cast<size_t>(walk.at_out(static_cast<int64_t>(start)).byte);
    if (at <= last_cut || at >= length) continue;
    if (*count < capacity) cuts[*count] = at;
    ++*count;
    last_cut = at;
    target = std::max(target, at);
  }
  return *count > capacity ? fail(error, SEGTEXT_NO_SPACE) : SEGTEXT_OK;
}

}  // namespace
}  // namespace segtext

using namespace segtext;

extern "C" SEGTEXT_API int32_t segtext_segment_piece(segtext_segmenter* segmenter, const char* text,
                                                     size_t length, size_t from, size_t stop,
                                                     segtext_piece* piece,
                                                     segtext_error* error) noexcept {
  clear_error(error);
  if (piece != nullptr) *piece = segtext_piece{0, -1, nullptr, 0};
  if (segmenter == nullptr || piece == nullptr || (text == nullptr && length > 0) ||
      from > length || stop < from)
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  // Spans in characters would need the count of all before the piece; the
  // faithful ends of `exact` may run past the blanks of an empty line.
  if (segmenter->settings.unit != SEGTEXT_BYTES || segmenter->settings.exact)
    return fail(error, SEGTEXT_INVALID_ARGUMENT,
                "pieces are cut with byte offsets and the refinement only");
  if (length > SIZE_MAX / 2) return fail(error, SEGTEXT_TOO_LARGE);
  const BusyGuard guard(segmenter->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  const bool utf8 = segmenter->settings.decode.utf8;
  const size_t begin = piece_start(text, length, from, utf8);
  const size_t next = stop >= length ? length : piece_start(text, length, stop, utf8);
  segmenter->owned.clear();
  int32_t status = SEGTEXT_OK;
  try {
    status = run_piece(*segmenter, text, length, begin, std::max(next, begin), piece, error);
  } catch (...) {
    status = fail(error, SEGTEXT_NO_MEMORY);
  }
  segmenter->converted.clear();
  return status;
}

extern "C" SEGTEXT_API int32_t segtext_plan_pieces(segtext_segmenter* segmenter, const char* text,
                                                   size_t length, size_t piece_size, size_t* cuts,
                                                   size_t capacity, size_t* count,
                                                   segtext_error* error) noexcept {
  clear_error(error);
  if (count != nullptr) *count = 0;
  if (segmenter == nullptr || count == nullptr || (text == nullptr && length > 0) ||
      (cuts == nullptr && capacity > 0) || piece_size == 0)
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  if (length > SIZE_MAX / 2) return fail(error, SEGTEXT_TOO_LARGE);
  const BusyGuard guard(segmenter->busy);
  if (!guard.taken()) return fail(error, SEGTEXT_BUSY);
  int32_t status = SEGTEXT_OK;
  try {
    status = plan(*segmenter, text, length, piece_size, cuts, capacity, count, error);
  } catch (...) {
    status = fail(error, SEGTEXT_NO_MEMORY);
  }
  segmenter->converted.clear();
  segmenter->converted.shrink_if_over(size_t{64} << 20);
  return status;
}
