// C++ interface of the sentence segmenter: a handle that owns the segmenter
// with its tokenizer and morphology, UTF-8 (or Windows-1252) text in, the
// sentences as spans of the input out.
//
//   segmenter::Segmenter english;                  // English, UTF-8
//   for (std::string_view s : english.sentences(text)) ...
//   for (segmenter::Span s : english.spans(text, segmenter::Unit::characters)) ...
//
// Every call walks the text once: it runs the C interface's callback path,
// `segmentation(text, length, ...)` with a SentenceCallback, which reports
// every sentence end in one pass. A host of the C interface that instead
// loops `segmentation(text, position, ...)` without a callback, asking for
// the sentence at each position in turn, has the text rescanned from its
// start on every call: quadratic time, minutes on a few hundred kilobytes.
//
// Errors are exceptions: InvalidText for input that is not UTF-8 (with the
// byte offset), Error for a text the library cannot take, std::bad_alloc
// when memory is exhausted, also inside the library's scan (which then
// reports it on standard error as well) or in a call of the tokenizer
// (spans and sentences). A Segmenter serves one thread at a time; use one
// per thread.
#ifndef SEGMENTER_SEGMENTER_HPP_
#define SEGMENTER_SEGMENTER_HPP_

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "language_names.hpp"
#include "morphology.h"
#include "segmenter.h"
#include "text.hpp"
#include "tokenizer.h"

namespace segmenter {

// The units of a span: bytes of the input, or its characters (code points),
// as Python strings count them.
enum class Unit { bytes, characters };

// One sentence: [start, end) of the input. The blanks between sentences
// belong to none.
struct Span {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct Options {
  int32_t language = 1;    // a code of languages.h; other values: no word lists
  bool line_mode = false;  // a line break ends a sentence
  Encoding encoding = Encoding::utf8;
  InvalidUtf8 invalid = InvalidUtf8::error;
};

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input is not UTF-8; offset() is the byte where the fault starts.
class InvalidText : public Error {
 public:
  explicit InvalidText(size_t offset)
      : Error("invalid UTF-8 at byte " + std::to_string(offset)), offset_(offset) {}
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

class Segmenter {
 public:
  explicit Segmenter(const Options& options = {})
      : options_(options),
        tokenizer_(qa_tokenizer_create(options.language)),
        morph_(qal_morph_create(options.language)),
        handle_(init_segmenter(options.language, 0, options.line_mode ? 1 : 0, on_sentence)) {
    // A language without a lexicon has no morphology; that is no error.
    if (handle_ == nullptr || tokenizer_ == nullptr) {
      release();
      throw std::bad_alloc();
    }
    segmenter_use_tokenizer(handle_, tokenizer_);
    if (morph_ != nullptr) segmenter_use_morph(handle_, morph_);
  }
  ~Segmenter() { release(); }
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;
  Segmenter(Segmenter&& other) noexcept { take(other); }
  Segmenter& operator=(Segmenter&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }

  const Options& options() const { return options_; }
  // The C handle, for calls of the C interface.
  ::Segmenter* handle() const { return handle_; }
  // Our tokenizer and morphology handles, for their own functions (users'
  // word lists); null for a language without a morphology.
  void* tokenizer() const { return tokenizer_; }
  void* morph() const { return morph_; }

  // The sentences of `text` as spans in `unit`s of it, the text after the
  // last sentence end included. A NUL byte ends one text and starts the
  // next; offsets count from the start of `text`.
  std::vector<Span> spans(std::string_view text, Unit unit = Unit::bytes) {
    const text::Walker walker(options_.encoding, options_.invalid);
    const text::Conversion converted = text::to_cp1252(text, walker);
    if (!converted.ok) throw InvalidText(converted.error_offset);
    // A tokenizer call without memory reads as "no sentence end" inside the
    // library: its handle counts such calls, and any of them costs an end.
    const uint32_t tokenizer_failures = qa_tokenizer_memory_failures(tokenizer_);
    const std::vector<std::pair<size_t, size_t>> ranges = cp1252_ranges(converted.text);
    if (qa_tokenizer_memory_failures(tokenizer_) != tokenizer_failures) throw std::bad_alloc();
    std::vector<Span> out;
    out.reserve(ranges.size());
    text::OffsetMap map(text, walker);
    for (const auto& [start, end] : ranges) {
      const Position from = map.start_of(start);
      const Position to = map.end_of(end);
      out.push_back(unit == Unit::bytes ? Span{from.byte, to.byte}
                                        : Span{from.character, to.character});
    }
    return out;
  }

