// C++ interface of the sentence segmenter: owning handles over the text
// library (<segmenter/text.h>), UTF-8 (or Windows-1252) text in, the
// sentences as spans of the input out.
//
//   segmenter::Segmenter english;                  // English, UTF-8
//   for (std::string_view s : english.sentences(text)) ...
//   for (segmenter::Span s : english.spans(text, segmenter::Unit::characters)) ...
//
// The text library does the work once for every host: it decodes the input
// in one pass, gives characters outside Windows-1252 to the segmenter as
// stand-ins of their kind and maps every end back to the input.
//
// Threads: a Language is immutable once opened and may be shared by any
// number of Segmenters and Streams on any threads (copies share it). A
// Segmenter or a Stream serves one call at a time: a call from a second
// thread while one runs is refused with Error (status SEGTEXT_BUSY), never
// memory corruption. Give each thread its own; once the language is open
// they cost next to nothing.
//
// Errors are exceptions: InvalidText for input that is not UTF-8 (with the
// byte offset where the fault starts), std::bad_alloc when memory runs out
// anywhere in the library, Error for anything else the library refuses (a
// word list it cannot read, a text too large). An exception thrown by a
// caller's function while the library runs is carried out of the library
// and thrown again once it has returned.
#ifndef SEGMENTER_SEGMENTER_HPP_
#define SEGMENTER_SEGMENTER_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "language_names.hpp"
#include "text.h"
#include "text.hpp"  // Encoding and InvalidUtf8, in the text library's order

namespace segmenter {

static_assert(static_cast<int>(Encoding::utf8) == SEGTEXT_UTF8 &&
              static_cast<int>(Encoding::cp1252) == SEGTEXT_CP1252 &&
              static_cast<int>(InvalidUtf8::error) == SEGTEXT_INVALID_ERROR &&
              static_cast<int>(InvalidUtf8::replace) == SEGTEXT_INVALID_REPLACE);

// The units of a span: bytes of the input, its characters (code points, as
// Python strings count them) or UTF-16 code units (as JavaScript, Java and
// ICU count them).
enum class Unit { bytes = SEGTEXT_BYTES, characters = SEGTEXT_CODE_POINTS, utf16 = SEGTEXT_UTF16 };

// One sentence: [start, end) of the input. It starts at its first non-blank
// character and ends just past its last one; the blanks between sentences
// belong to none.
struct Span {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// How a single line break is read: automatic tells, paragraph by paragraph,
// text of one sentence or item a line from hard-wrapped prose.
enum class LineBreaks { automatic, never, always };

struct Options {
  int32_t language = 1;    // a code of languages.h; other values: no word lists
  bool line_mode = false;  // a line break ends a sentence: line_breaks always
  Encoding encoding = Encoding::utf8;
  InvalidUtf8 invalid = InvalidUtf8::error;
  LineBreaks line_breaks = LineBreaks::automatic;
  // Exactly the C interface's result: no refinements, and a line break ends
  // a sentence only with line_mode (or line_breaks always).
  bool exact = false;
};

// What the library refused, with its status (a segtext_status) and message.
class Error : public std::runtime_error {
 public:
  explicit Error(const segtext_error& error)
      : std::runtime_error(error.message[0] != '\0' ? error.message
                                                    : segtext_status_message(error.status)),
        status_(error.status),
        line_(error.line) {}
  int32_t status() const { return status_; }
  // For a word list with a bad line: its number; else 0.
  int64_t line() const { return line_; }

 private:
  int32_t status_;
  int64_t line_;
};

// The input is not UTF-8; offset() is the byte where the fault starts.
class InvalidText : public Error {
 public:
  explicit InvalidText(const segtext_error& error)
      : Error(error), offset_(static_cast<size_t>(error.offset)) {}
  size_t offset() const { return offset_; }

 private:
  size_t offset_;
};

namespace detail {

inline segtext_error no_error() {
  segtext_error error{};
  error.offset = -1;
  error.index = -1;
  return error;
}

[[noreturn]] inline void raise(const segtext_error& error) {
  switch (error.status) {
    case SEGTEXT_NO_MEMORY:
      throw std::bad_alloc();
    case SEGTEXT_INVALID_UTF8:
      throw InvalidText(error);
    default:
      throw Error(error);
  }
}

inline segtext_options c_options(const Options& options, Unit unit) {
  segtext_options out;
  segtext_options_init(&out);
  out.encoding = static_cast<int32_t>(options.encoding);
  out.invalid = static_cast<int32_t>(options.invalid);
  out.unit = static_cast<int32_t>(unit);
  const LineBreaks breaks = options.line_mode ? LineBreaks::always : options.line_breaks;
  out.line_breaks = breaks == LineBreaks::always  ? SEGTEXT_LINE_BREAKS_ALWAYS
                    : breaks == LineBreaks::never ? SEGTEXT_LINE_BREAKS_NEVER
                                                  : SEGTEXT_LINE_BREAKS_AUTO;
  out.exact = options.exact ? 1 : 0;
  return out;
}

// Carries a caller's function into a C callback: an exception it throws
// stops the library's call and is thrown again after it returned, since
// none may pass through the library's frames.
template <typename Each>
struct Relay {
  Each* each;
  std::exception_ptr thrown;

