// A language as the text library holds it, and the one place that turns it
// into the tokenizer and morphology handles a core handle is equipped with.
#ifndef SEGMENTER_TEXT_LANGUAGE_H_
#define SEGMENTER_TEXT_LANGUAGE_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text.h"

struct segtext_language {
  std::atomic<int64_t> references{1};
  int32_t code = 1;
  std::string name;
  bool embedded_only = false;
  std::vector<std::string> abbreviation_files;
  std::vector<std::string> word_files;
};

namespace segtext {

// The tokenizer and morphology handles of one core handle, with the
// language's word lists loaded. The morphology is null for a language
// without a lexicon.
class LexiconHandles {
 public:
  LexiconHandles() = default;
  ~LexiconHandles();
  LexiconHandles(const LexiconHandles&) = delete;
  LexiconHandles& operator=(const LexiconHandles&) = delete;

  // SEGTEXT_OK, or NO_MEMORY, CANNOT_READ or BAD_LINE with `error` filled in.
  int32_t open(const segtext_language& language, segtext_error* error) noexcept;
  void close() noexcept;

  void* tokenizer() const { return tokenizer_; }
  void* morph() const { return morph_; }

 private:
  void* tokenizer_ = nullptr;
  void* morph_ = nullptr;
};

}  // namespace segtext

#endif  // SEGMENTER_TEXT_LANGUAGE_H_
