// The two InputReaders: the host's NUL-terminated text, and a FragmentList
// served one fragment per call. Neither reads a byte outside the host's text.
#include <cstdint>
#include <cstring>

#include "api/internals.h"
#include "scanner/scanner.h"

namespace {
Segmenter* owner(Scanner* scanner) { return static_cast<Segmenter*>(scanner_get_extra(scanner)); }
}  // namespace

// What a delivery of `count` bytes of the plain text from `from` does
// besides placing them; `ended` when the last of them is the NUL, or when
// nothing was left of the text at the scan's start.
static void plain_text_delivered(Segmenter* segmenter, const char* from, size_t count, bool ended) {
  if (count > 0) segmenter->bracket_depth = 0;
  if (ended) {
    segmenter->text_end = count > 0 ? from + count - 1 : from;
    segmenter->cursor = nullptr;
  } else {
    segmenter->cursor = from + count;
  }
}

// Delivers the text from `cursor` up to and including its NUL. A null cursor
// means nothing is left: the NUL went out already, or the driver knows the
// scan starts past it.
int32_t read_plain_text(Scanner* scanner, char* destination, int32_t maximum) {
  Segmenter* segmenter = owner(scanner);
  const char* from = segmenter->cursor;
  if (from == nullptr) return 0;
  if (from == segmenter->text_base && *from == '\0') {
    plain_text_delivered(segmenter, from, 0, true);
    return 0;
  }
  const size_t limit = static_cast<size_t>(maximum);
  const size_t rest = strnlen(from, limit);
  const bool ended = rest < limit;  // the rest fits with its NUL
  const size_t count = ended ? rest + 1 : limit;
  std::memcpy(destination, from, count);
  plain_text_delivered(segmenter, from, count, ended);
  return static_cast<int32_t>(count);
}

void carried_text_delivered(Scanner* scanner, int64_t from, int32_t count, bool ended) {
  plain_text_delivered(owner(scanner), scanner->carried.host + from, static_cast<size_t>(count),
                       ended);
}

namespace {
// A fragment's host bytes run from its start up to the start of the next
// one (the gap after it goes with it); the last one's run to its own end and
// are followed by a NUL, counted here as one more byte.
int64_t serve_end(const Fragment* fragment) {
  return fragment->next == nullptr ? int64_t{fragment->end} + 1 : int64_t{fragment->next->start};
}

// Whether a fragment has bytes to serve in a scan that has served the text
// up to `floor`: not empty, not before the text, not starting before what
// went out already (a list that runs back in the text), and not one that
// the next fragment starts on.
bool servable(const Fragment* fragment, int64_t floor) {
  return fragment->start >= 0 && fragment->end > fragment->start && fragment->start >= floor &&
         serve_end(fragment) > fragment->start;
}

// The first fragment from `fragment` on that has bytes to serve, or null at
// the end of the list. A cycle among fragments that serve nothing ends the
// list too (Brent's cycle test: constant memory, linear time).
Fragment* next_servable(Fragment* fragment, int64_t floor) {
  const Fragment* mark = fragment;
  uint64_t steps = 0;
  uint64_t power = 1;
  while (fragment != nullptr && !servable(fragment, floor)) {
    fragment = fragment->next;
    if (fragment == mark) return nullptr;
    if (++steps == power) {
      mark = fragment;
      steps = 0;
      power *= 2;
    }
  }
  return fragment;
}

// Moves the scan onto the next fragment to serve; false at the end of the
// list. The scan's first fragment starts where the list left off.
bool enter_next_fragment(Segmenter* segmenter, FragmentList* list) {
  FragmentScan& scan = segmenter->fragment_scan;
  Fragment* fragment = next_servable(list->cursor, scan.floor);
  list->cursor = fragment;
  if (fragment == nullptr) return false;
  const bool resumes = scan.started == 0 && fragment == scan.resume_fragment;
  scan.serving = fragment;
  scan.served_to = resumes ? scan.resume_at : fragment->start;
  scan.padded = resumes ? scan.resume_padded : 0;
  scan.serve_end = serve_end(fragment);
  if (scan.started == 0) {
    scan.started = 1;
    scan.origin_fragment = fragment;
    scan.origin = scan.served_to;
    scan.origin_padded = scan.padded;
    segmenter->report_origin = static_cast<int32_t>(scan.origin);
  }
  return true;
}

// Places the next bytes of the fragment being served, at most `maximum`:
// the host's bytes, and NUL for the rest once the host's text has a NUL
// among them, so that the count stays and later fragments keep their
// offsets. In the last fragment such a NUL ends the text: nothing of the
// host's text lies past it to keep in step with.
int32_t serve_piece(FragmentScan& scan, const char* text, char* destination, int32_t maximum) {
  const bool last = scan.serving->next == nullptr;
  int64_t piece = scan.serve_end - scan.served_to;
  if (piece > maximum) piece = maximum;
  size_t copied = 0;
  if (scan.padded == 0) {
    const int64_t host_end = last ? scan.serve_end - 1 : scan.serve_end;
    int64_t host = host_end - scan.served_to;
    if (host > piece) host = piece;
    if (host > 0) {
      const char* from = text + scan.served_to;
      copied = strnlen(from, static_cast<size_t>(host));
      std::memcpy(destination, from, copied);
      if (copied < static_cast<size_t>(host)) {
        if (last) {
          scan.text_end = scan.served_to + static_cast<int64_t>(copied);
          scan.serve_end = scan.text_end + 1;
          piece = static_cast<int64_t>(copied) + 1;
        } else {
          scan.padded = 1;
        }
      }
    }
  }
  std::memset(destination + copied, 0, static_cast<size_t>(piece) - copied);
  scan.served_to += piece;
  return static_cast<int32_t>(piece);
}

ListProgress* find_progress(Segmenter* segmenter, const FragmentList* list) {
  for (ListProgress& record : segmenter->list_progress)
    if (record.list == list) return &record;
  return nullptr;
}

// The slot for a list's new record: its own, a free one, or the one used
// least recently.
ListProgress* progress_slot(Segmenter* segmenter, const FragmentList* list) {
  ListProgress* oldest = &segmenter->list_progress[0];
  for (ListProgress& record : segmenter->list_progress) {
    if (record.list == list || record.list == nullptr) return &record;
    if (record.used < oldest->used) oldest = &record;
  }
  return oldest;
}

// Whether a record still describes the fragment under the cursor, and
// where in it the list goes on.
bool still_valid(const ListProgress& record, const FragmentList* list, const Fragment* fragment) {
  return record.text == list->text && record.fragment == fragment &&
         fragment->start == record.start && fragment->end == record.end &&
         fragment->next == record.next && servable(fragment, -1) &&
         record.resume > fragment->start && record.resume < serve_end(fragment);
}
}  // namespace

