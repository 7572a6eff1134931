// Spans as the C++ header made them before the text library: the text
// converted by the walker of <segmenter/text.hpp>, one segmentation call per
// NUL-ended text, and the ends mapped back by walking input and conversion in
// step. The tests of the text library compare its results with these.
#ifndef SEGMENTER_TESTS_SUPPORT_REFERENCE_SPANS_H_
#define SEGMENTER_TESTS_SUPPORT_REFERENCE_SPANS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "segmenter/text.hpp"
#include "tools/common/host_session.h"

class ReferenceSpans {
 public:
  ReferenceSpans(int32_t language, bool line_mode,
                 segmenter::Encoding encoding = segmenter::Encoding::utf8)
      : session_(language, line_mode ? 1 : 0), encoding_(encoding) {}

  // [start, end) in bytes of `input`, or in its characters; the input must
  // be valid.
  std::vector<std::pair<size_t, size_t>> spans(std::string_view input, bool characters) {
    namespace text = segmenter::text;
    const text::Walker walker(encoding_, segmenter::InvalidUtf8::error);
    const std::string converted = text::to_cp1252(input, walker).text;
    std::vector<std::pair<size_t, size_t>> out;
    text::OffsetMap map(input, walker);
    for (size_t from = 0; from <= converted.size();) {
      size_t to = converted.find('\0', from);
      if (to == std::string::npos) to = converted.size();
      const std::string piece = converted.substr(from, to - from);
      for (const auto& [start, end] : text::sentence_ranges(piece, session_.segment(piece))) {
        const segmenter::Position a = map.start_of(from + start);
        const segmenter::Position b = map.end_of(from + end);
        out.emplace_back(characters ? a.character : a.byte, characters ? b.character : b.byte);
      }
      from = to + 1;
    }
    return out;
  }

 private:
  HostSession session_;
  segmenter::Encoding encoding_;
};

#endif  // SEGMENTER_TESTS_SUPPORT_REFERENCE_SPANS_H_
