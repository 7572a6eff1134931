// The sentence-end verification: the candidate text goes through the
// tokenizer, and the walk over its tokens judges every marked token by its
// neighbours, its flags, the quotation marks around it, the bracket depth
// and the word tests, until one token is accepted or a rejection settles it.
#include <cstddef>
#include <cstring>

#include "extern/qa_tokenizer.h"
#include "record/segmenter_record.h"
#include "scanner/byte_sets.h"
#include "scanner/trace.h"
#include "verify/line_feeds.h"
#include "verify/verify.h"

namespace {

constexpr int part_size = 1024;  // a part keeps part_size - 1 bytes and a NUL

constexpr ByteSet final_marks(rule_set_final);
constexpr ByteSet quotes(rule_set_quote);
constexpr ByteSet marks(rule_set_mark);
constexpr ByteSet marks_or_comma = marks | ByteSet(",");

bool holds_byte_of(const char* text, const ByteSet& set) {
  for (; *text != '\0'; ++text) {
    if (set.has(*text)) return true;
  }
  return false;
}

// The tokenizer's records are read as it left them; a missing text reads as
// an empty one.
const char* text_of(const Token* token) { return token->text != nullptr ? token->text : ""; }

bool text_is(const Token* token, const char* literal) {
  return std::strcmp(text_of(token), literal) == 0;
}

unsigned char first_byte(const Token* token) {
  return static_cast<unsigned char>(text_of(token)[0]);
}

bool is_abbreviation_or_title(const Token* token) {
  return token->info != nullptr &&
         (token->info->kind == QA_KIND_ABBREVIATION || token->info->kind == QA_KIND_TITLE);
}

// What the walk asks of the whole text, which it never changes: whether a
// quoted exclamation or question is followed by a comma ("!\"," or "?\","),
// and whether a sentence mark closes a quotation (the first byte of "!?."
// followed directly by a quotation mark and a space). One pass finds both;
// each byte is read only after the one before it proved not to be the NUL.
struct TextFacts {
  bool quoted_comma = false;
  bool quote_close = false;
};

constexpr ByteTable final_marks_or_end(final_marks, true);

TextFacts facts_of(const char* text) {
  TextFacts facts;
  for (const char* p = text;; ++p) {
    if (!final_marks_or_end.has(p[0])) continue;
    if (p[0] == '\0') break;
    if (p[0] != '.' && p[1] == '"' && p[2] == ',') facts.quoted_comma = true;
    if (quotes.has(p[1]) && p[2] == ' ') facts.quote_close = true;
    if (facts.quoted_comma && facts.quote_close) break;
  }
  return facts;
}

// Copies at most part_size - 1 bytes of `text`, NUL-terminated.
void copy_part(char (&part)[part_size], const char* text) {
  size_t length = 0;
  for (; length < part_size - 1 && text[length] != '\0'; ++length) {
    part[length] = text[length];
  }
  part[length] = '\0';
}

// The trace sends these as they are, as TraceStep.
enum class Step {
  go_on = trace_go_on,
  reject_and_go_on = trace_reject_and_go_on,
  reject_and_stop = trace_reject_and_stop,
  accept = trace_accept,
};

struct Outcome {
  Step step;
  int result = 0;  // of a reject_and_stop
};

constexpr Outcome go_on{Step::go_on};
constexpr Outcome reject_and_go_on{Step::reject_and_go_on};
constexpr Outcome accept{Step::accept};
constexpr Outcome reject_and_stop(int result = 0) { return {Step::reject_and_stop, result}; }

// The state of one walk: the text as the tokenizer saw it, the handle, the
// caller's word_known and the two part buffers of the split procedure.
class Walk {
 public:
  Walk(const char* text, Segmenter* segmenter, int* word_known)
      : text_(text), segmenter_(segmenter), word_known_(word_known) {}

  // Judges t, with u its next token and v the one after (either may be null).
  Outcome judge(const TokenList* list, Token* t) {
    Token* u = t->next;
    Token* v = u != nullptr ? u->next : nullptr;
    switch (t->mark) {
      case QA_MARK_END:
        return sentence_end(list, t, u, v);
      case QA_MARK_POSSIBLE_END:
        return possible_end(t, u, v);
      default:
        return go_on;
    }
  }

 private:
  bool passes(const char* word, WordTest test) { return word_test(word, segmenter_, test) == 1; }
  bool passes(const Token* token, WordTest test) { return passes(text_of(token), test); }
  void set_word_known(int value) {
    if (word_known_ != nullptr) *word_known_ = value;
  }

