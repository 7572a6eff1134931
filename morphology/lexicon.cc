// Binds the generated lexicon tables (see lexgen.cc) to language codes.
#include "morphology/lexicon.h"

#include <cstddef>

namespace morph {
#include "lexicon_de.inc"
#include "lexicon_en.inc"

const Lexicon* lexicon_for(int32_t language) {
  switch (language) {
    case 0:
      return &lexicon_de::lexicon;
    case 1:
      return &lexicon_en::lexicon;
    default:
      return nullptr;
  }
}

}  // namespace morph