// Serves the next piece of the fragment under the list's cursor: the whole
// fragment when it fits, else at most `maximum` bytes, the cursor moving on
// with the final piece.
int32_t read_fragments(Scanner* scanner, char* destination, int32_t maximum) {
  Segmenter* segmenter = owner(scanner);
  auto* list = static_cast<FragmentList*>(segmenter->user_data);
  if (list->text == nullptr) return 0;  // a list without text has nothing to serve
  FragmentScan& scan = segmenter->fragment_scan;
  if (scan.serving == nullptr && !enter_next_fragment(segmenter, list)) return 0;

  segmenter->text_base = list->text + scan.origin;
  segmenter->bracket_depth = 0;
  const int32_t piece = serve_piece(scan, list->text, destination, maximum);
  if (scan.served_to == scan.serve_end) {
    list->cursor = scan.serving->next;
    scan.floor = scan.serve_end;
    scan.serving = nullptr;
  }
  return piece;
}

void begin_fragment_scan(Segmenter* segmenter, FragmentList* list) {
  FragmentScan& scan = segmenter->fragment_scan;
  scan = FragmentScan{};
  scan.floor = -1;
  scan.text_end = -1;
  segmenter->report_origin = 0;
  ListProgress* record = find_progress(segmenter, list);
  const bool new_pass = list->cursor == nullptr;
  if (new_pass) list->cursor = list->first;
  if (record == nullptr) return;
  if (new_pass || !still_valid(*record, list, list->cursor)) {
    *record = ListProgress{};
    return;
  }
  scan.resume_fragment = list->cursor;
  scan.resume_at = record->resume;
  scan.resume_padded = record->padded;
  record->used = ++segmenter->progress_clock;
}

void end_fragment_scan(Segmenter* segmenter, FragmentList* list) {
  const FragmentScan& scan = segmenter->fragment_scan;
  if (scan.started == 0) return;  // nothing went out: the list stays as it was
  if (ListProgress* record = find_progress(segmenter, list)) *record = ListProgress{};
  if (segmenter->input_ended != 0) return;  // the pass is complete, the cursor null

  // Walk the fragments as the reader served them to the first byte that
  // the scan did not consume.
  int64_t left = segmenter->length;
  Fragment* fragment = scan.origin_fragment;
  int64_t from = scan.origin;
  while (fragment != nullptr) {
    const int64_t end =
        fragment->next == nullptr && scan.text_end >= 0 ? scan.text_end + 1 : serve_end(fragment);
    if (left < end - from) break;
    left -= end - from;
    fragment = next_servable(fragment->next, end);
    if (fragment != nullptr) from = fragment->start;
  }
  list->cursor = fragment;
  if (fragment == nullptr || (left == 0 && from == fragment->start)) return;

  const int64_t resume = from + left;
  const int64_t checked_from = fragment == scan.origin_fragment ? scan.origin : fragment->start;
  const bool padded_before = fragment == scan.origin_fragment && scan.origin_padded != 0;
  const size_t span = static_cast<size_t>(resume - checked_from);
  const bool padded = padded_before || strnlen(list->text + checked_from, span) < span;
  ListProgress* record = progress_slot(segmenter, list);
  *record = ListProgress{list,
                         list->text,
                         fragment,
                         fragment->start,
                         fragment->end,
                         fragment->next,
                         static_cast<int32_t>(resume),
                         padded ? 1 : 0,
                         ++segmenter->progress_clock};
}
