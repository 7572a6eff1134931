// What the text library's tests share: the library through small C++
// wrappers, the samples, and conversions.
#ifndef SEGMENTER_TESTS_TEXT_TEXT_HELPERS_H_
#define SEGMENTER_TESTS_TEXT_TEXT_HELPERS_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "segmenter/cp1252.hpp"
#include "segmenter/text.h"
#include "segmenter/text.hpp"

namespace text_test {

using Spans = std::vector<std::pair<int64_t, int64_t>>;

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A Windows-1252 text in UTF-8.
inline std::string cp1252_to_utf8(const std::string& text) {
  std::string out;
  for (const char c : text)
    segmenter::text::append_utf8(&out,
                                 segmenter::text::cp1252_code_point(static_cast<unsigned char>(c)));
  return out;
}

inline segtext_options options(int32_t encoding = SEGTEXT_UTF8, int32_t unit = SEGTEXT_BYTES,
                               bool line_mode = false, int32_t invalid = SEGTEXT_INVALID_ERROR) {
  segtext_options o;
  segtext_options_init(&o);
  o.encoding = encoding;
  o.unit = unit;
  o.line_breaks = line_mode ? SEGTEXT_LINE_BREAKS_ALWAYS : SEGTEXT_LINE_BREAKS_NEVER;
  o.invalid = invalid;
  return o;
}

// The same options with `exact`: the six functions' result, for a test that
// compares with them.
inline segtext_options exact(segtext_options o) {
  o.exact = 1;
  return o;
}

// One opened language for a test; languages are shared by the handles.
class Language {
 public:
  explicit Language(const char* name) { segtext_language_open(name, nullptr, &language_, nullptr); }
  ~Language() { segtext_language_release(language_); }
  Language(const Language&) = delete;
  Language& operator=(const Language&) = delete;
  segtext_language* get() const { return language_; }

 private:
  segtext_language* language_ = nullptr;
};

inline int collect(void* data, int64_t start, int64_t end) {
  static_cast<Spans*>(data)->emplace_back(start, end);
  return 0;
}

// segtext_segment into a vector, on a handle kept for many texts (a German
// handle takes a tenth of a second to make).
class Segmenter {
 public:
  Segmenter(segtext_language* language, const segtext_options& o) {
    segtext_segmenter_create(language, &o, &segmenter_, nullptr);
  }
  ~Segmenter() { segtext_segmenter_destroy(segmenter_); }
  Segmenter(const Segmenter&) = delete;
  Segmenter& operator=(const Segmenter&) = delete;
  segtext_segmenter* get() const { return segmenter_; }

  // The status in *status.
  Spans segment(const std::string& text, int32_t* status = nullptr,
                segtext_error* error = nullptr) const {
    Spans spans;
    const int32_t result =
        segtext_segment(segmenter_, text.data(), text.size(), collect, &spans, error);
    if (status != nullptr) *status = result;
    return spans;
  }

 private:
  segtext_segmenter* segmenter_ = nullptr;
};

// The same on a handle of its own.
inline Spans segment(segtext_language* language, const std::string& text, const segtext_options& o,
                     int32_t* status = nullptr, segtext_error* error = nullptr) {
  return Segmenter(language, o).segment(text, status, error);
}

// A sample in UTF-8, long enough to be shared out, with characters of two,
// three and four bytes, some outside Windows-1252 and some that convert to
// nothing, strewn through it so that pieces start and end among them.
inline std::string long_utf8(const char* sample, size_t copies) {
  const std::string prose = text_test::cp1252_to_utf8(text_test::file_bytes(sample));
  static const char* const extras[] = {"\xC3\xA9",
                                       "\xC5\x82",
                                       "\xE2\x80\x94",
                                       "\xF0\x9F\x98\x80",
                                       "\xCC\x81",
                                       "\xE2\x80\x8B",
                                       "\xE4\xB8\xAD\xE6\x96\x87",
                                       "\xEF\xBB\xBF"};
  std::string text;
  std::mt19937 random(7);
  for (size_t k = 0; k < copies; ++k) {
    const std::string copy = prose.substr(k * 31 % 400);
    for (size_t at = 0; at < copy.size();) {
      const size_t step = 50 + random() % 300;
      text.append(copy, at, step);
      at += step;
      // Only between characters of the copy, never inside one.
      while (at < copy.size() && (static_cast<unsigned char>(copy[at]) & 0xC0) == 0x80)
        text += copy[at++];
      text += extras[random() % std::size(extras)];
    }
  }
  return text;
}

// A stream kept for many texts.
class Stream {
 public:
  Stream(segtext_language* language, const segtext_options& o) {
    segtext_stream_create(language, &o, &stream_, nullptr);
  }
  ~Stream() { segtext_stream_destroy(stream_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  segtext_stream* get() const { return stream_; }

 private:
  segtext_stream* stream_ = nullptr;
};

// A stream fed in the given pieces, then finished.
inline Spans stream(segtext_stream* stream, const std::string& text,
                    const std::vector<size_t>& cuts, int32_t* status = nullptr,
                    segtext_error* error = nullptr) {
  Spans spans;
  size_t from = 0;
  int32_t result = SEGTEXT_OK;
  for (size_t k = 0; k <= cuts.size() && result == SEGTEXT_OK; ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : text.size();
    result = segtext_stream_feed(stream, text.data() + from, to - from, collect, &spans, error);
    from = to;
  }
  if (result == SEGTEXT_OK) result = segtext_stream_finish(stream, collect, &spans, error);
  if (status != nullptr) *status = result;
  return spans;
}

}  // namespace text_test

#endif  // SEGMENTER_TESTS_TEXT_TEXT_HELPERS_H_
