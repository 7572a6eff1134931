// Windows-1252 letter classes and case folding, shared by the tokenizer, the
// morphology and the lexicon generator so that all of them agree byte for
// byte on what a letter, a capital and a folded key are. Folding is a plain
// byte map: it lower-cases A-Z, the accented capitals 0xC0-0xDE (not the
// multiplication sign 0xD7) and the four capitals of the 0x80 row, and turns
// the right single quotation mark 0x92 into the apostrophe so that "don't"
// written with either finds the same entry.
#ifndef SEGMENTER_LANG_LETTERS_H_
#define SEGMENTER_LANG_LETTERS_H_

#include <array>
#include <cstdint>

namespace lang {

constexpr std::array<uint8_t, 256> make_fold_table() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[b] = static_cast<uint8_t>(b + 0x20);
  for (int b = 0xC0; b <= 0xDE; ++b)
    if (b != 0xD7) table[b] = static_cast<uint8_t>(b + 0x20);
  table[0x8A] = 0x9A;  // Š
  table[0x8C] = 0x9C;  // Œ
  table[0x8E] = 0x9E;  // Ž
  table[0x9F] = 0xFF;  // Ÿ
  table[0x92] = 0x27;  // ’ as apostrophe
  return table;
}

constexpr std::array<uint8_t, 256> fold_table = make_fold_table();

constexpr uint8_t fold(char c) { return fold_table[static_cast<uint8_t>(c)]; }

// True for the bytes that folding changes into a different letter: the
// capitals of Windows-1252.
constexpr bool is_upper(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b != 0x92 && fold_table[b] != b;
}

// Letters of Windows-1252: ASCII letters, the letters of the 0x80 row
// (Š Œ Ž š œ ž Ÿ ƒ), ª µ º and 0xC0-0xFF without × and ÷.
constexpr bool is_letter_byte(uint8_t b) {
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  switch (b) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  }
}

// The tokenizer and the morphology ask for every byte of a word, so the
// answer is read from a table.
constexpr std::array<bool, 256> make_letter_table() {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = is_letter_byte(static_cast<uint8_t>(b));
  return table;
}

constexpr std::array<bool, 256> letter_table = make_letter_table();

constexpr bool is_letter(char c) { return letter_table[static_cast<uint8_t>(c)]; }

constexpr bool is_lower(char c) { return is_letter(c) && !is_upper(c); }

}  // namespace lang

#endif  // SEGMENTER_LANG_LETTERS_H_
