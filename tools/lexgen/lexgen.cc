// lexgen: compiles the lexicon files of one language into the tables that the
// morphology library searches (keys, senses, string pool) and into the
// language descriptor's tables of the tokenizer (abbreviations, sentence
// starters, options). Runs at build time; the output is reproducible (sorted,
// no dates, input names as given).
//
// Usage: lexgen NAME MORPH_OUT LANGUAGE_OUT FILE...
//
// Input files are UTF-8 text, converted to Windows-1252. A line is one of
//   # comment
//   @CLASS                 the class of the word lines that follow
//   @option NAME [VALUE]   a language option: ordinal-numbers, inflection
//                          english|german (the morphology's endings),
//                          word-list FILE (an installed list read at run
//                          time from the build's word-list folder; a .dic
//                          file is a Hunspell stem list, read from the
//                          build's Hunspell folder), capitals-are
//                          nouns|names (what a capitalised word of those
//                          lists is; nouns by default),
//                          only-opening-quotes CHARS and
//                          only-closing-quotes CHARS (the quotation marks
//                          that in the language only open or only close
//                          a quotation), comma-quotes (two commas open a
//                          quotation, as in Dutch), ordinal-indicators
//                          CHARS (the marks after an ordinal's digits: "3º."
//                          labels an article), hunspell-suffixes
//                          (the stems of a .dic list also give the forms
//                          of their suffixes), elision (articles and
//                          prepositions are elided: "dall'art."),
//                          opening-quotes CHARS (the quotation marks that
//                          open a quotation), list-bullets CHARS (the marks
//                          that start a list item: "\x95 1. The first"),
//                          small-words-continue (a small word after a full
//                          stop goes on with the sentence: sentences begin
//                          with a capital), semicolon-before-capital (a
//                          capital after a semicolon begins a sentence: a
//                          clause after one begins small), semicolon-ends
//                          (a semicolon before a word written small ends a
//                          sentence too: Italian parts independent clauses
//                          so), colon-before-clause (a colon before a
//                          clause that opens with a pronoun, a verb form
//                          or a negation ends a sentence: Italian),
//                          colon-before-quotation (a quotation after a colon
//                          is a sentence of its own), capital-article-starts
//                          (a capitalised article after a word begins a
//                          sentence: headlines run on into their text)
//   @source derived        the file is derived from an outside source
//                          (WordNet): for a form and lemma that a
//                          hand-written file also lists, the hand-written
//                          classes are the ones reported, and the derived
//                          ones serve only where a class is asked for
//                          ("wells" as the plural of the noun "well")
//   word word form=lemma   word lines: entries of the current class
//   form<TAB>classes[<TAB>lemma]
// where classes is a comma-separated list of noun proper verb aux adj adv det
// prep pron conj num intj part name word abbr:title abbr:inner abbr:final
// abbr:number, and the class starter makes the words sentence starters of
// the tokenizer (not lexicon entries): after an abbreviation that may close
// a sentence when capitalised, and with starter:lower also after a full stop
// or question mark when written small ("... the following weekend. i will");
// the class coordinating lists the conjunctions that go on with a sentence
// after a question mark ("you? or"); the class ordinal-lead lists the words
// besides articles after which a number with a full stop is an ordinal
// ("zum 100. Geburtstag"). An abbreviation with inner spaces
// ("z. B.") is one of several parts; one that begins with "-" ("-str.") is
// an ending that makes every longer word ending in it an abbreviation.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lang/language.h"
#include "lang/letters.h"
#include "lang/word_file.h"
#include "morphology/lexicon_table.h"
#include "morphology/morphology.h"
#include "morphology/word_classes.h"

