// The installed word lists of a language (for German the new and the
// traditional spelling and the stems of its Hunspell dictionary), read into
// one run-time lexicon when a handle is created, or mapped from the image
// that an earlier process made of them. What is read is never written
// again: every handle made from that one shares it.
//
// The images live in a cache folder: $SEGMENTER_CACHE_DIR when it is set
// (set and empty: no cache), else $XDG_CACHE_HOME/segmenter, else
// $HOME/.cache/segmenter (%LOCALAPPDATA%\segmenter on Windows); the build
// option SEG_LEXICON_CACHE=OFF leaves the cache out. An image is made when
// the lists are read, written to a new file of its own and renamed into
// place, so a reader never sees half of one; it is used only while the
// lists' paths, sizes, modification and change times and file numbers and
// the library's version are those it was made from, and only after every
// check of lexicon_image.h.
// Any failure (no folder, a read-only one, a bad image) falls back to
// reading the lists, quietly.
#ifndef SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_
#define SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "lang/language.h"
#include "lang/shared.h"
#include "morphology/lexicon_table.h"
#include "morphology/runtime_lexicon.h"

namespace morph {

class InstalledLists {
 public:
  InstalledLists() = default;
  InstalledLists(const InstalledLists&) = delete;
  InstalledLists& operator=(const InstalledLists&) = delete;
  ~InstalledLists();

  const Lexicon& lexicon() const { return lexicon_; }
  // Whether the lexicon is an image from the cache.
  bool from_cache() const { return image_ != nullptr; }

  // The lists of `language` that are there, read or mapped; null when none
  // of them gives a word. Throws std::bad_alloc.
  static lang::Shared<InstalledLists> load(const lang::Language& language);
  // The same with the images in `cache` ("" for none) and the lists in
  // `word_lists` and `hunspell`, the folders of plain and of Hunspell lists.
  static lang::Shared<InstalledLists> load(const lang::Language& language, const std::string& cache,
                                           const std::string& word_lists,
                                           const std::string& hunspell);

 private:
  bool map(const std::string& path, std::string_view key);

  RuntimeLexicon parsed_;
  const void* image_ = nullptr;  // mapped, or read where nothing maps
  size_t image_size_ = 0;
  Lexicon lexicon_{"", nullptr, 0, nullptr, nullptr, 0, 0, 0};
};

// The cache folder that the environment names; "" for none.
std::string cache_folder();

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_INSTALLED_LISTS_H_
