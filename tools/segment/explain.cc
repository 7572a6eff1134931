/*
 * Turns the tracing core's callbacks into text lines on one output stream, for the raw trace, the
 * explanations or both. An Explainer hands out a table of static callbacks, and each callback gets
 * the object back as its untyped first argument. A match event comes first and leaves its input
 * offset and rule behind; the token event heads a candidate's block with them, decisions, lookups
 * and word tests add lines, and the verified event closes the block. Refinement blocks are printed
 * by a free function that shares no state with the object. Helper functions turn numeric codes
 * into names and the Windows-1252 text into quoted UTF-8.
 */
#include "tools/segment/explain.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "extern/qa_tokenizer.h"
#include "morphology/word_classes.h"
#include "segmenter/text.hpp"
#include "tools/common/cp1252.h"
#include "verify/verify.h"

namespace {

using segmenter::text::append_utf8;

// Text of the segmenter for people: its Windows-1252 bytes in UTF-8,
// controls, quotes and backslashes escaped.
std::string quoted(const char* text) {
  // A null pointer gives the same "" as an empty text, so callers can pass optional strings
  // unchecked.
  std::string out = "\"";
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the test for controls
    // below; as unsigned it reaches the conversion to UTF-8.
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
      char escape[8];
      // A line feed becomes \x0A and a quote \x22, so a quoted text stays on one output line and
      // its closing quote is unambiguous.
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      out += escape;
    } else {
      append_utf8(&out, cp1252_code_point(b));
    }
  }
  return out + "\"";
}

const char* test_name(int test) {
  // There is no default label: a code that matches no case leaves the switch and gets the name
  // after it.
  switch (static_cast<WordTest>(test)) {
    case WordTest::capitalised_over_lower_lemma:
      return "1 (capital over a lower-case base form)";
    case WordTest::known:
      return "2 (known word)";
    case WordTest::not_a_name:
      return "10 (not a personal name)";
    case WordTest::a_name:
      return "11 (a personal name)";
  }
  return "(none)";
}

// The order decides: the end mark hides all flags, and of several flags the first one tested names
// the procedure. A token with both the word and the split flag reads "word procedure".
const char* procedure_of(const Token* token) {
  if (token->mark == QA_MARK_END) return "sentence end";
  if ((token->flags & QA_FLAG_WORD_PROCEDURE) != 0) return "word procedure";
  if ((token->flags & QA_FLAG_SPLIT_PROCEDURE) != 0) return "split procedure";
  if ((token->flags & QA_FLAG_BRACKET_PROCEDURE) != 0) return "bracket procedure";
  return "no procedure";
}

const char* mark_name(int mark) {
  switch (mark) {
    case QA_MARK_END:
      return "end";
    case QA_MARK_POSSIBLE_END:
      return "possible end";
    default:
      return "none";
  }
}

// Codes other than the three named ones read as "accept".
const char* step_name(int step) {
  switch (step) {
    case trace_go_on:
      return "go on";
    case trace_reject_and_go_on:
      return "reject and go on";
    case trace_reject_and_stop:
      return "reject and stop";
    default:
      return "accept";
  }
}

// The sign matters: 1 accepts the end and -1 keeps the whole match in the sentence, while 0 and
// other values read as a plain "no end".
const char* result_name(int result) {
  switch (result) {
    case 1:
      return "sentence end accepted";
    case -1:
      return "no end, the whole match stays in the sentence (abbreviation or title)";
    default:
      return "no end";
  }
}

// A name from a table indexed by code, "" outside it.
template <size_t n>
const char* named(const char* const (&names)[n], int code) {
  // The lower bound is tested before the cast, since a negative code has no place in an unsigned
  // index. Null entries are gaps in the numbering and read like codes outside the table.
  return code >= 0 && static_cast<size_t>(code) < n && names[code] != nullptr ? names[code] : "";
}

