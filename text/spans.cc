#include "text/spans.h"

namespace segtext {

Place SpanMapper::start_of(int64_t s, bool after_blank) {
  const std::vector<MapEntry>& map = *map_;
  const size_t n = map.size();
  // Past the characters that end before s; a character that gives bytes and
  // ends at s ends before it too, one that gives none there does not.
  while (next_ < n) {
    const MapEntry& e = map[next_];
    const Place start = plus(base_, e.gap);
    const int64_t end = start.out + e.out_count;
    if (end > s || (end == s && e.out_count == 0)) break;
    base_ = after(start, e);
    ++next_;
  }
  size_t j = next_;
  Place at = base_;  // after the character before entry j
  // The characters that convert to nothing just before s: after a blank
  // they begin the sentence, from the last byte-order mark among them on.
  bool glue = false;
  Place first;
  while (j < n && map[j].out_count == 0 && at.out + map[j].gap == s) {
    const Place start = plus(at, map[j].gap);
    if (!glue) first = start, glue = true;
    if (map[j].byte_order_mark != 0) glue = false;
    at = after(start, map[j]);
    ++j;
  }
  if (after_blank && glue) return first;
  if (j < n && at.out + map[j].gap <= s) return plus(at, map[j].gap);  // s is in its character
  return plus(at, s - at.out);
}

Place SpanMapper::end_of(int64_t e) {
  const std::vector<MapEntry>& map = *map_;
  const size_t n = map.size();
  while (next_ < n) {
    const MapEntry& entry = map[next_];
    const Place start = plus(base_, entry.gap);
    if (start.out > e || (start.out == e && entry.out_count != 0)) break;
    base_ = after(start, entry);
    ++next_;
  }
  return base_.out >= e ? base_ : plus(base_, e - base_.out);
}

bool SentenceCutter::after_blank(int64_t s) const {
  if (s == text_start_) return true;
  return s > base_ ? is_blank_byte(byte_at(s - 1)) : blank_before_base_;
}

void SentenceCutter::find_start(int64_t limit) {
  if (have_start_) return;
  int64_t s = from_ > base_ ? from_ : base_;
  while (s < limit && is_blank_byte(byte_at(s))) ++s;
  if (s == limit) return;
  have_start_ = true;
  start_ = s;
  start_place_ = mapper_->start_of(s, after_blank(s));
}

bool SentenceCutter::cut(int64_t to) {
  if (to <= from_) return true;
  find_start(to);
  from_ = to;
  if (!have_start_) return true;  // blanks only
  have_start_ = false;
  int64_t end = to;
  const int64_t floor = start_ > base_ ? start_ : base_;
  while (end > floor && is_blank_byte(byte_at(end - 1))) --end;
  Place last;
  if (end > floor || start_ >= base_) {
    last = mapper_->end_of(end);
  } else {  // its last non-blank byte went with the dropped bytes
    last = last_place_;
  }
  have_last_ = false;
  return sink_->take(in_unit(start_place_, unit_), in_unit(last, unit_));
}

void SentenceCutter::drop_before(int64_t base) {
  if (base <= base_) return;
  if (from_ < base) {
    find_start(base);
    if (have_start_) {
      int64_t end = base;
      const int64_t floor = start_ > base_ ? start_ : base_;
      while (end > floor && is_blank_byte(byte_at(end - 1))) --end;
      if (end > floor || start_ >= base_) {
        have_last_ = true;
        last_place_ = mapper_->end_of(end);
      }
    }
  }
  blank_before_base_ = is_blank_byte(byte_at(base - 1));
  base_ = base;
}

}  // namespace segtext
