// Reads a whole file, or standard input for a null path or "-", as bytes.
// On failure it says why on standard error, prefixed with the program name.
#ifndef SEGMENTER_TOOLS_COMMON_READ_INPUT_H_
#define SEGMENTER_TOOLS_COMMON_READ_INPUT_H_

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

inline bool read_input(const char* program, const char* path, std::string* text) {
  const bool from_stdin = path == nullptr || std::strcmp(path, "-") == 0;
  std::FILE* file = from_stdin ? stdin : std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: cannot open '%s': %s\n", program, path, std::strerror(errno));
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  if (failed)
    std::fprintf(stderr, "%s: cannot read '%s'\n", program, from_stdin ? "standard input" : path);
  if (!from_stdin) std::fclose(file);
  return !failed;
}

#endif  // SEGMENTER_TOOLS_COMMON_READ_INPUT_H_
