// Cuts a Windows-1252 text into tokens for the segmenter's verification
// walk. A call finds the tokens once, counting them and their bytes, then
// lays them out in one block (list, records, text copies) allocated in
// between; then the marks are set from what follows each sentence mark and
// abbreviation (tokenizer/marks.h).
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lang/language.h"
#include "lang/letters.h"
#include "tokenizer/abbreviations.h"
#include "tokenizer/byte_classes.h"
#include "tokenizer/knowledge.h"
#include "tokenizer/marks.h"
#include "tokenizer/records.h"
#include "tokenizer/tokenizer.h"

#define EXPORT extern "C" QA_TOKENIZER_API

namespace tok {
namespace {

// The end of a word or number that starts at `start`: letters and digits,
// joined by inner hyphens, apostrophes between letters, full stops before a
// letter or digit ("e.g", "3.5", "z.B") and , : / between digits.
// `*dotted` tells whether an inner full stop joins two parts.
[[gnu::always_inline]] inline size_t word_end(const char* text, size_t start, bool* dotted) {
  size_t i = start;
  for (;;) {
    while (is_alnum(text[i])) ++i;
    const char c = text[i];
    if (!is(c, joiner_byte)) return i;  // the NUL too
    const char next = text[i + 1];      // readable: text[i] is not the NUL
    if ((c == '-' || c == '.') && is_alnum(next)) {
      *dotted = *dotted || c == '.';
      i += 1;
      continue;
    }
    if (is_apostrophe(c) && lang::is_letter(text[i - 1]) && lang::is_letter(next)) {
      i += 1;
      continue;
    }
    if ((c == ',' || c == ':' || c == '/') && is_digit(text[i - 1]) && is_digit(next)) {
      i += 1;
      continue;
    }
    return i;
  }
}

// The next token at or after `pos`, skipping blanks; false at the end,
// with piece->start at the NUL. Inlined where the tokens are counted: a call
// per token saves and restores as many registers as a short word has bytes.
[[gnu::always_inline]] inline bool next_piece(const char* text, size_t pos,
                                              const Knowledge& knowledge, Piece* piece) {
  while (is_blank(text[pos])) ++pos;
  const char c = text[pos];
  piece->start = pos;
  if (c == '\0') return false;
  piece->abbrev = Abbrev::none;
  piece->dotted = false;
  const uint8_t classes = byte_classes[byte(c)];
  if ((classes & (digit_byte | letter_byte)) != 0) {
    bool dotted = false;
    size_t end = word_end(text, pos, &dotted);
    piece->type = (classes & digit_byte) != 0     ? number
                  : (classes & capital_byte) != 0 ? capital_word
                                                  : lower_word;
    if (text[end] == '.' && text[end + 1] != '.') {
      piece->abbrev = classify(text, pos, end, dotted, knowledge);
      if (piece->abbrev != Abbrev::none) {
        piece->type = abbreviation;
        end += 1;
      }
    }
    piece->end = end;
    piece->dotted = dotted;
    return true;
  }
  size_t end = pos + 1;
  if (is_mark(c)) {
    while (is_mark(text[end])) ++end;
    piece->type = sentence_mark;
  } else if (is_quote(c)) {
    piece->type = quotation_mark;
  } else if (c == '(' || c == '[' || c == '{' || c == '<') {
    piece->type = opening_bracket;
  } else if (c == ')' || c == ']' || c == '}' || c == '>') {
    piece->type = closing_bracket;
  } else if (is_punctuation(c)) {
    while (text[end] == c) ++end;
    piece->type = punctuation;
  } else {
    piece->type = symbol;
  }
  piece->end = end;
  return true;
}

constexpr Kind kind_of_type(int32_t type) {
  switch (type) {
    case lower_word:
    case capital_word:
      return word_kind;
    case number:
      return number_kind;
    case sentence_mark:
      return sentence_mark_kind;
    case quotation_mark:
      return quotation_kind;
    case abbreviation:
      return abbreviation_kind;  // but a title's, below
    case opening_bracket:
    case closing_bracket:
      return bracket_kind;
    case punctuation:
      return punctuation_kind;
    default:
      return symbol_kind;
  }
}

// Asked for every token: a load instead of the switch's jump.
constexpr auto kinds_of_types = [] {
  std::array<Kind, symbol + 1> kinds{};
  for (int32_t type = 0; type <= symbol; ++type) kinds[type] = kind_of_type(type);
  return kinds;
}();

Kind kind_of(const Piece& piece) {
  // Only an abbreviation is a title.
  return piece.abbrev == Abbrev::title ? title_kind : kinds_of_types[piece.type];
}
// The pieces of a text, found once: the first `kept` are kept on the stack
// while they are counted, so that laying them out needs no second scan; a
// text with more pieces than that finds the rest again from where the kept
// ones end.
class Pieces {
 public:
  Pieces(const char* text, const Knowledge& knowledge) : text_(text), knowledge_(knowledge) {}

  // Counts the pieces and their bytes; false when the text is too long.
  bool count(size_t* count, size_t* bytes) {
    // Counted in locals, which the stores into the pieces cannot touch.
    size_t pieces = 0;
    size_t piece_bytes = 0;
    // Each piece is found in its place: copying it there would read it
    // back just after it was written.
    Piece beyond{};
    for (size_t pos = 0;;) {
      Piece* piece = pieces < kept ? &kept_[pieces] : &beyond;
      if (!next_piece(text_, pos, knowledge_, piece)) {
        count_ = pieces;
        nul_ = piece->start;
        *count = pieces;
        *bytes = piece_bytes;
        // The pieces end in order, so the last one tells whether any ends
        // too far for the offsets.
        return pos <= static_cast<size_t>(INT32_MAX) - 1;
      }
      ++pieces;
      piece_bytes += piece->end - piece->start + 1;
      pos = piece->end;
    }
  }

