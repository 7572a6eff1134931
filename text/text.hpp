// The text of a caller, in UTF-8 or Windows-1252, as the segmenter reads it.
//
// The library reads Windows-1252 bytes. A character of the input that the
// code page has becomes its byte; one it lacks becomes the stand-in of its
// kind (unicode_kinds.hpp), chosen so that it neither makes nor hides a
// sentence boundary: a capital for a capital, a small letter for a small
// letter, a neutral symbol for a symbol or an emoji, nothing for a combining
// mark. Offsets in the converted text map back to the input's own bytes and
// characters (code points) by walking both in step, so that no table per
// byte is kept.
#ifndef SEGMENTER_TEXT_HPP_
#define SEGMENTER_TEXT_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp1252.hpp"
#include "unicode_kinds.hpp"

namespace segmenter {

enum class Encoding { utf8, cp1252 };

// What becomes of a byte sequence that is not UTF-8: an error, or U+FFFD.
enum class InvalidUtf8 { error, replace };

// A place in the input: bytes and characters (code points) before it.
struct Position {
  size_t byte = 0;
  size_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

namespace text {

// Appends the UTF-8 form of a code point.
inline void append_utf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One character of UTF-8 at the start of `bytes`.
struct Decoded {
  enum Status { ok, invalid, incomplete } status;
  char32_t code_point;  // U+FFFD unless ok
  size_t length;        // bytes taken: the character, or the invalid part
};

// Decodes strictly (no overlong forms, surrogates or values past U+10FFFF).
// An invalid sequence takes its longest valid-looking start, as the Unicode
// standard recommends for replacement; `incomplete` means that `bytes` ends
// inside a character that more bytes could still complete.
inline Decoded decode_utf8(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return {Decoded::ok, b0, 1};
  size_t need;
  char32_t c;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, c = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, c = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {Decoded::invalid, 0xFFFD, 1};
  }
  for (size_t k = 1; k <= need; ++k) {
    if (k >= bytes.size()) return {Decoded::incomplete, 0xFFFD, k};
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
      return {Decoded::invalid, 0xFFFD, k};
    c = (c << 6) | (b & 0x3F);
  }
  return {Decoded::ok, c, need + 1};
}

// The kind of a code point that Windows-1252 lacks.
inline unicode::Kind kind_of(char32_t c) {
  size_t low = 0, high = std::size(unicode::kind_ranges);
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (unicode::kind_ranges[mid].last < c) {
      low = mid + 1;
    } else if (unicode::kind_ranges[mid].first > c) {
      high = mid;
    } else {
      return unicode::kind_ranges[mid].kind;
    }
  }
  return unicode::Kind::symbol;
}

// A letter or digit, in or out of the code page: what a space is put before
// after a wide full stop.
inline bool is_alnum(char32_t c) {
  if (c < 0x80) return (c | 0x20) - 'a' < 26 || c - '0' < 10;
  const int byte = cp1252_byte(c);
  if (byte >= 0) {
    switch (byte) {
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
        return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
  }
  using unicode::Kind;
  const Kind kind = kind_of(c);
  if (kind == Kind::full_width_ascii) return is_alnum(c - 0xFEE0);
  return kind == Kind::upper || kind == Kind::lower || kind == Kind::digit;
}

// One character of the input and the bytes that stand for it.
struct Step {
  enum Status { ok, invalid, need_more } status;
  size_t length;  // input bytes of the character
  uint8_t count;  // converted bytes, 0 to 2
  char bytes[2];
};

// Reads characters one at a time. The bytes of a character depend on the
// character after it only after a wide full stop, so a step needs the input
// up to the end of the next character, or the end of the input (`final`).
class Walker {
 public:
  Walker(Encoding encoding, InvalidUtf8 invalid) : encoding_(encoding), invalid_(invalid) {}

  Step step(std::string_view input, size_t at, bool final) const {
    if (encoding_ == Encoding::cp1252) return {Step::ok, 1, 1, {input[at], 0}};
    const Decoded d = decode_utf8(input.substr(at));
    if (d.status == Decoded::incomplete && !final) return {Step::need_more, 0, 0, {}};
    if (d.status != Decoded::ok) {
      if (invalid_ == InvalidUtf8::error) return {Step::invalid, 0, 0, {}};
      return with_bytes(unicode::stand_in_bytes[0], d.length);
    }
    const int byte = cp1252_byte(d.code_point);
    if (byte >= 0) return {Step::ok, d.length, 1, {static_cast<char>(byte), 0}};
    using unicode::Kind;
    const Kind kind = kind_of(d.code_point);
    if (kind == Kind::full_width_ascii)
      return {Step::ok, d.length, 1, {static_cast<char>(d.code_point - 0xFEE0), 0}};
    Step step = with_bytes(unicode::stand_in_bytes[static_cast<int>(kind)], d.length);
    if (kind == Kind::wide_full_stop || kind == Kind::wide_question ||
        kind == Kind::wide_exclamation) {
      const size_t next = at + d.length;
      if (next == input.size()) {
        if (!final) return {Step::need_more, 0, 0, {}};
      } else {
        const Decoded after = decode_utf8(input.substr(next));
        if (after.status == Decoded::incomplete && !final) return {Step::need_more, 0, 0, {}};
        if (after.status == Decoded::ok && is_alnum(after.code_point)) {
          step.bytes[1] = ' ';
          step.count = 2;
        }
      }
    }
    return step;
  }

  Encoding encoding() const { return encoding_; }

 private:
  static Step with_bytes(const char* bytes, size_t length) {
    Step step{Step::ok, length, 0, {}};
    for (; bytes[step.count] != '\0'; ++step.count) step.bytes[step.count] = bytes[step.count];
    return step;
  }

  Encoding encoding_;
  InvalidUtf8 invalid_;
};

// The Windows-1252 text for a whole input, or the byte offset of its first
// invalid sequence.
struct Conversion {
  std::string text;
  bool ok = true;
  size_t error_offset = 0;
};

inline Conversion to_cp1252(std::string_view input, const Walker& walker) {
  Conversion out;
  if (walker.encoding() == Encoding::cp1252) {
    out.text.assign(input);
    return out;
  }
  out.text.reserve(input.size());
  for (size_t at = 0; at < input.size();) {
    const Step step = walker.step(input, at, true);
    if (step.status != Step::ok) {
      out.ok = false;
      out.error_offset = at;
      out.text.clear();
      return out;
    }
    out.text.append(step.bytes, step.count);
    at += step.length;
  }
  return out;
}

// Maps offsets of the converted text back to the input, for offsets that
// never decrease. A character that converts to nothing (a combining mark)
// belongs to the character before it.
class OffsetMap {
 public:
  // `input` begins at `base` of the whole input. The walk ends at byte
  // `limit` of it, where the converted text ends; what follows is only looked
  // at, as the conversion did.
  OffsetMap(std::string_view input, const Walker& walker, Position base = {},
            size_t limit = std::string_view::npos)
      : input_(input), walker_(walker), base_(base), limit_(std::min(limit, input.size())) {}

  // The input position of the character that holds converted byte `offset`.
  Position start_of(size_t offset) {
    while (at_ < limit_) {
      const Step step = peek();
      if (converted_ + step.count > offset) break;
      advance(step);
    }
    return here();
  }

  // The input position just past the character that holds converted byte
  // `offset - 1`, and past any character after it that converts to nothing.
  Position end_of(size_t offset) {
    while (at_ < limit_) {
      const Step step = peek();
      if (converted_ >= offset && step.count > 0) break;
      advance(step);
    }
    return here();
  }

 private:
  Step peek() const {
    Step step = walker_.step(input_, at_, true);
    if (step.status != Step::ok) step = {Step::ok, limit_ - at_, 0, {}};
    return step;
  }
  void advance(const Step& step) {
    converted_ += step.count;
    // A step is one character, or one invalid sequence that stands as U+FFFD.
    characters_ += walker_.encoding() == Encoding::utf8 ? 1 : step.length;
    at_ += step.length;
  }
  Position here() const { return {base_.byte + at_, base_.character + characters_}; }

  std::string_view input_;
  Walker walker_;
  Position base_;
  size_t limit_;
  size_t at_ = 0;
  size_t converted_ = 0;
  size_t characters_ = 0;
};

// The bytes that separate sentences and belong to none.
inline bool is_blank(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '\xA0':
    case '\0':
      return true;
    default:
      return false;
  }
}

// The sentences of a converted text with the ends the library reported in it:
// [start, end) each, trimmed of blanks, the text after the last end included,
// sentences of blanks only left out.
inline std::vector<std::pair<size_t, size_t>> sentence_ranges(std::string_view text,
                                                              const std::vector<int32_t>& ends) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t from = 0;
  auto add = [&](size_t to) {
    size_t start = from, end = to;
    while (start < end && is_blank(text[start])) ++start;
    while (end > start && is_blank(text[end - 1])) --end;
    if (end > start) out.emplace_back(start, end);
    from = to;
  };
  for (const int32_t end : ends) {
    const size_t to = end < 0 ? 0 : std::min(static_cast<size_t>(end), text.size());
    if (to > from) add(to);
  }
  if (from < text.size()) add(text.size());
  return out;
}

}  // namespace text
}  // namespace segmenter

#endif  // SEGMENTER_TEXT_HPP_
