// The installed word lists of a language (for German the new and the
// traditional spelling and the stems of its Hunspell dictionary), read into
// one run-time lexicon when a handle is created. What is read is never
// written again: every handle made from that one shares it.
#ifndef SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_
#define SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_

#include "lang/language.h"
#include "lang/shared.h"
#include "morphology/lexicon_table.h"
#include "morphology/runtime_lexicon.h"

namespace morph {

class InstalledLists {
 public:
  const Lexicon& lexicon() const { return parsed_.lexicon(); }

  // The lists of `language` that are there, read; null when none of them
  // gives a word. Throws std::bad_alloc.
  static lang::Shared<InstalledLists> load(const lang::Language& language);

 private:
  RuntimeLexicon parsed_;
};

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_
