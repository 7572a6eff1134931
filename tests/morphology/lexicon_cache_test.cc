// The image of the installed lists in the cache folder: an image gives the
// lexicon it was made of; a truncated, foreign or stale one, or one whose
// head is damaged, is refused and the lists are read again and the image
// made anew; a damaged table is never read outside the image; a folder
// that cannot be written is no error. Small lists of our own stand in for
// the installed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lang/language.h"
#include "morphology/installed_lists.h"
#include "morphology/lexicon_image.h"
#include "morphology/runtime_lexicon.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

// Every key of a lexicon with its senses, in the lexicon's order.
std::vector<std::string> contents(const morph::Lexicon& lexicon) {
  std::vector<std::string> lines;
  for (uint32_t i = 0; i < lexicon.key_count; ++i) {
    const morph::LexiconKey& key = lexicon.keys[i];
    std::string line = lexicon.pool + key.key;
    for (uint32_t s = 0; s < (key.senses & morph::max_senses); ++s) {
      const morph::LexiconSense& sense = lexicon.senses[(key.senses >> 4) + s];
      line += " " + std::string(lexicon.pool + sense.lemma) + "/" + std::to_string(sense.classes);
    }
    lines.push_back(line);
  }
  return lines;
}

// Whether the slots find every key and no other.
void expect_found(const morph::Lexicon& lexicon) {
  for (uint32_t i = 0; i < lexicon.key_count; ++i) {
    const char* key = lexicon.pool + lexicon.keys[i].key;
    EXPECT_EQ(morph::find_key(lexicon, key, morph::key_hash(key)), &lexicon.keys[i]) << key;
  }
  for (const char* absent : {"xqzt", "", "plattenn", "stra\xdf"})
    EXPECT_EQ(morph::find_key(lexicon, absent, morph::key_hash(absent)), nullptr) << absent;
}

// A folder of its own under the test's temporary folder, removed with it.
class Folder {
 public:
  explicit Folder(const char* name) {
    path_ = test_support::make_temp_folder(testing::TempDir() + name + "_");
    EXPECT_FALSE(path_.empty());
  }
  ~Folder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }

 private:
  std::string path_;
};

constexpr const char* key = "the lists of a test\n";

// An image as the file holds it, in memory aligned as a mapping is and no
// larger, so that the address sanitizer sees any read past its end.
struct Image {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;

  explicit Image(const std::string& image) : bytes(new char[image.size()]), size(image.size()) {
    std::memcpy(bytes.get(), image.data(), image.size());
  }
  bool opens(morph::Lexicon* lexicon, const char* with_key = key) const {
    return morph::open_image(bytes.get(), size, with_key, lexicon);
  }
  bool inside(const void* at) const {
    return static_cast<const char*>(at) >= bytes.get() &&
           static_cast<const char*>(at) < bytes.get() + size;
  }

  // Looks up each of `words` and, absent words too, checks that whatever
  // is found lies inside the image: the key, its senses and the base forms
  // that lemma_inside lets be read, each string with its end. The words
  // that are not found; in `unread` those with a base form not to be read.
  std::vector<std::string> search(const morph::Lexicon& lexicon,
                                  const std::vector<std::string>& words) const {
    std::vector<std::string> unread;
    return search(lexicon, words, unread);
  }
  std::vector<std::string> search(const morph::Lexicon& lexicon,
                                  const std::vector<std::string>& words,
                                  std::vector<std::string>& unread) const {
    std::vector<std::string> missing;
    std::vector<std::string> all = words;
    for (const char* absent : {"xqzt", "", "plattenn", "stra\xdf"}) all.push_back(absent);
    for (const std::string& word : all) {
      const morph::LexiconKey* entry =
          morph::find_key(lexicon, word.c_str(), morph::key_hash(word.c_str()));
      if (entry == nullptr) {
        missing.push_back(word);
        continue;
      }
      EXPECT_TRUE(inside(entry)) << word;
      EXPECT_EQ(lexicon.pool + entry->key, word);
      const uint32_t first = entry->senses >> 4;
      for (uint32_t s = 0; s < (entry->senses & morph::max_senses); ++s) {
        const morph::LexiconSense& sense = lexicon.senses[first + s];
        EXPECT_TRUE(inside(&sense) && inside(reinterpret_cast<const char*>(&sense + 1) - 1))
            << word;
        if (!morph::lemma_inside(lexicon, sense)) {
          unread.push_back(word);
          continue;
        }
        const char* lemma = lexicon.pool + sense.lemma;
        EXPECT_TRUE(inside(lemma) && inside(lemma + std::strlen(lemma))) << word;
      }
    }
    return missing;
  }
};

