// The lexicons compiled into the library, one per language.
#ifndef SEGMENTER_MORPHOLOGY_LEXICON_H_
#define SEGMENTER_MORPHOLOGY_LEXICON_H_

#include <cstdint>

#include "morphology/lexicon_table.h"

namespace morph {

// The lexicon of a language code (0 German, 1 English), or null.
const Lexicon* lexicon_for(int32_t language);

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_LEXICON_H_
