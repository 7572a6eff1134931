// The image of a built run-time lexicon as a file, so that a later process
// maps it instead of reading and sorting the word lists again. The file is
// the lexicon's tables as they lie in memory, after a header:
//
//   header (48 bytes) | key, padded to 8 bytes | keys | senses | slots | pool
//
// The key names what the image was built from (the lists' paths, sizes and
// modification times, and the library's version); an image for another key
// is refused. Nothing in a file is trusted: a reader checks the header, the
// key, a checksum of the two and that the sizes add up to the file's, so a
// truncated or foreign file is refused; the tables are not read when the
// image is opened (a process that segments a page touches a few of their
// pages), and every offset and index in them is checked where a search
// follows it (find_key), so a corrupt table is never read out of bounds:
// at worst its damaged words are not found.
#ifndef SEGMENTER_MORPHOLOGY_LEXICON_IMAGE_H_
#define SEGMENTER_MORPHOLOGY_LEXICON_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "morphology/lexicon_table.h"
#include "morphology/runtime_lexicon.h"

namespace morph {

// Raised whenever the layout or what the lexicon holds for the same lists
// changes (the way the lists are read included), or what the checksum
// covers, so that older images are refused.
constexpr uint32_t image_version = 2;

struct ImageHeader {
  char magic[8];
  uint32_t version;
  uint32_t byte_order;  // image_byte_order as the writer's machine stores it
  uint64_t checksum;    // of the header and the key, these eight bytes taken as 0
  uint32_t key_size;
  uint32_t key_count;
  uint32_t sense_count;
  uint32_t slot_count;
  uint32_t pool_size;
  uint32_t unused;  // 0
};
static_assert(sizeof(ImageHeader) == 48);

// The image of `lexicon` (built) for `key`, as five pieces that make the
// file when written one after the other: `head` (the header, the key and
// its padding) and views of the lexicon's tables, valid while it lasts.
// False when the lexicon is too large for the header's counts.
bool image_of(const RuntimeLexicon& lexicon, std::string_view key, std::string* head,
              std::string_view tables[4]);

// The lexicon that an image of `size` bytes at `data` (8-byte aligned)
// holds for `key`, its tables pointing into the image; false when any check
// fails.
bool open_image(const void* data, size_t size, std::string_view key, Lexicon* lexicon);

// The checksum of an image of `size` bytes (at least a header): of its
// header, the checksum field taken as 0, and its key.
uint64_t image_checksum(const void* data, size_t size);

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_LEXICON_IMAGE_H_
