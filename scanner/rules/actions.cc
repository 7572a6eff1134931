// The rule actions that decide from the bytes alone, the two length limits
// and the one table from rule number to action, which also holds the
// verified actions. Every action adds the bytes it keeps to `length`, so
// that at a report `length` is the sentence's end offset in the scan.
#include "scanner/rules/actions.h"

#include <cstring>

#include "record/segmenter_record.h"
#include "scanner/byte_sets.h"
#include "scanner/rules/action_steps.h"
#include "scanner/rules/text_tests.h"
#include "scanner/rules/verified_actions.h"
#include "scanner/scanner.h"

namespace {

constexpr int32_t line_feed_limit = scan_line_feed_limit;
constexpr int32_t byte_limit = scan_byte_limit;

constexpr char block_end_marker[] = ":et.";
constexpr auto block_end_marks = join_sets(rule_set_mark, "\n");

// The match as the matching step left it: its view runs to the first NUL.
const char* matched_text(const Scanner* scanner) { return scanner->match_start; }

// Rule 1: a marked block from ":t." to ":et.".
ActionResult rule_1(Scanner* scanner, Segmenter* segmenter) {
  const char* text = matched_text(scanner);
  const char* marker = std::strstr(text, block_end_marker);
  if (marker == nullptr) {
    // A NUL from the host's fragment hides the closing marker: the block
    // stays in the sentence as a whole, and nothing past the NUL is read.
    segmenter->length += scanner->match_length;
    return ActionResult::go_on;
  }
  const int32_t n = static_cast<int32_t>(marker - text) + 4;
  const char after = text[n];  // at most the NUL that ends the view
  const bool ends_sentence = after != '\0' && std::strchr(block_end_marks.data(), after) != nullptr;
  // A sentence mark after the marker ends the sentence one byte later (TAB,
  // LF) or two (the mark and the byte after it). Where a full stop is the
  // match's last byte, the byte after it has not been matched yet (or is the
  // buffer's end marker), so the sentence ends with the match.
  int32_t k = n;
  if (ends_sentence) k = std::strchr(rule_set_block_end_line, after) != nullptr ? n + 1 : n + 2;
  keep_and_consume(scanner, segmenter, k);
  reduce_bracket_depth(text, &segmenter->bracket_depth, segmenter->length);
  return ends_sentence ? report(segmenter) : ActionResult::go_on;
}

// Rule 2: a closing bracket before a sentence mark, as in "word). Next".
ActionResult rule_2(Scanner* scanner, Segmenter* segmenter) {
  const char* text = matched_text(scanner);
  const char* first = std::strpbrk(text, rule_set_mark);
  if (first == nullptr) {  // the pattern always holds one; nothing to cut
    segmenter->length += scanner->match_length;
    return ActionResult::go_on;
  }
  // With a mark before and after the bracket the sentence ends with the
  // second; with one only, with the blank after it.
  const char* second = std::strpbrk(first + 1, rule_set_mark);
  const int32_t k = second != nullptr ? static_cast<int32_t>(second - text) + 1
                                      : static_cast<int32_t>(first - text) + 2;
  keep_and_consume(scanner, segmenter, k);
  reduce_bracket_depth(text, &segmenter->bracket_depth, segmenter->length);
  return report(segmenter);
}

// The fixed shortening of rules 3 to 8 and 10 has left just the bytes that
// end the sentence.
ActionResult add_kept_and_report(Scanner* scanner, Segmenter* segmenter) {
  segmenter->length += scanner->match_length;
  return report(segmenter);
}

// Rule 3: a quotation mark and a sentence mark directly before a capital.
ActionResult rule_3(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 4: a sentence mark and a quotation mark directly before a capital.
ActionResult rule_4(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 5: a sentence mark and a quotation mark directly before a digit.
ActionResult rule_5(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 6: a line break before a ruler, indentation or more line breaks.
ActionResult rule_6(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 7: two or more LF or VT bytes.
ActionResult rule_7(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 8: two or more CR bytes.
ActionResult rule_8(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }
// Rule 10: an empty line; its first byte, maybe a blank, ends the sentence.
ActionResult rule_10(Scanner* s, Segmenter* g) { return add_kept_and_report(s, g); }

// Rule 11: one line feed.
ActionResult rule_11(Scanner* scanner, Segmenter* segmenter) {
  segmenter->length += scanner->match_length;
  if (segmenter->line_mode != 0) return report(segmenter);
  if (segmenter->length > line_feed_limit) {
    segmenter->cut_reason = line_feed_limit_cut;
    return ActionResult::scan_over;
  }
  return ActionResult::go_on;
}

// Rule 12: words joined by a full stop and a no-break space.
ActionResult rule_12(Scanner* s, Segmenter* g) { return consume_match(s, g); }
// Rule 13: capitals separated by full stops, as "U.S", with the next byte.
ActionResult rule_13(Scanner* s, Segmenter* g) { return consume_match(s, g); }
// Rule 14: an initial before a second one, which the shortening gave back.
ActionResult rule_14(Scanner* s, Segmenter* g) { return consume_match(s, g); }

// Rule 16: a sentence end before an empty line.
ActionResult rule_16(Scanner* scanner, Segmenter* segmenter) {
  segmenter->length += scanner->match_length;
  if (segmenter->line_mode == 0) {
    reduce_bracket_depth(matched_text(scanner), &segmenter->bracket_depth, scanner->match_length);
  }
  return report(segmenter);
}

// Rule 19: an opening bracket.
ActionResult rule_19(Scanner* scanner, Segmenter* segmenter) {
  ++segmenter->bracket_depth;
  segmenter->length += scanner->match_length;
  return ActionResult::go_on;
}

// Rule 20: a closing bracket.
ActionResult rule_20(Scanner* scanner, Segmenter* segmenter) {
  if (segmenter->bracket_depth > 0) --segmenter->bracket_depth;
  segmenter->length += scanner->match_length;
  return ActionResult::go_on;
}

}  // namespace

int32_t single_byte_room(const Segmenter* segmenter) {
  return segmenter->length < byte_limit ? byte_limit + 1 - segmenter->length : 1;
}

int32_t line_feed_room(const Segmenter* segmenter) {
  if (segmenter->line_mode != 0 || segmenter->length >= line_feed_limit) return 0;
  return line_feed_limit - segmenter->length;
}

ActionResult take_single_bytes(Segmenter* segmenter, int32_t count) {
  segmenter->length += count;
  if (segmenter->length > byte_limit) {
    segmenter->cut_reason = byte_limit_cut;
    return ActionResult::scan_over;
  }
  return ActionResult::go_on;
}

namespace {

// Rule 21: any other byte.
ActionResult rule_21(Scanner* scanner, Segmenter* segmenter) {
  return take_single_bytes(segmenter, scanner->match_length);
}

// Rule 24: the end of the input; `length` stays for the driver.
ActionResult rule_24(Scanner*, Segmenter* segmenter) {
  segmenter->input_ended = 1;
  return ActionResult::scan_over;
}

using Action = ActionResult (*)(Scanner* scanner, Segmenter* segmenter);

// Rule number to action; 9, 22 and 23 have none (22 is the default rule,
// which the matching step turns into a fatal error before it gets here).
constexpr Action action_table[end_of_input_rule + 1] = {
    nullptr, rule_1,  rule_2,  rule_3,  rule_4,  rule_5,  rule_6,  rule_7,  rule_8,
    nullptr, rule_10, rule_11, rule_12, rule_13, rule_14, rule_15, rule_16, rule_17,
    rule_18, rule_19, rule_20, rule_21, nullptr, nullptr, rule_24,
};

}  // namespace

ActionResult run_action(int32_t rule, Scanner* scanner, Segmenter* segmenter) {
  if (rule < 0 || rule > end_of_input_rule || action_table[rule] == nullptr)
    return ActionResult::no_action;
  return action_table[rule](scanner, segmenter);
}
