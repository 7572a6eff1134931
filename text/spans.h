// From the ends the core reports to the caller's spans: the sentences of a
// converted text trimmed of blanks, and their places in the input, found by
// walking the decoder's sparse map forward (the ends only grow).
#ifndef SEGMENTER_TEXT_SPANS_H_
#define SEGMENTER_TEXT_SPANS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/decode.h"
#include "text/text.h"
#include "text/text.hpp"

namespace segtext {

// The bytes that separate sentences and belong to none: the C++ header's.
inline bool is_blank_byte(char c) { return segmenter::text::is_blank(c); }

// A character that converts to nothing (a combining mark, a zero-width
// character) goes with the non-blank character it touches: the one before
// it, or where that is a blank or the text's start, the one after it. So
// every character but the blanks between sentences is in one sentence. A
// byte-order mark is the exception: it counts as a blank.
class SpanMapper {
 public:
  SpanMapper() = default;
  explicit SpanMapper(const std::vector<MapEntry>* map) : map_(map) {}

  // The input place of the sentence that starts at converted byte `s`;
  // `after_blank`: the byte before it is a blank or the text starts there.
  Place start_of(int64_t s, bool after_blank);
  // The input place just past the sentence that ends before converted byte
  // `e`, with the characters that convert to nothing right after it.
  Place end_of(int64_t e);

  // The map loses its first `count` entries, all of them behind the walk.
  void drop_front(size_t count) { next_ -= count; }
  void reset() { next_ = 0, base_ = {}; }
  // How many entries the walk has passed.
  size_t walked() const { return next_; }

 private:
  const std::vector<MapEntry>* map_ = nullptr;
  size_t next_ = 0;  // the first entry not yet walked past
  Place base_;       // the place after the character of the entry before it
};

inline int64_t in_unit(const Place& place, int32_t unit) {
  return unit == SEGTEXT_BYTES ? place.byte : unit == SEGTEXT_CODE_POINTS ? place.cp : place.u16;
}

// Where spans go: a callback, the caller's array or the handle's.
class SpanSink {
 public:
  // False: stop (the callback asked to).
  virtual bool take(int64_t start, int64_t end) = 0;

 protected:
  ~SpanSink() = default;
};

// A sink that calls the caller's callback.
class CallbackSink : public SpanSink {
 public:
  CallbackSink(segtext_sentence_callback callback, void* user_data)
      : callback_(callback), user_data_(user_data) {}
  bool take(int64_t start, int64_t end) override { return callback_(user_data_, start, end) == 0; }

 private:
  segtext_sentence_callback callback_;
  void* user_data_;
};

// Cuts a converted text into trimmed sentences at reported ends, maps each
// to the input and hands it to a sink. The text may lose its beginning
// while a sentence is open (a stream's held text): drop_before() first
// settles what the sentence needs of the bytes to go.
class SentenceCutter {
 public:
  SentenceCutter(SpanMapper* mapper, int32_t unit, SpanSink* sink)
      : mapper_(mapper), unit_(unit), sink_(sink) {}

  // The text is `text`, whose byte k is converted byte base + k. A new text
  // starts at converted byte `start` (the input's start, or after a NUL).
  void begin(const char* text, int64_t base, int64_t start) {
    text_ = text, base_ = base, from_ = start, text_start_ = start;
    have_start_ = have_last_ = false;
  }
  // The sentence up to converted byte `to` (an end, clamped by the caller to
  // the text); false when the sink stopped.
  bool cut(int64_t to);
  // The bytes before converted byte `base` are about to go; `text` will then
  // hold the rest, from `base` on.
  void drop_before(int64_t base);
  void rebase(const char* text) { text_ = text; }
  int64_t from() const { return from_; }

 private:
  char byte_at(int64_t offset) const { return text_[offset - base_]; }
  bool after_blank(int64_t s) const;
  void find_start(int64_t limit);

  SpanMapper* mapper_;
  int32_t unit_;
  SpanSink* sink_;
  const char* text_ = nullptr;
  int64_t base_ = 0;
  int64_t from_ = 0;        // where the open sentence began: the last end
  int64_t text_start_ = 0;  // where the current text began
  bool blank_before_base_ = true;
  // The open sentence's first non-blank byte, once found, and its place.
  bool have_start_ = false;
  int64_t start_ = 0;
  Place start_place_;
  // The place just past its last non-blank byte before base_, if any.
  bool have_last_ = false;
  Place last_place_;
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_SPANS_H_
