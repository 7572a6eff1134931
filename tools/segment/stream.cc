/*
 * Input gathers in raw_, is converted to Windows-1252 in converted_, and leaves both when emit()
 * segments a prefix and hands the results to the sink. Both buffers begin at the same place in the
 * input, base_, and emit() moves them on together. The search positions index converted_, so
 * process() adjusts or resets them after each emit(). finish() must come last: it alone segments a
 * tail that no cut has released.
 */
#include "tools/segment/stream.h"

#include <utility>
#include <vector>

namespace segment_tool {

using segmenter::Position;
using segmenter::text::OffsetMap;
using segmenter::text::Step;

// Both pointers are kept and not owned, so they must outlive the stream; `segmenter` is read here
// and can't be null.
SentenceStream::SentenceStream(segmenter::Segmenter* segmenter, SentenceSink* sink,
                               bool reported_ends)
    : segmenter_(segmenter),
      sink_(sink),
      reported_ends_(reported_ends),
      walker_(segmenter->options().encoding, segmenter->options().invalid) {}

bool SentenceStream::feed(std::string_view piece) {
  if (failed_) return false;
  raw_.append(piece);
  // On invalid input this returns before process(), so valid text ahead of the bad byte in the
  // same piece stays unsegmented.
  if (!convert(false)) return false;
  process();
  return true;
}

bool SentenceStream::finish() {
  if (failed_) return false;
  if (!convert(true)) return false;
  process();
  // converted_ can be empty while input bytes were consumed; emit() still runs then.
  if (!converted_.empty() || raw_converted_ > 0) emit(converted_.size(), converted_.size());
  sink_->stretch_done();
  return true;
}

bool SentenceStream::convert(bool final) {
  const bool cp1252 = walker_.encoding() == segmenter::Encoding::cp1252;
  while (raw_converted_ < raw_.size()) {
    // Every byte of Windows-1252, and ASCII in UTF-8, stands for itself:
    // such a run goes over whole.
    size_t run = cp1252 ? raw_.size() : raw_converted_;
    while (run < raw_.size() && static_cast<unsigned char>(raw_[run]) < 0x80) ++run;
    if (run > raw_converted_) {
      converted_.append(raw_, raw_converted_, run - raw_converted_);
      raw_converted_ = run;
      continue;
    }
    const Step step = walker_.step(raw_, raw_converted_, final);
    // An incomplete character stays in raw_ beyond raw_converted_ until the next piece.
    if (step.status == Step::need_more) break;
    if (step.status == Step::invalid) {
      failed_ = true;
      // Counted from the start of the input: with base_.byte 100 and 5 bytes converted since, 105.
      error_offset_ = base_.byte + raw_converted_;
      return false;
    }
    converted_.append(step.bytes, step.count);
    raw_converted_ += step.length;
  }
  return true;
}

bool SentenceStream::is_cut(size_t at) const {
  const auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  // In "a.\n\nB" the cut is at 4, the B, so the blank line stays with the text before it.
  if (at < 2 || at >= converted_.size() || !alnum(converted_[at]) || converted_[at - 1] != '\n')
    return false;
  return converted_[at - 2] == '\n' ||
         (at >= 3 && converted_[at - 2] == '\r' && converted_[at - 3] == '\n');
}

void SentenceStream::process() {
  // Every NUL ends a text.
  for (;;) {
    const size_t nul = converted_.find('\0', nul_scanned_);
    if (nul == std::string::npos) break;
    emit(nul, nul + 1);
    nul_scanned_ = scanned_ = best_cut_ = 0;
    marked_ = std::string::npos;
  }
  nul_scanned_ = converted_.size();

  for (size_t at = scanned_; at < converted_.size(); ++at) {
    if (marked_ == std::string::npos && converted_[at] == ':' &&
        converted_.compare(at, 3, ":t.") == 0)
      marked_ = at;
    // A later cut replaces an earlier one, so one emit() takes several paragraphs.
    if (is_cut(at) && (marked_ == std::string::npos || at <= marked_)) best_cut_ = at;
  }
  // ":t." may still be completed by the next bytes.
  scanned_ = converted_.size() >= 2 ? converted_.size() - 2 : 0;

  if (best_cut_ > 0) {
    const size_t cut = best_cut_;
    emit(cut, cut);
    scanned_ -= cut;
    nul_scanned_ -= cut;
    // No cut is taken beyond marked_, so this can't wrap.
    if (marked_ != std::string::npos) marked_ -= cut;
    best_cut_ = 0;
  } else if (converted_.size() > max_held_bytes) {
    // The line feed goes out with the text before it; without one past index 0, everything held
    // goes.
    const size_t line_end = converted_.rfind('\n');
    const size_t cut =
        line_end != std::string::npos && line_end > 0 ? line_end + 1 : converted_.size();
    emit(cut, cut);
    nul_scanned_ = scanned_ = best_cut_ = 0;
    // The rest of a marked block is then searched as ordinary text.
    marked_ = std::string::npos;
  }
}

void SentenceStream::emit(size_t cut, size_t drop) {
  const std::string text = converted_.substr(0, cut);
  const std::vector<int32_t> ends = segmenter_->reported_ends(text.c_str(), text.size());
  // The map walks the converted input only, but sees what follows it.
  OffsetMap map(std::string_view(raw_), walker_, base_, raw_converted_);
  if (reported_ends_) {
    for (const int32_t end : ends) {
      const size_t at = end < 0 ? 0 : static_cast<size_t>(end);
      Position position = map.end_of(std::min(at, text.size()));
      // An end past the text's NUL stays past it, as the library said.
      if (at > text.size())
        position.byte += at - text.size(), position.character += at - text.size();
      sink_->reported_end(position);
    }
  } else {
    for (const auto& [start, end] : segmenter::text::sentence_ranges(text, ends)) {
      const Position from = map.start_of(start);
      const Position to = map.end_of(end);
      // The view points into raw_, which is erased below: the sink must copy what it keeps.
      sink_->sentence(from, to,
                      std::string_view(raw_).substr(from.byte - base_.byte, to.byte - from.byte));
    }
  }
  // Found before the erase, since the map reads raw_ through a view.
  const Position next = map.start_of(drop);
  raw_.erase(0, next.byte - base_.byte);
  raw_converted_ -= next.byte - base_.byte;
  base_ = next;
  converted_.erase(0, drop);
  converted_base_ += drop;
  sink_->stretch_done();
}

}  // namespace segment_tool
