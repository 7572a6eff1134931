// The actions of rules 15, 17 and 18, whose candidate sentence ends the bytes
// alone do not decide: they ask the word tests or the verification first,
// and on a confirmed end give the following word back to be matched again.
#include "scanner/rules/verified_actions.h"

#include <cstring>

#include "record/segmenter_record.h"
#include "scanner/byte_sets.h"
#include "scanner/rules/action_steps.h"
#include "scanner/rules/text_tests.h"
#include "scanner/scanner.h"
#include "verify/verify.h"

namespace {

constexpr ByteSet sentence_marks(rule_set_mark);
constexpr CutMarks cut_after_marks(sentence_marks);
constexpr CutMarks cut_after_marks_or_comma(sentence_marks | ByteSet(","));
// Tables, since the walk over the closers tests every byte against them.
constexpr ByteSet rule_17_closers(rule_set_line_end_close);
constexpr ByteSet rule_17_quotes(rule_set_line_end_quote);
constexpr ByteSet rule_17_blanks(rule_set_line_end_blank);
constexpr ByteSet rule_18_closers(rule_set_inline_close);
constexpr ByteSet rule_18_quotes(rule_set_inline_quote);
constexpr ByteSet rule_18_blanks(rule_set_inline_blank);

constexpr int32_t word_size = 64;  // rule 15's longest word is 63 bytes

// Takes the closing brackets and quotation marks after a confirmed end into
// the sentence, then the blanks after them. Only bytes of the match are
// taken (`room` of them at most, from `start`), so that `length` never counts
// a byte the scanner has still to match; a NUL ends the walk.
void extend_over_closers(Segmenter* segmenter, const ByteSet& closing, const ByteSet& quotes,
                         const ByteSet& blank_set, const char* start, int32_t room) {
  const char* p = start;
  const char* const end = start + (room > 0 ? room : 0);
  for (; p < end && in_set(*p, closing); ++p) {
    ++segmenter->length;
    if (!in_set(*p, quotes) && segmenter->bracket_depth > 0) --segmenter->bracket_depth;
  }
  for (; p < end && in_set(*p, blank_set); ++p) ++segmenter->length;
}

// Where the sentence end just found lies in the match, and how many bytes
// of the match follow it.
struct EndInMatch {
  const char* at;
  int32_t room;
};

EndInMatch end_in_match(const Scanner* scanner, const Segmenter* segmenter, int32_t old) {
  const int32_t offset = segmenter->length - old;
  if (offset < 0 || offset >= scanner->match_length) return {scanner->match_start, 0};
  return {scanner->match_start + offset, scanner->match_length - offset};
}

// After a report: the bytes of the match behind the sentence end are given
// back, unless the input has ended.
void give_back_after_report(Scanner* scanner, Segmenter* segmenter, int32_t old) {
  const int32_t kept = segmenter->length - old;
  if (kept < scanner->match_length && segmenter->input_ended == 0 && kept != 0)
    keep_match_prefix(scanner, segmenter, kept);
}

ActionResult report_and_give_back(Scanner* scanner, Segmenter* segmenter, int32_t old) {
  if (emit_sentence(segmenter)) return ActionResult::scan_over;
  give_back_after_report(scanner, segmenter, old);
  return ActionResult::go_on;
}

// An undecided candidate: cut the match where split_point says, if anywhere,
// and keep the rest in the sentence.
ActionResult split_undecided(Scanner* scanner, Segmenter* segmenter, const CutMarks& marks) {
  const int32_t cut = split_point(scanner->match_start, scanner->match_length, marks);
  if (segmenter->input_ended == 0 && cut != 0) keep_match_prefix(scanner, segmenter, cut);
  segmenter->length += scanner->match_length;
  return ActionResult::go_on;
}

// The length of rule 15's word: from the final byte back to the blank
// before it; 0 when the final byte is a blank. The walk may leave the match
// (which need hold no blank) for the text before it, but never the buffered
// text: at its start the word starts. Past both the word buffer and the
// match start every longer word has the same outcome (no lookup, one byte
// kept), so the walk stops there.
int32_t word_length(const Scanner* scanner, const char* final_byte) {
  if (in_set(*final_byte, rule_set_blank)) return 0;
  const InputBuffer* buffer = current_buffer(scanner);
  // Where the reference scanner's buffer starts (see buffer_start_at).
  const char* const first_buffered =
      buffer != nullptr ? buffer->storage + scanner->buffer_start_at : scanner->match_start;
  const int32_t enough =
      (word_size > scanner->match_length ? word_size : scanner->match_length) + 1;
  const char* word_start = final_byte;
  while (word_start > first_buffered && final_byte - word_start + 1 < enough &&
         !in_set(word_start[-1], rule_set_blank))
    --word_start;
  return static_cast<int32_t>(final_byte - word_start) + 1;
}

// Whether the capitalised word of rule 15 is a known word that is no name.
bool known_word_but_no_name(const char* word, Segmenter* segmenter) {
  if (word_test(word, segmenter, WordTest::a_name) != 0) return false;
  return word_test(word, segmenter, WordTest::known) != 0;
}

}  // namespace