  static int call(void* self, int64_t start, int64_t end) noexcept {
    auto* relay = static_cast<Relay*>(self);
    try {
      (*relay->each)(Span{static_cast<size_t>(start), static_cast<size_t>(end)});
      return 0;
    } catch (...) {
      relay->thrown = std::current_exception();
      return 1;
    }
  }

  void finish(int32_t status, const segtext_error& error) const {
    if (thrown) std::rethrow_exception(thrown);
    if (status != SEGTEXT_OK) raise(error);
  }
};

}  // namespace detail

// Users' word lists for a language, read in order (formats in the manual
// page of segment).
struct WordLists {
  std::vector<std::string> abbreviations = {};
  std::vector<std::string> words = {};
  bool embedded_only = false;  // the compiled-in lists only, none installed on the system
};

// A language with its word lists, read once and shared read-only by every
// handle made from it. Copies share it; it is safe to share across threads.
class Language {
 public:
  // "en", "english", "de", "german", or a number: a code of the library.
  explicit Language(std::string_view name = "en", const WordLists& lists = {}) {
    open(std::string(name), lists);
  }
  explicit Language(int32_t code, const WordLists& lists = {}) {
    open(std::to_string(code), lists);
  }
  ~Language() { segtext_language_release(language_); }
  Language(const Language& other) : language_(segtext_language_retain(other.language_)) {}
  Language& operator=(const Language& other) {
    if (this != &other) {
      segtext_language_release(language_);
      language_ = segtext_language_retain(other.language_);
    }
    return *this;
  }
  Language(Language&& other) noexcept : language_(std::exchange(other.language_, nullptr)) {}
  Language& operator=(Language&& other) noexcept {
    std::swap(language_, other.language_);
    return *this;
  }

  // Its code (0 German, 1 English, ...) and its short name.
  int32_t code() const { return segtext_language_code(language_); }
  std::string_view name() const { return segtext_language_name(language_); }
  segtext_language* get() const { return language_; }

 private:
  void open(const std::string& name, const WordLists& lists) {
    std::vector<const char*> abbreviations, words;
    for (const std::string& file : lists.abbreviations) abbreviations.push_back(file.c_str());
    for (const std::string& file : lists.words) words.push_back(file.c_str());
    segtext_language_options options;
    segtext_language_options_init(&options);
    options.embedded_only = lists.embedded_only ? 1 : 0;
    options.abbreviation_files = abbreviations.data();
    options.abbreviation_file_count = abbreviations.size();
    options.word_files = words.data();
    options.word_file_count = words.size();
    segtext_error error = detail::no_error();
    if (segtext_language_open(name.c_str(), &options, &language_, &error) != SEGTEXT_OK)
      detail::raise(error);
  }

  segtext_language* language_ = nullptr;
};

class Segmenter {
 public:
  explicit Segmenter(const Options& options = {})
      : Segmenter(Language(options.language), options) {}
  explicit Segmenter(Language language, const Options& options = {})
      : language_(std::move(language)), options_(options) {}
  ~Segmenter() {
    for (segtext_segmenter* handle : handles_) segtext_segmenter_destroy(handle);
  }
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;
  Segmenter(Segmenter&& other) noexcept
      : language_(other.language_), options_(other.options_), handles_(other.handles_) {
    other.handles_ = {};
  }
  Segmenter& operator=(Segmenter&& other) noexcept {
    std::swap(language_, other.language_);
    std::swap(options_, other.options_);
    std::swap(handles_, other.handles_);
    return *this;
  }

  const Options& options() const { return options_; }
  const Language& language() const { return language_; }

