#include "morphology/runtime_lexicon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "lang/letters.h"
#include "lang/word_file.h"
#include "morphology/word_classes.h"

namespace morph {
namespace {

constexpr size_t longest_word = 254;  // the morphology looks up shorter words only

// Splits a line into at most `n` fields separated by blanks; returns the
// number of fields, n + 1 when there are more.
size_t split_fields(std::string_view line, std::string_view* fields, size_t n) {
  size_t count = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (count == n) return n + 1;
    fields[count++] = line.substr(start, i - start);
  }
  return count;
}

// Parses a comma-separated class list into class bits; false on a name
// that is no class.
bool parse_classes(std::string_view list, uint32_t* classes, std::string* bad) {
  *classes = 0;
  while (!list.empty()) {
    const size_t comma = std::min(list.find(','), list.size());
    const std::string name(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
    const int code = word_class_code(name.c_str());
    if (code == 0) {
      *bad = name;
      return false;
    }
    *classes |= 1u << code;
  }
  return *classes != 0;
}

// Writes `text` folded to `out`; whether folding left it as it was.
bool fold_into(std::string_view text, char* out) {
  uint8_t changed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t folded = lang::fold(text[i]);
    changed |= folded ^ static_cast<uint8_t>(text[i]);
    out[i] = static_cast<char>(folded);
  }
  return changed == 0;
}

// The bound of the offsets into a pool: offsets are 32 bits, and the
// string's own terminator ends the last of them.
uint32_t pool_bound(const std::string& pool) {
  return static_cast<uint32_t>(std::min<size_t>(pool.size(), UINT32_MAX));
}

}  // namespace

uint32_t RuntimeLexicon::add_string(std::string_view text) {
  const auto offset = static_cast<uint32_t>(pool_.size());
  pool_.append(text);
  pool_.push_back('\0');
  return offset;
}

bool RuntimeLexicon::add_file(const char* path, int default_code, int capital_code,
                              std::string* error, int64_t* bad_line) {
  *bad_line = 0;
  lang::WordFile file;
  if (!file.open(path, error)) return false;
  reserve_for(file);
  std::string_view line;
  while (file.next(&line)) {
    auto fail = [&](const std::string& message) {
      *bad_line = file.line_number();
      *error = lang::line_message(path, *bad_line, message);
      return false;
    };
    if (file.unencodable()) return fail("a character that Windows-1252 lacks");
    std::string_view fields[3];
    const size_t count = split_fields(line, fields, 3);
    if (count > 3) return fail("expected a word, its classes and its base form");
    const std::string_view form = fields[0];
    const std::string_view class_list = count > 1 ? fields[1] : std::string_view();
    const std::string_view lemma = count > 2 ? fields[2] : form;
    if (form.size() > longest_word)
      return fail("a word of more than " + lang::decimal(longest_word) + " bytes");
    uint32_t classes = 0;
    if (class_list.empty()) {
      classes = 1u << (lang::is_upper(form[0]) ? capital_code : default_code);
    } else {
      std::string bad;
      if (!parse_classes(class_list, &classes, &bad)) return fail("unknown class '" + bad + "'");
    }
    if (lemma.size() > longest_word)
      return fail("a base form of more than " + lang::decimal(longest_word) + " bytes");
    add_word(form, lemma, classes);
  }
  return true;
}

void RuntimeLexicon::reserve_for(const lang::WordFile& file) {
  // A line gives a key and at most a base form as long, a word list has
  // lines of a dozen bytes or more: room that growing would copy again and
  // again, and that stays untouched when it is more than the words need.
  pool_.reserve(pool_.size() + 2 * file.size());
  entries_.reserve(entries_.size() + file.size() / 12);
}

void RuntimeLexicon::add_words_of(const RuntimeLexicon& other) {
  const auto base = static_cast<uint32_t>(pool_.size());
  pool_.append(other.pool_);
  entries_.reserve(entries_.size() + other.entries_.size());
  for (const Entry& entry : other.entries_)
    entries_.push_back({base + entry.key, base + entry.lemma, entry.classes});
}

void RuntimeLexicon::add_word(std::string_view form, std::string_view lemma, uint32_t classes) {
  const auto key_offset = static_cast<uint32_t>(pool_.size());
  pool_.resize(pool_.size() + form.size() + 1);  // the key's bytes, NUL included
  const bool unchanged = fold_into(form, pool_.data() + key_offset);
  // The lemma is most often the form itself, which the key is when folding
  // changed nothing.
  const bool same = lemma.data() == form.data() && lemma.size() == form.size()
                        ? unchanged
                        : std::string_view(pool_).substr(key_offset, form.size()) == lemma;
  const uint32_t lemma_offset = same ? key_offset : add_string(lemma);
  entries_.push_back({key_offset, lemma_offset, classes});
}