  // Mark 1: the tokenizer calls t a sentence end.
  Outcome sentence_end(const TokenList* list, Token* t, Token* u, Token* v) {
    // A full stop that the tokenizer split off at the very end, with no
    // following token to judge it by.
    if (u == nullptr && t != list->first && text_is(t, ".") && t->aux_count == 0) {
      return go_on;
    }
    if (u != nullptr && (text_is(u, "\"") || text_is(u, "'"))) {
      if (v == nullptr) return reject_and_go_on;
      if (text_is(v, ".") || passes(v, WordTest::capitalised_over_lower_lemma)) return accept;
      return reject_and_go_on;
    }
    // A quoted exclamation or question followed by a comma: the sentence
    // goes on after the quotation. This and the quote close are looked for
    // in the whole text, wherever the tokenizer cut the quotation marks off.
    if (!facts_found_) {
      facts_ = facts_of(text_);
      facts_found_ = true;
    }
    if (facts_.quoted_comma) return reject_and_stop(is_abbreviation_or_title(t) ? -1 : 0);
    const bool quote_close = facts_.quote_close;
    if (u != nullptr && (text_is(t, ".") || quote_close)) {
      if (v != nullptr && changed_by_upper_casing(first_byte(v)) && quote_close) {
        return reject_and_stop();
      }
      if (passes(u, WordTest::capitalised_over_lower_lemma)) return accept;
    }
    if (u == nullptr || t->end != u->start || u->type != QA_TYPE_LOWER_WORD) {
      return accept;
    }
    return reject_and_go_on;
  }

  // Mark -1: a possible sentence end, decided as its flags say.
  Outcome possible_end(Token* t, Token* u, Token* v) {
    if (u != nullptr && text_of(u)[0] == ',') {
      return reject_and_stop(is_abbreviation_or_title(t) ? -1 : 0);
    }
    if ((t->flags & QA_FLAG_WORD_PROCEDURE) != 0) return word_procedure(t, u, v);
    if ((t->flags & QA_FLAG_SPLIT_PROCEDURE) != 0) return split_procedure(t, u);
    if ((t->flags & QA_FLAG_BRACKET_PROCEDURE) != 0) return bracket_procedure(t, u);
    return go_on;
  }

  // QA_FLAG_WORD_PROCEDURE: decided by the words on both sides.
  Outcome word_procedure(Token* t, Token* u, Token* v) {
    if (u == nullptr) return go_on;
    const char c = static_cast<char>(normalised_byte(first_byte(u)));
    const bool t_short = std::strlen(text_of(t)) < 3;
    if (u->type == QA_TYPE_NUMBER && v != nullptr && holds_byte_of(text_of(v), final_marks)) {
      return reject_and_stop();
    }
    if (passes(u, WordTest::capitalised_over_lower_lemma)) return accept;
    if (changed_by_upper_casing(first_byte(u))) return reject_and_stop();
    if (t_short && !passes(u, WordTest::not_a_name)) return reject_and_stop();
    if (t_short && t->aux_flag != 0 && !passes(u, WordTest::known)) return reject_and_stop();

    const bool t_known = passes(t, WordTest::known);
    set_word_known(t_known ? 1 : 0);
    if (!t_known) {
      if (t->type != QA_TYPE_ABBREVIATION && !marks.has(c)) return accept;
      return go_on;
    }
    const bool u_known = passes(u, WordTest::known);
    set_word_known(u_known ? 1 : 0);
    if (u_known) return reject_and_stop();
    if (marks_or_comma.has(c)) return go_on;
    if (u->aux_flag != 0 && segmenter_->language != 0) return accept;
    set_word_known(1);
    return reject_and_stop();
  }

