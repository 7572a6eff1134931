// The word lists that the tokenizer and the morphology read at run time
// (users' own abbreviations and words, installed word lists), and the
// lexicon files that lexgen compiles: plain text, one entry a line, in UTF-8
// or Windows-1252. A file that is valid UTF-8 throughout is read as UTF-8;
// any other file as Windows-1252 bytes. A byte order mark is skipped, CR LF
// ends a line like LF, and a line whose first non-blank byte is "#" is a
// comment.
#ifndef SEGMENTER_LANG_WORD_FILE_H_
#define SEGMENTER_LANG_WORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lang {

// Converts UTF-8 text to Windows-1252; false when it is no UTF-8 or holds a
// character that Windows-1252 lacks.
bool utf8_to_cp1252(std::string_view utf8, std::string* out);

class WordFile {
 public:
  // Reads the whole file; false, with the reason in `error`, when it cannot.
  bool open(const char* path, std::string* error);
  // The next line with an entry, in Windows-1252, without its leading and
  // trailing blanks; false at the end of the file.
  bool next(std::string* line);
  // The same as a view that lasts until the next call.
  bool next(std::string_view* line);
  // The number of bytes of the file.
  size_t size() const { return text_.size(); }
  // The number of the line that next() returned last, counted from 1.
  int64_t line_number() const { return line_number_; }
  // Whether that line holds a character that Windows-1252 lacks (it is then
  // returned as it stands in the file).
  bool unencodable() const { return unencodable_; }

 private:
  std::string text_;
  std::string line_;  // the last line converted from UTF-8
  size_t position_ = 0;
  int64_t line_number_ = 0;
  bool utf8_ = false;
  bool unencodable_ = false;
};

// The word of a line of a Hunspell dictionary (the stem list of a .dic
// file: "Platte/Nm", a word and its affix flags of one byte each, or of two
// with `pairs`: "maison/S."), or an empty view when the line holds none: the
// count on its first line, a comment (text with blanks and no flags), or a
// word with one of the flags in `skip` (in the dictionary's .aff: a stem
// that stands only inside compounds or only with an affix, or a forbidden
// word).
std::string_view hunspell_word(std::string_view line, std::string_view skip, bool pairs = false);

// The flags of a Hunspell affix file (.aff) whose words are no words on
// their own: ONLYINCOMPOUND, NEEDAFFIX (PSEUDOROOT) and FORBIDDENWORD, one
// byte each, or two each where its FLAG line says "long" (then `*pairs`).
// False when the file cannot be read or gives its flags as numbers (FLAG
// num), which the stem list then is not read in.
bool hunspell_skip_flags(const char* aff_path, std::string* skip, bool* pairs);

// The suffixes of a Hunspell affix file (its SFX lines), by flag, and the
// flags that its stems are read by.
struct HunspellSuffixes {
  struct Suffix {
    std::string strip;      // taken off the stem's end ("" for 0)
    std::string add;        // put on instead, without its own flags
    std::string condition;  // what the stem must end in: letters, ".", [set], [^set]
  };
  std::string skip;        // flags of stems that are no words at all
  std::string need_affix;  // flags of stems that are words only with a suffix
  std::string no_stem;     // the flags of both, in the order of the file
  bool pairs = false;      // flags of two bytes each (FLAG long)
  std::vector<std::pair<std::string, std::vector<Suffix>>> by_flag;  // sorted by flag
};

// Reads the suffixes of a Hunspell affix file; false as hunspell_skip_flags.
bool read_hunspell_suffixes(const char* aff_path, HunspellSuffixes* suffixes);

// The forms of a line of a Hunspell stem list: the stem itself, unless a
// flag says it is none on its own, and the stem with each suffix that its
// flags name and whose condition it meets ("prochain/F." gives "prochain",
// "prochains", "prochaine", ...), at most `limit` of them, into `forms`
// (cleared first). None for a line that holds no word.
void hunspell_forms(std::string_view line, const HunspellSuffixes& suffixes, size_t limit,
                    std::vector<std::string>* forms);

// "PATH:LINE: message", the form of every complaint about a line.
std::string line_message(const char* path, int64_t line, const std::string& message);

// A bad line's number as the loaders' C functions return it: INT32_MAX for
// every line past it, which the message then names exactly.
inline int32_t reported_line(int64_t line) {
  return line > INT32_MAX ? INT32_MAX : static_cast<int32_t>(line);
}

// A number as decimal text (std::to_string would leave a symbol in the
// library that keeps it from ever being unloaded).
std::string decimal(long long value);

// Writes `message` into the caller's buffer of `size` bytes, cut to fit and
// NUL-terminated; nothing when the buffer is null or `size` below 1.
void write_message(const std::string& message, char* buffer, int32_t size);

}  // namespace lang

#endif  // SEGMENTER_LANG_WORD_FILE_H_
