// The white space of Unicode that Windows-1252 lacks: the spaces and the
// line and paragraph separators, which the text library gives the
// segmenter as blanks. Shared by the tool's output and the tests.
#ifndef SEGMENTER_TOOLS_COMMON_WHITE_SPACE_H_
#define SEGMENTER_TOOLS_COMMON_WHITE_SPACE_H_

inline bool is_wide_space(char32_t c) {
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

#endif  // SEGMENTER_TOOLS_COMMON_WHITE_SPACE_H_