class LexiconImage : public testing::Test {
 protected:
  void SetUp() override {
    folder_.write("words.txt",
                  "Platte noun\nplatt adj\nHaus noun\nh\xe4user noun Haus\nhaus verb hausen\n"
                  "gehen verb\nging verb gehen\nStra\xdf"
                  "e\nz.B. abbr\nMorgen\nmorgen adv\n");
    std::string error;
    int64_t bad_line = 0;
    ASSERT_TRUE(
        lexicon_.add_file((folder_.path() + "/words.txt").c_str(), 15, true, &error, &bad_line))
        << error;
    lexicon_.build();
    std::string head;
    std::string_view tables[4];
    ASSERT_TRUE(morph::image_of(lexicon_, key, &head, tables));
    bytes_ = head;
    for (const std::string_view table : tables) bytes_ += table;
  }

  // The image with its checksum made again, as a forger would.
  static std::string sealed(std::string bytes) {
    const uint64_t sum = morph::image_checksum(bytes.data(), bytes.size());
    std::memcpy(bytes.data() + offsetof(morph::ImageHeader, checksum), &sum, sizeof sum);
    return bytes;
  }
  morph::ImageHeader header() const {
    morph::ImageHeader h;
    std::memcpy(&h, bytes_.data(), sizeof h);
    return h;
  }
  // The bytes of the header and the key with its padding.
  size_t head_size() const { return sizeof(morph::ImageHeader) + ((header().key_size + 7) & ~7u); }
  // The keys of the lexicon, in its order.
  std::vector<std::string> keys() const {
    std::vector<std::string> all;
    const morph::Lexicon& lexicon = lexicon_.lexicon();
    for (uint32_t i = 0; i < lexicon.key_count; ++i)
      all.push_back(lexicon.pool + lexicon.keys[i].key);
    return all;
  }

  Folder folder_{"lexicon_image"};
  morph::RuntimeLexicon lexicon_;
  std::string bytes_;
};

TEST_F(LexiconImage, GivesTheLexiconItWasMadeOf) {
  const Image image(bytes_);
  morph::Lexicon opened{};
  ASSERT_TRUE(image.opens(&opened));
  EXPECT_EQ(contents(opened), contents(lexicon_.lexicon()));
  ASSERT_NE(opened.slots, nullptr);
  EXPECT_EQ(opened.slot_mask, lexicon_.lexicon().slot_mask);
  expect_found(opened);
}

// Wherever the file ends early, or whatever byte of its head (header and
// key) is changed, the image is refused.
TEST_F(LexiconImage, RefusesEveryTruncationAndEveryChangeToItsHead) {
  morph::Lexicon opened{};
  for (size_t size = 0; size < bytes_.size(); ++size)
    EXPECT_FALSE(Image(bytes_.substr(0, size)).opens(&opened)) << size;
  EXPECT_FALSE(Image(bytes_ + '\0').opens(&opened));
  for (size_t at = 0; at < head_size(); ++at) {
    for (const unsigned char flip : {0x01, 0x80, 0xff}) {
      std::string changed = bytes_;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      EXPECT_FALSE(Image(changed).opens(&opened)) << "byte " << at << " ^ " << int{flip};
    }
  }
  EXPECT_FALSE(Image(bytes_).opens(&opened, "the lists of a tesT\n"));
  EXPECT_FALSE(Image(bytes_).opens(&opened, "another key"));
  // An image that does not start where a mapping starts is not read.
  std::vector<uint64_t> words(bytes_.size() / 8 + 2);
  std::memcpy(reinterpret_cast<char*>(words.data()) + 4, bytes_.data(), bytes_.size());
  EXPECT_FALSE(
      morph::open_image(reinterpret_cast<char*>(words.data()) + 4, bytes_.size(), key, &opened));
}