namespace {

std::string folded(const std::string& form) {
  std::string key(form);
  for (char& c : key) c = static_cast<char>(lang::fold(c));
  return key;
}

struct Sense {
  std::string lemma;
  uint32_t classes;
  // Classes that only a derived file gives this form and lemma, while a
  // hand-written one gives others: written as a sense of their own after
  // the form's other senses, so that the morphology reports the
  // hand-written class ("then" the adverb, not WordNet's noun) and still
  // finds these where a class is asked for.
  uint32_t supplement = 0;
  bool hand_written = false;
};

class Builder {
 public:
  bool add(const std::string& form, const std::string& class_list, const std::string& lemma,
           bool derived, const std::string& where) {
    uint32_t classes = 0;
    int kind = 0;
    std::stringstream list(class_list);
    std::string name;
    bool starter = false;
    while (std::getline(list, name, ',')) {
      if (name == "coordinating") {
        coordinating_.insert(folded(form));
        starter = true;
        continue;
      }
      if (name == "ordinal-lead") {
        ordinal_leads_.insert(folded(form));
        starter = true;
        continue;
      }
      if (name == "starter" || name == "starter:lower") {
        starters_.insert(folded(form));
        if (name == "starter:lower") lower_starters_.insert(folded(form));
        starter = true;
        continue;
      }
      const int code = morph::word_class_code(name.c_str());
      if (code == 0 || (code == QAL_MORPH_ABBREVIATION &&
                        lang::abbreviation_kind_named(name.c_str()) == lang::AbbreviationKind(0))) {
        std::fprintf(stderr, "%s: unknown class '%s'\n", where.c_str(), name.c_str());
        return false;
      }
      classes |= 1u << code;
      if (code == QAL_MORPH_ABBREVIATION)
        kind = static_cast<int>(lang::abbreviation_kind_named(name.c_str()));
    }
    if (classes == 0 && starter) return true;
    if (form.empty() || lemma.empty() || classes == 0) {
      std::fprintf(stderr, "%s: empty form, lemma or class\n", where.c_str());
      return false;
    }
    if (kind != 0) {
      if (form.back() != '.') {
        std::fprintf(stderr, "%s: an abbreviation ends in its full stop\n", where.c_str());
        return false;
      }
      if (form[0] == '-') {
        endings_[form.substr(1)] = kind;
        return true;  // an ending is no word of its own
      }
      (form.find(' ') != std::string::npos ? parts_ : words_)[form] = kind;
    }
    auto& senses = entries_[folded(form)];
    for (auto& sense : senses) {
      if (sense.lemma != lemma) continue;
      if (derived && sense.hand_written) {
        sense.supplement |= classes & ~sense.classes;
      } else if (!derived && !sense.hand_written) {
        sense.supplement = (sense.classes | sense.supplement) & ~classes;
        sense.classes = classes;
        sense.hand_written = true;
      } else {
        sense.classes |= classes;
        sense.supplement &= ~classes;
      }
      return true;
    }
    senses.push_back({lemma, classes, 0, !derived});
    return true;
  }

  // The senses of every form as the morphology gets them: the form's
  // senses in the order first read, then those of the supplements.
  bool finish() {
    for (auto& [key, list] : entries_) {
      const size_t count = list.size();
      for (size_t i = 0; i < count; ++i)
        if (list[i].supplement != 0) list.push_back({list[i].lemma, list[i].supplement});
      if (list.size() > morph::max_senses) {
        std::fprintf(stderr, "lexgen: more than %u senses for the form '%s'\n", morph::max_senses,
                     key.c_str());
        return false;
      }
    }
    return true;
  }

  bool write_morph(const std::string& name, const std::string& path) {
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // key offset, first sense
    std::vector<uint32_t> counts;
    std::vector<std::pair<uint32_t, uint32_t>> senses;
    for (const auto& [key, list] : entries_) {
      keys.emplace_back(intern(key), static_cast<uint32_t>(senses.size()));
      counts.push_back(static_cast<uint32_t>(list.size()));
      for (const auto& sense : list) senses.emplace_back(intern(sense.lemma), sense.classes);
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "// Generated by lexgen from the %s lexicon files. Do not edit.\n",
                 name.c_str());
    std::fprintf(out, "namespace lexicon_%s {\n", name.c_str());
    write_pool(out);
    std::fprintf(out, "constexpr morph::LexiconKey keys[] = {\n");
    for (size_t i = 0; i < keys.size(); ++i)
      std::fprintf(out, "{%u,%uu},\n", keys[i].first, keys[i].second << 4 | counts[i]);
    std::fprintf(out, "};\nconstexpr morph::LexiconSense senses[] = {\n");
    for (const auto& [lemma, classes] : senses) std::fprintf(out, "{%u,0x%xu},\n", lemma, classes);
    std::vector<morph::LexiconKey> table;
    for (size_t i = 0; i < keys.size(); ++i) table.push_back({keys[i].first, 0});
    std::vector<uint32_t> slots(morph::slot_count_for(table.size()));
    morph::fill_slots(pool_.c_str(), table.data(), table.size(), slots.data(), slots.size());
    std::fprintf(out, "};\nconstexpr uint32_t slots[] = {\n");
    for (size_t i = 0; i < slots.size(); ++i)
      std::fprintf(out, "%u,%s", slots[i], i % 16 == 15 ? "\n" : "");
    if (slots.empty()) std::fprintf(out, "0");
    std::fprintf(out,
                 "};\nconstexpr morph::Lexicon lexicon{pool, keys, %zu, senses, %s, %zuu, "
                 "sizeof pool, %zu};\n",
                 keys.size(), slots.empty() ? "nullptr" : "slots",
                 slots.empty() ? size_t{0} : slots.size() - 1, senses.size());
    std::fprintf(out, "}  // namespace lexicon_%s\n", name.c_str());
    return std::fclose(out) == 0;
  }

