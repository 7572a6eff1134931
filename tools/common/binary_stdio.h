// Standard input, output and error as plain bytes on every platform: the
// Windows C runtime would otherwise write LF as CR LF, and stop reading at
// the first Ctrl-Z byte, so that offsets would no longer match the text.
#ifndef SEGMENTER_TOOLS_COMMON_BINARY_STDIO_H_
#define SEGMENTER_TOOLS_COMMON_BINARY_STDIO_H_

#include <cstdio>
#include <initializer_list>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

inline void use_binary_stdio() {
#if defined(_WIN32)
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
#endif
}

#endif  // SEGMENTER_TOOLS_COMMON_BINARY_STDIO_H_
