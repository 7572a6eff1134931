// The two InputReaders: the host's NUL-terminated text, and a FragmentList
// served one fragment per call. Neither reads a byte outside the host's text.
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

// Serves the fragment under the list's cursor with the gap after it (the last
// one up to its end, then a NUL). Bytes after a NUL inside the host's bytes
// go out as NUL, so the count stays that of the fragment.
int32_t read_fragments(Scanner* scanner, char* destination, int32_t maximum) {
  Segmenter* segmenter = owner(scanner);
  auto* list = static_cast<FragmentList*>(segmenter->user_data);
  for (;;) {
    while (list->cursor != nullptr && list->cursor->end <= list->cursor->start)
      list->cursor = list->cursor->next;
    const Fragment* fragment = list->cursor;
    if (fragment == nullptr) return 0;

    segmenter->text_base = list->text;
    segmenter->bracket_depth = 0;
    const bool last = fragment->next == nullptr;
    const int32_t until = last ? fragment->end : fragment->next->start;
    const int32_t bytes = until > fragment->start ? until - fragment->start : 0;
    const int32_t total = bytes + (last ? 1 : 0);

    if (segmenter->length == 0 && fragment == list->first)
      segmenter->length = fragment->start;
    if (total == 0) {
      // A fragment that the next one starts on has nothing of its own; an
      // end of input here would cut off the fragments after it.
      list->cursor = fragment->next;
      continue;
    }

    const int32_t served =
        segmenter->partial_fragment == fragment ? segmenter->partial_served : 0;
    const int32_t rest = total - served;
    const int32_t piece = rest < maximum ? rest : maximum;
    const char* source = list->text + fragment->start;
    const int32_t from_host = bytes - served > piece ? piece : (bytes > served ? bytes - served : 0);
    // strncpy semantics over the whole fragment: a NUL ends the copy.
    const bool after_nul =
        served > 0 && std::memchr(source, '\0', static_cast<size_t>(served)) != nullptr;
    if (after_nul) {
      std::memset(destination, 0, static_cast<size_t>(piece));
    } else {
      std::strncpy(destination, source + served, static_cast<size_t>(from_host));
      std::memset(destination + from_host, 0, static_cast<size_t>(piece - from_host));
    }

    if (piece == rest) {
      segmenter->partial_fragment = nullptr;
      segmenter->partial_served = 0;
      list->cursor = fragment->next;
    } else {
      segmenter->partial_fragment = fragment;
      segmenter->partial_served = served + piece;
    }
    return piece;
  }
}
