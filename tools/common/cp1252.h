// The Windows-1252 code page of lang/, under the short names the tools use.
#ifndef SEGMENTER_TOOLS_COMMON_CP1252_H_
#define SEGMENTER_TOOLS_COMMON_CP1252_H_

#include "lang/cp1252.h"

using lang::cp1252_byte;
using lang::cp1252_code_point;

#endif  // SEGMENTER_TOOLS_COMMON_CP1252_H_
