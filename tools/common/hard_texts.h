// Texts that prose rarely holds and that make a scan read far ahead: a long
// line of lower-case words, short lines that each open a marked block that
// never closes, any text with such a block opened before every line, a run
// of initials, and any text repeated to a length.
// Shared by the benchmarks and the training run of the profiled build.
#ifndef SEGMENTER_TOOLS_COMMON_HARD_TEXTS_H_
#define SEGMENTER_TOOLS_COMMON_HARD_TEXTS_H_

#include <cstddef>
#include <string>

// One line of lower-case words of about `size` bytes, with its line feed.
inline std::string lower_case_line(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i)
    text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 17);
  return text + "\n";
}

// `line` again and again, until there are at least `size` bytes.
inline std::string repeated(const char* line, size_t size) {
  std::string text;
  while (text.size() < size) text += line;
  return text;
}

// `text` with a marked block opened at the start of every line, never closed.
inline std::string opening_every_line(const std::string& text) {
  std::string opened = ":t. ";
  for (const char byte : text) {
    opened += byte;
    if (byte == '\n') opened += ":t. ";
  }
  return opened;
}

// `text` again and again, cut to `size` bytes.
inline std::string repeated_to(const std::string& text, size_t size) {
  std::string out;
  if (text.empty()) return out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

// Initials and blanks, "A. B. C. ", for about `size` bytes.
inline std::string run_of_initials(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) {
    text += static_cast<char>('A' + i % 26);
    text += ". ";
  }
  return text;
}

#endif  // SEGMENTER_TOOLS_COMMON_HARD_TEXTS_H_
