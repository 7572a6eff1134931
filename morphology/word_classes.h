// The names of the word classes in lexicon files and users' word lists, with
// their part-of-speech codes; shared by lexgen and the run-time loader.
#ifndef SEGMENTER_MORPHOLOGY_WORD_CLASSES_H_
#define SEGMENTER_MORPHOLOGY_WORD_CLASSES_H_

#include <cstring>

#include "morphology/morphology.h"

namespace morph {

struct WordClassName {
  const char* name;
  int code;
};

constexpr WordClassName word_class_names[] = {
    {"noun", QAL_MORPH_NOUN},        {"proper", QAL_MORPH_PROPER},
    {"verb", QAL_MORPH_VERB},        {"aux", QAL_MORPH_AUXILIARY},
    {"adj", QAL_MORPH_ADJECTIVE},    {"adv", QAL_MORPH_ADVERB},
    {"pron", QAL_MORPH_PRONOUN},     {"det", QAL_MORPH_DETERMINER},
    {"prep", QAL_MORPH_PREPOSITION}, {"conj", QAL_MORPH_CONJUNCTION},
    {"num", QAL_MORPH_NUMERAL},      {"intj", QAL_MORPH_INTERJECTION},
    {"part", QAL_MORPH_PARTICLE},    {"name", QAL_MORPH_NAME},
    {"word", QAL_MORPH_WORD},        {"abbr", QAL_MORPH_ABBREVIATION},
};

// The code of a class name; names beginning "abbr:" (the abbreviation kinds
// of the tokenizer) are abbreviations. 0 for an unknown name.
inline int word_class_code(const char* name) {
  if (std::strncmp(name, "abbr:", 5) == 0) return QAL_MORPH_ABBREVIATION;
  for (const WordClassName& c : word_class_names)
    if (std::strcmp(name, c.name) == 0) return c.code;
  return 0;
}

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_WORD_CLASSES_H_
