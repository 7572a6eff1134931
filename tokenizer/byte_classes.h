// What each byte is to the tokenizer, in one table made at compile time.
// In an unnamed namespace: see the questions below.
#ifndef SEGMENTER_TOKENIZER_BYTE_CLASSES_H_
#define SEGMENTER_TOKENIZER_BYTE_CLASSES_H_

#include <array>
#include <cstdint>

#include "lang/letters.h"
#include "tokenizer/byte_sets.h"

namespace tok {
namespace {

constexpr uint8_t byte(char c) { return static_cast<uint8_t>(c); }

// What a byte can be to the tokenizer; every byte of a text is asked, so
// the answers stand in one table made at compile time.
enum ByteClass : uint8_t {
  blank_byte = 1,  // separates tokens and belongs to none
  digit_byte = 2,
  letter_byte = 4,
  mark_byte = 8,          // . ! ?
  quote_byte = 16,        // quote_bytes
  punctuation_byte = 32,  // , ; : - 0x85 0x96 0x97
  joiner_byte = 64,       // - . , : / and the apostrophes: may join two parts of a word
  capital_byte = 128,     // lang::is_upper: a word that begins with it is a capital_word
};

constexpr uint8_t class_of_byte(uint8_t b) {
  uint8_t classes = 0;
  switch (b) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case 0xA0:
      classes |= blank_byte;
      break;
    case '.':
    case '!':
    case '?':
      classes |= mark_byte;
      break;
    case ',':
    case ';':
    case ':':
    case '-':
    case 0x85:
    case 0x96:
    case 0x97:
      classes |= punctuation_byte;
      break;
    default:
      break;
  }
  switch (b) {
    case '-':
    case '.':
    case ',':
    case ':':
    case '/':
    case '\'':
    case 0x92:
      classes |= joiner_byte;
      break;
    default:
      break;
  }
  if (b >= '0' && b <= '9') classes |= digit_byte;
  if (lang::is_letter_byte(b)) classes |= letter_byte;
  if (lang::is_upper(static_cast<char>(b))) classes |= capital_byte;
  for (const char* q = quote_bytes; *q != '\0'; ++q)
    if (byte(*q) == b) classes |= quote_byte;
  return classes;
}

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = class_of_byte(static_cast<uint8_t>(b));
  return table;
}

constexpr std::array<uint8_t, 256> byte_classes = make_byte_classes();

constexpr bool is(char c, uint8_t classes) { return (byte_classes[byte(c)] & classes) != 0; }

// Internal to each file that asks, as they were when the tokenizer was one
// file: marked inline, they change the compiler's inlining in the token loop
// (measured in instructions per call), and not every file asks every one.
[[maybe_unused]] bool is_blank(char c) { return is(c, blank_byte); }
[[maybe_unused]] bool is_digit(char c) { return is(c, digit_byte); }
[[maybe_unused]] bool is_alnum(char c) { return is(c, digit_byte | letter_byte); }
[[maybe_unused]] bool is_apostrophe(char c) { return c == '\'' || byte(c) == 0x92; }
[[maybe_unused]] bool is_mark(char c) { return is(c, mark_byte); }
[[maybe_unused]] bool is_quote(char c) { return is(c, quote_byte); }
[[maybe_unused]] bool is_punctuation(char c) { return is(c, punctuation_byte); }

}  // namespace
}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_BYTE_CLASSES_H_