// Rule 15: two or more initials and a capitalised word, as "A. B. Smith".
ActionResult rule_15(Scanner* scanner, Segmenter* segmenter) {
  const char* text = scanner->match_start;
  const char* final_byte = text + scanner->match_length - 1;
  if (*final_byte == '\0') return consume_match(scanner, segmenter);

  const int32_t l = word_length(scanner, final_byte);
  const char* word_start = final_byte - (l - 1);

  bool passed = false;
  if (l >= 1 && l < word_size) {
    char word[word_size] = {};
    std::strncpy(word, word_start, static_cast<size_t>(l));
    if (!in_set(*final_byte, rule_set_word_final)) word[l - 1] = '\0';
    passed = known_word_but_no_name(word, segmenter);
  }
  // Before a sentence mark the word goes back with the mark, to be matched
  // again: the sentence, if any, ends before it.
  if (in_set(*final_byte, rule_set_mark) && segmenter->input_ended == 0 && l != 0) {
    const int32_t k = scanner->match_length - l;
    keep_match_prefix(scanner, segmenter, k > 1 ? k : 1);
  }
  segmenter->length += scanner->match_length;
  if (passed && emit_sentence(segmenter)) return ActionResult::scan_over;
  return ActionResult::go_on;
}

// Rule 17: a sentence mark at the end of a line, with the first word of the
// next line.
ActionResult rule_17(Scanner* scanner, Segmenter* segmenter) {
  char* text = scanner->match_start;
  const int32_t old = segmenter->length;
  const char* line_feed = std::strchr(text, '\n');

  if (segmenter->line_mode != 0 && line_feed == nullptr) {
    // A NUL from the host's fragment hides the line feed: without reading
    // past it there is no line end to report, so the match stays whole in
    // the sentence.
    return consume_match(scanner, segmenter);
  }
  if (segmenter->line_mode != 0 || (line_feed != nullptr && has_letter(line_feed) == 0)) {
    // The line ends the sentence: in line mode always, otherwise when the
    // next line starts without a word.
    segmenter->length += static_cast<int32_t>(line_feed - text);
    for (const char* p = line_feed; in_set(*p, rule_17_blanks); ++p) ++segmenter->length;
    if (segmenter->line_mode == 0)
      reduce_bracket_depth(text, &segmenter->bracket_depth, segmenter->length - old);
    return report_and_give_back(scanner, segmenter, old);
  }

  match_text_changing(scanner);  // the mark's line feed, and what the verification closes up
  space_after_mark(text);
  int word_known = 0;  // this rule decides without it
  const int verdict = verify_sentence_end(text, segmenter, &word_known);
  if (verdict == 1) {
    if (segmenter->text_base != nullptr) {
      const EndInMatch end = end_in_match(scanner, segmenter, old);
      extend_over_closers(segmenter, rule_17_closers, rule_17_quotes, rule_17_blanks, end.at,
                          end.room);
    }
    reduce_bracket_depth(text, &segmenter->bracket_depth, segmenter->length - old);
    return report_and_give_back(scanner, segmenter, old);
  }
  if (verdict == -1) return consume_match(scanner, segmenter);
  // The verification has taken the line feed out of the text: the cut is
  // counted on what is left, and the bytes given back are matched as they
  // now stand.
  return split_undecided(scanner, segmenter, cut_after_marks);
}

// Rule 18: a sentence mark inside a line, with the word after it.
ActionResult rule_18(Scanner* scanner, Segmenter* segmenter) {
  char* text = scanner->match_start;
  const int32_t old = segmenter->length;

  // An ellipsis after a colon introduces what follows; it ends nothing.
  if (const char* colon = std::strchr(text, ':')) {
    const char* p = colon + 1;
    while (*p == ' ' || *p == '\t') ++p;
    if (std::strncmp(p, "...", 3) == 0) return consume_match(scanner, segmenter);
  }

  match_text_changing(scanner);  // the verification closes up line feeds in place
  int word_known = 0;
  const int verdict = verify_sentence_end(text, segmenter, &word_known);
  if (verdict == 1) {
    if (segmenter->text_base != nullptr) {
      EndInMatch end = end_in_match(scanner, segmenter, old);
      if (*segmenter->text_base == '\0') {
        // An empty host text: start after the match's first sentence mark,
        // still taking no more than the bytes of the match behind the end.
        const char* mark = std::strpbrk(text, rule_set_inline_stop);
        const int32_t after_mark =
            mark != nullptr ? static_cast<int32_t>(mark + 1 - text) : scanner->match_length;
        const int32_t left = scanner->match_length - after_mark;
        end = {text + after_mark, left < end.room ? left : end.room};
      }
      extend_over_closers(segmenter, rule_18_closers, rule_18_quotes, rule_18_blanks, end.at,
                          end.room);
    }
    reduce_bracket_depth(text, &segmenter->bracket_depth, segmenter->length - old);
    return report_and_give_back(scanner, segmenter, old);
  }
  if (verdict == -1 || word_known != 0) return consume_match(scanner, segmenter);
  return split_undecided(scanner, segmenter, cut_after_marks_or_comma);
}