// Whatever byte of the tables is changed, a search never reads outside the
// image, and what it finds lies inside (the tables are not checked when
// the image is opened, only where a search follows them).
TEST_F(LexiconImage, ADamagedTableIsNeverReadOutsideTheImage) {
  const std::vector<std::string> words = keys();
  for (size_t at = head_size(); at < bytes_.size(); ++at) {
    for (const unsigned char flip : {0x01, 0x80, 0xff}) {
      std::string changed = bytes_;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      const Image image(changed);
      morph::Lexicon opened{};
      if (!image.opens(&opened)) continue;
      SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
      image.search(opened, words);
    }
  }
}

// Tables that point outside themselves, and heads whose counts do not fit
// the tables: a table's damaged entry is not found while the others are,
// and a bad head is refused, its checksum made to fit as a forger would.
TEST_F(LexiconImage, FollowsNoOffsetOutsideItsTable) {
  const morph::ImageHeader h = header();
  const size_t keys_at = head_size();
  const size_t senses_at = keys_at + 8 * size_t{h.key_count};
  const size_t slots_at = senses_at + 8 * size_t{h.sense_count};
  const size_t pool_at = slots_at + 4 * size_t{h.slot_count};
  const auto word = [](std::string& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
  };
  size_t taken_slot = slots_at;
  size_t free_slot = slots_at;
  for (size_t at = slots_at; at < pool_at; at += 4) {
    uint32_t slot;
    std::memcpy(&slot, bytes_.data() + at, 4);
    (slot != 0 ? taken_slot : free_slot) = at;
  }
  uint32_t slot;
  std::memcpy(&slot, bytes_.data() + taken_slot, 4);
  const std::vector<std::string> words = keys();
  const std::string first_key = words[0];  // its senses come first too
  const std::string slotted_key = words[(slot >> morph::slot_tag_bits) - 1];
  morph::Lexicon resealed{};
  ASSERT_TRUE(Image(sealed(bytes_)).opens(&resealed));
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    std::string lost;  // the key no longer found; "" when the image is refused
  };
  const Case cases[] = {
      {"a key past the pool", [&](std::string& b) { word(b, keys_at, h.pool_size); }, first_key},
      {"senses past their table",
       [&](std::string& b) { word(b, keys_at + 4, (h.sense_count - 1) << 4 | 2); }, first_key},
      {"a slot naming key 0", [&](std::string& b) { word(b, taken_slot, slot & 0xff); },
       slotted_key},
      {"a slot past the keys",
       [&](std::string& b) { word(b, taken_slot, (h.key_count + 1) << 8 | (slot & 0xff)); },
       slotted_key},
      {"a pool without its last NUL", [&](std::string& b) { b.back() = 'x'; }, ""},
      {"another version",
       [&](std::string& b) { word(b, offsetof(morph::ImageHeader, version), h.version + 1); }, ""},
      {"another byte order",
       [&](std::string& b) { word(b, offsetof(morph::ImageHeader, byte_order), 0x04030201); }, ""},
      {"another magic", [&](std::string& b) { b[0] = 'X'; }, ""},
      {"the unused word set",
       [&](std::string& b) { word(b, offsetof(morph::ImageHeader, unused), 1); }, ""},
      {"other slots for the keys",
       [&](std::string& b) {
         word(b, offsetof(morph::ImageHeader, slot_count), h.slot_count / 2);
         word(b, offsetof(morph::ImageHeader, pool_size), h.pool_size + 2 * h.slot_count);
       },
       ""},
      {"counts past the file",
       [&](std::string& b) { word(b, offsetof(morph::ImageHeader, sense_count), 0xffffffffu); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = bytes_;
    c.change(bytes);
    const Image image(sealed(bytes));
    morph::Lexicon opened{};
    ASSERT_EQ(image.opens(&opened), !c.lost.empty());
    if (c.lost.empty()) continue;
    const std::vector<std::string> expected = {c.lost, "xqzt", "", "plattenn", "stra\xdf"};
    EXPECT_EQ(image.search(opened, words), expected);
  }
  // A base form past the pool: its key is found, but the sense is not read.
  {
    std::string bytes = bytes_;
    word(bytes, senses_at, h.pool_size + 7);
    const Image image(sealed(bytes));
    morph::Lexicon opened{};
    ASSERT_TRUE(image.opens(&opened));
    std::vector<std::string> unread;
    const std::vector<std::string> absent = {"xqzt", "", "plattenn", "stra\xdf"};
    EXPECT_EQ(image.search(opened, words, unread), absent);
    EXPECT_EQ(unread, std::vector<std::string>{first_key});
  }
  // Slots that name keys as no builder would, and tables moved against
  // each other by counts that still add up: every search ends inside.
  const std::function<void(std::string&)> odd[] = {
      [&](std::string& b) { word(b, free_slot, 1u << 8 | 0x5a); },
      [&](std::string& b) { word(b, taken_slot, 0); },
      [&](std::string& b) {
        word(b, offsetof(morph::ImageHeader, key_count), h.key_count + 1);
        word(b, offsetof(morph::ImageHeader, sense_count), h.sense_count - 1);
      },
  };
  for (const auto& change : odd) {
    std::string bytes = bytes_;
    change(bytes);
    const Image image(sealed(bytes));
    morph::Lexicon opened{};
    ASSERT_TRUE(image.opens(&opened));
    image.search(opened, words);
  }
}

// The lists as the morphology finds them installed, in a folder of the
// test's: two plain lists and a Hunspell stem list with its affix file.
class CachedLists : public testing::Test {
 protected:
  void SetUp() override {
    lists_.write("ngerman", "Platte\nHaus\ngehen\nsch\xf6n\n");
    lists_.write("ogerman", "da\xdf\nPlatte\n");
    lists_.write("de_DE.aff", "SET UTF-8\nONLYINCOMPOUND o\n");
    lists_.write("de_DE.dic", "3\nTisch/N\nfoo/o\nStuhl\n");
  }

  lang::Shared<morph::InstalledLists> load(const std::string& cache) const {
    return morph::InstalledLists::load(*lang::language_for(0), cache, lists_.path(), lists_.path());
  }
  std::string image_path() const {
    for (const auto& entry : fs::directory_iterator(cache_.path()))
      if (entry.path().extension() == ".lexicon") return entry.path().string();
    return {};
  }

  Folder lists_{"installed_lists"};
  Folder cache_{"lexicon_cache"};
};

TEST_F(CachedLists, AnImageMadeOnceIsMappedAfterwards) {
  const auto read = load("");
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->from_cache());
  const auto writing = load(cache_.path());
  ASSERT_TRUE(writing);
  EXPECT_FALSE(writing->from_cache());
  ASSERT_FALSE(image_path().empty());
#if !defined(_WIN32)  // Windows keeps no such permission bits
  EXPECT_EQ(fs::status(image_path()).permissions() & fs::perms::others_all, fs::perms::none);
#endif
  const auto mapped = load(cache_.path());
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->from_cache());
  const std::vector<std::string> words = contents(read->lexicon());
  EXPECT_EQ(contents(writing->lexicon()), words);
  EXPECT_EQ(contents(mapped->lexicon()), words);
  EXPECT_NE(std::find(words.begin(), words.end(), "tisch Tisch/2"), words.end());
  EXPECT_EQ(std::find(words.begin(), words.end(), "foo foo/32768"), words.end());
  expect_found(mapped->lexicon());
  // Only the image and no file of a writer is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache_.path()), fs::directory_iterator()), 1);
}

