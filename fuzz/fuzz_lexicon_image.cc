// Opens arbitrary bytes as the image of the installed word lists, its
// checksum made to fit first, so that the fuzzer reaches the checks behind
// it: an image is refused, or every key, sense and slot of the lexicon it
// gives lies inside it, and every search ends (the sanitizers watch the
// reads).
//
// Input: an image for the key "fuzz\n" (see morphology/lexicon_image.h).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "morphology/lexicon_image.h"
#include "morphology/lexicon_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Aligned as a mapping is, with the checksum that the bytes would need.
  std::vector<uint64_t> words(size / 8 + 1);
  std::memcpy(words.data(), data, size);
  if (size >= sizeof(morph::ImageHeader)) {
    const uint64_t sum = morph::image_checksum(words.data(), size);
    std::memcpy(reinterpret_cast<char*>(words.data()) + offsetof(morph::ImageHeader, checksum),
                &sum, sizeof sum);
  }
  morph::Lexicon lexicon{};
  if (!morph::open_image(words.data(), size, "fuzz\n", &lexicon)) return 0;
  const char* const end = reinterpret_cast<const char*>(words.data()) + size;
  for (uint32_t i = 0; i < lexicon.key_count; ++i) {
    const morph::LexiconKey& key = lexicon.keys[i];
    const char* text = lexicon.pool + key.key;
    if (text >= end || std::memchr(text, '\0', static_cast<size_t>(end - text)) == nullptr)
      std::abort();
    morph::find_key(lexicon, text, morph::key_hash(text));
    for (uint32_t s = 0; s < (key.senses & morph::max_senses); ++s)
      if (lexicon.pool + lexicon.senses[(key.senses >> 4) + s].lemma >= end) std::abort();
  }
  for (const char* absent : {"", "xqzt", "\xff\xfe"})
    morph::find_key(lexicon, absent, morph::key_hash(absent));
  return 0;
}
