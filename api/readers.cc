// The two InputReaders: the host's NUL-terminated text, and a FragmentList
// served one fragment per call. Neither reads a byte outside the host's text.
#include <cstdint>
#include <cstring>

#include "api/segmenter_record.h"
#include "scanner/scanner.h"

namespace {
Segmenter* owner(Scanner* scanner) {
  return static_cast<Segmenter*>(scanner_get_extra(scanner));
}
}  // namespace

// Delivers the text from `cursor` up to and including its NUL. A null cursor
// means nothing is left: the NUL went out already, or the driver knows the
// scan starts past it.
int32_t read_plain_text(Scanner* scanner, char* destination, int32_t maximum) {
  Segmenter* segmenter = owner(scanner);
  const char* from = segmenter->cursor;
  if (from == nullptr) return 0;
  if (from == segmenter->text_base && *from == '\0') {
    segmenter->text_end = from;
    segmenter->cursor = nullptr;
    return 0;
  }
  segmenter->bracket_depth = 0;
  const size_t limit = static_cast<size_t>(maximum);
  const size_t rest = strnlen(from, limit);
  if (rest < limit) {  // the rest fits with its NUL
    std::memcpy(destination, from, rest + 1);
    segmenter->text_end = from + rest;
    segmenter->cursor = nullptr;
    return static_cast<int32_t>(rest + 1);
  }
  std::memcpy(destination, from, limit);
  segmenter->cursor = from + limit;
  return maximum;
}

namespace {
// The bytes a fragment serves: from its start up to the start of the next
// one (the gap after it goes with it), the last one up to its end and then
// a NUL. An empty fragment, one that the next starts on and one that would
// start before the text serve nothing.
int32_t served_total(const Fragment* fragment) {
  if (fragment->start < 0 || fragment->end <= fragment->start) return 0;
  const int64_t until = fragment->next == nullptr ? int64_t{fragment->end} + 1
                                                  : int64_t{fragment->next->start};
  const int64_t total = until - fragment->start;
  if (total <= 0) return 0;
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Of those, the bytes taken from the host's text (all but the last NUL).
int32_t host_bytes(const Fragment* fragment, int32_t total) {
  return fragment->next == nullptr ? total - 1 : total;
}

// The first fragment from `fragment` on that has something to serve.
Fragment* servable(Fragment* fragment) {
  while (fragment != nullptr && served_total(fragment) == 0) fragment = fragment->next;
  return fragment;
}

// Places `piece` bytes of a fragment's served bytes, beginning `served` bytes
// in, as though the whole fragment had been copied with strncpy: the host's
// bytes up to their first NUL, NUL from there on and for the final NUL. No
// byte of the host's text past the fragment is read.
void copy_fragment_bytes(char* destination, const char* source, int32_t from_host,
                         int32_t served, int32_t piece) {
  const bool after_nul =
      served > 0 && std::memchr(source, '\0', static_cast<size_t>(served)) != nullptr;
  int32_t copied = 0;
  if (!after_nul) {
    copied = from_host - served < piece ? from_host - served : piece;
    if (copied < 0) copied = 0;
    std::strncpy(destination, source + served, static_cast<size_t>(copied));
  }
  std::memset(destination + copied, 0, static_cast<size_t>(piece - copied));
}
}  // namespace

// Serves the next piece of the fragment under the list's cursor: the whole
// fragment when it fits, else at most `maximum` bytes, the cursor moving on
// with the final piece.
int32_t read_fragments(Scanner* scanner, char* destination, int32_t maximum) {
  Segmenter* segmenter = owner(scanner);
  auto* list = static_cast<FragmentList*>(segmenter->user_data);
  if (list->text == nullptr) return 0;  // a list without text has nothing to serve
  Fragment* fragment = servable(list->cursor);
  list->cursor = fragment;
  if (fragment == nullptr) return 0;

  segmenter->text_base = list->text + segmenter->scan_text_offset;
  segmenter->bracket_depth = 0;
  if (segmenter->scan_base_pending != 0) {
    segmenter->length = segmenter->scan_length_base;
    segmenter->scan_base_pending = 0;
  }

  const int32_t total = served_total(fragment);
  const int32_t served =
      segmenter->partial_fragment == fragment ? segmenter->partial_served : 0;
  const int32_t piece = total - served < maximum ? total - served : maximum;
  copy_fragment_bytes(destination, list->text + fragment->start,
                      host_bytes(fragment, total), served, piece);
  if (served + piece == total) {
    segmenter->partial_fragment = nullptr;
    segmenter->partial_served = 0;
    list->cursor = fragment->next;
  } else {
    segmenter->partial_fragment = fragment;
    segmenter->partial_served = served + piece;
  }
  return piece;
}

void begin_fragment_scan(Segmenter* segmenter, FragmentList* list) {
  if (list->cursor == nullptr) {
    list->cursor = list->first;
    segmenter->partial_fragment = nullptr;
  }
  Fragment* origin = list->cursor;
  if (segmenter->partial_fragment != origin) {
    segmenter->partial_fragment = nullptr;
    segmenter->partial_served = 0;
  }
  const int32_t served = segmenter->partial_served;
  const Fragment* first_served = served > 0 ? origin : servable(origin);
  const bool from_first = origin == list->first && served == 0;
  segmenter->scan_base_pending = 1;
  segmenter->scan_length_base =
      from_first && first_served != nullptr ? first_served->start : 0;
  segmenter->scan_text_offset =
      !from_first && first_served != nullptr ? first_served->start + served : 0;
}
