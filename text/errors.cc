/*
 * Records how a call ended in the caller's segtext_error and gives each status its fixed English
 * text. fail resets the record through clear_error before writing to it, and fail_invalid adds the
 * offset and its own message on top of fail. A null record is accepted throughout, and both fail
 * functions still return their status.
 */
#include "text/errors.h"

#include <cstdio>
#include <cstring>

namespace segtext {

void clear_error(segtext_error* error) noexcept {
  if (error == nullptr) return;
  error->status = SEGTEXT_OK;
  error->reserved = 0;
  error->offset = -1;
  error->line = 0;
  error->index = -1;
  error->message[0] = '\0';
}

int32_t fail(segtext_error* error, int32_t status, const char* message) noexcept {
  if (error == nullptr) return status;
  // Both are read before clear_error wipes them. The line is put back only for SEGTEXT_BAD_LINE,
  // where list_status has stored it just before.
  const int64_t index = error->index;  // a batch sets it before the text runs
  const int64_t line = error->line;
  clear_error(error);
  error->status = status;
  error->index = index;
  if (status == SEGTEXT_BAD_LINE) error->line = line;
  // An empty message counts as none, and a text that is too long is cut to fit. `message` must not
  // point into error->message, which clear_error has just emptied.
  std::snprintf(
      error->message, sizeof error->message, "%s",
      message != nullptr && message[0] != '\0' ? message : segtext_status_message(status));
  return status;
}

int32_t fail_invalid(segtext_error* error, int64_t offset) noexcept {
  if (error == nullptr) return SEGTEXT_INVALID_UTF8;
  fail(error, SEGTEXT_INVALID_UTF8);
  // Set after fail, which resets the offset to -1.
  error->offset = offset;
  std::snprintf(error->message, sizeof error->message, "invalid UTF-8 at byte %lld",
                static_cast<long long>(offset));
  return SEGTEXT_INVALID_UTF8;
}

}  // namespace segtext

extern "C" SEGTEXT_API const char* segtext_status_message(int32_t status) noexcept {
  switch (status) {
    case SEGTEXT_OK:
      return "no error";
    case SEGTEXT_INVALID_ARGUMENT:
      return "invalid argument";
    case SEGTEXT_NO_MEMORY:
      return "out of memory";
    case SEGTEXT_INVALID_UTF8:
      return "invalid UTF-8";
    case SEGTEXT_BUSY:
      return "the handle is in use by another call";
    case SEGTEXT_TOO_LARGE:
      return "the text is larger than the segmenter takes";
    case SEGTEXT_UNKNOWN_LANGUAGE:
      return "unknown language";
    case SEGTEXT_CANNOT_READ:
      return "a word list cannot be read";
    case SEGTEXT_BAD_LINE:
      return "a word list has a bad line";
    case SEGTEXT_NO_SPACE:
      return "the span array is too small";
    case SEGTEXT_STOPPED:
      return "the callback stopped the call";
    case SEGTEXT_WRONG_STATE:
      return "the stream failed before; reset it";
    default:
      return "unknown status";
  }
}