bool RuntimeLexicon::add_hunspell_file(const char* dic_path, int default_code, int capital_code,
                                       bool suffixes) {
  std::string aff(dic_path);
  if (aff.size() < 4 || aff.compare(aff.size() - 4, 4, ".dic") != 0) return false;
  aff.replace(aff.size() - 4, 4, ".aff");
  lang::HunspellSuffixes affixes;
  if (!lang::read_hunspell_suffixes(aff.c_str(), &affixes)) return false;
  if (!suffixes) {
    // The stems alone, as they stand: a stem that needs a suffix is none.
    affixes.skip = affixes.no_stem;
    affixes.need_affix.clear();
    affixes.by_flag.clear();
  }
  lang::WordFile file;
  std::string ignored;
  if (!file.open(dic_path, &ignored)) return false;
  reserve_for(file);
  std::vector<std::string> forms;
  std::string_view line;
  while (file.next(&line)) {
    if (file.unencodable()) continue;
    lang::hunspell_forms(line, affixes, hunspell_forms_per_stem, &forms);
    if (forms.empty()) continue;
    const std::string_view stem = lang::hunspell_word(line, affixes.skip, affixes.pairs);
    if (stem.size() > longest_word) continue;
    const int code = lang::is_upper(stem[0]) ? capital_code : default_code;
    for (const std::string& form : forms)
      if (form.size() <= longest_word) add_word(form, stem, 1u << code);
  }
  return true;
}

void RuntimeLexicon::build() {
  const char* pool = pool_.c_str();
  // Without room for its buffer the sort runs in place; it never throws.
  std::stable_sort(entries_.begin(), entries_.end(), [pool](const Entry& a, const Entry& b) {
    return std::strcmp(pool + a.key, pool + b.key) < 0;
  });
  // Made aside and swapped in, so that running out of memory on the way
  // leaves the tables that the lexicon points to whole.
  std::vector<LexiconKey> keys;
  std::vector<LexiconSense> senses;
  for (size_t i = 0; i < entries_.size();) {
    size_t j = i;
    const auto first = static_cast<uint32_t>(senses.size());
    for (; j < entries_.size() && std::strcmp(pool + entries_[j].key, pool + entries_[i].key) == 0;
         ++j) {
      const Entry& entry = entries_[j];
      auto same = std::find_if(senses.begin() + first, senses.end(), [&](const LexiconSense& s) {
        return std::strcmp(pool + s.lemma, pool + entry.lemma) == 0;
      });
      if (same != senses.end()) {
        same->classes |= entry.classes;
      } else if (senses.size() - first < max_senses) {
        senses.push_back({entry.lemma, entry.classes});
      }
    }
    const auto count = static_cast<uint32_t>(senses.size()) - first;
    keys.push_back({entries_[i].key, first << 4 | count});
    i = j;
  }
  std::vector<uint32_t> slots(slot_count_for(keys.size()), 0);
  fill_slots(pool, keys.data(), keys.size(), slots.data(), slots.size());
  keys_.swap(keys);
  senses_.swap(senses);
  slots_.swap(slots);
  lexicon_ = {pool,
              keys_.data(),
              static_cast<uint32_t>(keys_.size()),
              senses_.data(),
              slots_.empty() ? nullptr : slots_.data(),
              slots_.empty() ? 0 : static_cast<uint32_t>(slots_.size() - 1),
              pool_bound(pool_),
              static_cast<uint32_t>(senses_.size())};
}

void RuntimeLexicon::compact() {
  std::vector<Entry>().swap(entries_);
  // A new pool of the strings that the tables name, each key once and a
  // base form only where it is not the key: the words that several lists
  // give, and the forms that lost to a sense before them, are left out. Its
  // size is counted first, so that the one request for it is all that can
  // fail, and the tables are renumbered in place.
  const char* const old = pool_.c_str();
  const auto same_as_key = [&](const LexiconKey& key, const LexiconSense& sense) {
    return std::strcmp(old + sense.lemma, old + key.key) == 0;
  };
  size_t size = 0;
  for (const LexiconKey& key : keys_) {
    size += std::strlen(old + key.key) + 1;
    const uint32_t first = key.senses >> 4;
    for (uint32_t i = first; i < first + (key.senses & max_senses); ++i)
      if (!same_as_key(key, senses_[i])) size += std::strlen(old + senses_[i].lemma) + 1;
  }
  std::string pool;
  try {
    pool.reserve(size);
  } catch (const std::bad_alloc&) {
    return;  // the tables stay as they were
  }
  const auto add = [&pool](const char* text) {
    const auto offset = static_cast<uint32_t>(pool.size());
    pool.append(text);
    pool.push_back('\0');
    return offset;
  };
  for (LexiconKey& key : keys_) {
    const uint32_t first = key.senses >> 4;
    const uint32_t count = key.senses & max_senses;
    uint32_t same = 0;  // a bit for each sense whose base form is the key
    for (uint32_t i = 0; i < count; ++i)
      same |= uint32_t{same_as_key(key, senses_[first + i])} << i;
    key.key = add(old + key.key);
    for (uint32_t i = 0; i < count; ++i) {
      LexiconSense& sense = senses_[first + i];
      sense.lemma = (same >> i & 1) != 0 ? key.key : add(old + sense.lemma);
    }
  }
  pool_.swap(pool);
  lexicon_.pool = pool_.c_str();
  lexicon_.pool_size = pool_bound(pool_);
}

}  // namespace morph
