// A lexicon built at run time from word lists, in the layout of the compiled
// ones, so that the same search serves both: the installed German word lists
// and the words that users add.
#ifndef SEGMENTER_MORPHOLOGY_RUNTIME_LEXICON_H_
#define SEGMENTER_MORPHOLOGY_RUNTIME_LEXICON_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/word_file.h"
#include "morphology/lexicon_table.h"

namespace morph {

class RuntimeLexicon {
 public:
  // The forms that add_hunspell_file makes of one stem at most: enough for
  // the plural and gender forms of a noun or adjective and the forms of a
  // verb, not for every enclitic combination.
  static constexpr size_t hunspell_forms_per_stem = 64;

  // Adds the entries of a word list, one a line: "form", "form classes" or
  // "form classes lemma", separated by blanks, classes a comma-separated
  // list of the class names of lexicon files (noun, verb, name, ...). A form
  // without classes is of class `default_code`, or of class `capital_code`
  // when it begins with a capital. Words longer than the
  // morphology looks up are refused. Returns false with the message (and
  // the file and line) in `error` and the number of the bad line in
  // `bad_line` (0 when the file could not be read); the entries of the
  // lines before a bad line are kept.
  bool add_file(const char* path, int default_code, int capital_code, std::string* error,
                int64_t* bad_line);
  // Adds the words of a Hunspell dictionary's stem list (a .dic file, its
  // .aff beside it), as they stand: a word with a capital of class
  // `capital_code`, the others of class `default_code`. With `suffixes`,
  // each stem also gives the forms that the suffixes of its flags make,
  // with the stem as their base form. Stems that are no words on their own
  // and lines that Windows-1252 cannot write are left out. False when
  // either file cannot be read.
  bool add_hunspell_file(const char* dic_path, int default_code, int capital_code, bool suffixes);
  // Adds the words of `other` (to be built again with the rest).
  void add_words_of(const RuntimeLexicon& other);
  // Builds the search tables from everything added so far; when memory runs
  // out, the tables are left as they were.
  void build();
  // Gives back what only later adds and builds need (the entries, the
  // strings that no table names, the pool's spare room), for a lexicon
  // that is built for good: nothing may be added or built after it.
  void compact();
  const Lexicon& lexicon() const { return lexicon_; }
  // The sizes of the tables that lexicon() points to, once built.
  size_t pool_size() const { return pool_.size(); }
  size_t sense_count() const { return senses_.size(); }
  size_t slot_count() const { return slots_.size(); }
  bool empty() const { return lexicon_.key_count == 0; }

 private:
  struct Entry {
    uint32_t key;    // pool offset of the folded form
    uint32_t lemma;  // pool offset of the base form
    uint32_t classes;
  };
  void reserve_for(const lang::WordFile& file);
  uint32_t add_string(std::string_view text);
  void add_word(std::string_view form, std::string_view lemma, uint32_t classes);

  std::string pool_;
  std::vector<Entry> entries_;
  std::vector<LexiconKey> keys_;
  std::vector<LexiconSense> senses_;
  std::vector<uint32_t> slots_;
  Lexicon lexicon_{"", nullptr, 0, nullptr, nullptr, 0, 0, 0};
};

}  // namespace morph

#endif  // SEGMENTER_MORPHOLOGY_RUNTIME_LEXICON_H_
