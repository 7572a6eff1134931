// The layout of the lexicon tables that the generator (lexgen) writes and the
// library searches. Every string lives once in a pool of NUL-terminated
// strings; keys are case-folded forms sorted by unsigned byte value, each
// with a run of senses (a base form and the set of its word classes).
#ifndef SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_
#define SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_

#include <cstdint>

namespace morph {

struct LexiconKey {
  uint32_t key;     // pool offset of the folded form
  uint32_t senses;  // index of its first sense << 4 | number of senses
};

constexpr uint32_t max_senses = 15;  // of one key, as `senses` packs them

struct LexiconSense {
  uint32_t lemma;    // pool offset of the base form, in its own case
  uint32_t classes;  // bit (1 << code) for every part-of-speech code
};

struct Lexicon {
  const char* pool;
  const LexiconKey* keys;
  uint32_t key_count;
  const LexiconSense* senses;
};

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_
