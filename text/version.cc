/*
 * Hands C callers the version string this library was built with.
 */
#include "text/text.h"

extern "C" SEGTEXT_API const char* segtext_version(void) noexcept { return SEGTEXT_VERSION_STRING; }
