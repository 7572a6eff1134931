/*
 * Turns the caller's option struct into the Settings a handle works with, and fills such a struct
 * with defaults. Every check comes before the first write, so a rejected struct leaves the
 * Settings as they were. A null options pointer takes the same path, through a local struct of
 * defaults.
 */
#include "text/settings.h"

#include "text/errors.h"

namespace segtext {

int32_t read_options(const segtext_options* options, Settings* settings,
                     segtext_error* error) noexcept {
  segtext_options defaults;
  segtext_options_init(&defaults);
  if (options == nullptr) options = &defaults;
  // Checked before the other fields are read, since a shorter struct may end before them. A larger
  // size passes, and the extra bytes are ignored.
  if (options->struct_size < sizeof(segtext_options))
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "segtext_options.struct_size is too small");
  if (options->encoding != SEGTEXT_UTF8 && options->encoding != SEGTEXT_CP1252 &&
      options->encoding != SEGTEXT_LATIN1)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "unknown encoding");
  if (options->invalid != SEGTEXT_INVALID_ERROR && options->invalid != SEGTEXT_INVALID_REPLACE)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "unknown treatment of invalid UTF-8");
  if (options->unit != SEGTEXT_BYTES && options->unit != SEGTEXT_CODE_POINTS &&
      options->unit != SEGTEXT_UTF16)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "unknown unit");
  if (options->line_breaks != SEGTEXT_LINE_BREAKS_NEVER &&
      options->line_breaks != SEGTEXT_LINE_BREAKS_ALWAYS &&
      options->line_breaks != SEGTEXT_LINE_BREAKS_AUTO)
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "unknown line_breaks");
  // SEGTEXT_CP1252 has no flag of its own: it leaves both utf8 and latin1 false.
  settings->decode.utf8 = options->encoding == SEGTEXT_UTF8;
  settings->decode.latin1 = options->encoding == SEGTEXT_LATIN1;
  settings->decode.replace_invalid = options->invalid == SEGTEXT_INVALID_REPLACE;
  settings->unit = options->unit;
  settings->exact = options->exact != 0;
  // The refinement runs over the six functions' result without line mode
  // and decides line breaks itself.
  settings->line_mode = settings->exact && options->line_breaks == SEGTEXT_LINE_BREAKS_ALWAYS;
  // Set whatever `exact` is: SEGTEXT_LINE_BREAKS_ALWAYS without `exact` gives line_mode false and
  // LineBreaks::always here.
  settings->line_breaks =
      options->line_breaks == SEGTEXT_LINE_BREAKS_ALWAYS  ? refine::LineBreaks::always
      : options->line_breaks == SEGTEXT_LINE_BREAKS_NEVER ? refine::LineBreaks::never
                                                          : refine::LineBreaks::automatic;
  return SEGTEXT_OK;
}

}  // namespace segtext

extern "C" SEGTEXT_API void segtext_options_init(segtext_options* options) noexcept {
  if (options == nullptr) return;
  *options = segtext_options{};
  // Callers need this size for read_options to accept the struct.
  options->struct_size = sizeof(segtext_options);
  options->line_breaks = SEGTEXT_LINE_BREAKS_AUTO;
}