  // "NAME" or "NAME VALUE"; word-list may be given more than once.
  bool set_option(const std::string& option, const std::string& where) {
    const size_t space = option.find(' ');
    const std::string name = option.substr(0, space);
    const std::string value = space == std::string::npos ? "" : option.substr(space + 1);
    if (name == "word-list") {
      word_lists_.insert(value);
    } else if (name == "inflection" && (value == "english" || value == "german")) {
      options_[name] = value;
    } else if (name == "capitals-are" && (value == "nouns" || value == "names")) {
      options_[name] = value;
    } else if ((name == "ordinal-numbers" || name == "comma-quotes" ||
                name == "hunspell-suffixes" || name == "elision" ||
                name == "small-words-continue" || name == "semicolon-before-capital" ||
                name == "semicolon-ends" || name == "colon-before-clause" ||
                name == "colon-before-quotation" || name == "capital-article-starts") &&
               value.empty()) {
      options_[name] = value;
    } else if ((name == "only-opening-quotes" || name == "only-closing-quotes" ||
                name == "ordinal-indicators" || name == "opening-quotes" ||
                name == "list-bullets") &&
               !value.empty()) {
      options_[name] += value;
    } else {
      std::fprintf(stderr, "%s: unknown option '%s'\n", where.c_str(), option.c_str());
      return false;
    }
    return true;
  }

  bool write_language(const std::string& name, const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "// Generated by lexgen from the %s lexicon files. Do not edit.\n",
                 name.c_str());
    std::fprintf(out, "namespace language_%s {\n", name.c_str());
    write_table(out, "words", words_);
    write_table(out, "parts", parts_);
    write_table(out, "endings", endings_);
    write_words(out, "starters", starters_);
    write_words(out, "lower_starters", lower_starters_);
    write_words(out, "coordinators", coordinating_);
    write_words(out, "ordinal_leads", ordinal_leads_);
    write_words(out, "word_lists", word_lists_);
    const auto capitals = options_.find("capitals-are");
    std::fprintf(out,
                 "constexpr lang::InstalledCapitals installed_capitals = "
                 "lang::InstalledCapitals::%s;\n",
                 capitals != options_.end() ? capitals->second.c_str() : "nouns");
    const auto inflection = options_.find("inflection");
    std::fprintf(out, "constexpr lang::Inflection inflection = lang::Inflection::%s;\n",
                 inflection != options_.end() ? inflection->second.c_str() : "none");
    for (const char* option :
         {"ordinal-numbers", "comma-quotes", "hunspell-suffixes", "elision", "small-words-continue",
          "semicolon-before-capital", "semicolon-ends", "colon-before-clause",
          "colon-before-quotation", "capital-article-starts"})
      std::fprintf(out, "constexpr bool %s = %s;\n", field_name(option).c_str(),
                   options_.count(option) != 0 ? "true" : "false");
    for (const char* option : {"only-opening-quotes", "only-closing-quotes", "ordinal-indicators",
                               "opening-quotes", "list-bullets"}) {
      const auto found = options_.find(option);
      std::fprintf(out, "constexpr const char* %s = ", field_name(option).c_str());
      write_literal(out, found != options_.end() ? found->second : std::string());
      std::fprintf(out, ";\n");
    }
    std::fprintf(out, "}  // namespace language_%s\n", name.c_str());
    return std::fclose(out) == 0;
  }

 private:
  // The descriptor field of an option: "comma-quotes" is comma_quotes.
  static std::string field_name(std::string option) {
    for (char& c : option)
      if (c == '-') c = '_';
    return option;
  }

  static void write_words(std::FILE* out, const char* table, const std::set<std::string>& words) {
    std::fprintf(out, "constexpr const char* %s[] = {\n", table);
    for (const std::string& word : words) {
      write_literal(out, word);
      std::fprintf(out, ",\n");
    }
    if (words.empty()) std::fprintf(out, "\"\",\n");
    std::fprintf(out, "};\nconstexpr size_t %.*s_count = %zu;\n",
                 static_cast<int>(std::strlen(table) - 1), table, words.size());
  }