// A list that changes makes the image stale: the lists are read again and
// the image replaced. Also a list of the same size given its old time back,
// and one put in its place by a copy that keeps the time.
TEST_F(CachedLists, ChangedListsAreReadAgain) {
  const std::string ogerman = lists_.path() + "/ogerman";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* word;  // that the new list holds, as the lexicon lists it
    bool same_size = false;
  };
  const Case cases[] = {
      {"a word more", [&] { lists_.write("ogerman", "da\xdf\nPlatte\nSchlo\xdf\n"); },
       "schlo\xdf Schlo\xdf/2"},
      {"the same size and time",
       [&] {
         const auto time = fs::last_write_time(ogerman);
         lists_.write("ogerman", "da\xdf\nPlatte\nSchlu\xdf\n");
         fs::last_write_time(ogerman, time);
       },
       "schlu\xdf Schlu\xdf/2", true},
      {"a copy that keeps the time",
       [&] {
         lists_.write("copied", "da\xdf\nPlatte\nVerla\xdf\n");
         fs::last_write_time(lists_.path() + "/copied", fs::last_write_time(ogerman));
         fs::rename(lists_.path() + "/copied", ogerman);
       },
       "verla\xdf Verla\xdf/2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(_WIN32)
    // Windows tells no file number or change time, so a list rewritten in
    // place with its size and time kept goes unnoticed there.
    if (c.same_size) continue;
#endif
    ASSERT_TRUE(load(cache_.path()));
    ASSERT_TRUE(load(cache_.path())->from_cache());
    const auto size = fs::file_size(ogerman);
    c.change();
    if (c.same_size) {
      ASSERT_EQ(fs::file_size(ogerman), size);
    }
    const auto changed = load(cache_.path());
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->from_cache());
    const std::vector<std::string> words = contents(changed->lexicon());
    EXPECT_NE(std::find(words.begin(), words.end(), c.word), words.end());
    const auto mapped = load(cache_.path());
    EXPECT_TRUE(mapped->from_cache());
    EXPECT_EQ(contents(mapped->lexicon()), words);
  }
}

