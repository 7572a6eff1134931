/*
 * Turns a built run-time lexicon into a flat image and opens such an image in place, without
 * copying its tables. image_of fills the header from the lexicon's counts, and open_image passes
 * the same counts to layout_of to find each table again, so the order of the pieces in one must
 * match the sums in the other. Both get their checksum from image_checksum, which feeds the header
 * and the padded key to Checksum.
 */
#include "morphology/lexicon_image.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

namespace morph {
namespace {

constexpr char image_magic[8] = {'S', 'E', 'G', 'W', 'O', 'R', 'D', 'S'};
// A machine of the opposite byte order reads this back as 0x04030201, so open_image refuses the
// image instead of misreading its counts.
constexpr uint32_t image_byte_order = 0x01020304;

// Rounds up to a multiple of 8: 13 gives 20 & ~7 = 16, and 16 stays 16. After the 48-byte header
// this keeps the key table 8-byte aligned.
constexpr uint64_t padded(uint64_t size) { return (size + 7) & ~uint64_t{7}; }

// A 64-bit hash in four lanes of eight bytes, the same however the bytes
// are cut into pieces.
class Checksum {
 public:
  void add(const unsigned char* data, size_t size) {
    total_ += size;
    // Bytes left by an earlier call come first in the stream, so they are completed to a block
    // before new data is hashed. The 48-byte header leaves 16 here, which the next 16 bytes fill
    // up.
    if (buffered_ > 0) {
      const size_t taken = std::min(size, sizeof buffer_ - buffered_);
      std::memcpy(buffer_ + buffered_, data, taken);
      buffered_ += taken;
      data += taken;
      size -= taken;
      if (buffered_ < sizeof buffer_) return;
      block(buffer_);
      buffered_ = 0;
    }
    for (; size >= sizeof buffer_; data += sizeof buffer_, size -= sizeof buffer_) block(data);
    // Fewer than 32 bytes remain and the buffer is empty at this point, so they go to its start
    // and wait for the next call or for value().
    std::memcpy(buffer_, data, size);
    buffered_ = size;
  }

  uint64_t value() const {
    uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                 std::rotl(lanes_[3], 18);
    for (const uint64_t lane : lanes_) h = (h ^ std::rotl(lane * prime2, 31)) * prime1 + prime4;
    // The length and then the bytes of the unfinished block enter here, as block() has not seen
    // them; the buffer itself stays unchanged.
    h += total_;
    for (size_t i = 0; i < buffered_; ++i) h = std::rotl(h ^ (buffer_[i] * prime5), 11) * prime1;
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    return h ^ (h >> 32);
  }

 private:
  static constexpr uint64_t prime1 = 0x9E3779B185EBCA87u;
  static constexpr uint64_t prime2 = 0xC2B2AE3D27D4EB4Fu;
  static constexpr uint64_t prime3 = 0x165667B19E3779F9u;
  static constexpr uint64_t prime4 = 0x85EBCA77C2B2AE63u;
  static constexpr uint64_t prime5 = 0x27D4EB2F165667C5u;

  // A bijection of the lane for every word and of the word for every lane:
  // a changed word changes its lane for good, and the final mix spreads it.
  static uint64_t round(uint64_t lane, uint64_t word) { return (lane ^ word) * prime1; }
  void block(const unsigned char* data) {
    for (int i = 0; i < 4; ++i) {
      uint64_t word;
      // Copied because `data` may have any alignment; the word takes the machine's own byte order.
      std::memcpy(&word, data + 8 * i, 8);
      lanes_[i] = round(lanes_[i], word);
    }
  }

