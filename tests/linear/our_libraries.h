// Our tokenizer and morphology for German (0) and English (1), made once for
// all the scans of a test, and the shipped sample texts.
#ifndef SEGMENTER_TESTS_LINEAR_OUR_LIBRARIES_H_
#define SEGMENTER_TESTS_LINEAR_OUR_LIBRARIES_H_

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

// Loads sample texts as raw bytes, a file that cannot be opened giving an empty string, and owns
// one tokenizer and one morphology handle per language for scans to borrow.
inline std::string sample(const char* name) {
  std::ifstream file(std::string(SEG_SAMPLE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Libraries {
 public:
  Libraries() {
    for (int32_t language = 0; language < 2; ++language) {
      tokenizer_[language] = qa_tokenizer_create(language);
      morph_[language] = qal_morph_create(language);
    }
  }
  ~Libraries() {
    for (int32_t language = 0; language < 2; ++language) {
      qal_morph_destroy(morph_[language]);
      qa_tokenizer_destroy(tokenizer_[language]);
    }
  }
  // A copy would hold the same raw handles, and the second destructor would destroy them again.
  Libraries(const Libraries&) = delete;
  Libraries& operator=(const Libraries&) = delete;

  // The language indexes the array unchecked, so it must be 0 or 1. The handle stays owned here:
  // callers must not destroy it or use it after this object is gone.
  void* tokenizer(int32_t language) const { return tokenizer_[language]; }
  void* morph(int32_t language) const { return morph_[language]; }

 private:
  void* tokenizer_[2];
  void* morph_[2];
};

#endif  // SEGMENTER_TESTS_LINEAR_OUR_LIBRARIES_H_
