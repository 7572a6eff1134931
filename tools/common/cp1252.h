// The Windows-1252 code page table of the public headers, for the tools and
// the lexicon generator.
#ifndef SEGMENTER_TOOLS_COMMON_CP1252_H_
#define SEGMENTER_TOOLS_COMMON_CP1252_H_

#include "bindings/cpp/segmenter/cp1252.hpp"

using segmenter::text::cp1252_byte;
using segmenter::text::cp1252_code_point;

#endif  // SEGMENTER_TOOLS_COMMON_CP1252_H_
