// The morphological word tests: the lemma lookup through the morphology
// handle that lives in the tokenizer handle's record, and the four fixed
// questions that the verification and the rule actions ask about one word.
#include <cstring>

#include "extern/qa_tokenizer.h"
#include "extern/qal_morph.h"
#include "record/segmenter_record.h"
#include "scanner/trace.h"
#include "verify/verify.h"

namespace {

constexpr int32_t lemma_buffer_size = 256;

// The morphology handle is stored by segmenter_use_morph as a raw pointer at
// a fixed offset of a record that is not ours; memcpy keeps the read free of
// alignment and aliasing assumptions.
void* morphology_slot(const void* tokenizer) {
  void* morph = nullptr;
  std::memcpy(&morph, static_cast<const unsigned char*>(tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET,
              sizeof morph);
  return morph;
}

// The answer of one lookup. Without a morphology handle a lookup reports the
// word as found and produces nothing, so the outputs start as an empty lemma
// and part of speech 0: the capital test then passes after its first step,
// the test for no name passes and the one for a name fails.
struct Lookup {
  bool found = false;
  char lemma[lemma_buffer_size] = {};
  int32_t part_of_speech = 0;
};

Lookup look_up(const char* word, Segmenter* segmenter) {
  Lookup answer;
  if (word == nullptr) return answer;  // never a known word
  int32_t extra = 0;
  answer.found = lemma_lookup(segmenter, word, answer.lemma, lemma_buffer_size,
                              &answer.part_of_speech, &extra) == 1;
  if (segmenter != nullptr) {
    SEGMENTER_TRACE_EVENT(segmenter, lookup, word, answer.found ? 1 : 0, answer.lemma,
                          answer.part_of_speech);
  }
  return answer;
}

bool is_name(const Lookup& answer) {
  return answer.found && answer.part_of_speech == QAL_MORPH_NAME;
}

// A capital initial over a lower-case base form.
bool capitalised_with_lower_case_lemma(const char* word, Segmenter* segmenter) {
  if (word == nullptr || !changed_by_lower_casing(static_cast<unsigned char>(word[0]))) {
    return false;
  }
  const Lookup answer = look_up(word, segmenter);
  if (!answer.found) return false;
  const unsigned char lemma_first = static_cast<unsigned char>(answer.lemma[0]);
  if (answer.part_of_speech == QAL_MORPH_PROPER) return false;
  if (segmenter->language == 0 && answer.part_of_speech == QAL_MORPH_NOUN) {
    return false;
  }
  if (changed_by_lower_casing(lemma_first)) return false;
  // The English pronoun is always written with a capital.
  if (segmenter->language == 1 && std::strcmp(word, "I") == 0) return false;
  return true;
}

}  // namespace

int lemma_lookup(Segmenter* segmenter, const char* word, char* lemma, int32_t lemma_size,
                 int32_t* part_of_speech, int32_t* extra) {
  if (segmenter == nullptr || segmenter->tokenizer == nullptr) return 0;
  void* morph = morphology_slot(segmenter->tokenizer);
  if (morph == nullptr) return 1;
  return QalMorph_HasLemma(morph, word, lemma, lemma_size, part_of_speech, extra) == 0 ? 1 : 0;
}

namespace {

int answer_word_test(const char* word, Segmenter* segmenter, WordTest test) {
  switch (test) {
    case WordTest::capitalised_over_lower_lemma:
      return capitalised_with_lower_case_lemma(word, segmenter) ? 1 : 0;
    case WordTest::known:
      return look_up(word, segmenter).found ? 1 : 0;
    case WordTest::not_a_name:
      return is_name(look_up(word, segmenter)) ? 0 : 1;
    case WordTest::a_name:
      return is_name(look_up(word, segmenter)) ? 1 : 0;
  }
  return 0;
}

}  // namespace

int word_test(const char* word, Segmenter* segmenter, WordTest test) {
  const int result = answer_word_test(word, segmenter, test);
  if (segmenter != nullptr) {
    SEGMENTER_TRACE_EVENT(segmenter, word_test, word != nullptr ? word : "", static_cast<int>(test),
                          result);
  }
  return result;
}