  uint64_t lanes_[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
  uint64_t total_ = 0;
  unsigned char buffer_[32];
  size_t buffered_ = 0;
};

// Where the tables lie in an image, from its header's counts.
struct Layout {
  uint64_t keys, senses, slots, pool, end;
};

// The sums are made in 64 bits, where 32-bit counts times these small entry sizes cannot overflow.
// A 13-byte key, 2 keys, 3 senses, 4 slots and a pool of 20 bytes give offsets 64, 80, 104 and
// 120, and end 140.
Layout layout_of(const ImageHeader& header) {
  Layout at;
  at.keys = sizeof(ImageHeader) + padded(header.key_size);
  at.senses = at.keys + uint64_t{header.key_count} * sizeof(LexiconKey);
  at.slots = at.senses + uint64_t{header.sense_count} * sizeof(LexiconSense);
  at.pool = at.slots + uint64_t{header.slot_count} * sizeof(uint32_t);
  at.end = at.pool + header.pool_size;
  return at;
}

template <class T>
std::string_view bytes_of(const T* data, size_t count) {
  return {reinterpret_cast<const char*>(data), count * sizeof(T)};
}

}  // namespace

bool image_of(const RuntimeLexicon& lexicon, std::string_view key, std::string* head,
              std::string_view tables[4]) {
  // The casts below would silently cut off larger values. The key count needs no test, being 32
  // bits wide in Lexicon already.
  constexpr size_t most = std::numeric_limits<uint32_t>::max();
  const Lexicon& built = lexicon.lexicon();
  if (key.size() > most || lexicon.sense_count() > most || lexicon.slot_count() > most ||
      lexicon.pool_size() > most)
    return false;
  // Zeroed as a whole, since open_image refuses an image whose `unused` is not 0.
  ImageHeader header{};
  std::memcpy(header.magic, image_magic, sizeof header.magic);
  header.version = image_version;
  header.byte_order = image_byte_order;
  header.key_size = static_cast<uint32_t>(key.size());
  header.key_count = built.key_count;
  header.sense_count = static_cast<uint32_t>(lexicon.sense_count());
  header.slot_count = static_cast<uint32_t>(lexicon.slot_count());
  header.pool_size = static_cast<uint32_t>(lexicon.pool_size());
  head->assign(reinterpret_cast<const char*>(&header), sizeof header);
  head->append(key);
  head->resize(sizeof header + padded(key.size()), '\0');
  tables[0] = bytes_of(built.keys, header.key_count);
  tables[1] = bytes_of(built.senses, header.sense_count);
  tables[2] = bytes_of(built.slots, header.slot_count);
  tables[3] = std::string_view(built.pool, header.pool_size);
  // Comes last because it covers the finished header, key and padding; the result is then patched
  // into the copy of the header in `head`.
  header.checksum = image_checksum(head->data(), head->size());
  std::memcpy(head->data() + offsetof(ImageHeader, checksum), &header.checksum,
              sizeof header.checksum);
  return true;
}

uint64_t image_checksum(const void* data, size_t size) {
  ImageHeader header;
  std::memcpy(&header, data, sizeof header);
  header.checksum = 0;
  Checksum sum;
  sum.add(reinterpret_cast<const unsigned char*>(&header), sizeof header);
  // Stops after the padded key, so `head` alone and the whole image give the same value. The
  // minimum keeps a key_size larger than the data from leading past its end.
  const uint64_t head = std::min<uint64_t>(size, sizeof header + padded(header.key_size));
  sum.add(static_cast<const unsigned char*>(data) + sizeof header, head - sizeof header);
  return sum.value();
}

bool open_image(const void* data, size_t size, std::string_view key, Lexicon* lexicon) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The size is tested before the header is copied, and the alignment because the tables are later
  // read in place as 32-bit fields.
  if (size < sizeof(ImageHeader) || reinterpret_cast<uintptr_t>(data) % 8 != 0) return false;
  ImageHeader header;
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, image_magic, sizeof image_magic) != 0 ||
      header.version != image_version || header.byte_order != image_byte_order ||
      header.unused != 0 || header.key_size != key.size())
    return false;
  const Layout at = layout_of(header);
  // The size comparison must stay first: once the sums match, the key is known to lie inside the
  // image and can be compared.
  if (at.end != size || std::memcmp(bytes + sizeof header, key.data(), key.size()) != 0 ||
      image_checksum(data, size) != header.checksum)
    return false;
  // The slots that the lexicon's builder makes for its keys; a pool whose
  // every string ends inside it. The tables' entries are checked where a
  // search meets them (find_key), so that opening reads a page or two.
  if (header.key_count == 0 || header.slot_count != slot_count_for(header.key_count) ||
      header.pool_size == 0 || bytes[at.pool + header.pool_size - 1] != '\0')
    return false;
  // A slot count of 0 gets this far only with more than max_slotted_keys keys; the null pointer
  // then sends find_key to its binary search. Otherwise the count is a power of two, so count - 1
  // is the mask: 4 slots give 3. `*lexicon` is written only after every check has passed.
  const auto* slots = reinterpret_cast<const uint32_t*>(bytes + at.slots);
  *lexicon = {reinterpret_cast<const char*>(bytes + at.pool),
              reinterpret_cast<const LexiconKey*>(bytes + at.keys),
              header.key_count,
              reinterpret_cast<const LexiconSense*>(bytes + at.senses),
              header.slot_count > 0 ? slots : nullptr,
              header.slot_count > 0 ? header.slot_count - 1 : 0,
              header.pool_size,
              header.sense_count};
  return true;
}

}  // namespace morph