  // The sentences of `text` as views into it.
  std::vector<std::string_view> sentences(std::string_view text) {
    std::vector<std::string_view> out;
    for (const Span& span : spans(text))
      out.push_back(text.substr(span.start, span.end - span.start));
    return out;
  }

  // The sentence ends the library reports in the Windows-1252 text of
  // `length` bytes at `text`, which a NUL ends (text[length] == 0), as
  // offsets from its start, in one pass.
  std::vector<int32_t> reported_ends(const char* text, size_t length) {
    if (length > INT32_MAX - 1) throw Error("a text is larger than 2 GiB");
    std::vector<int32_t> ends;
    int32_t end = 0;
    scan_start_ = 0;
    Collector collector{&ends, &scan_start_, false};
    Collector* const outer = current();
    current() = &collector;
    // Covering the last byte makes the scans run to the end of the text. (Not
    // the terminating NUL: the last scan may end just before it, and the one
    // after it would then find nothing.)
    const auto last = static_cast<int32_t>(length > 0 ? length - 1 : 0);
    const int32_t found = segmentation(text, last, handle_, &scan_start_, &end);
    current() = outer;
    // A text with a byte always yields the stretch that holds its last byte;
    // none means that a scan failed, which only exhausted memory does.
    if (collector.failed || (found == 0 && length > 0 && text[0] != '\0')) throw std::bad_alloc();
    return ends;
  }

  // Where the current scan of reported_ends began in its text: the origin of
  // the offsets that the library's trace hooks report.
  const int32_t* scan_start() const { return &scan_start_; }

 private:
  // The sentences of a Windows-1252 text as [start, end) byte ranges, a NUL
  // ending one text and starting the next.
  std::vector<std::pair<size_t, size_t>> cp1252_ranges(const std::string& cp1252) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t from = 0; from <= cp1252.size();) {
      size_t to = cp1252.find('\0', from);
      if (to == std::string::npos) to = cp1252.size();
      const std::string_view piece(cp1252.data() + from, to - from);
      for (const auto& [start, end] :
           text::sentence_ranges(piece, reported_ends(cp1252.c_str() + from, to - from)))
        out.emplace_back(from + start, from + end);
      from = to + 1;
    }
    return out;
  }

  // The callback gets no user data under segmentation, so where the ends go
  // is found here; a thread runs one segmentation at a time.
  struct Collector {
    std::vector<int32_t>* ends;
    const int32_t* scan_start;
    bool failed;
  };
  static Collector*& current() {
    thread_local Collector* collector = nullptr;
    return collector;
  }
  static void on_sentence(void*, int32_t end) noexcept {
    Collector* collector = current();
    if (collector == nullptr) return;
    // No exception may pass through the library's frames: a failure is
    // noted and thrown once the library has returned.
    try {
      collector->ends->push_back(*collector->scan_start + end);
    } catch (...) {
      collector->failed = true;
    }
  }

  void release() {
    deinit_segmenter(handle_);
    qal_morph_destroy(morph_);
    qa_tokenizer_destroy(tokenizer_);
    handle_ = nullptr;
    morph_ = tokenizer_ = nullptr;
  }
  void take(Segmenter& other) {
    options_ = other.options_;
    tokenizer_ = std::exchange(other.tokenizer_, nullptr);
    morph_ = std::exchange(other.morph_, nullptr);
    handle_ = std::exchange(other.handle_, nullptr);
  }

  Options options_;
  void* tokenizer_ = nullptr;
  void* morph_ = nullptr;
  ::Segmenter* handle_ = nullptr;
  int32_t scan_start_ = 0;
};

}  // namespace segmenter

#endif  // SEGMENTER_SEGMENTER_HPP_
