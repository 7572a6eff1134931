// Segments an input that arrives piece by piece, printing each sentence as
// soon as no later byte can change it, with what a run over the whole input
// would print.
//
// The input is held from the last cut on. A cut goes where no match of the
// scanner reaches across: after a blank line (LF LF, or LF CR LF) before an
// ASCII letter or digit. Of the rules, only the marked block takes two line
// feeds in a row, and the rules that take several line feeds end before a
// letter or digit; the verification reads the match it judges, and rule
// 15's look back for a word stops at a blank. So the text before the cut is
// segmented alone, with the ends a run over the whole input reports there
// (the tests compare both on real and random texts). A marked block (:t. up
// to the last :et. that follows it) reaches any distance: once ":t." is held
// no cut is made, up to the bound. A NUL ends a text: what is held before it
// is segmented at once.
#ifndef SEGMENTER_TOOLS_SEGMENT_STREAM_H_
#define SEGMENTER_TOOLS_SEGMENT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "segmenter/segmenter.hpp"

namespace segment_tool {

// Held text beyond which a cut is forced at the last line break.
inline constexpr size_t max_held_bytes = size_t{1} << 20;

// What the stream finds: sentences with their input bytes, or with
// `reported_ends` the ends as the library reports them.
class SentenceSink {
 public:
  virtual ~SentenceSink() = default;
  virtual void sentence(segmenter::Position start, segmenter::Position end,
                        std::string_view input_bytes) = 0;
  virtual void reported_end(segmenter::Position end) = 0;
  // After each stretch of output: a chance to flush.
  virtual void stretch_done() = 0;
};

class SentenceStream {
 public:
  SentenceStream(segmenter::Segmenter* segmenter, SentenceSink* sink, bool reported_ends);

  // Takes the next piece of the input. False when it is not valid UTF-8;
  // error_offset() then says where, and the stream takes no more.
  bool feed(std::string_view piece);
  // The input has ended: segments what is held.
  bool finish();

  size_t error_offset() const { return error_offset_; }
  // The library's offset of the held text's first byte, for the trace.
  size_t converted_base() const { return converted_base_; }

 private:
  bool convert(bool final);
  void process();
  // Segments converted_[0, cut) as a text of its own and drops the input up
  // to converted byte `drop`.
  void emit(size_t cut, size_t drop);
  bool is_cut(size_t at) const;

  segmenter::Segmenter* segmenter_;
  SentenceSink* sink_;
  bool reported_ends_;
  segmenter::text::Walker walker_;
  std::string raw_;           // the input from base_ on
  size_t raw_converted_ = 0;  // bytes of raw_ converted
  std::string converted_;     // their Windows-1252 text
  segmenter::Position base_;
  size_t converted_base_ = 0;
  size_t scanned_ = 0;                 // converted_ searched up to here
  size_t nul_scanned_ = 0;             // and for NUL up to here
  size_t marked_ = std::string::npos;  // the first ":t." held
  size_t best_cut_ = 0;                // the last cut found, 0: none
  bool failed_ = false;
  size_t error_offset_ = 0;
};

}  // namespace segment_tool

#endif  // SEGMENTER_TOOLS_SEGMENT_STREAM_H_