  static void write_table(std::FILE* out, const char* table,
                          const std::map<std::string, int>& entries) {
    std::fprintf(out, "constexpr lang::Abbreviation %s[] = {\n", table);
    for (const auto& [text, kind] : entries) {
      std::fprintf(out, "{");
      write_literal(out, text);
      std::fprintf(out, ",lang::AbbreviationKind(%d)},\n", kind);
    }
    if (entries.empty()) std::fprintf(out, "{\"\",lang::AbbreviationKind(0)},\n");
    std::fprintf(out, "};\nconstexpr size_t %.*s_count = %zu;\n",
                 static_cast<int>(std::strlen(table) - 1), table, entries.size());
  }

  uint32_t intern(const std::string& text) {
    const auto it = offsets_.find(text);
    if (it != offsets_.end()) return it->second;
    const auto offset = static_cast<uint32_t>(pool_.size());
    pool_ += text;
    pool_.push_back('\0');
    offsets_.emplace(text, offset);
    return offset;
  }

  static void write_literal(std::FILE* out, const std::string& text) {
    std::fputc('"', out);
    for (const char c : text) {
      const auto b = static_cast<uint8_t>(c);
      if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\' || c == '?')
        std::fprintf(out, "\\%03o", b);
      else
        std::fputc(c, out);
    }
    std::fputc('"', out);
  }

  void write_pool(std::FILE* out) const {
    std::fprintf(out, "constexpr char pool[] =\n");
    for (size_t i = 0; i < pool_.size(); i += 96) {
      write_literal(out, pool_.substr(i, 96));
      std::fputc('\n', out);
    }
    if (pool_.empty()) std::fprintf(out, "\"\"\n");
    std::fprintf(out, ";\n");
  }

  std::map<std::string, std::vector<Sense>> entries_;  // folded form -> senses
  std::map<std::string, int> words_;                   // single-word abbreviation -> kind
  std::map<std::string, int> parts_;                   // abbreviation of several parts -> kind
  std::map<std::string, int> endings_;                 // abbreviation ending -> kind
  std::set<std::string> starters_;
  std::set<std::string> lower_starters_;
  std::set<std::string> coordinating_;
  std::set<std::string> ordinal_leads_;
  std::set<std::string> word_lists_;  // installed lists read at run time
  std::map<std::string, std::string> options_;
  std::string pool_;
  std::unordered_map<std::string, uint32_t> offsets_;
};

bool read_file(const char* path, Builder* builder) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lexgen: cannot read %s\n", path);
    return false;
  }
  std::string raw;
  std::string line;
  std::string current_class;
  bool derived = false;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string where = std::string(path) + ":" + std::to_string(number);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!lang::utf8_to_cp1252(raw, &line)) {
      std::fprintf(stderr, "%s: not UTF-8 or not in Windows-1252\n", where.c_str());
      return false;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.find('\t') != std::string::npos) {
      std::vector<std::string> fields;
      std::stringstream split(line);
      std::string field;
      while (std::getline(split, field, '\t')) fields.push_back(field);
      if (fields.size() < 2 || fields.size() > 3) {
        std::fprintf(stderr, "%s: expected form, classes and an optional lemma\n", where.c_str());
        return false;
      }
      if (!builder->add(fields[0], fields[1], fields.size() == 3 ? fields[2] : fields[0], derived,
                        where))
        return false;
      continue;
    }
    if (line.compare(0, 8, "@source ") == 0) {
      if (line.substr(8) != "derived") {
        std::fprintf(stderr, "%s: unknown source '%s'\n", where.c_str(), line.c_str() + 8);
        return false;
      }
      derived = true;
      continue;
    }
    if (line.compare(0, 8, "@option ") == 0) {
      if (!builder->set_option(line.substr(8), where)) return false;
      continue;
    }
    if (line[0] == '@') {
      current_class = line.substr(1);
      continue;
    }
    if (current_class.empty()) {
      std::fprintf(stderr, "%s: word line before any @class line\n", where.c_str());
      return false;
    }
    std::stringstream words(line);
    std::string word;
    while (words >> word) {
      const size_t eq = word.find('=');
      const std::string form = word.substr(0, eq);
      const std::string lemma = eq == std::string::npos ? form : word.substr(eq + 1);
      if (!builder->add(form, current_class, lemma, derived, where)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: lexgen NAME MORPH_OUT LANGUAGE_OUT FILE...\n");
    return 2;
  }
  Builder builder;
  for (int i = 4; i < argc; ++i)
    if (!read_file(argv[i], &builder)) return 1;
  if (!builder.finish()) return 1;
  if (!builder.write_morph(argv[1], argv[2]) || !builder.write_language(argv[1], argv[3])) {
    std::fprintf(stderr, "lexgen: cannot write the output\n");
    return 1;
  }
  return 0;
}