  // The blank bytes after `piece`, the one at `index`: those that the next
  // piece (or the end of the text) was found behind; a kept piece after the
  // last one holds where the text ends. Only past the kept pieces are they
  // counted again.
  size_t blanks_after(size_t index, const Piece& piece) const {
    if (index + 1 < kept) return kept_[index + 1].start - piece.end;
    if (index + 1 == count_) return nul_ - piece.end;
    size_t blanks = 0;
    while (is_blank(text_[piece.end + blanks])) ++blanks;
    return blanks;
  }

  // The piece at `index`, asked for in order from 0 after count().
  const Piece& at(size_t index) {
    if (index < kept) return kept_[index];
    next_piece(text_, index == kept ? kept_[kept - 1].end : rest_.end, knowledge_, &rest_);
    return rest_;
  }

 private:
  static constexpr size_t kept = 64;
  const char* text_;
  const Knowledge& knowledge_;
  Piece kept_[kept];
  Piece rest_{};
  size_t count_ = 0;
  size_t nul_ = 0;  // where the text ends
};

// Copies the few bytes of most tokens without a library call: two moves of
// the widest size that fits, overlapping in the middle.
inline void copy_short(char* to, const char* from, size_t length) {
  const auto move = [&](auto unit) {
    decltype(unit) head;
    decltype(unit) tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  };
  if (length > 16) {
    std::memcpy(to, from, length);
  } else if (length >= 8) {
    move(uint64_t{});
  } else if (length >= 4) {
    move(uint32_t{});
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

// A null result with *out_of_memory still false means the text was refused.
TokenList* tokenize(const char* text, const Knowledge& knowledge, void* morph,
                    bool* out_of_memory) {
  *out_of_memory = false;
  if (text == nullptr) return nullptr;
  Pieces pieces(text, knowledge);
  size_t count = 0;
  size_t bytes = 0;
  if (!pieces.count(&count, &bytes)) return nullptr;
  const size_t header = sizeof(Block);
  const size_t records = count * sizeof(Record);
  // malloc, not calloc: the C library serves small blocks of a size it has
  // just seen freed from a per-thread cache that calloc passes by. Every
  // field is written below.
  auto* block = static_cast<Block*>(std::malloc(header + records + bytes));
  if (block == nullptr) {
    *out_of_memory = true;
    return nullptr;
  }
  auto* record = reinterpret_cast<Record*>(reinterpret_cast<char*>(block) + header);
  char* copy = reinterpret_cast<char*>(record) + records;
  uint64_t quotes = 0;
  uint64_t candidates = 0;

  for (size_t i = 0; i < count; ++i) {
    const Piece& piece = pieces.at(i);
    const size_t length = piece.end - piece.start;
    copy_short(copy, text + piece.start, length);
    copy[length] = '\0';
    const size_t blanks = pieces.blanks_after(i, piece);
    // Every field at once, the reserved ones zero: the stores of one
    // record go out together instead of over a zeroed block.
    Record& r = record[i];
    Token token{};
    token.type = piece.type;
    token.text = copy;
    token.start = static_cast<int32_t>(piece.start);
    token.end = static_cast<int32_t>(piece.end);
    token.aux_count = static_cast<int16_t>(std::min<size_t>(blanks, INT16_MAX));
    token.next = i + 1 < count ? &record[i + 1].token : nullptr;
    token.info = &r.info;
    r = Record{token, TokenInfo{0, kind_of(piece)}, piece.abbrev, QuoteRole::none, piece.dotted};
    if (i < Marker::listed) {
      quotes |= uint64_t{piece.type == quotation_mark} << i;
      candidates |= uint64_t{piece.type == sentence_mark || piece.type == abbreviation} << i;
    }
    copy += length + 1;
  }
  Marker(record, count, morph, knowledge.language).run(quotes, candidates);
  block->list.first = count > 0 ? &record[0].token : nullptr;
  block->list.last = count > 0 ? &record[count - 1].token : nullptr;
  block->list.cursor = nullptr;
  return &block->list;
}

}  // namespace
}  // namespace tok

EXPORT int32_t QaTokenizer_ProcessString(void* tokenizer, char* text, TokenList** list,
                                         int32_t /*options*/, int32_t /*mode*/) {
  if (tokenizer == nullptr || list == nullptr) return 1;
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  bool out_of_memory = false;
  TokenList* result = tok::tokenize(text, handle->fields.knowledge, handle->morph, &out_of_memory);
  if (result == nullptr) {
    if (out_of_memory) {
      // Saturates rather than wrapping back to "no failure".
      std::atomic_ref<uint32_t> failures(handle->fields.memory_failures);
      uint32_t seen = failures.load(std::memory_order_relaxed);
      while (seen != UINT32_MAX &&
             !failures.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed)) {
      }
    }
    return 1;
  }
  *list = result;
  return 0;
}

EXPORT TokenList* tokenize_char(void* /*handle*/, char* text, int32_t /*options*/, int32_t language,
                                int32_t /*mode*/) {
  bool out_of_memory = false;
  return tok::tokenize(text, {lang::language_for(language), nullptr}, nullptr, &out_of_memory);
}
