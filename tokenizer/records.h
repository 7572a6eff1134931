// The codes and records of one call: the interface's codes under short
// names, what an abbreviation token is, and a token as the block lays it out.
#ifndef SEGMENTER_TOKENIZER_RECORDS_H_
#define SEGMENTER_TOKENIZER_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "tokenizer/tokenizer.h"

namespace tok {

// The codes of the interface, under the short names used here.
enum Type : int32_t {
  lower_word = QA_TYPE_LOWER_WORD,
  capital_word = QA_TYPE_CAPITAL_WORD,
  number = QA_TYPE_NUMBER,
  sentence_mark = QA_TYPE_SENTENCE_MARK,
  quotation_mark = QA_TYPE_QUOTATION_MARK,
  abbreviation = QA_TYPE_ABBREVIATION,
  opening_bracket = QA_TYPE_OPENING_BRACKET,
  closing_bracket = QA_TYPE_CLOSING_BRACKET,
  punctuation = QA_TYPE_PUNCTUATION,
  symbol = QA_TYPE_SYMBOL,
};

enum Kind : int32_t {
  word_kind = QA_KIND_WORD,
  abbreviation_kind = QA_KIND_ABBREVIATION,
  number_kind = QA_KIND_NUMBER,
  sentence_mark_kind = QA_KIND_SENTENCE_MARK,
  quotation_kind = QA_KIND_QUOTATION_MARK,
  title_kind = QA_KIND_TITLE,
  bracket_kind = QA_KIND_BRACKET,
  punctuation_kind = QA_KIND_PUNCTUATION,
  symbol_kind = QA_KIND_SYMBOL,
};

// What an abbreviation token is, beyond the listed kinds.
// `item` is the number or letter of a list item ("1.)", German "3."), which
// never ends a sentence.
// `letter` is a small letter with its full stop ("a.", the last part of
// "u. a." on its own), judged by the word after it.
enum class Abbrev : uint8_t { none, title, inner, final, initial, ordinal, acronym, item, letter };

enum class QuoteRole : uint8_t { none, opening, closing };

// One token as laid out in the block: the record the segmenter reads,
// followed by what only the tokenizer needs while it sets the marks.
struct Record {
  Token token;
  TokenInfo info;
  Abbrev abbrev;
  QuoteRole role;
  bool dotted;  // a word or number whose parts a full stop joins ("end.The")
};

// The one allocation of a call: the list, then its records, then the text
// copies. freeTokenHandle frees the block through the list.
struct Block {
  TokenList list;
};
static_assert(offsetof(Block, list) == 0, "a list pointer is its block's address");

struct Piece {
  size_t start;
  size_t end;
  Type type;
  Abbrev abbrev;
  bool dotted;  // see Record
};

}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_RECORDS_H_