// Whatever lies where the image should be, the lexicon is the lists', and
// a good image takes the place of a bad one.
TEST_F(CachedLists, ABadImageFallsBackToTheListsAndIsMadeAnew) {
  const std::vector<std::string> words = contents(load("")->lexicon());
  ASSERT_TRUE(load(cache_.path()));
  const std::string path = image_path();
  std::string good;
  {
    std::ifstream file(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool replaced = true;  // whether the image is made anew in its place
  };
  const auto write = [&](const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const Case cases[] = {
    {"empty", [&] { write(""); }},
    {"cut after the header", [&] { write(good.substr(0, 48)); }},
    {"cut in the pool", [&] { write(good.substr(0, good.size() - 3)); }},
    {"a byte changed in the key",
     [&] {
       std::string bad = good;
       bad[sizeof(morph::ImageHeader) + 3] ^= 0x10;
       write(bad);
     }},
    {"garbage", [&] { write(std::string(good.size(), '\x5a')); }},
    {"a folder",
     [&] {
       fs::remove(path);
       fs::create_directory(path);
     },
     false},
#if !defined(_WIN32)  // no device to link to there
    {"a link to a device",
     [&] {
       fs::remove(path);
       fs::create_symlink("/dev/zero", path);
     }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    const auto lists = load(cache_.path());
    ASSERT_TRUE(lists);
    EXPECT_FALSE(lists->from_cache());
    EXPECT_EQ(contents(lists->lexicon()), words);
    const auto again = load(cache_.path());
    EXPECT_EQ(again->from_cache(), c.replaced);
    EXPECT_EQ(contents(again->lexicon()), words);
    fs::remove_all(path);
    write(good);
  }
}

TEST_F(CachedLists, AFolderThatCannotBeWrittenIsNoError) {
  lists_.write("a_file", "x");
  for (const std::string& cache :
       {lists_.path() + "/a_file/segmenter", std::string("/proc/segmenter")}) {
    SCOPED_TRACE(cache);
    const auto lists = load(cache);
    ASSERT_TRUE(lists);
    EXPECT_FALSE(lists->from_cache());
    EXPECT_EQ(contents(lists->lexicon()), contents(load("")->lexicon()));
  }
}

TEST_F(CachedLists, NoListsGiveNoLexiconAndNoImage) {
  const Folder empty("no_lists");
  EXPECT_FALSE(morph::InstalledLists::load(*lang::language_for(0), cache_.path(), empty.path(),
                                           empty.path()));
  EXPECT_FALSE(morph::InstalledLists::load(*lang::language_for(1), cache_.path(), lists_.path(),
                                           lists_.path()));
  EXPECT_EQ(image_path(), "");
}

}  // namespace
