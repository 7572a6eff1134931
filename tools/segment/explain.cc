#include "tools/segment/explain.h"

#include <string>

#include "extern/qa_tokenizer.h"

namespace {

// Token text for people: printable bytes as they are, others escaped.
std::string quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      out += escape;
    } else {
      out.push_back(*p);
    }
  }
  return out + "\"";
}

const char* test_name(int test) {
  switch (test) {
    case 1:
      return "1 (capital over a lower-case base form)";
    case 2:
      return "2 (known word)";
    case 10:
      return "10 (not a personal name)";
    case 11:
      return "11 (a personal name)";
    default:
      return "(none)";
  }
}

const char* procedure_of(const Token* token) {
  if (token->mark == 1) return "sentence end";
  if ((token->flags & 0x1) != 0) return "word procedure";
  if ((token->flags & 0x2) != 0) return "split procedure";
  if ((token->flags & 0x4) != 0) return "bracket procedure";
  return "no procedure";
}

const char* step_name(int step) {
  switch (step) {
    case 0:
      return "go on";
    case 1:
      return "reject and go on";
    case 2:
      return "reject and stop";
    default:
      return "accept";
  }
}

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

}  // namespace

Explainer::Explainer(const int32_t* scan_start, std::FILE* out)
    : scan_start_(scan_start), out_(out) {}

const TraceSink* Explainer::sink(bool also_trace) {
  trace_ = also_trace;
  sink_ = TraceSink{this,        on_match,    on_report, on_give_back, on_tokens,
                    on_decision, on_verified, on_lookup, on_word_test};
  return &sink_;
}

void Explainer::print(const std::string& line) {
  std::fputs(line.c_str(), out_);
  std::fputc('\n', out_);
}

void Explainer::on_match(void* self, int32_t offset, int32_t rule, int32_t length, int32_t kept) {
  auto* e = static_cast<Explainer*>(self);
  e->match_offset_ = *e->scan_start_ + offset;
  e->match_rule_ = rule;
  if (e->trace_)
    std::fprintf(e->out_, "match %d rule %d length %d kept %d\n", e->match_offset_, rule, length,
                 kept);
}

void Explainer::on_report(void* self, int32_t length) {
  auto* e = static_cast<Explainer*>(self);
  if (e->trace_) std::fprintf(e->out_, "report %d\n", *e->scan_start_ + length);
}

void Explainer::on_give_back(void* self, int32_t kept, int32_t given_back) {
  auto* e = static_cast<Explainer*>(self);
  if (e->trace_) std::fprintf(e->out_, "give-back kept %d returned %d\n", kept, given_back);
}

void Explainer::on_tokens(void* self, const char* text, const TokenList* list) {
  auto* e = static_cast<Explainer*>(self);
  e->in_verification_ = true;
  std::fprintf(e->out_, "candidate at %d, rule %d: %s\n", e->match_offset_, e->match_rule_,
               quoted(text).c_str());
  int index = 0;
  for (const Token* t = list->first; t != nullptr; t = t->next, ++index) {
    std::fprintf(e->out_,
                 "  token %d %s [%d,%d) type %d kind %d mark %d flags 0x%x aux_flag %d "
                 "blanks after %d\n",
                 index, quoted(t->text).c_str(), t->start, t->end, t->type,
                 t->info != nullptr ? t->info->kind : 0, t->mark, static_cast<unsigned>(t->flags),
                 t->aux_flag, t->aux_count);
  }
}

void Explainer::on_decision(void* self, const Token* token, int step, int result) {
  auto* e = static_cast<Explainer*>(self);
  std::fprintf(e->out_, "  decision on %s (mark %d, %s): %s", quoted(token->text).c_str(),
               token->mark, procedure_of(token), step_name(step));
  if (step == 2) std::fprintf(e->out_, " with result %d", result);
  std::fputc('\n', e->out_);
}

void Explainer::on_verified(void* self, int result) {
  auto* e = static_cast<Explainer*>(self);
  std::fprintf(e->out_, "  outcome: %d, %s\n", result, result_name(result));
  e->in_verification_ = false;
}

void Explainer::on_lookup(void* self, const char* word, int found, const char* lemma,
                          int32_t part_of_speech) {
  auto* e = static_cast<Explainer*>(self);
  if (found != 0)
    std::fprintf(e->out_, "    morphology: %s known, base form %s, class %d\n",
                 quoted(word).c_str(), quoted(lemma).c_str(), part_of_speech);
  else
    std::fprintf(e->out_, "    morphology: %s unknown\n", quoted(word).c_str());
}

void Explainer::on_word_test(void* self, const char* word, int test, int result) {
  auto* e = static_cast<Explainer*>(self);
  std::fprintf(e->out_, "    %sword test %s on %s: %s\n",
               e->in_verification_ ? "" : "rule: ", test_name(test), quoted(word).c_str(),
               result != 0 ? "passes" : "fails");
}
