// Filling in a caller's segtext_error, and the fixed message of each status.
#ifndef SEGMENTER_TEXT_ERRORS_H_
#define SEGMENTER_TEXT_ERRORS_H_

#include <cstdint>

#include "text/text.h"

namespace segtext {

// Clears `error` (when not null) to the state of a call that went well.
void clear_error(segtext_error* error) noexcept;

// Sets `error` to `status` with its fixed message, or `message` when given,
// and returns `status`, so that `return fail(error, ...)` reads as it does.
int32_t fail(segtext_error* error, int32_t status, const char* message = nullptr) noexcept;

// The same for invalid UTF-8 at byte `offset` of the input.
int32_t fail_invalid(segtext_error* error, int64_t offset) noexcept;

}  // namespace segtext

#endif  // SEGMENTER_TEXT_ERRORS_H_
