// The byte sets the tokenizer shares with the segmenter's rules. The library
// includes nothing of the segmenter, so they are written out here; a test
// holds them byte for byte against the rules' QUOTE.
#ifndef SEGMENTER_TOKENIZER_BYTE_SETS_H_
#define SEGMENTER_TOKENIZER_BYTE_SETS_H_

#include <cstring>

namespace tok {

// The quotation marks of Windows-1252, straight and curly.
inline constexpr char quote_bytes[] = "\"'\x82\x84\x8B\x91\x92\x93\x94\x9B\xAB\xBB";

inline bool in_byte_set(const char* set, char c) {
  return c != '\0' && std::strchr(set, c) != nullptr;
}

}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_BYTE_SETS_H_
