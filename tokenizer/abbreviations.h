// Which words take the full stop after them into their token, and as what
// kind of abbreviation: the lists of the language and the user, entries of
// several parts, ordinals, list items and dotted acronyms.
#ifndef SEGMENTER_TOKENIZER_ABBREVIATIONS_H_
#define SEGMENTER_TOKENIZER_ABBREVIATIONS_H_

#include <cstddef>

#include "tokenizer/knowledge.h"
#include "tokenizer/records.h"

namespace tok {

// What the word [start, end) of `text` is with the full stop at `end`;
// Abbrev::none when the full stop stays a token of its own. `dotted`:
// whether a full stop stands inside the word.
Abbrev classify(const char* text, size_t start, size_t end, bool dotted,
                const Knowledge& knowledge);

}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_ABBREVIATIONS_H_
