// Opens arbitrary bytes as the image of the installed word lists, its
// checksum made to fit first, so that the fuzzer reaches the checks behind
// it: an image is refused, or every search ends and what it finds lies
// inside the image (the sanitizers watch the reads).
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
  const char* const begin = reinterpret_cast<const char*>(words.data());
  const char* const end = begin + size;
  const auto inside = [&](const void* at) {
    return static_cast<const char*>(at) >= begin && static_cast<const char*>(at) < end;
  };
  // Every string of the pool as a key: what a search finds lies inside.
  for (uint32_t at = 0; at < lexicon.pool_size; at += 1 + std::strlen(lexicon.pool + at)) {
    const morph::LexiconKey* key =
        morph::find_key(lexicon, lexicon.pool + at, morph::key_hash(lexicon.pool + at));
    if (key == nullptr) continue;
    if (!inside(key) || !inside(lexicon.pool + key->key)) std::abort();
    for (uint32_t s = 0; s < (key->senses & morph::max_senses); ++s) {
      const morph::LexiconSense& sense = lexicon.senses[(key->senses >> 4) + s];
      if (!inside(&sense)) std::abort();
      if (morph::lemma_inside(lexicon, sense) &&
          std::memchr(lexicon.pool + sense.lemma, '\0',
                      static_cast<size_t>(end - (lexicon.pool + sense.lemma))) == nullptr)
        std::abort();
    }
  }
  for (const char* absent : {"", "xqzt", "\xff\xfe"})
    morph::find_key(lexicon, absent, morph::key_hash(absent));
  return 0;
}
