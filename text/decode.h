// Decoding the caller's bytes (UTF-8, Windows-1252 or Latin-1) into the Windows-1252
// text the six functions read, in one pass, with the map back to the input.
//
// The map is sparse: the converted text and the input run one byte per byte
// (ASCII, all of a Windows-1252 input, Latin-1 but its C1 controls) except
// at the characters that are not ASCII in UTF-8, and only those get an
// entry. Between two entries the
// bytes, code points and UTF-16 units of the input and the converted bytes
// all advance together.
#ifndef SEGMENTER_TEXT_DECODE_H_
#define SEGMENTER_TEXT_DECODE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/buffer.h"

namespace segtext {

// A place in the converted text and the same place in the input.
struct Place {
  int64_t out = 0;   // converted bytes before it
  int64_t byte = 0;  // input bytes
  int64_t cp = 0;    // input code points
  int64_t u16 = 0;   // input UTF-16 units
};

// One character of the input that does not convert to itself, after `gap`
// bytes that do (ASCII) since the previous entry's character. Eight bytes:
// the map of a text stays small beside the text. A run of more than
// UINT32_MAX such bytes is broken by an entry for one ASCII byte.
struct MapEntry {
  uint32_t gap;
  uint8_t out_count;  // converted bytes: 0 (a combining mark), 1 or 2
  uint8_t length;     // input bytes
  uint8_t units;      // UTF-16 units: 2 for a character past U+FFFF
  // A byte-order mark: it converts to nothing and, unlike other such
  // characters, counts with the blanks around it, as no part of the text.
  uint8_t byte_order_mark;
};
static_assert(sizeof(MapEntry) == 8);

// The place `n` bytes on, where they run one to one.
inline Place plus(const Place& p, int64_t n) {
  return {p.out + n, p.byte + n, p.cp + n, p.u16 + n};
}
// The place after an entry's character that starts at `start`.
inline Place after(const Place& start, const MapEntry& e) {
  return {start.out + e.out_count, start.byte + e.length, start.cp + 1, start.u16 + e.units};
}

// How the ASCII runs are found and copied: with the processor's vector
// instructions where there are any (SSE2 on x86, NEON on 64-bit ARM), or
// eight bytes at a time. Both exist everywhere, so that tests run both.
enum class AsciiPath { vector, portable };

// Copies the ASCII bytes at the start of in[0, n) to `out` and returns how
// many there are. It may write up to 16 bytes past them (never past
// out + n + 16), so `out` needs that room.
size_t copy_ascii(const char* in, size_t n, char* out, AsciiPath path) noexcept;

// Whether copy_ascii's vector path uses vector instructions on this build.
bool vector_path_is_native() noexcept;

struct DecodeOptions {
  bool utf8 = true;
  bool replace_invalid = false;  // U+FFFD for each maximal invalid part
  AsciiPath path = AsciiPath::vector;
  bool latin1 = false;  // ISO-8859-1 (with utf8 false): each byte the code point of its value
};

// Decodes input piece after piece. The converted bytes are appended to a
// Buffer and the entries to a vector; places count from the decoder's start
// (or its last reset).
class Decoder {
 public:
  enum class Stop { done, need_more, invalid };
  struct Result {
    Stop stop;
    size_t consumed;  // input bytes taken; the rest is to come again
  };

  explicit Decoder(DecodeOptions options = {}) : options_(options) {}

  // Decodes in[0, n). Without `final`, an incomplete character at the end
  // (or a character whose stand-in depends on the one after it) is left for
  // the next call (need_more). An invalid sequence without replacement
  // stops before it (invalid; its place is where()). False only when memory
  // ran out.
  bool decode(const char* in, size_t n, bool final, Buffer& out, std::vector<MapEntry>& map,
              Result* result) noexcept;

  // Where the decoder stands: the next input byte and converted byte.
  Place where() const noexcept;
  void reset() noexcept { base_ = {}, byte_ = 0; }

 private:
  DecodeOptions options_;
  Place base_;        // the end of the last entry's character
  int64_t byte_ = 0;  // the next input byte
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_DECODE_H_