// The words of `text` before (`forward` false) or after `offset`, about
// `bytes` of them, whole words only, blanks folded to one space.
std::string words_near(std::string_view text, size_t offset, bool forward, size_t bytes) {
  // The offset must not lie beyond the end of the text, because the backward branch takes it as
  // its end without a check.
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  size_t from = offset;
  size_t to = offset;
  if (forward) {
    while (from < text.size() && blank(text[from])) ++from;
    // The window is cut at the byte limit and then drawn back to a blank. In "one two three" from
    // offset 4 with 5 bytes, it first ends at 9, inside "three", and moves back to 7, which leaves
    // "two".
    to = std::min(text.size(), from + bytes);
    if (to < text.size())
      while (to > from && !blank(text[to])) --to;
    // A single word longer than the limit would leave nothing, so it is shown cut instead.
    if (to == from) to = std::min(text.size(), from + bytes);
  } else {
    from = offset > bytes ? offset - bytes : 0;
    // At the start of the text a word begins anyway. Elsewhere the start moves on until a blank
    // precedes it: in "one two three" before offset 7 with 5 bytes, it goes from 2 to 4 and leaves
    // "two".
    if (from > 0)
      while (from < to && !blank(text[from - 1])) ++from;
    if (from == to) from = offset > bytes ? offset - bytes : 0;
  }
  std::string out;
  // Blanks are dropped while nothing is written yet and after a space. A NUL becomes a space
  // because the caller passes the result on as a C string, which would end there.
  for (size_t k = from; k < to; ++k) {
    if (!blank(text[k]))
      out += text[k] != '\0' ? text[k] : ' ';
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

void explain_refinement(std::FILE* out, int64_t at, std::string_view text, size_t offset,
                        refine::Reason reason, bool removed) {
  // The bar marks the place of the end, between up to 24 bytes of text on either side. The
  // position in the input and the offset in the text are separate arguments, as conversion can
  // make them differ.
  std::fprintf(out, "refinement at %lld (%s): %s | %s\n", static_cast<long long>(at),
               refine::reason_name(reason),
               quoted(words_near(text, offset, false, 24).c_str()).c_str(),
               quoted(words_near(text, offset, true, 24).c_str()).c_str());
  std::fprintf(out, "  outcome: %s\n",
               removed ? "the rules' sentence end taken away" : "sentence end added");
}

const char* rule_name(int rule) {
  // The position in this list is the rule number, so an entry added or removed in the middle
  // renames all rules after it. Null holds the place of a number without a name, such as 9.
  static constexpr const char* names[] = {
      nullptr,
      "marked block",
      "closing bracket between marks",
      "quotation mark, mark, capital",
      "mark, quotation mark, capital",
      "mark, quotation mark, digit",
      "line break before a ruler or indentation",
      "run of line feeds",
      "run of carriage returns",
      nullptr,
      "empty line",
      "line feed",
      "words joined by a full stop and a no-break space",
      "dotted capitals",
      "initial before an initial",
      "initials and a name",
      "mark before an empty line",
      "mark at a line end",
      "mark inside a line",
      "opening bracket",
      "closing bracket",
      "other byte",
      nullptr,
      nullptr,
      "end of the input",
  };
  return named(names, rule);
}

const char* token_type_name(int type) {
  switch (type) {
    case QA_TYPE_LOWER_WORD:
      return "word";
    case QA_TYPE_CAPITAL_WORD:
      return "capitalised word";
    case QA_TYPE_NUMBER:
      return "number";
    case QA_TYPE_SENTENCE_MARK:
      return "sentence mark";
    case QA_TYPE_QUOTATION_MARK:
      return "quotation";
    case QA_TYPE_ABBREVIATION:
      return "abbreviation";
    case QA_TYPE_OPENING_BRACKET:
      return "opening bracket";
    case QA_TYPE_CLOSING_BRACKET:
      return "closing bracket";
    case QA_TYPE_PUNCTUATION:
      return "punctuation";
    case QA_TYPE_SYMBOL:
      return "other byte";
    default:
      return "";
  }
}

const char* token_kind_name(int kind) {
  switch (kind) {
    case QA_KIND_NONE:
      return "none";
    case QA_KIND_WORD:
      return "word";
    case QA_KIND_ABBREVIATION:
      return "abbreviation";
    case QA_KIND_NUMBER:
      return "number";
    case QA_KIND_SENTENCE_MARK:
      return "sentence mark";
    case QA_KIND_QUOTATION_MARK:
      return "quotation";
    case QA_KIND_TITLE:
      return "title";
    case QA_KIND_BRACKET:
      return "bracket";
    case QA_KIND_PUNCTUATION:
      return "punctuation";
    case QA_KIND_SYMBOL:
      return "other byte";
    default:
      return "";
  }
}

const char* word_class_name(int code) {
  // A linear search in which the first entry with the code wins.
  for (const morph::WordClassName& c : morph::word_class_names)
    if (c.code == code) return c.name;
  return "";
}

Explainer::Explainer(bool trace, bool explain, std::FILE* out)
    : out_(out), trace_(trace), explain_(explain) {}

// The returned pointer leads into this object, which must therefore stay alive and in place while
// the sink is installed. A further call refills the same sink and replaces the offset map.
const TraceSink* Explainer::sink(InputOffsets* offsets) {
  offsets_ = offsets;
  sink_ = TraceSink{};
  sink_.context = this;
  // These three are set even without the trace, because the match callback also records what the
  // candidate blocks print; each tests for itself whether to write a line.
  sink_.match = on_match;
  sink_.report = on_report;
  sink_.give_back = on_give_back;
  if (explain_) {
    sink_.tokens = on_tokens;
    sink_.decision = on_decision;
    sink_.verified = on_verified;
    sink_.lookup = on_lookup;
    sink_.word_test = on_word_test;
  }
  return &sink_;
}

void Explainer::on_match(void* self, int32_t offset, int32_t rule, int32_t length, int32_t kept) {
  auto* e = static_cast<Explainer*>(self);
  // Mapped at once and kept, for the token event carries neither the offset nor the rule of its
  // match.
  e->match_offset_ = e->offsets_->input_offset(offset);
  e->match_rule_ = rule;
  if (e->trace_)
    std::fprintf(e->out_, "match %lld rule %d length %d kept %d\n",
                 static_cast<long long>(e->match_offset_), rule, length, kept);
}

void Explainer::on_report(void* self, int32_t length) {
  auto* e = static_cast<Explainer*>(self);
  // The length is mapped like an offset from the start of the scan, so the line shows a position
  // in the input and not a size.
  if (e->trace_)
    std::fprintf(e->out_, "report %lld\n",
                 static_cast<long long>(e->offsets_->input_offset(length)));
}

void Explainer::on_give_back(void* self, int32_t kept, int32_t given_back) {
  auto* e = static_cast<Explainer*>(self);
  if (e->trace_) std::fprintf(e->out_, "give-back kept %d returned %d\n", kept, given_back);
}

void Explainer::on_tokens(void* self, const char* text, const TokenList* list) {
  auto* e = static_cast<Explainer*>(self);
  // Stays set until the verified event, so that word tests in between are printed as part of this
  // block.
  e->in_verification_ = true;
  std::fprintf(e->out_, "candidate at %lld, rule %d (%s): %s\n",
               static_cast<long long>(e->match_offset_), e->match_rule_, rule_name(e->match_rule_),
               quoted(text).c_str());
  int index = 0;
  for (const Token* t = list->first; t != nullptr; t = t->next, ++index) {
    // A token without an info record is shown with kind code 0.
    const int kind = t->info != nullptr ? t->info->kind : 0;
    std::fprintf(e->out_,
                 "  token %d %s [%d,%d) type %s, kind %s, mark %s, flags 0x%x, aux_flag %d, "
                 "blanks after %d\n",
                 index, quoted(t->text).c_str(), t->start, t->end, token_type_name(t->type),
                 token_kind_name(kind), mark_name(t->mark), static_cast<unsigned>(t->flags),
                 t->aux_flag, t->aux_count);
  }
}

void Explainer::on_decision(void* self, const Token* token, int step, int result) {
  auto* e = static_cast<Explainer*>(self);
  std::fprintf(e->out_, "  decision on %s (mark %s, %s): %s", quoted(token->text).c_str(),
               mark_name(token->mark), procedure_of(token), step_name(step));
  // The result is printed with step code 2 alone; for other steps the line ends after the step's
  // name.
  if (step == 2) std::fprintf(e->out_, ", %s", result_name(result));
  std::fputc('\n', e->out_);
}

void Explainer::on_verified(void* self, int result) {
  auto* e = static_cast<Explainer*>(self);
  std::fprintf(e->out_, "  outcome: %s\n", result_name(result));
  e->in_verification_ = false;
}

void Explainer::on_lookup(void* self, const char* word, int found, const char* lemma,
                          int32_t part_of_speech) {
  auto* e = static_cast<Explainer*>(self);
  // The base form and class are printed for a known word only.
  if (found != 0)
    std::fprintf(e->out_, "    morphology: %s known, base form %s, class %s\n",
                 quoted(word).c_str(), quoted(lemma).c_str(), word_class_name(part_of_speech));
  else
    std::fprintf(e->out_, "    morphology: %s unknown\n", quoted(word).c_str());
}

void Explainer::on_word_test(void* self, const char* word, int test, int result) {
  auto* e = static_cast<Explainer*>(self);
  // A test outside a candidate's verification gets the prefix "rule: ", which tells it from the
  // tests inside a block.
  std::fprintf(e->out_, "    %sword test %s on %s: %s\n",
               e->in_verification_ ? "" : "rule: ", test_name(test), quoted(word).c_str(),
               result != 0 ? "passes" : "fails");
}