  // QA_FLAG_SPLIT_PROCEDURE: a full stop inside the token, as in a word run into the next
  // sentence, decided by the words on both sides of the last full stop.
  Outcome split_procedure(Token* t, Token* u) {
    if (t->text == nullptr) return go_on;
    char* const stop = std::strrchr(t->text, '.');
    if (stop == nullptr) return go_on;
    *stop = '\0';  // the token keeps the text before its last full stop
    const char* second = stop + 1;
    const size_t second_length = std::strlen(second);
    if (second_length == 0 && u != nullptr) second = text_of(u);
    const char* shortened = t->text;
    const char* first_stop = std::strchr(shortened, '.');
    const char* first = first_stop != nullptr ? first_stop + 1 : shortened;

    copy_part(first_part_, first);
    copy_part(second_part_, second);
    if (second_part_[0] == '\0') return go_on;
    if ((passes(first_part_, WordTest::known) && passes(second_part_, WordTest::known)) ||
        passes(second_part_, WordTest::capitalised_over_lower_lemma)) {
      // The sentence ends at the full stop. Only a last token gives up the
      // bytes after it; a token with a successor keeps the end that the
      // tokenizer gave it.
      if (u == nullptr) t->end -= static_cast<int32_t>(second_length);
      return accept;
    }
    if (std::strchr(shortened, ' ') == nullptr || u == nullptr) return go_on;
    if (changed_by_upper_casing(first_byte(u))) return reject_and_stop();
    if (t->type != QA_TYPE_ABBREVIATION) return accept;
    return go_on;
  }

  // QA_FLAG_BRACKET_PROCEDURE: a closing bracket or the like, decided by the open brackets.
  Outcome bracket_procedure(const Token* t, const Token* u) const {
    if (segmenter_->bracket_depth != 0) return reject_and_go_on;
    if (u != nullptr && t->end == u->start && u->type == QA_TYPE_LOWER_WORD) {
      return reject_and_go_on;
    }
    return accept;
  }

  const char* text_;
  Segmenter* segmenter_;
  int* word_known_;
  bool facts_found_ = false;
  TextFacts facts_;
  char first_part_[part_size];
  char second_part_[part_size];
};

// Owns a token list from the tokenizer until the verification returns.
class ListGuard {
 public:
  explicit ListGuard(TokenList* list) : list_(list) {}
  ~ListGuard() {
    if (list_ != nullptr) freeTokenHandle(list_);
  }
  ListGuard(const ListGuard&) = delete;
  ListGuard& operator=(const ListGuard&) = delete;
  TokenList* get() const { return list_; }

 private:
  TokenList* list_;
};

TokenList* tokenize(char* text, const Segmenter* segmenter) {
  if (segmenter->tokenizer != nullptr) {
    TokenList* list = nullptr;
    if (QaTokenizer_ProcessString(segmenter->tokenizer, text, &list, 0, 2) != 0) {
      return nullptr;
    }
    return list;
  }
  return tokenize_char(nullptr, text, 0, segmenter->language, 2);
}

}  // namespace

int verify_sentence_end(char* text, Segmenter* segmenter, int* word_known) {
  if (text == nullptr || segmenter == nullptr) return 0;
  LineFeedRemoval line_feeds;
  // Only a long text without memory for its copy, and with very many line
  // feeds, ends up here; it is left untouched, as if tokenizing had failed.
  if (!line_feeds.remove(text)) return 0;

  const ListGuard list(tokenize(text, segmenter));
  if (list.get() == nullptr || list.get()->first == nullptr) return 0;
  SEGMENTER_TRACE_EVENT(segmenter, tokens, text, list.get());

  // Each token is judged in turn. An unmarked abbreviation or title makes
  // the result -1 if the walk runs past the end on it; every other token
  // leaves 0 behind when the walk goes on.
  Walk walk(text, segmenter, word_known);
  TokenList* tokens = list.get();
  int provisional = 0;
  for (tokens->cursor = tokens->first; tokens->cursor != nullptr;
       tokens->cursor = tokens->cursor->next) {
    Token* t = tokens->cursor;
    provisional = t->mark == QA_MARK_NONE && is_abbreviation_or_title(t) ? -1 : 0;
    const Outcome outcome = walk.judge(tokens, t);
    if (t->mark == QA_MARK_END || t->mark == QA_MARK_POSSIBLE_END) {
      SEGMENTER_TRACE_EVENT(segmenter, decision, t, static_cast<int>(outcome.step), outcome.result);
    }
    switch (outcome.step) {
      case Step::accept:
        segmenter->length += t->end + line_feeds.removed();
        line_feeds.restore(text);
        SEGMENTER_TRACE_EVENT(segmenter, verified, 1);
        return 1;
      case Step::reject_and_stop:
        t->mark = QA_MARK_NONE;
        SEGMENTER_TRACE_EVENT(segmenter, verified, outcome.result);
        return outcome.result;
      case Step::reject_and_go_on:
        t->mark = QA_MARK_NONE;
        break;
      case Step::go_on:
        break;
    }
  }
  SEGMENTER_TRACE_EVENT(segmenter, verified, provisional);
  return provisional;
}
