// The layout of the lexicon tables that the generator (lexgen) writes and the
// library searches. Every string lives once in a pool of NUL-terminated
// strings; keys are case-folded forms sorted by unsigned byte value, each
// with a run of senses (a base form and the set of its word classes). A
// table of hash slots finds a key in one or two probes, so that the many
// misses of the inflection rules cost a hash and not a binary search; the
// generator and the run-time lexicons build it with the functions below.
#ifndef SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_
#define SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A slot is 0 when empty, else the key's index plus one above eight bits of
// its hash, which rule out most other keys before their text is compared.
// Collisions go on to the next slot (linear probing).
// The tables of a lexicon mapped from a file are not checked entry by entry
// when mapped (that would read every page): find_key checks each offset it
// follows against the sizes here and gives only entries whose senses lie
// inside their table; a sense's base form is checked where it is read
// (lemma_inside).
struct Lexicon {
  const char* pool;
  const LexiconKey* keys;
  uint32_t key_count;
  const LexiconSense* senses;
  const uint32_t* slots;  // slot_mask + 1 of them; null: binary search only
  uint32_t slot_mask;
  uint32_t pool_size;    // every string that starts below it ends inside the pool
  uint32_t sense_count;  // of `senses`
};

constexpr uint32_t slot_tag_bits = 8;
// Lexicons with more keys than a slot can name are searched without slots.
constexpr uint32_t max_slotted_keys = (1u << (32 - slot_tag_bits)) - 2;

// FNV-1a over the key's bytes with a final mix, so that the low bits that
// pick the slot depend on every byte. The same on every machine: lexgen's
// tables are searched by the library of another build.
// In steps, for a caller that makes the key a byte at a time.
constexpr uint32_t key_hash_start = 2166136261u;
inline uint32_t key_hash_step(uint32_t h, char c) {
  return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
inline uint32_t key_hash_mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

inline uint32_t key_hash(const char* key) {
  uint32_t h = key_hash_start;
  for (; *key != '\0'; ++key) h = key_hash_step(h, *key);
  return key_hash_mix(h);
}

inline uint32_t slot_tag(uint32_t hash) { return hash >> (32 - slot_tag_bits); }

// The number of slots for `key_count` keys: a power of two with at most two
// keys in three slots filled, and always one slot free, so that a search for
// an absent key meets an empty slot (one key would otherwise fill its one
// slot). 0 when the lexicon gets no slots.
inline size_t slot_count_for(size_t key_count) {
  if (key_count == 0 || key_count > max_slotted_keys) return 0;
  size_t slots = 1;
  while (slots < key_count + key_count / 2 || slots <= key_count) slots *= 2;
  return slots;
}

// Fills `slots` (slot_count_for(key_count) of them, all 0) for the keys.
inline void fill_slots(const char* pool, const LexiconKey* keys, size_t key_count, uint32_t* slots,
                       size_t slot_count) {
  // More keys than slots can number get none: the binary search serves them.
  if (slot_count == 0) return;
  const size_t mask = slot_count - 1;
  for (size_t i = 0; i < key_count; ++i) {
    const uint32_t hash = key_hash(pool + keys[i].key);
    size_t at = hash & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = static_cast<uint32_t>(i + 1) << slot_tag_bits | slot_tag(hash);
  }
}

// Whether the senses of `entry` lie inside their table.
inline bool senses_inside(const Lexicon& lexicon, const LexiconKey& entry) {
  return uint64_t{entry.senses >> 4} + (entry.senses & max_senses) <= lexicon.sense_count;
}

// Whether the base form of a sense starts inside the pool (and so ends
// inside it): checked where a sense is read, as its key's senses are
// walked anyway.
inline bool lemma_inside(const Lexicon& lexicon, const LexiconSense& sense) {
  return sense.lemma < lexicon.pool_size;
}

// The entry of `key` (folded), or null; `hash` is key_hash(key). A search
// visits each slot at most once, so a table without a free slot, which
// slot_count_for never makes, still ends. A slot, key or run of senses that
// points outside its table is never followed: such an entry is not found.
inline const LexiconKey* find_key(const Lexicon& lexicon, const char* key, uint32_t hash) {
  if (lexicon.slots != nullptr) {
    const uint32_t tag = slot_tag(hash);
    uint32_t at = hash & lexicon.slot_mask;
    for (uint64_t probes = 0; probes <= lexicon.slot_mask;
         ++probes, at = (at + 1) & lexicon.slot_mask) {
      const uint32_t slot = lexicon.slots[at];
      if (slot == 0) return nullptr;
      const uint32_t index = slot >> slot_tag_bits;
      if ((slot & ((1u << slot_tag_bits) - 1)) != tag || index == 0 || index > lexicon.key_count)
        continue;
      const LexiconKey& entry = lexicon.keys[index - 1];
      if (entry.key < lexicon.pool_size && std::strcmp(lexicon.pool + entry.key, key) == 0)
        return senses_inside(lexicon, entry) ? &entry : nullptr;
    }
    return nullptr;
  }
  uint32_t low = 0;
  uint32_t high = lexicon.key_count;
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (lexicon.keys[mid].key >= lexicon.pool_size) return nullptr;
    const int order = std::strcmp(lexicon.pool + lexicon.keys[mid].key, key);
    if (order == 0) return senses_inside(lexicon, lexicon.keys[mid]) ? &lexicon.keys[mid] : nullptr;
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_LEXICON_TABLE_H_