  // The sentences of `text` as spans in `unit`s of it, the text after the
  // last sentence end included. A NUL byte ends one text and starts the
  // next; offsets count from the start of `text`.
  std::vector<Span> spans(std::string_view text, Unit unit = Unit::bytes) {
    const segtext_span* found = nullptr;
    size_t count = 0;
    segtext_error error = detail::no_error();
    if (segtext_segment_all(handle(unit), text.data(), text.size(), &found, &count, &error) !=
        SEGTEXT_OK)
      detail::raise(error);
    std::vector<Span> out(count);
    for (size_t k = 0; k < count; ++k)
      out[k] = {static_cast<size_t>(found[k].start), static_cast<size_t>(found[k].end)};
    return out;
  }

  // The sentences of `text` as views into it.
  std::vector<std::string_view> sentences(std::string_view text) {
    std::vector<std::string_view> out;
    for (const Span& span : spans(text))
      out.push_back(text.substr(span.start, span.end - span.start));
    return out;
  }

  // Calls each(Span) for every sentence, in text order. With invalid UTF-8
  // the sentences that end before the fault come first, then InvalidText.
  template <typename Each>
  void for_each(std::string_view text, Each&& each, Unit unit = Unit::bytes) {
    using Function = std::remove_reference_t<Each>;
    detail::Relay<Function> relay{&each, nullptr};
    segtext_error error = detail::no_error();
    const int32_t status = segtext_segment(handle(unit), text.data(), text.size(),
                                           &detail::Relay<Function>::call, &relay, &error);
    relay.finish(status, error);
  }

  // The same on up to `threads` threads (0: as many as the machine has),
  // with exactly the spans of one thread; `each` runs on the calling thread.
  template <typename Each>
  void for_each_parallel(std::string_view text, unsigned threads, Each&& each,
                         Unit unit = Unit::bytes) const {
    using Function = std::remove_reference_t<Each>;
    detail::Relay<Function> relay{&each, nullptr};
    const segtext_options options = detail::c_options(options_, unit);
    segtext_error error = detail::no_error();
    const int32_t status =
        segtext_segment_parallel(language_.get(), &options, text.data(), text.size(), threads,
                                 &detail::Relay<Function>::call, &relay, &error);
    relay.finish(status, error);
  }

 private:
  // One handle per unit, made at its first use.
  segtext_segmenter* handle(Unit unit) {
    segtext_segmenter*& handle = handles_[static_cast<size_t>(unit)];
    if (handle == nullptr) {
      const segtext_options options = detail::c_options(options_, unit);
      segtext_error error = detail::no_error();
      if (segtext_segmenter_create(language_.get(), &options, &handle, &error) != SEGTEXT_OK)
        detail::raise(error);
    }
    return handle;
  }

  Language language_;
  Options options_;
  std::array<segtext_segmenter*, 3> handles_{};
};

// A text that arrives in pieces: each sentence goes out as soon as no later
// byte can change it, with the spans of one call over the whole input
// (whatever the pieces), counted from the stream's start.
class Stream {
 public:
  explicit Stream(const Options& options = {}, Unit unit = Unit::bytes)
      : Stream(Language(options.language), options, unit) {}
  Stream(const Language& language, const Options& options, Unit unit = Unit::bytes) {
    const segtext_options c_options = detail::c_options(options, unit);
    segtext_error error = detail::no_error();
    if (segtext_stream_create(language.get(), &c_options, &stream_, &error) != SEGTEXT_OK)
      detail::raise(error);
  }
  ~Stream() { segtext_stream_destroy(stream_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  Stream(Stream&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
  Stream& operator=(Stream&& other) noexcept {
    std::swap(stream_, other.stream_);
    return *this;
  }

  // Takes the next piece; each(Span) for every sentence it settles.
  template <typename Each>
  void feed(std::string_view bytes, Each&& each) {
    using Function = std::remove_reference_t<Each>;
    detail::Relay<Function> relay{&each, nullptr};
    segtext_error error = detail::no_error();
    const int32_t status = segtext_stream_feed(stream_, bytes.data(), bytes.size(),
                                               &detail::Relay<Function>::call, &relay, &error);
    relay.finish(status, error);
  }

  // The input has ended: the rest of the sentences. The stream then starts
  // anew, its offsets from 0.
  template <typename Each>
  void finish(Each&& each) {
    using Function = std::remove_reference_t<Each>;
    detail::Relay<Function> relay{&each, nullptr};
    segtext_error error = detail::no_error();
    const int32_t status =
        segtext_stream_finish(stream_, &detail::Relay<Function>::call, &relay, &error);
    relay.finish(status, error);
  }

  // Drops what is held and starts anew, also after an error.
  void reset() { segtext_stream_reset(stream_); }

 private:
  segtext_stream* stream_ = nullptr;
};

}  // namespace segmenter

#endif  // SEGMENTER_SEGMENTER_HPP_
