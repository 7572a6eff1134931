#include "morphology/installed_lists.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "lang/word_file.h"
#include "morphology/lexicon_image.h"
#include "morphology/morphology.h"

#ifndef SEG_LEXICON_CACHE
#define SEG_LEXICON_CACHE 1
#endif

namespace morph {
namespace {

// The class of a capitalised word of the installed lists: a noun where
// every noun has a capital, a personal name where only names have one.
int capital_class(const lang::Language& language) {
  return language.installed_capitals == lang::InstalledCapitals::names ? QAL_MORPH_NAME
                                                                       : QAL_MORPH_NOUN;
}

bool is_hunspell(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".dic") == 0;
}

// Adds a line for the file at `path` to the key of an image: its path, size
// and modification time, and the change time and file number that no copy
// keeps (a copy that keeps the time and the size is still another file), or
// "-" when it is not there. Whether it is.
bool describe(const std::string& path, std::string* key) {
  long long numbers[5] = {};  // size, modified (s, ns), changed (ns), file number
#if defined(_WIN32)
  struct _stat64 status;
  const bool there = _stat64(path.c_str(), &status) == 0;
  if (there) {
    numbers[0] = status.st_size;
    numbers[1] = status.st_mtime;
    numbers[3] = status.st_ctime;
  }
#else
  struct stat status;
  const bool there = stat(path.c_str(), &status) == 0;
  if (there) {
    numbers[0] = status.st_size;
    numbers[1] = status.st_mtim.tv_sec;
    numbers[2] = status.st_mtim.tv_nsec;
    numbers[3] = status.st_ctim.tv_sec * 1000000000ll + status.st_ctim.tv_nsec;
    numbers[4] = static_cast<long long>(status.st_ino);
  }
#endif
  *key += path;
  if (!there) *key += "\t-";
  for (int i = 0; there && i < 5; ++i) *key += "\t" + lang::decimal(numbers[i]);
  *key += "\n";
  return there;
}

// Creates the cache folder and its parent (as $HOME/.cache), for the user
// alone; a failure shows when the image is written.
void make_folder(const std::string& folder) {
  const size_t slash = folder.find_last_of("/\\");
  for (const std::string& path :
       {slash != std::string::npos && slash > 0 ? folder.substr(0, slash) : std::string(),
        folder}) {
    if (path.empty()) continue;
#if defined(_WIN32)
    _mkdir(path.c_str());
#else
    mkdir(path.c_str(), 0700);
#endif
  }
}

bool write_all(int file, std::string_view bytes) {
  while (!bytes.empty()) {
#if defined(_WIN32)
    const int chunk = bytes.size() > (1u << 30) ? 1 << 30 : static_cast<int>(bytes.size());
    const int wrote = _write(file, bytes.data(), static_cast<unsigned>(chunk));
#else
    const ssize_t wrote = write(file, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
#endif
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

// Writes an image as `name` in `folder`: into a new file of its own there,
// renamed into place once complete, so that a reader meets a whole image or
// the one before, and the file that a process maps never shrinks under it.
// Any failure leaves no file behind and is no error.
void write_image(const std::string& folder, const std::string& name, const std::string& head,
                 const std::string_view tables[4]) {
  make_folder(folder);
  const std::string path = folder + "/" + name;
#if defined(_WIN32)
  std::string temporary = path + "." + lang::decimal(GetCurrentProcessId()) + "." +
                          lang::decimal(GetCurrentThreadId()) + "." +
                          lang::decimal(static_cast<long long>(GetTickCount64())) + ".tmp";
  const int file =
      _open(temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  // O_EXCL, for the user alone, and not left open in a program that
  // another thread starts meanwhile.
  std::string temporary = path + ".XXXXXX";
#if defined(__GLIBC__)
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
#else
  const int file = mkstemp(temporary.data());
#endif
#endif
  if (file < 0) return;
  bool written = write_all(file, head);
  for (int i = 0; i < 4 && written; ++i) written = write_all(file, tables[i]);
#if defined(_WIN32)
  written = _close(file) == 0 && written &&
            MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  written = close(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
#endif
  if (!written) std::remove(temporary.c_str());
}

}  // namespace

std::string cache_folder() {
#if !SEG_LEXICON_CACHE
  return {};
#else
  if (const char* folder = std::getenv("SEGMENTER_CACHE_DIR")) return folder;
#if defined(_WIN32)
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return std::string(local) + "\\segmenter";
#else
  // Relative folders are ignored, as the base directory rules say.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/segmenter";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/segmenter";
#endif
  return {};
#endif
}

InstalledLists::~InstalledLists() {
  if (image_ == nullptr) return;
#if defined(_WIN32)
  delete[] static_cast<const uint64_t*>(image_);
#else
  munmap(const_cast<void*>(image_), image_size_);
#endif
}

bool InstalledLists::map(const std::string& path, std::string_view key) {
#if defined(_WIN32)
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file == nullptr || _fseeki64(file.get(), 0, SEEK_END) != 0) return false;
  const long long size = _ftelli64(file.get());
  if (size < static_cast<long long>(sizeof(ImageHeader)) || size > (1ll << 40) ||
      _fseeki64(file.get(), 0, SEEK_SET) != 0)
    return false;
  std::unique_ptr<uint64_t[]> data(new uint64_t[(static_cast<size_t>(size) + 7) / 8]);
  if (std::fread(data.get(), 1, static_cast<size_t>(size), file.get()) !=
          static_cast<size_t>(size) ||
      !open_image(data.get(), static_cast<size_t>(size), key, &lexicon_))
    return false;
  image_ = data.release();
  image_size_ = static_cast<size_t>(size);
  return true;
#else
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // Only the user's own regular files: no device, and nothing that another
  // user could have put there.
  struct stat status;
  const bool usable = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                      status.st_uid == geteuid() &&
                      status.st_size >= static_cast<off_t>(sizeof(ImageHeader)) &&
                      static_cast<uintmax_t>(status.st_size) <= SIZE_MAX / 2;
  const auto size = usable ? static_cast<size_t>(status.st_size) : 0;
  // Not populated: a process reads the few pages that its words lead to.
  void* data = usable ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0) : MAP_FAILED;
  close(file);
  if (data == MAP_FAILED) return false;
  if (!open_image(data, size, key, &lexicon_)) {
    munmap(data, size);
    return false;
  }
  image_ = data;
  image_size_ = size;
  return true;
#endif
}

lang::Shared<InstalledLists> InstalledLists::load(const lang::Language& language) {
  return load(language, cache_folder(), SEG_SYSTEM_WORD_LIST_DIR, SEG_SYSTEM_HUNSPELL_DIR);
}

// The installed word lists that the language names (for German Debian's
// wngerman and wogerman, new and traditional spelling, and the stems of its
// Hunspell dictionary, a .dic file) are read at run time when they are
// there, never compiled in, so that their licence stays theirs; without
// them the compiled-in lexicon answers alone.
lang::Shared<InstalledLists> InstalledLists::load(const lang::Language& language,
                                                  const std::string& cache,
                                                  const std::string& word_lists,
                                                  const std::string& hunspell) {
  if (language.word_list_count == 0) return {};
  // The image's key: the library, the language and every file read (a
  // Hunspell list's affix file too); its file name comes from the paths
  // alone, so that new lists replace the image of the old ones.
  // The descriptor's reading of the lists is part of it too.
  std::string key =
      "segmenter " SEG_LIBRARY_VERSION " image " + lang::decimal(image_version) + " language " +
      lang::decimal(language.code) + " capitals " + lang::decimal(capital_class(language)) +
      " suffixes " +
      lang::decimal(language.hunspell_suffixes ? RuntimeLexicon::hunspell_forms_per_stem : 0) +
      "\n";
  std::string paths = key;
  bool any = false;
  for (size_t i = 0; i < language.word_list_count; ++i) {
    const std::string name = language.word_lists[i];
    const std::string path = (is_hunspell(name) ? hunspell : word_lists) + "/" + name;
    paths += path + "\n";
    any |= describe(path, &key);
    if (is_hunspell(name)) describe(path.substr(0, path.size() - 4) + ".aff", &key);
  }
  if (!any) return {};

  auto made = lang::Shared<InstalledLists>::make();
  InstalledLists& lists = made.edit();
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(key_hash(paths.c_str())));
  const std::string file = "words-" + lang::decimal(language.code) + "-" + hash + ".lexicon";
  if (!cache.empty() && lists.map(cache + "/" + file, key)) return made;

  RuntimeLexicon& lexicon = lists.parsed_;
  std::string ignored;  // a list that is missing or unreadable is left out
  int64_t line = 0;
  const int capitals = capital_class(language);
  for (size_t i = 0; i < language.word_list_count; ++i) {
    const std::string name = language.word_lists[i];
    if (is_hunspell(name)) {
      lexicon.add_hunspell_file((hunspell + "/" + name).c_str(), QAL_MORPH_WORD, capitals,
                                language.hunspell_suffixes);
    } else {
      lexicon.add_file((word_lists + "/" + name).c_str(), QAL_MORPH_WORD, capitals, &ignored,
                       &line);
    }
  }
  lexicon.build();
  if (lexicon.empty()) return {};
  lexicon.compact();
  lists.lexicon_ = lexicon.lexicon();
  // The handle has its lists now: an image that cannot be made, for want
  // of memory too, is left for a later process.
  try {
    std::string head;
    std::string_view tables[4];
    if (!cache.empty() && image_of(lexicon, key, &head, tables))
      write_image(cache, file, head, tables);
  } catch (const std::bad_alloc&) {
  }
  return made;
}

}  // namespace morph
